#include "video/OverlayFrame.h"

#include "device/MulDiv.h"
#include "device/OverlayControl.h"
#include "device/Sessions.h"
#include "mainframe/StudioEvent.h"
#include "res/ResourceIds.h"
#include "res/ResourcePng.h"
#include "res/StringTable.h"
#include "video/VideoHost.h"

#include "VeltaApi.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QRubberBand>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>

COverlayFrame::COverlayFrame(IVideoHost* pMainFrame, bool bIntegrated)
    : QWidget(bIntegrated ? pMainFrame->HostWidget() : nullptr, bIntegrated ? Qt::Widget : kSeparateWindowFlags),
      m_pMainFrame(pMainFrame), m_bIntegrated(bIntegrated)
{
    // The overlay key: magenta on palette displays, a near-black otherwise.
    const QScreen* screen = QGuiApplication::primaryScreen();
    m_keyColour = (screen && screen->depth() <= 8) ? QColor(255, 0, 255) : QColor(16, 0, 16);
    setWindowTitle(kTitle);
    setWindowIcon(QIcon(QPixmap::fromImage(ReadResourcePng(QStringLiteral(":/icons/101.png")))));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("OverlayFrame"));
    if (!m_bIntegrated) {
        // The main window's keys do not reach a window of its own: full
        // screen is left from here too.
        for (const QKeyCombination key : {Qt::ALT | Qt::Key_Return, Qt::ALT | Qt::Key_Enter}) {
            auto* shortcut = new QShortcut(QKeySequence(key), this);
            connect(shortcut, &QShortcut::activated, this, [this] { m_pMainFrame->OnCommand(ID_VIDEO_FULL_SCREEN); });
        }
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, [this] { m_pMainFrame->LeaveFullScreen(); });
    }
}

COverlayFrame::~COverlayFrame()
{
    delete m_pOutline;
    // Gone while full screen: the main window gets its strip back.
    if (m_pMainFrame && m_pMainFrame->VideoWindowDestroyed(this))
        ShowAnimated(false, !m_bIntegrated);
}

bool COverlayFrame::CreateOverlay()
{
    if (m_bOverlayCreated)
        return true;
    int w = 0, h = 0;
    m_pMainFrame->CheckOverlaySupport(&w, &h);
    m_bOverlayCreated = OverlayControl().Create(m_pMainFrame->CurrentMode(), this, 0, 0, w, h);
    if (m_bOverlayCreated) {
        UpdateTitle();
        OverlayControl().Attach(m_pMainFrame->CurrentMode(), m_pMainFrame->OverlayHost());
        // The picture takes its shape in the window from the start.
        PlaceOverlay(width(), height());
    } else {
        m_pMainFrame->ShowMessageId(IDS_OVERLAY_CREATE_FAILED, QMessageBox::Warning);
    }
    return m_bOverlayCreated;
}

void COverlayFrame::MeasureFrame()
{
    const QRect outer = frameGeometry();
    m_nFrameWidth = outer.width() - width();
    m_nFrameHeight = outer.height() - height();
}

void COverlayFrame::UpdateTitle()
{
    const QString file = m_pMainFrame->VideoTitleFile();
    setWindowTitle(FormatString(QStringLiteral("%s : ( %d, %d )"), file, width(), height()));
}

QRect COverlayFrame::PlaybackStripRect() const
{
    const QPoint origin = m_pMainFrame->HostWidget()->geometry().topLeft();
    return QRect(origin.x() + 237, origin.y() + m_pMainFrame->LowerSkinOffset() + 27, 298, 48);
}

void COverlayFrame::ShowAnimated(bool bShow, bool bAnimate)
{
    const bool bCommandShow = bShow && m_pMainFrame->HasPicture();
    m_pMainFrame->SetVideoShown(bCommandShow);

    const bool bOpening = bShow && bAnimate && bCommandShow;
    const bool bClosing = !bShow && bAnimate && m_bLastShow;
    if (bShow)
        m_bLastShow = bCommandShow;
    // The closing outline starts where the window was seen, so it is asked
    // before the window is hidden.
    const bool bWasVisible = isVisible();
    setVisible(bCommandShow);
    // An outline that flies between the playback strip and the window
    // stands in for the platform's caption animation. The window itself
    // stays where it is: moving it would make its passing places look like
    // the window's own, and fight any sizing done meanwhile.
    if (!m_bIntegrated && ((bOpening && isVisible()) || (bClosing && bWasVisible))) {
        const QRect window = frameGeometry();
        delete m_pOutline;
        auto* outline = new QRubberBand(QRubberBand::Rectangle);
        outline->setGeometry(bOpening ? PlaybackStripRect() : window);
        outline->show();
        auto* animation = new QPropertyAnimation(outline, "geometry", outline);
        animation->setDuration(180);
        animation->setStartValue(bOpening ? PlaybackStripRect() : window);
        animation->setEndValue(bOpening ? window : PlaybackStripRect());
        connect(animation, &QAbstractAnimation::finished, outline, &QObject::deleteLater);
        m_pOutline = outline;
        m_pAnimation = animation;
        animation->start();
    }
}

QRect COverlayFrame::PictureRect(int cx, int cy) const
{
    // Full screen and the integrated area always show the picture in its
    // shape; a separate window only with the fixed aspect ratio (without it
    // the picture takes whatever shape the user gave the window).
    if (!m_pMainFrame->IsFullScreen() && !m_bIntegrated && !m_pMainFrame->IsAspectFixed())
        return QRect(0, 0, cx, cy);
    int ax = 0, ay = 0;
    m_pMainFrame->GetPictureAspect(&ax, &ay);
    return FitPicture(QSize(cx, cy), QSize(ax, ay));
}

