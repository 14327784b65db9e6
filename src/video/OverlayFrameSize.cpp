// The video window's size: scaling by the base size, the aspect ratio rule,
// and its own part of full screen.
#include "video/OverlayFrame.h"

#include "app/AppHelpers.h"
#include "device/MulDiv.h"
#include "device/VideoAdjust.h"
#include "video/ScreenNearest.h"
#include "video/VideoHost.h"

#include <QScreen>

namespace {

// Counts the window's own sizing while it lasts.
class CProgramSizing {
public:
    explicit CProgramSizing(int& nDepth) : m_nDepth(nDepth) { ++m_nDepth; }
    ~CProgramSizing() { --m_nDepth; }
    CProgramSizing(const CProgramSizing&) = delete;
    CProgramSizing& operator=(const CProgramSizing&) = delete;

private:
    int& m_nDepth;
};

// Maximised or minimised windows are brought back first; a window manager
// may take more than one request.
void RestoreNormal(QWidget& window)
{
    for (int i = 0; i < 4 && (window.isMaximized() || window.isMinimized()); ++i)
        window.showNormal();
}

} // namespace

void COverlayFrame::ApplyAspect(int* pnWidth, int* pnHeight, bool bByHeight) const
{
    if (!m_pMainFrame->IsAspectFixed() && !m_pMainFrame->IsIntegratedLayout())
        return;
    int bw = 0, bh = 0;
    m_pMainFrame->GetVideoBaseSize(&bw, &bh);
    // No picture (a sound file, a device that reports nothing): no shape to keep.
    if (bw <= 0 || bh <= 0)
        return;
    // The integrated window fills its area of the skin on the pixel grid
    // (the picture keeps its shape inside it, PlaceOverlay); everywhere else
    // the window takes the picture's displayed shape.
    if (!m_pMainFrame->IsIntegratedLayout() || m_pMainFrame->IsFullScreen())
        m_pMainFrame->GetPictureAspect(&bw, &bh);
    const bool bFrame = !m_pMainFrame->IsFullScreen();
    const int fw = bFrame ? m_nFrameWidth : 0;
    const int fh = bFrame ? m_nFrameHeight : 0;
    int w = *pnWidth - fw;
    int h = *pnHeight - fh;
    if (bByHeight)
        w = MulDiv(h, bw, bh);
    else
        h = MulDiv(w, bh, bw);
    *pnWidth = w + fw;
    *pnHeight = h + fh;
}

void COverlayFrame::SetScale(int nScale)
{
    int bw = 0, bh = 0;
    m_pMainFrame->GetVideoBaseSize(&bw, &bh);
    if (bw <= 0 || bh <= 0)
        return;
    int W = nScale * bw + m_nFrameWidth;
    int H = nScale * bh + m_nFrameHeight;
    ApplyAspect(&W, &H, false);
    CProgramSizing sizing(m_nProgramSizing);
    if (m_bIntegrated) {
        // Centred in the 720 x 480 (or 576) area at (12, 12).
        const int L = VideoAdjust().GetTvSystem(m_pMainFrame->CurrentMode()) == 1 ? 576 : 480;
        setGeometry((720 - W) / 2 + 12, (L - H) / 2 + 12, W, H);
        update();
    } else {
        resize(W - m_nFrameWidth, H - m_nFrameHeight);
    }
    if (!m_pMainFrame->IsFullScreen())
        RememberRect();
}

void COverlayFrame::FitToAspect()
{
    if (!m_pMainFrame->IsAspectFixed())
        return;
    const int cw = width();
    const int ch = height();
    if (m_pMainFrame->IsFullScreen()) {
        if (m_bOverlayCreated)
            PlaceOverlay(cw, ch);
        return;
    }
    // A separate window keeps its size until it is next sized.
    if (!m_pMainFrame->IsIntegratedLayout())
        return;
    int W = cw + m_nFrameWidth;
    int H = ch + m_nFrameHeight;
    ApplyAspect(&W, &H, false);
    CProgramSizing sizing(m_nProgramSizing);
    resize(W - m_nFrameWidth, H - m_nFrameHeight);
    RememberRect();
}

void COverlayFrame::KeepAspectWhileSizing(const QSize& oldSize)
{
    if (m_nProgramSizing || m_bIntegrated || !isVisible() || !oldSize.isValid() || m_pMainFrame->IsFullScreen()
        || !m_pMainFrame->IsAspectFixed() || isMaximized() || isMinimized() || oldSize == size())
        return;
    // Dragging the top or bottom edge changes the height alone; the sides
    // and the corners give the width.
    const bool bByHeight = oldSize.width() == width();
    int W = width() + m_nFrameWidth;
    int H = height() + m_nFrameHeight;
    ApplyAspect(&W, &H, bByHeight);
    const QSize fitted(W - m_nFrameWidth, H - m_nFrameHeight);
    if (fitted == size() || fitted.width() <= 0 || fitted.height() <= 0)
        return;
    CProgramSizing sizing(m_nProgramSizing);
    resize(fitted);
}

bool COverlayFrame::MovedByUser() const
{
    if (m_bIntegrated)
        return false;
    // Where it is now, as the window system has it; the remembered place
    // when it is not shown as a window of its own.
    const bool bNow = isVisible() && !m_pMainFrame->IsFullScreen();
    return (bNow ? frameGeometry().topLeft() : QPoint(m_nLeft, m_nTop)) != m_ptPlaced;
}

void COverlayFrame::MoveByProgram(const QPoint& ptOuter)
{
    CProgramSizing sizing(m_nProgramSizing);
    m_ptPlaced = ptOuter;
    move(ptOuter);
    // A hidden window is fitted into its frame when it is shown.
    m_bSettling = !isVisible();
}

void COverlayFrame::ApplyFullScreen(bool bEnter)
{
    RestoreNormal(m_bIntegrated ? *m_pMainFrame->HostWidget() : *static_cast<QWidget*>(this));
    CProgramSizing sizing(m_nProgramSizing);
    const bool bWasVisible = isVisible();
    if (m_bIntegrated) {
        if (bEnter) {
            m_rcBeforeFullScreen = geometry();
            const QScreen* screen = ScreenNearest(m_pMainFrame->HostWidget()->frameGeometry());
            setGeometry(QRect(QPoint(0, 0), screen->geometry().size()));
            raise();
        } else {
            setGeometry(m_rcBeforeFullScreen);
            RememberRect();
        }
        return;
    }
    if (bEnter) {
        m_rcBeforeFullScreen = frameGeometry();
        const QScreen* screen = ScreenNearest(m_rcBeforeFullScreen);
        // Changing the frame hides the window; it comes back as it was.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(screen->geometry());
        if (bWasVisible) {
            // Wayland: a window covers the monitor only as the compositor's full screen.
            if (IsWaylandPlatform())
                showFullScreen();
            else
                show();
            raise();
            activateWindow();
        }
    } else {
        setWindowFlags(kSeparateWindowFlags);
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        move(m_rcBeforeFullScreen.topLeft());
        resize(m_rcBeforeFullScreen.width() - m_nFrameWidth, m_rcBeforeFullScreen.height() - m_nFrameHeight);
        if (bWasVisible) {
            show();
            activateWindow();
        }
        RememberRect();
    }
}
