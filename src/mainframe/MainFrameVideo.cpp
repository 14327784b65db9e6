// The main window's side of the video window: open, close, place and the
// overlay capability check.
#include "mainframe/MainFrame.h"

#include "capture/CapturePanel.h"
#include "device/OverlayControl.h"
#include "device/Sessions.h"
#include "device/VideoAdjust.h"
#include "playback/PlaybackPanel.h"
#include "res/ResourceIds.h"
#include "video/OverlayFrame.h"
#include "video/ScreenNearest.h"
#include "video/VideoPlacement.h"

#include "VeltaApi.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// A title bar and borders, as window managers draw them.
constexpr QSize kUnknownFrame{12, 40};

} // namespace

void CMainFrame::CheckOverlaySupport(int* pnWidth, int* pnHeight)
{
    const QRect area = m_geometry.Area(m_bIntegrated);
    const QRect screenArea = m_bIntegrated ? area.translated(mapToGlobal(QPoint(0, 0))) : area;
    QScreen* monitor = ScreenNearest(screenArea);
    const int w = qMin(area.width(), 720);
    const int h = qMin(area.height(), VideoAdjust().GetTvSystem(m_nMode) == 1 ? 576 : 480);
    const int result = IsPlaybackMode(m_nMode) ? DEC_Can_Overlay_Window(g_nDecoderSession, monitor, w, h)
                                               : ENC_Can_Overlay_Window(g_nEncoderSession, monitor, w, h);
    m_bOverlayPossible = result == 0;
    if (!m_bOverlayPossible && !m_bOverlayWarned) {
        ShowMessageId(IDS_OVERLAY_NOT_SUPPORTED, QMessageBox::Warning);
        m_bOverlayWarned = true;
    }
    if (pnWidth)
        *pnWidth = w;
    if (pnHeight)
        *pnHeight = h;
}

bool CMainFrame::OpenVideo()
{
    m_bCloseVideoAfterStop = false;
    if (!m_bOverlayPossible)
        return OverlayControl().StartMonitor(m_nMode);

    const bool bExisted = m_bVideoWindowOpen;
    if (!m_bVideoWindowOpen) {
        auto* pWnd = new COverlayFrame(this, m_bIntegrated);
        const QRect area = m_geometry.Area(m_bIntegrated);
        if (m_bIntegrated) {
            // A borderless child: the window is the video area itself.
            pWnd->setGeometry(area);
        } else {
            pWnd->resize(area.size());
            pWnd->MeasureFrame();
            if (!m_geometry.IsPlacedByUser()) {
                // Before it is shown the window manager's frame is not known:
                // room is left for a usual one.
                QSize outer = pWnd->frameGeometry().size();
                if (outer == pWnd->size())
                    outer += kUnknownFrame;
                PlaceSeparateVideo(outer);
            }
            m_geometry.KeepUserPlacementOnScreen();
            pWnd->MoveByProgram(m_geometry.SeparatePosition());
        }
        // The separate window's place may have changed above.
        const QRect placed = m_geometry.Area(m_bIntegrated);
        pWnd->m_nLeft = placed.x();
        pWnd->m_nTop = placed.y();
        pWnd->m_nWidth = placed.width();
        pWnd->m_nHeight = placed.height();
        m_pVideoWnd = pWnd;
        pWnd->FitToAspect();
        m_bVideoWindowOpen = true;
    }
    if (m_pVideoWnd->CreateOverlay()) {
        m_pVideoWnd->ShowAnimated(m_bShowVideo, !bExisted && m_bShowVideo && !m_bIntegrated);
        KeepStripInFront();
        return true;
    }
    CloseVideo();
    return false;
}

void CMainFrame::PlaceSeparateVideo(const QSize& video)
{
    // The strip as it is in the separate layout, also while the window still
    // has the integrated size (the layout follows the video window).
    const int nStripHeight = 130 + (!IsPlaybackMode(m_nMode) && m_bShowDeckControl ? 40 : 0);
    const QRect strip(m_nMainPosX, m_nMainPosY, m_nWindowWidth, nStripHeight);
    const QRect monitor = ScreenNearest(strip)->availableGeometry();
    // Where the program puts the strip by default it may move; a place the
    // user dragged it to is kept.
    const QSize primary =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().size() : QSize(1024, 768);
    const QPoint stripAt(m_nMainPosX, m_nMainPosY);
    const bool bStripAtDefault = stripAt == QPoint((primary.width() - 744) / 2, (primary.height() - 130) / 2)
                                 || m_geometry.IsStripWherePlaced(stripAt);
    const SeparateVideoPlacement placement = ::PlaceSeparateVideo(monitor, strip, video, bStripAtDefault);
    m_geometry.NotePlacement(placement.ptVideo, placement.bOverlap);
    if (placement.ptStrip != strip.topLeft()) {
        m_nMainPosX = placement.ptStrip.x();
        m_nMainPosY = placement.ptStrip.y();
        m_geometry.NoteStripMoved(placement.ptStrip);
        if (isVisible() && !(m_bIntegrated && m_bVideoShown))
            move(placement.ptStrip);
    }
}

