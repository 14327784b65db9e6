// The main window's layout: its size for the mode, the layout and the TV
// system, its place on the screens, and the place of every child.
#include "mainframe/MainFrameSkinParts.h"
#include "skin/LevelMeterWnd.h"

#include "capture/CapturePanel.h"
#include "deck/DeckPanel.h"
#include "device/VideoAdjust.h"
#include "playback/PlaybackPanel.h"
#include "skin/AdjustPanels.h"
#include "skin/StartScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

using namespace StripGeometry;

namespace {

QSize PrimaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

bool OnSomeScreen(const QPoint& pt)
{
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&pt](const QScreen* s) { return s->geometry().contains(pt); });
}

} // namespace

void CMainFrame::PlaceChildren()
{
    const int L = LowerSkinOffset();
    const auto place = [L](QWidget* pChild, const QRect& strip) { pChild->setGeometry(strip.translated(0, L)); };
    place(m_pCapturePanel.get(), kDisplayPanel);
    place(m_pPlaybackPanel.get(), kDisplayPanel);
    place(m_pInputAdjust.get(), QRect(kAdjustPanelAt, m_pInputAdjust->size()));
    place(m_pPreviewAdjust.get(), QRect(kAdjustPanelAt, m_pPreviewAdjust->size()));
    place(m_pComponentAdjust.get(), QRect(kAdjustPanelAt, m_pComponentAdjust->size()));
    place(m_pDeckPanel.get(), QRect(0, kStripHeight, kWidth, kDeckHeight));
    place(&m_pSkin->power, kPower.rect);
    place(&m_pSkin->volume, kVolume.rect);
    for (size_t i = 0; i < kPushButtons.size(); ++i)
        place(&m_pSkin->buttons[i], kPushButtons[i].rect);
    place(&m_pSkin->slider, kPositionSlider.rect);
    place(m_pLevelMeter.get(), kLevelMeter);
}

void CMainFrame::ApplyLayout()
{
    AttachPanels();
    m_bPal = VideoAdjust().GetTvSystem(m_nMode) == 1;
    int H = m_bPal ? 712 : 616;
    const int W = kWidth;
    const bool bIntegratedShown = m_bIntegrated && m_bVideoShown;
    int* pX = bIntegratedShown ? &m_nIntegratedMainPosX : &m_nMainPosX;
    int* pY = bIntegratedShown ? &m_nIntegratedMainPosY : &m_nMainPosY;
    if (!bIntegratedShown)
        H = kStripHeight;
    if (!IsPlaybackMode(m_nMode) && m_bShowDeckControl)
        H += kDeckHeight;
    m_nWindowWidth = W;
    m_nWindowHeight = H;

    if (!OnSomeScreen(QPoint(*pX, *pY))) {
        // A monitor that is gone: back onto the primary screen.
        const QSize screen = PrimaryScreenSize();
        *pX = std::max(std::min(*pX, screen.width() - W), 0);
        *pY = std::max(std::min(*pY, screen.height() - H), 0);
    }
    setFixedSize(W, H);
    move(*pX, *pY);
    PlaceChildren();
    {
        auto lock = LockBackBuffer();
        m_pSkin->backBuffer = QImage(W, H, QImage::Format_RGB32);
        m_pSkin->backBuffer.fill(Qt::black);
    }
}

void CMainFrame::PlaceMainWindow()
{
    AttachPanels();
    const bool bIntegratedShown = m_bIntegrated && m_bVideoShown;
    int* pX = bIntegratedShown ? &m_nIntegratedMainPosX : &m_nMainPosX;
    int* pY = bIntegratedShown ? &m_nIntegratedMainPosY : &m_nMainPosY;
    if (!OnSomeScreen(QPoint(*pX, *pY))) {
        const QSize screen = PrimaryScreenSize();
        *pX = std::max(std::min(*pX, screen.width() - m_nWindowWidth), 0);
        *pY = std::max(std::min(*pY, screen.height() - m_nWindowHeight), 0);
    }
    setFixedSize(m_nWindowWidth, m_nWindowHeight);
    move(*pX, *pY);
    // No shape of its own: the whole rectangle of the window is shown.
    clearMask();
    PlaceChildren();
    m_pSkin->bPlaced = true;
    RepaintBackBuffer();
    FollowMainWindow();
}

void CMainFrame::showEvent(QShowEvent* e)
{
    // The first showing places the window (start-up shows it once made).
    if (!m_pSkin->bPlaced && !e->spontaneous())
        PlaceMainWindow();
    QWidget::showEvent(e);
    // The start screen stays in front of the window that appears under it,
    // also where no window manager keeps it on top.
    if (CStartScreen* pStart = CStartScreen::Current())
        QMetaObject::invokeMethod(pStart, &QWidget::raise, Qt::QueuedConnection);
}
