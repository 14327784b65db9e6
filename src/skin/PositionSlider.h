// The playback position slider of the main window (control 1117). A press
// pauses a playing file and follows the mouse; the release seeks there and
// plays on when the file was playing.
#pragma once

#include "skin/OwnerDrawButton.h"

#include <cstdint>

// What the slider needs of the playback it moves. UI thread only.
class IPositionSliderHost {
public:
    virtual ~IPositionSliderHost() = default;
    // 0 stopped, 1 paused, 2 playing.
    virtual int PlayState() const = 0;
    virtual uint32_t Duration() const = 0;
    virtual void SetPosition(uint32_t nMilliseconds) = 0;
    // Set while the slider is dragged over a playing or paused file.
    virtual void SetSeeking(bool bSeeking) = 0;
    virtual void TogglePause() = 0;
    // Seek to the set position; bPause leaves the file paused there.
    virtual void SeekTo(bool bPause) = 0;
    // Redraw the time and the slider (and, unless seeking, take the player's
    // position first).
    virtual void UpdatePosition(int nFlag) = 0;
};

class CPositionSlider : public COwnerDrawButton {
    Q_OBJECT
public:
    explicit CPositionSlider(QWidget* pParent = nullptr) : COwnerDrawButton(pParent) {}

    void SetHost(IPositionSliderHost* pHost) { m_pHost = pHost; }
    bool IsTracking() const { return m_bTracking; }

    // The play state saved when the current drag began (0 when none).
    static int SavedPlayState();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    enum class Track { Press, Release, Move };
    void OnTrack(Track track, int x);

    // UI thread only.
    IPositionSliderHost* m_pHost = nullptr;
    bool m_bTracking = false;
};
