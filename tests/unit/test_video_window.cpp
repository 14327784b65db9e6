// The video window as the main window hosts it: who may close it, the moves
// the main window posts to it, and the outline that flies when it closes.
#include "StudioTestFixture.h"

#include "MainFramePeer.h"
#include "device/Settings.h"
#include "mainframe/MainFrame.h"
#include "mainframe/StudioEvent.h"
#include "res/ResourceIds.h"
#include "video/OverlayFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRubberBand>
#include <QTest>
#include <QToolTip>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

using Calls = std::vector<std::string>;

namespace {

struct CloseVideoFirst {
    void operator()(CMainFrame* p) const
    {
        p->CloseVideo();
        delete p;
    }
};
using FramePtr = std::unique_ptr<CMainFrame, CloseVideoFirst>;

// The outlines flying now (the opening or closing animation).
std::vector<QRubberBand*> FlyingOutlines()
{
    std::vector<QRubberBand*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* band = qobject_cast<QRubberBand*>(w); band && band->isVisible())
            out.push_back(band);
    return out;
}

} // namespace

class VideoWindow : public StudioTestFixture {
protected:
    FramePtr MakeFrame(bool bIntegrated)
    {
        CIntSetting(QStringLiteral("Integrated"), 1).Write(SettingsSection::General, bIntegrated);
        FramePtr frame(new CMainFrame);
        EXPECT_TRUE(frame->Create());
        frame->show();
        PumpEvents(20);
        EXPECT_NE(Peer(frame).m_pVideoWnd, nullptr);
        return frame;
    }
};

TEST_F(VideoWindow, OnlyTheProgramsOwnCloseClosesIt)
{
    for (const bool bIntegrated : {false, true}) {
        SCOPED_TRACE(bIntegrated ? "integrated" : "separate");
        auto frame = MakeFrame(bIntegrated);
        QPointer<COverlayFrame> wnd = Peer(frame).m_pVideoWnd;
        ASSERT_TRUE(wnd);

        // The window manager's close: its title-bar button or Alt+F4.
        QCloseEvent systemClose;
        QSpontaneKeyEvent::setSpontaneous(&systemClose);
        qApp->notify(wnd, &systemClose);
        PumpEvents(50);
        ASSERT_TRUE(wnd) << "the system close is ignored";
        EXPECT_TRUE(wnd->isVisible());
        EXPECT_TRUE(Peer(frame).m_bVideoWindowOpen);

        // The program's own close request (after a stop) still closes it.
        PostStudioMessage(wnd, WM_CLOSE);
        PumpEvents(50);
        EXPECT_FALSE(wnd);
        EXPECT_FALSE(Peer(frame).m_bVideoWindowOpen);
    }
}

TEST_F(VideoWindow, PostedMovePlacesTheIntegratedOverlayInTheVideoArea)
{
    auto frame = MakeFrame(true);
    COverlayFrame& wnd = *Peer(frame).m_pVideoWnd;
    ASSERT_TRUE(Peer(frame).m_bVideoShown);
    const QPoint picture = wnd.PictureOffset();
    Velta().ClearCalls();
    // The main window's client origin on the screen, as Play posts it.
    PostStudioMessage(&wnd, WM_MOVE, 0, 300 | (200 << 16));
    PumpEvents(50);
    EXPECT_EQ(
        Velta().Calls({"ENC_Move_Overlay_Window"}),
        (Calls{"ENC_Move_Overlay_Window(1," + std::to_string(300 + Peer(frame).m_nIntegratedOverlayX + picture.x())
               + "," + std::to_string(200 + Peer(frame).m_nIntegratedOverlayY + picture.y()) + ")"}));
}

TEST_F(VideoWindow, ClosingTheSeparateWindowFliesItsOutlineBackToTheStrip)
{
    auto frame = MakeFrame(false);
    // The opening outline has landed.
    ASSERT_TRUE(PumpUntil([] { return FlyingOutlines().empty(); }, 2000));
    const QRect window = Peer(frame).m_pVideoWnd->frameGeometry();

    frame->CloseVideo();
    const auto outlines = FlyingOutlines();
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines.front()->geometry(), window) << "it starts where the window was";
    EXPECT_TRUE(PumpUntil([] { return FlyingOutlines().empty(); }, 2000));
}

// The separate video window is the program's own: while it is the active
// window, the skin's tips still show over the strip.
TEST_F(VideoWindow, SkinTipsShowWhileTheSeparateVideoWindowIsActive)
{
    auto frame = MakeFrame(false);
    COverlayFrame* wnd = Peer(frame).m_pVideoWnd;
    wnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wnd));
    ASSERT_FALSE(frame->isActiveWindow());

    QWidget* play = frame->SkinControl(ID_PLAY);
    const QPoint pt(10, 10);
    QMouseEvent move(QEvent::MouseMove, QPointF(pt), QPointF(play->mapToGlobal(pt)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&move);
    qApp->notify(play, &move);
    EXPECT_TRUE(PumpUntil([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Playback (Alt+P)"));
    QToolTip::hideText();
}
