// The main window and the mouse: dragging the window by its skin (and by the
// video picture), the About area, the skin's cursor and the wheel over the
// volume knobs.
#include "mainframe/MainFrameSkinParts.h"

#include "app/AppHelpers.h"
#include "device/OverlayControl.h"
#include "res/ResourceIds.h"
#include "skin/SkinBitmap.h"
#include "video/OverlayFrame.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

using namespace StripGeometry;

QRect CMainFrame::AboutArea() const { return kAboutArea.translated(0, LowerSkinOffset()); }

bool CMainFrame::IsDragging() const { return m_pSkin->bDragging; }

void CMainFrame::BeginDrag(const QPoint& ptClient)
{
    // The window's client area starts at its frame: the grab point is the
    // offset of the cursor from the window's top-left corner.
    // The window that took the press keeps the mouse until the release and
    // hands its moves here.
    m_pSkin->ptGrab = ptClient;
    // Wayland moves a window only itself, from the press that began the move.
    if (IsWaylandPlatform() && windowHandle() && windowHandle()->startSystemMove())
        return;
    m_pSkin->bDragging = true;
}

void CMainFrame::DragTo(const QPoint& ptClient)
{
    if (!m_pSkin->bDragging)
        return;
    const QPoint cursor = mapToGlobal(ptClient);
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect virtualScreen = primary ? primary->virtualGeometry() : QRect(0, 0, 1024, 768);
    const int W = width();
    const int H = height();
    // At least 16 pixels of the window stay on the screens.
    const int left = std::clamp(cursor.x() - m_pSkin->ptGrab.x(), virtualScreen.left() + 16 - W,
                                std::max(virtualScreen.width() - 16, virtualScreen.left() + 16 - W));
    const int top = std::clamp(cursor.y() - m_pSkin->ptGrab.y(), virtualScreen.top() - H + 16,
                               std::max(virtualScreen.height() - 16, virtualScreen.top() - H + 16));
    move(left, top);
    if (m_bIntegrated && m_bVideoShown) {
        m_nIntegratedMainPosX = left;
        m_nIntegratedMainPosY = top;
        const QPoint picture = m_pVideoWnd ? m_pVideoWnd->PictureOffset() : QPoint();
        const QPoint area = m_geometry.IntegratedOrigin();
        OverlayControl().Move(m_nMode, left + area.x() + picture.x(), top + area.y() + picture.y());
    } else {
        m_nMainPosX = left;
        m_nMainPosY = top;
    }
}

void CMainFrame::EndDrag(const QPoint&) { m_pSkin->bDragging = false; }

void CMainFrame::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // The About box opens on the release.
        const QPoint pt = e->position().toPoint();
        if (!AboutArea().contains(pt))
            BeginDrag(pt);
    }
    QWidget::mousePressEvent(e);
}

void CMainFrame::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (m_pSkin->bDragging)
        DragTo(pt);
    else
        SetSkinCursor(pt);
    QWidget::mouseMoveEvent(e);
}

void CMainFrame::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint pt = e->position().toPoint();
        if (m_pSkin->bDragging)
            EndDrag(pt);
        else if (AboutArea().contains(pt))
            OnAbout();
    }
    QWidget::mouseReleaseEvent(e);
}

void CMainFrame::SetSkinCursor(const QPoint& ptClient)
{
    // The wait cursor is an override cursor and wins by itself.
    const bool bSkin = AboutArea().contains(ptClient);
    if (bSkin == m_pSkin->bSkinCursor)
        return;
    m_pSkin->bSkinCursor = bSkin;
    if (bSkin)
        setCursor(SkinPointerCursor());
    else
        unsetCursor();
}

namespace {

int WheelStep(const QPoint& angleDelta)
{
    const int delta = angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
    return delta == 0 ? 0 : (delta < 0 ? -1 : 1);
}

} // namespace

bool CMainFrame::TurnVolumeWheel(const QPoint& angleDelta)
{
    const int step = WheelStep(angleDelta);
    if (step == 0)
        return false;
    m_nLeftAtt = std::clamp(m_nLeftAtt + step, 0, 99);
    m_nRightAtt = std::clamp(m_nRightAtt + step, 0, 99);
    ApplyLeftLevel();
    ApplyRightLevel();
    RedrawVolume(IDC_VOLUME, false);
    return true;
}

void CMainFrame::wheelEvent(QWheelEvent* e)
{
    const int step = WheelStep(e->angleDelta());
    if (step == 0) {
        e->ignore();
        return;
    }
    const QPoint pt = e->position().toPoint() - QPoint(0, LowerSkinOffset());
    // The display (capture or playback panel) passes its turns on: like the
    // picture, it stands for the sound as a whole.
    if (kDisplayPanel.contains(pt) && !m_fullScreen.IsOn()) {
        TurnVolumeWheel(e->angleDelta());
        e->accept();
        return;
    }
    if (m_bVolumeLock) {
        m_nLeftAtt += step;
        m_nRightAtt += step;
    } else if (kLeftKnobTrack.contains(pt)) {
        m_nLeftAtt += step;
    } else if (kRightKnobTrack.contains(pt)) {
        m_nRightAtt += step;
    }
    m_nLeftAtt = std::clamp(m_nLeftAtt, 0, 99);
    m_nRightAtt = std::clamp(m_nRightAtt, 0, 99);
    ApplyLeftLevel();
    ApplyRightLevel();
    RedrawVolume(IDC_VOLUME, false);
    e->accept();
}

// ------------------------------------------------------ the video picture

bool COverlayDragFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    QWidget* pOverlay = OverlayControl().Window();
    if (!pOverlay || watched != pOverlay)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseMove ? !m_frame.IsDragging() : mouse->button() != Qt::LeftButton)
        return false;
    // Taken here in every case: passed on, the windows that hold the picture
    // would hand the same press to the main window once more. The double
    // click (full screen) is a different event and still reaches the picture.
    if (m_frame.IsFullScreen())
        return true;
    const QPoint pt = m_frame.mapFromGlobal(mouse->globalPosition().toPoint());
    if (type == QEvent::MouseButtonPress)
        m_frame.BeginDrag(pt);
    else if (m_frame.IsDragging() && type == QEvent::MouseMove)
        m_frame.DragTo(pt);
    else if (m_frame.IsDragging())
        m_frame.EndDrag(pt);
    return true;
}

// ------------------------------------------------ the position slider's host

int CMainSliderHost::PlayState() const { return static_cast<int>(m_frame.CurrentPlayState()); }

uint32_t CMainSliderHost::Duration() const { return m_frame.Duration(); }

void CMainSliderHost::SetPosition(uint32_t nMilliseconds) { m_frame.m_playback.SetPosition(nMilliseconds); }

void CMainSliderHost::SetSeeking(bool bSeeking) { m_frame.m_playback.SetSeeking(bSeeking); }

void CMainSliderHost::TogglePause() { m_frame.TogglePause(); }

void CMainSliderHost::SeekTo(bool bPause) { m_frame.SeekTo(bPause); }

void CMainSliderHost::UpdatePosition(int nFlag) { m_frame.UpdatePosition(nFlag != 0); }