QRect COverlayFrame::FitPicture(const QSize& area, const QSize& aspect)
{
    if (aspect.width() <= 0 || aspect.height() <= 0 || area.isEmpty())
        return QRect(QPoint(0, 0), area);
    // As large as fits, centred: bars at the sides or above and below.
    int w = area.width();
    int h = MulDiv(w, aspect.height(), aspect.width());
    if (h > area.height()) {
        h = area.height();
        w = MulDiv(h, aspect.width(), aspect.height());
    }
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

void COverlayFrame::PlaceOverlay(int cx, int cy)
{
    m_rcPicture = PictureRect(cx, cy);
    const QPoint topLeft = mapToGlobal(m_rcPicture.topLeft());
    OverlayControl().Move(m_pMainFrame->CurrentMode(), topLeft.x(), topLeft.y());
    OverlayControl().Resize(m_pMainFrame->CurrentMode(), m_rcPicture.width(), m_rcPicture.height());
    if (QWidget* overlay = OverlayControl().Window())
        overlay->move(mapFromGlobal(topLeft));
    update();
}

void COverlayFrame::RememberRect()
{
    const QRect outer = m_bIntegrated ? geometry() : frameGeometry();
    m_nLeft = outer.left();
    m_nTop = outer.top();
    m_nWidth = outer.width();
    m_nHeight = outer.height();
}

bool COverlayFrame::event(QEvent* e)
{
    if (e->type() == CStudioEvent::EventType()) {
        const auto* msg = static_cast<CStudioEvent*>(e);
        if (msg->m_nMessage == WM_CLOSE)
            close();
        else if (msg->m_nMessage == WM_MOVE)
            MoveOverlayTo(QPoint(static_cast<int16_t>(msg->m_lParam & 0xFFFF),
                                 static_cast<int16_t>((msg->m_lParam >> 16) & 0xFFFF)));
        return true;
    }
    return QWidget::event(e);
}

void COverlayFrame::MoveOverlayTo(QPoint pt)
{
    // The integrated window's point is the main window's client origin on the
    // screen; the video area lies inside it.
    if (m_bIntegrated && !m_pMainFrame->IsFullScreen()) {
        int x = 0, y = 0;
        m_pMainFrame->GetVideoOrigin(&x, &y);
        pt += QPoint(x, y);
    }
    if (m_bOverlayCreated) {
        pt += PictureOffset();
        OverlayControl().Move(m_pMainFrame->CurrentMode(), pt.x(), pt.y());
    }
}

void COverlayFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The key colour belongs under the picture only; what is left beside a
    // picture kept in its shape are black bars.
    painter.fillRect(rect(), Qt::black);
    const QRect picture = m_bOverlayCreated ? m_rcPicture : rect();
    painter.fillRect(picture.intersected(rect()), m_keyColour);
}

void COverlayFrame::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    if (m_bSettling)
        m_ptPlaced = frameGeometry().topLeft();
    if (!m_bIntegrated && isVisible() && !m_pMainFrame->IsFullScreen())
        MeasureFrame();
    if (m_bOverlayCreated) {
        const QPoint topLeft = mapToGlobal(PictureOffset());
        OverlayControl().Move(m_pMainFrame->CurrentMode(), topLeft.x(), topLeft.y());
    }
    if (!m_pMainFrame->IsFullScreen() && !isMaximized() && !isMinimized())
        RememberRect();
    UpdateTitle();
}

void COverlayFrame::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    KeepAspectWhileSizing(e->oldSize());
    if (m_bOverlayCreated)
        PlaceOverlay(width(), height());
    if (!m_pMainFrame->IsFullScreen() && !isMaximized() && !isMinimized())
        RememberRect();
    UpdateTitle();
}

void COverlayFrame::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_bSettling) {
        // Where the window system showed it is still the program's place;
        // from the next turn of the event loop on, a move is the user's.
        m_ptPlaced = frameGeometry().topLeft();
        QTimer::singleShot(0, this, [this] {
            if (m_bSettling)
                m_ptPlaced = frameGeometry().topLeft();
            m_bSettling = false;
        });
    }
    // The window manager's frame is known once the window is shown.
    if (!m_bIntegrated && !m_pMainFrame->IsFullScreen())
        MeasureFrame();
    if (m_bOverlayCreated)
        OverlayControl().Show(m_pMainFrame->CurrentMode(), true);
}

void COverlayFrame::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (m_bOverlayCreated)
        OverlayControl().Show(m_pMainFrame->CurrentMode(), false);
}

void COverlayFrame::closeEvent(QCloseEvent* e)
{
    // The window manager's close (its title-bar button, Alt+F4) is ignored:
    // the picture would be gone until the next mode change. Only the
    // program's own close request closes this window.
    if (e->spontaneous()) {
        e->ignore();
        return;
    }
    if (!m_pMainFrame->QueryClose(false)) {
        e->ignore();
        return;
    }
    e->accept();
    // Closing destroys the window, as the platform's close would.
    deleteLater();
}

void COverlayFrame::wheelEvent(QWheelEvent* e)
{
    // Over the picture the wheel is the volume, as over the display.
    if (!m_pMainFrame->TurnVolumeWheel(e->angleDelta()))
        return e->ignore();
    e->accept();
}

void COverlayFrame::contextMenuEvent(QContextMenuEvent* e)
{
    m_pMainFrame->ShowVideoMenu(e->globalPos(), m_pMainFrame->HostWidget());
}
