// The main window's skin parts: its controls, tool tips, back buffer, drag
// state and the helpers around them. Private to the MainFrame*.cpp files of
// the skin.
#pragma once

#include "mainframe/MainFrame.h"
#include "mainframe/SuspendInhibitor.h"
#include "skin/PositionSlider.h"
#include "skin/SkinButton.h"
#include "skin/SkinToolTip.h"
#include "skin/VolumeControl.h"

#include <QImage>
#include <QPointer>
#include <QRect>

#include <array>
#include <memory>
#include <mutex>

class QShortcut;

namespace StripGeometry {

// The strip is 130 high; the deck strip under it 40.
inline constexpr int kStripHeight = 130;
inline constexpr int kDeckHeight = 40;
inline constexpr int kWidth = 744;

// A control of the strip: id, place in the strip, bitmap (0: none).
struct StripControl {
    int nId;
    QRect rect;
    int nBitmapId;
};

// The thirteen push buttons 1097 to 1109.
extern const std::array<StripControl, 13> kPushButtons;
extern const StripControl kPower;
extern const StripControl kVolume;
extern const StripControl kPositionSlider;

// Panels (child ids 1 to 6) in strip coordinates.
inline constexpr QRect kDisplayPanel{237, 27, 298, 48};
// The level meters, below the power button's label.
inline constexpr QRect kLevelMeter{12, 66, 44, 54};
inline constexpr QPoint kAdjustPanelAt{577, 13};
inline constexpr QRect kAboutArea{QPoint(636, 102), QPoint(724, 120)};
inline constexpr int kAdjustLabelX = 556;

// The knobs' tracks for the mouse wheel, main window coordinates less L.
inline constexpr QRect kLeftKnobTrack{QPoint(75, 15), QPoint(85, 122)};
inline constexpr QRect kRightKnobTrack{QPoint(106, 15), QPoint(116, 122)};

// The strip control with this id, or null.
const StripControl* FindStripControl(int nId);

} // namespace StripGeometry

// Playback operations the position slider calls, on the main window.
class CMainSliderHost : public IPositionSliderHost {
public:
    explicit CMainSliderHost(CMainFrame& frame) : m_frame(frame) {}
    int PlayState() const override;
    uint32_t Duration() const override;
    void SetPosition(uint32_t nMilliseconds) override;
    void SetSeeking(bool bSeeking) override;
    void TogglePause() override;
    void SeekTo(bool bPause) override;
    void UpdatePosition(int nFlag) override;

private:
    CMainFrame& m_frame;
};

// Presses on the library's overlay window drag the main window.
class COverlayDragFilter : public QObject {
public:
    explicit COverlayDragFilter(CMainFrame& frame) : m_frame(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMainFrame& m_frame;
};

struct CMainFrame::Skin {
    explicit Skin(CMainFrame& frame);
    ~Skin();

    // The back buffer, drawn by the UI thread and the deck panel's poller.
    mutable std::recursive_mutex bufferMutex;
    QImage backBuffer;

    // UI thread only from here on.
    CRoundButton power;
    CVolumeControl volume;
    std::array<CSkinButton, 13> buttons;
    CPositionSlider slider;
    CSkinToolTip toolTip;
    CMainSliderHost sliderHost;
    COverlayDragFilter overlayFilter;
    CSuspendInhibitor suspend;
    std::unique_ptr<QShortcut> pAltF4;

    bool bDragging = false;
    QPoint ptGrab;
    bool bPanelsAttached = false;
    bool bPlaced = false;
    bool bSkinCursor = false;
};
