#include "skin/StartScreen.h"

#include "res/ResourceIds.h"
#include "skin/SkinBitmap.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <atomic>

namespace {

// Set once at start-up, read on the UI thread.
std::atomic<bool> g_bStartScreenEnabled{false};
QPointer<CStartScreen> g_pStartScreen;

bool IsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

// Sees every event of the application while the start screen exists.
class CStartScreenFilter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return CStartScreen::StartScreenFilter(event); }
};

CStartScreenFilter& ApplicationFilter()
{
    static CStartScreenFilter filter;
    return filter;
}

} // namespace

void CStartScreen::EnableStartScreen(bool bEnable) { g_bStartScreenEnabled = bEnable; }

bool CStartScreen::IsStartScreenEnabled() { return g_bStartScreenEnabled; }

CStartScreen* CStartScreen::Current() { return g_pStartScreen.data(); }

void CStartScreen::ShowStartScreen(QWidget* pMain)
{
    if (!g_bStartScreenEnabled || g_pStartScreen)
        return;
    if (SkinBitmap().Bitmap(IDB_START_SCREEN).isNull())
        return;
    auto* pScreen = new CStartScreen(pMain);
    g_pStartScreen = pScreen;
    qApp->installEventFilter(&ApplicationFilter());
    pScreen->show();
    // Painted now: the main window becomes visible only after its device
    // is initialised, which takes a while. Only the window system's events
    // are handled here; the main window is still being made.
    pScreen->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

void CStartScreen::HideStartScreen()
{
    CStartScreen* pScreen = g_pStartScreen;
    if (!pScreen)
        return;
    QWidget* pMain = pScreen->parentWidget();
    g_pStartScreen = nullptr;
    qApp->removeEventFilter(&ApplicationFilter());
    pScreen->hide();
    pScreen->deleteLater();
    if (pMain && pMain->isVisible()) {
        pMain->repaint();
        // The keys go to the main window again, which not every platform
        // gives back by itself when a window goes (a modal box keeps them).
        if (!QApplication::activeModalWidget())
            pMain->activateWindow();
    }
}

bool CStartScreen::StartScreenFilter(QEvent* event)
{
    if (!g_pStartScreen)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
            return false;
        break;
    }
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        // A modifier alone is part of the key that follows: Alt+M as a whole
        // removes the start screen and does nothing else.
        if (IsModifierKey(static_cast<QKeyEvent*>(event)->key()))
            return false;
        if (event->type() == QEvent::KeyPress)
            break;
        // Accepted, so the key is not taken as a shortcut: it arrives as the
        // key press that removes the start screen.
        event->accept();
        return true;
    default:
        return false;
    }
    HideStartScreen();
    return true;
}

CStartScreen::CStartScreen(QWidget* pMain)
    : QWidget(pMain, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("StartScreen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    const QSize size = SkinBitmap().Bitmap(IDB_START_SCREEN).size();
    setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [] { HideStartScreen(); });
    m_timer.start(kStartScreenIntervalMs);
}

CStartScreen::~CStartScreen()
{
    if (g_pStartScreen == this) {
        g_pStartScreen = nullptr;
        qApp->removeEventFilter(&ApplicationFilter());
    }
}

void CStartScreen::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const QSize size = SkinBitmap().Bitmap(IDB_START_SCREEN).size();
    SkinBitmap().DrawCell(IDB_START_SCREEN, dc, 0, 0, size.width(), size.height(), 0, 0);
}
