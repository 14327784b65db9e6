// The main window's side of the video size: the base size, the scale steps
// and their fit, and full screen for both layouts.
#include "mainframe/MainFrame.h"

#include "app/AppHelpers.h"
#include "capture/CapturePanel.h"
#include "deck/DeckPanel.h"
#include "device/Sessions.h"
#include "device/VideoAdjust.h"
#include "playback/PlaybackPanel.h"
#include "res/ResourceIds.h"
#include "skin/AdjustPanels.h"
#include "video/OverlayFrame.h"
#include "video/ScreenNearest.h"

#include "VeltaApi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <chrono>

namespace {

// Lets the screen settle (a menu that just closed) before the window grows.
constexpr std::chrono::milliseconds kFullScreenSettle{200};

} // namespace

bool CMainFrame::IsWidePicture()
{
    if (IsPlaybackMode(m_nMode)) {
        DecodeParameter decode{};
        DEC_Get_Decode_Parameter(g_nDecoderSession, &decode);
        FileInfoRecord& info = PlaybackPanel().m_info;
        if (PlaybackPanel().m_strFile.isEmpty())
            info.nTvStandard = 1;
        // 16:9 unless the decoder converts it for a 4:3 screen.
        return info.nAspectRatio == 48 && decode.nWideConversion == 0;
    }
    VideoEncodeParameterEx video{};
    ENC_Get_Video_Encode_Parameter_Ex(g_nEncoderSession, &video);
    return video.nAspectRatio == 3;
}

void CMainFrame::GetPictureAspect(int* pnX, int* pnY)
{
    // The shape the stream (or the capture settings) declares for the
    // screen; the pixel grid (720 x 480 is 3:2) is not the picture's shape.
    bool bDeclared = false;
    bool bWide = false;
    if (IsPlaybackMode(m_nMode)) {
        bDeclared = PlaybackPanel().m_info.nAspectRatio != 0;
        bWide = bDeclared && IsWidePicture();
    } else {
        VideoEncodeParameterEx video{};
        ENC_Get_Video_Encode_Parameter_Ex(g_nEncoderSession, &video);
        bDeclared = video.nAspectRatio == 2 || video.nAspectRatio == 3;
        bWide = video.nAspectRatio == 3;
    }
    if (bDeclared) {
        *pnX = bWide ? 16 : 4;
        *pnY = bWide ? 9 : 3;
        return;
    }
    GetVideoBaseSize(pnX, pnY);
}

void CMainFrame::GetVideoBaseSize(int* pnWidth, int* pnHeight)
{
    // A stored base size that means nothing counts as the source size, so
    // that every caller gets a size.
    if (m_nBaseSize == 1) {
        const bool bWide = IsWidePicture();
        *pnWidth = bWide ? 720 : 640;
        *pnHeight = bWide ? 405 : 480;
        return;
    }
    VideoAdjust().GetImageSize(m_nMode, pnWidth, pnHeight);
}

bool CMainFrame::CanScaleVideo(int nScale)
{
    int bw = 0, bh = 0;
    GetVideoBaseSize(&bw, &bh);
    int limitWidth = 0, limitHeight = 0;
    int frameWidth = 0, frameHeight = 0;
    if (m_bIntegrated) {
        GetVideoAreaLimit(&limitWidth, &limitHeight);
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize desktop = screen ? screen->virtualGeometry().size() : QSize();
        limitWidth = desktop.width();
        limitHeight = desktop.height();
        // The window manager's frame, as the video window measured it.
        if (m_pVideoWnd && !m_pVideoWnd->IsIntegrated()) {
            frameWidth = m_pVideoWnd->m_nFrameWidth;
            frameHeight = m_pVideoWnd->m_nFrameHeight;
        }
    }
    return frameWidth + nScale * bw <= limitWidth && frameHeight + nScale * bh <= limitHeight;
}

