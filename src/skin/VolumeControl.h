// The volume control of the main window (control 1096): a left and a right
// vertical track. A press on a track moves that level (both with the volume
// lock on); a press between the tracks drags the main window.
#pragma once

#include "skin/OwnerDrawButton.h"

class ISkinHost;

class CVolumeControl : public COwnerDrawButton {
    Q_OBJECT
public:
    // pHost: the window whose levels the control moves (pParent, as a widget).
    CVolumeControl(ISkinHost* pHost, QWidget* pParent);

    // 0 none, 1 left, 2 right, 3 both.
    int TrackMode() const { return m_nTrackMode; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void UpdateLevel(int y);
    QPoint ToMain(const QPoint& pt) const;

    // UI thread only.
    ISkinHost* m_pMain;
    int m_nTrackMode = 0;
    bool m_bTracking = false;
};