void CMainFrame::KeepStripInFront()
{
    if (m_geometry.IsStripOverVideo() && !m_bIntegrated && m_pVideoWnd && !m_fullScreen.IsOn() && isVisible())
        raise();
}

void CMainFrame::NoteUserPlacement()
{
    if (m_pVideoWnd && m_pVideoWnd->MovedByUser())
        m_geometry.SetPlacedByUser(true);
}

void CMainFrame::CloseVideo()
{
    if (!m_bOverlayPossible) {
        int bRunning = 0;
        OverlayControl().StopMonitor(m_nMode, &bRunning);
        return;
    }
    if (m_pVideoWnd) {
        delete m_pVideoWnd; // its destruction does the rest
        return;
    }
    OnVideoWindowGone();
}

bool CMainFrame::VideoWindowDestroyed(const COverlayFrame* pWnd)
{
    if (!pWnd || pWnd != m_pVideoWnd)
        return false;
    RestoreFromFullScreen();
    OnVideoWindowGone();
    return true;
}

bool CMainFrame::HasPicture()
{
    if (IsPlaybackMode(m_nMode)) {
        int32_t type = 0;
        DEC_Get_Type(g_nDecoderSession, &type);
        return !(m_pPlaybackPanel->IsPlayingPcm() || m_pPlaybackPanel->m_bPcm || type == VELTA_STREAM_MPEG1_AUDIO
                 || type == VELTA_STREAM_MPEG2_AUDIO);
    }
    return m_pCapturePanel->m_nCaptureMode != VELTA_CAPTURE_AUDIO;
}

QString CMainFrame::VideoTitleFile() const
{
    QString file;
    if (IsPlaybackMode(m_nMode))
        file = m_pPlaybackPanel->m_strFile;
    else
        m_pCapturePanel->CurrentCaptureFile(&file);
    return file;
}

bool CMainFrame::OnVideoWindowGone()
{
    if (m_pVideoWnd) {
        NoteUserPlacement();
        StoreVideoRect(*m_pVideoWnd);
    }
    const bool bDestroyed = OverlayControl().Destroy(m_nMode);
    m_fullScreen.End();
    m_bVideoWindowOpen = false;
    m_pVideoWnd = nullptr;
    return bDestroyed;
}

void CMainFrame::SetVideoSourceSize(int nWidth, int nHeight)
{
    int W = 0, H = 0;
    GetVideoAreaLimit(&W, &H);
    uint16_t w = static_cast<uint16_t>(nWidth);
    uint16_t h = static_cast<uint16_t>(nHeight);
    if (w < W || h < H) {
        if (w <= W / 2)
            w = static_cast<uint16_t>(w * 2);
        if (h <= H / 2)
            h = static_cast<uint16_t>(h * 2);
    }
    w = static_cast<uint16_t>(qMin<int>(w, W));
    h = static_cast<uint16_t>(qMin<int>(h, H));
    OverlayControl().SetSourceRect(m_nMode, w, h);
}

void CMainFrame::GetVideoAreaLimit(int* pnWidth, int* pnHeight)
{
    *pnWidth = 720;
    *pnHeight = VideoAdjust().GetTvSystem(m_nMode) == 1 ? 576 : 480;
}

void CMainFrame::GetVideoOrigin(int* pnX, int* pnY) const
{
    const QPoint origin =
        m_bIntegrated && m_bVideoShown ? m_geometry.IntegratedOrigin() : m_geometry.SeparatePosition();
    *pnX = origin.x();
    *pnY = origin.y();
}

void CMainFrame::FollowMainWindow()
{
    if (!m_pVideoWnd || !m_bIntegrated || !m_bVideoShown)
        return;
    int x = 0, y = 0;
    GetVideoOrigin(&x, &y);
    const QPoint origin = mapToGlobal(QPoint(0, 0)) + m_pVideoWnd->PictureOffset();
    OverlayControl().Move(m_nMode, origin.x() + x, origin.y() + y);
}

void CMainFrame::RefreshVideoTitle()
{
    if (m_pVideoWnd)
        m_pVideoWnd->UpdateTitle();
}

void CMainFrame::EnableVideoWindow(bool bEnable)
{
    if (m_bOverlayPossible && m_pVideoWnd)
        m_pVideoWnd->setEnabled(bEnable);
}

bool CMainFrame::GetVideoClientSize(QSize* pSize) const
{
    if (!m_pVideoWnd)
        return false;
    // The overlay covers the picture, which may keep its shape inside the
    // window with bars beside it.
    const QRect picture = m_pVideoWnd->PlacedPicture();
    *pSize = picture.isEmpty() ? m_pVideoWnd->size() : picture.size();
    return true;
}