void CMainFrame::SetVideoScale(int nScale)
{
    if (!m_pVideoWnd)
        return;
    if (m_fullScreen.IsOn())
        ToggleFullScreen();
    NoteUserPlacement();
    m_pVideoWnd->SetScale(nScale);
    StoreVideoRect(*m_pVideoWnd);
    // A bigger window the program placed would grow over the strip.
    if (!m_bIntegrated && !m_geometry.IsPlacedByUser()) {
        PlaceSeparateVideo(m_pVideoWnd->frameGeometry().size());
        m_pVideoWnd->MoveByProgram(m_geometry.SeparatePosition());
        KeepStripInFront();
    }
}

void CMainFrame::StoreVideoRect(const COverlayFrame& wnd)
{
    m_geometry.StoreArea(wnd.IsIntegrated(), QRect(wnd.m_nLeft, wnd.m_nTop, wnd.m_nWidth, wnd.m_nHeight));
}

void CMainFrame::FitVideoWindow()
{
    if (m_pVideoWnd)
        m_pVideoWnd->FitToAspect();
}

void CMainFrame::ToggleFullScreen()
{
    const bool bEnter = m_fullScreen.Toggle();
    if (!m_pVideoWnd)
        return;
    if (m_bIntegrated) {
        if (bEnter)
            EnterIntegratedFullScreen();
        else
            LeaveIntegratedFullScreen();
    }
    m_pVideoWnd->ApplyFullScreen(bEnter);
    repaint();
    if (bEnter && !m_bIntegrated)
        m_pVideoWnd->raise();
}

void CMainFrame::EnterIntegratedFullScreen()
{
    // Where the window is now: the integrated position and size whenever the
    // layout shows the picture, and right also while it does not.
    const unsigned nEntry = m_fullScreen.BeginIntegrated(QRect(pos(), size()));
    const QRect monitor = ScreenNearest(frameGeometry())->geometry();
    // The window grows once the event loop has let the screen settle; a
    // full screen left (or entered again) meanwhile cancels this growth.
    QTimer::singleShot(kFullScreenSettle, this, [this, nEntry, monitor] {
        if (!m_fullScreen.IsCurrentEntry(nEntry) || !m_bIntegrated)
            return;
        setFixedSize(monitor.size());
        move(monitor.topLeft());
        // Wayland places no window itself: the compositor gives it the monitor.
        if (IsWaylandPlatform())
            showFullScreen();
    });
    for (int nId = ID_POWER; nId <= ID_INPUT_MODE; ++nId)
        if (QWidget* pControl = SkinControl(nId))
            pControl->hide();
    if (QWidget* pSlider = SkinControl(IDC_POSITION_SLIDER))
        pSlider->hide();
    for (QWidget* pPanel :
         std::initializer_list<QWidget*>{&CapturePanel(), &PlaybackPanel(), &InputAdjustPanel(), &PreviewAdjustPanel(),
                                         &ComponentAdjustPanel(), &DeckPanel()})
        pPanel->hide();
}

void CMainFrame::LeaveIntegratedFullScreen()
{
    const QRect rcBefore = m_fullScreen.EndIntegrated();
    if (IsWaylandPlatform())
        showNormal();
    setFixedSize(rcBefore.size());
    move(rcBefore.topLeft());
    for (int nId = ID_POWER; nId <= ID_INPUT_MODE; ++nId)
        if (QWidget* pControl = SkinControl(nId))
            pControl->show();
    if (IsPlaybackMode(m_nMode)) {
        PlaybackPanel().show();
        if (QWidget* pSlider = SkinControl(IDC_POSITION_SLIDER))
            pSlider->show();
        PreviewAdjustPanel().show();
        return;
    }
    CapturePanel().show();
    switch (m_nMode & ModeAdjustMask) {
    case ModeAdjustPreview:
        PreviewAdjustPanel().show();
        break;
    case ModeAdjustComponent:
        ComponentAdjustPanel().show();
        break;
    default:
        InputAdjustPanel().show();
        break;
    }
    if (m_bShowDeckControl)
        DeckPanel().show();
}

void CMainFrame::RestoreFromFullScreen()
{
    if (m_fullScreen.IsOn() && m_bIntegrated)
        LeaveIntegratedFullScreen();
}
