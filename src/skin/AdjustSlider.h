// The horizontal 0..99 slider of the image-adjust panels. Its parent is the
// panel (CAdjustPanel), which owns the value and draws the slider.
#pragma once

#include "skin/OwnerDrawButton.h"

class CAdjustSlider : public COwnerDrawButton {
    Q_OBJECT
public:
    explicit CAdjustSlider(QWidget* pParent = nullptr);

    bool IsTracking() const { return m_bTracking; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    // Hands the value under the cursor to the panel.
    void UpdateValue(int x);

    // UI thread only.
    bool m_bTracking = false;
};
