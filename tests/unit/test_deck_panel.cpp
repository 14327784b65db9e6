// The deck panel: which transport buttons the deck allows, the commands the
// main window routes to it (and the ones it leaves alone), the poller that
// follows Show and Hide and draws the deck's time code, and the Option
// button's new connection. Runs against a scripted fake deck library (it
// accepts only Stop and reads 01:02:03:04) and against the real library's
// virtual VTR; the process's deck binding is pointed at either through the
// machine tree, as the program finds its library.
#include "test_deck_panel_fixture.h"

#include "MainFramePeer.h"
#include "deck/CommSetupDlg.h"
#include "deck/DeckPanel.h"
#include "mainframe/MainFrame.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "skin/SkinBitmap.h"

#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The transport buttons and the command each one is enabled by.
const std::vector<int> kTransportIds = {ID_DECK_STOP,          ID_DECK_PLAY,    ID_DECK_PAUSE,
                                        ID_DECK_REWIND,        ID_DECK_REVERSE, ID_DECK_BACKWARD_FRAME,
                                        ID_DECK_FORWARD_FRAME, ID_DECK_FORWARD, ID_DECK_FAST_FORWARD};

// Whether rect of the image shows the time code tc in the display's glyphs.
bool ShowsTimecode(const QImage& image, QPoint at, const DeckTimecode& tc)
{
    const QImage glyphs = SkinBitmap().Bitmap(IDB_DECK_TIMECODE_DIGITS).convertToFormat(QImage::Format_RGB32);
    const QImage shown = image.convertToFormat(QImage::Format_RGB32);
    const auto cells = CDeckPanel::TimecodeGlyphs(tc);
    for (size_t k = 0; k < cells.size(); ++k) {
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 8; ++x)
                if (shown.pixel(at.x() + 8 * int(k) + x, at.y() + y) != glyphs.pixel(8 * cells[k] + x, y))
                    return false;
    }
    return true;
}

int Frames(const DeckTimecode& tc) { return ((tc.nHours * 60 + tc.nMinutes) * 60 + tc.nSeconds) * 30 + tc.nFrame; }

} // namespace

// ------------------------------------------------------------ enable rule

TEST_F(DeckPanelTest, ShownWithoutALibraryEveryTransportButtonIsOffAndOptionDoesNothing)
{
    UseNoLibrary();
    CDeckPanel panel;
    bool bDialogShown = false;
    CDeckControl::SetSetupDialog([&](int32_t&, int32_t&) {
        bDialogShown = true;
        return 1;
    });
    EXPECT_EQ(panel.Show(), 0);
    EXPECT_FALSE(panel.isHidden()) << "shown, connected or not";
    EXPECT_FALSE(panel.IsPollerRunning());
    for (int nId : kTransportIds)
        EXPECT_FALSE(panel.Button(nId)->isEnabled()) << nId;
    EXPECT_TRUE(panel.Button(ID_DECK_OPTION)->isEnabled()) << "Option is never switched off";
    const DeckTimecode zero{};
    EXPECT_EQ(PackDeckTimecode(panel.ShownTimecode()), PackDeckTimecode(zero));

    EXPECT_TRUE(panel.OnCommand(ID_DECK_OPTION));
    EXPECT_FALSE(bDialogShown);
    EXPECT_FALSE(panel.IsPollerRunning());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DeckPanelTest, EnableRuleFollowsWhatTheDeckAcceptsAndLeavesOptionAlone)
{
    CFakeDeck fake = UseFakeLibrary();
    CDeckPanel panel;
    panel.Button(ID_DECK_OPTION)->setEnabled(false);
    ASSERT_NE(panel.Show(), 0);
    for (int nId : kTransportIds)
        EXPECT_EQ(panel.Button(nId)->isEnabled(), nId == ID_DECK_STOP) << nId << ": the fake accepts only Stop";
    EXPECT_FALSE(panel.Button(ID_DECK_OPTION)->isEnabled()) << "the rule does not touch Option";
    // Asked in the button order, each about its own command.
    const std::string calls = fake.Calls();
    for (const char* asked :
         {"CanCommand 1 1\n", "CanCommand 1 0\n", "CanCommand 1 2\n", "CanCommand 1 4\n", "CanCommand 1 6\n",
          "CanCommand 1 8\n", "CanCommand 1 7\n", "CanCommand 1 5\n", "CanCommand 1 3\n"})
        EXPECT_NE(calls.find(asked), std::string::npos) << asked;

    panel.EnableDeckButtons(false);
    for (int nId : kTransportIds)
        EXPECT_FALSE(panel.Button(nId)->isEnabled()) << nId << ": off switches every one off";
    panel.Hide();
}

TEST_F(DeckPanelTest, ADeckThatDoesNotConnectLeavesThePanelShownWithButtonsOff)
{
    CFakeDeck fake = UseFakeLibrary();
    fake.SetOpenResult(0);
    CDeckPanel panel;
    EXPECT_EQ(panel.Show(), 0);
    EXPECT_FALSE(panel.IsPollerRunning());
    for (int nId : kTransportIds)
        EXPECT_FALSE(panel.Button(nId)->isEnabled()) << nId;
    EXPECT_EQ(fake.Calls().find("CanCommand"), std::string::npos) << "a closed binding asks the library nothing";
}

TEST_F(DeckPanelTest, ButtonsAndTipsSitWhereTheStripHasThem)
{
    UseNoLibrary();
    CDeckPanel panel;
    const struct {
        int nId;
        QRect rect;
        const char* tip;
    } cases[] = {
        {ID_DECK_STOP, QRect(104, 8, 41, 25), "Stop (Ctrl+Alt+S)"},
        {ID_DECK_PLAY, QRect(149, 8, 41, 25), "Play (Ctrl+Alt+P)"},
        {ID_DECK_PAUSE, QRect(194, 8, 41, 25), "Pause (Ctrl+Alt+D)"},
        {ID_DECK_REWIND, QRect(239, 8, 41, 25), "Rewind (Ctrl+Alt+C)"},
        {ID_DECK_REVERSE, QRect(284, 8, 41, 25), "Reverse"},
        {ID_DECK_BACKWARD_FRAME, QRect(329, 8, 41, 25), "Reverse Frame"},
        {ID_DECK_FORWARD_FRAME, QRect(374, 8, 41, 25), "Forward Frame"},
        {ID_DECK_FORWARD, QRect(419, 8, 41, 25), "Forward"},
        {ID_DECK_FAST_FORWARD, QRect(464, 8, 41, 25), "Fast Forward(Ctrl+Alt+E)"},
        {ID_DECK_OPTION, QRect(517, 7, 49, 26), "Option (Ctrl+Alt+O)"},
    };
    EXPECT_EQ(panel.size(), QSize(744, 40));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nId);
        ASSERT_NE(panel.Button(c.nId), nullptr);
        EXPECT_EQ(panel.Button(c.nId)->geometry(), c.rect);
        EXPECT_EQ(panel.ToolTipText(c.nId).toStdString(), c.tip);
    }
}

// ---------------------------------------------------------------- commands

TEST_F(DeckPanelTest, TransportButtonsCallTheirDeckCommandAndApplyTheRuleAgain)
{
    CFakeDeck fake = UseFakeLibrary();
    g_DeckControl.SetDeckType(2); // shuttles at 48
    CDeckPanel panel;
    ASSERT_NE(panel.Show(), 0);
    const struct {
        int nId;
        const char* call;
    } cases[] = {
        {ID_DECK_STOP, "Stop 1\n"},
        {ID_DECK_PLAY, "Play 1\n"},
        {ID_DECK_PAUSE, "Pause 1\n"},
        {ID_DECK_REWIND, "Rewind 1\n"},
        {ID_DECK_REVERSE, "Reverse 1 48\n"},
        {ID_DECK_BACKWARD_FRAME, "BackwardFrame 1\n"},
        {ID_DECK_FORWARD_FRAME, "ForwardFrame 1\n"},
        {ID_DECK_FORWARD, "Forward 1 48\n"},
        {ID_DECK_FAST_FORWARD, "FastForward 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nId);
        fake.Reset();
        // A disabled button still answers its command: keys reach it too.
        EXPECT_TRUE(panel.OnCommand(c.nId));
        const std::string calls = WithoutTimecodeReads(fake.Calls());
        EXPECT_EQ(calls.rfind(c.call, 0), 0u) << calls;
        EXPECT_NE(calls.find("CanCommand 1 0\n", std::strlen(c.call)), std::string::npos)
            << "the enable rule runs after the command";
    }
    // A click on the enabled button is the same command.
    fake.Reset();
    QTest::mouseClick(panel.Button(ID_DECK_STOP), Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(WithoutTimecodeReads(fake.Calls()).rfind("Stop 1\n", 0), 0u);
    panel.Hide();
}

TEST_F(DeckPanelTest, TheMainWindowOffersEveryCommandToTheDeckPanelFirst)
{
    CFakeDeck fake = UseFakeLibrary();
    g_DeckControl.SetDeckType(2);
    auto frame = MakeFrame(/*bShowDeck=*/false);
    // Not shown and not connected: the commands reach the panel all the same,
    // and the binding turns them away without a connection.
    ASSERT_FALSE(frame->DeckPanel().isVisible());
    int nDialogs = 0;
    CDeckControl::SetSetupDialog([&](int32_t&, int32_t&) {
        ++nDialogs;
        return 2;
    });
    EXPECT_TRUE(frame->OnCommand(ID_DECK_OPTION));
    EXPECT_EQ(nDialogs, 1) << "Option reached the panel";
    EXPECT_TRUE(frame->OnCommand(ID_DECK_PLAY));

    // Connected, each deck command reaches the library through the panel.
    ASSERT_NE(g_DeckControl.Open(), 0);
    fake.Reset();
    EXPECT_TRUE(frame->OnCommand(ID_DECK_PLAY));
    EXPECT_EQ(WithoutTimecodeReads(fake.Calls()).rfind("Play 1\n", 0), 0u);

    // Ids that are not the deck's pass through to the main window's table.
    EXPECT_FALSE(frame->DeckPanel().OnCommand(ID_MUTE));
    EXPECT_FALSE(frame->DeckPanel().OnCommand(ID_PLAY));
    const bool bMute = Peer(frame).m_bMute;
    fake.Reset();
    EXPECT_TRUE(frame->OnCommand(ID_MUTE));
    EXPECT_NE(Peer(frame).m_bMute, bMute) << "the main window's own command ran";
    EXPECT_EQ(WithoutTimecodeReads(fake.Calls()), "") << "and the deck heard nothing of it";
    EXPECT_FALSE(frame->OnCommand(57671)) << "F1: nobody answers";
    g_DeckControl.Close();
}

TEST_F(DeckPanelTest, CtrlAltKeysOfTheMainWindowDriveTheDeck)
{
    CFakeDeck fake = UseFakeLibrary();
    auto frame = MakeFrame(/*bShowDeck=*/true);
    ASSERT_FALSE(frame->DeckPanel().isHidden());
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    const struct {
        Qt::Key key;
        const char* call;
    } cases[] = {
        {Qt::Key_S, "Stop 1\n"},   {Qt::Key_P, "Play 1\n"},        {Qt::Key_D, "Pause 1\n"},
        {Qt::Key_C, "Rewind 1\n"}, {Qt::Key_E, "FastForward 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        fake.Reset();
        QTest::keyClick(frame->windowHandle(), c.key, Qt::ControlModifier | Qt::AltModifier);
        // The panel's timer may re-apply the enable rules (CanCommand) before
        // the key arrives; the key's command is the first call after those.
        std::string calls = WithoutTimecodeReads(fake.Calls());
        while (calls.rfind("CanCommand ", 0) == 0)
            calls.erase(0, calls.find('\n') + 1);
        EXPECT_EQ(calls.rfind(c.call, 0), 0u) << fake.Calls();
    }
    int nDialogs = 0;
    CDeckControl::SetSetupDialog([&](int32_t&, int32_t&) {
        ++nDialogs;
        return 2;
    });
    QTest::keyClick(frame->windowHandle(), Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(nDialogs, 1);
}

// ------------------------------------------------------------------ poller

TEST_F(DeckPanelTest, ThePollerRunsFromShowToHideAndDrawsTheTimecode)
{
    CFakeDeck fake = UseFakeLibrary();
    auto frame = MakeFrame(/*bShowDeck=*/true);
    CDeckPanel& panel = frame->DeckPanel();
    ASSERT_TRUE(panel.IsPollerRunning()) << "capture mode showed the panel";
    const DeckTimecode fakeTime{1, 2, 3, 4};
    const QPoint display(611, panel.y() + 15);

    // Blank the display in the buffer: only the poller draws it again.
    {
        auto lock = frame->LockBackBuffer();
        QPainter dc(&frame->BackBuffer());
        dc.fillRect(QRect(display, QSize(88, 11)), Qt::black);
    }
    fake.Reset();
    EXPECT_TRUE(WaitFor([&] {
        auto lock = frame->LockBackBuffer();
        return ShowsTimecode(frame->BackBuffer(), display, fakeTime);
    })) << "the poller drew the deck's time code into the back buffer";
    EXPECT_NE(fake.Calls().find("GetTimecode 1\n"), std::string::npos);
    EXPECT_EQ(PackDeckTimecode(panel.ShownTimecode()), PackDeckTimecode(fakeTime));
    // ... and the panel's window shows it once the UI thread has painted.
    frame->show();
    EXPECT_TRUE(WaitFor([&] { return ShowsTimecode(panel.grab().toImage(), QPoint(611, 15), fakeTime); }));

    panel.Hide();
    EXPECT_FALSE(panel.IsPollerRunning());
    EXPECT_FALSE(g_DeckControl.IsConnected());
    fake.Reset();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(fake.Calls().find("GetTimecode"), std::string::npos) << "nothing polls a hidden panel";

    EXPECT_NE(panel.Show(), 0);
    EXPECT_TRUE(panel.IsPollerRunning()) << "shown again, polling again";
    frame->SwitchMode(Peer(frame).m_nMode | ModePlayback);
    EXPECT_FALSE(panel.IsPollerRunning()) << "playback mode hides the panel";
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(DeckPanelTest, APollerDrawingBesideFullRepaintsLeavesAWholeDisplay)
{
    CFakeDeck fake = UseFakeLibrary();
    auto frame = MakeFrame(/*bShowDeck=*/true);
    CDeckPanel& panel = frame->DeckPanel();
    ASSERT_TRUE(panel.IsPollerRunning());
    // The UI thread composes the whole buffer again and again while the
    // poller draws into it: neither may see the other half done.
    for (int i = 0; i < 100; ++i) {
        frame->RepaintBackBuffer();
        QCoreApplication::processEvents();
    }
    auto lock = frame->LockBackBuffer();
    EXPECT_TRUE(ShowsTimecode(frame->BackBuffer(), QPoint(611, panel.y() + 15), DeckTimecode{1, 2, 3, 4}));
}

TEST_F(DeckPanelTest, TheOptionsAndTheVideoLayoutHideAndShowItAgain)
{
    CFakeDeck fake = UseFakeLibrary();
    auto frame = MakeFrame(/*bShowDeck=*/true);
    CDeckPanel& panel = frame->DeckPanel();
    ASSERT_TRUE(panel.IsPollerRunning());
    EXPECT_EQ(panel.y(), 130) << "under the strip of the separate layout";

    // "ShowDeckControl" turned off in the options: hidden and disconnected.
    fake.Reset();
    Peer(frame).m_bShowDeckControl = false;
    frame->SetIntegrated(Peer(frame).m_bIntegrated);
    EXPECT_TRUE(panel.isHidden());
    EXPECT_FALSE(panel.IsPollerRunning());
    EXPECT_FALSE(g_DeckControl.IsConnected());
    EXPECT_NE(fake.Calls().find("CloseConnection 1\nTerminate 1\n"), std::string::npos);

    // On again, with the video inside the window: the panel moves below the
    // picture, connects again and the poller draws at the new place.
    Peer(frame).m_bShowDeckControl = true;
    frame->SetIntegrated(true);
    ASSERT_FALSE(panel.isHidden());
    EXPECT_TRUE(g_DeckControl.IsConnected());
    EXPECT_TRUE(panel.IsPollerRunning());
    EXPECT_EQ(panel.y(), frame->LowerSkinOffset() + 130);
    EXPECT_GT(frame->LowerSkinOffset(), 0);
    {
        auto lock = frame->LockBackBuffer();
        QPainter dc(&frame->BackBuffer());
        dc.fillRect(QRect(611, panel.y() + 15, 88, 11), Qt::black);
    }
    EXPECT_TRUE(WaitFor([&] {
        auto lock = frame->LockBackBuffer();
        return ShowsTimecode(frame->BackBuffer(), QPoint(611, panel.y() + 15), DeckTimecode{1, 2, 3, 4});
    }));
}

// ------------------------------------------------------------------ Option

TEST_F(DeckPanelTest, OptionAfterOkConnectsAgainWithTheChosenValues)
{
    CFakeDeck fake = UseFakeLibrary();
    g_DeckControl.SetDeckType(10);
    g_DeckControl.SetComPort(1);
    CDeckPanel panel;
    ASSERT_NE(panel.Show(), 0);
    CDeckControl::SetSetupDialog([](int32_t& nPort, int32_t& nType) {
        nPort = 3;
        nType = 30;
        return 1;
    });
    fake.Reset();
    panel.OnOption();
    const std::string calls = WithoutTimecodeReads(fake.Calls());
    EXPECT_EQ(calls.rfind("CloseConnection 1\nTerminate 1\nSetCallback 1\nInitialize 1 30\nOpenConnection 1 3\n", 0),
              0u)
        << calls;
    EXPECT_TRUE(panel.IsPollerRunning());
    EXPECT_TRUE(panel.Button(ID_DECK_STOP)->isEnabled());

    // Cancel changes nothing and keeps the connection.
    CDeckControl::SetSetupDialog([](int32_t& nPort, int32_t& nType) {
        nPort = 4;
        nType = 20;
        return 2;
    });
    fake.Reset();
    panel.OnOption();
    EXPECT_EQ(WithoutTimecodeReads(fake.Calls()), "");
    EXPECT_EQ(g_DeckControl.GetComPort(), 3);
    EXPECT_TRUE(panel.IsPollerRunning());

    // A connection that fails after OK leaves the buttons off and no poller.
    fake.SetOpenResult(0);
    CDeckControl::SetSetupDialog([](int32_t&, int32_t&) { return 1; });
    panel.OnOption();
    EXPECT_FALSE(panel.IsPollerRunning());
    for (int nId : kTransportIds)
        EXPECT_FALSE(panel.Button(nId)->isEnabled()) << nId;
    panel.Hide();
}

// ------------------------------------------------- the real virtual VTR

TEST_F(DeckPanelTest, TheVirtualVtrsTimeCodeRunsInPlayAndStandsInStop)
{
    UseRealLibrary();
    // The capture settings hand the binding its deck type when the main
    // window is made.
    CIntSetting(QStringLiteral("CplType"), 1).Write(SettingsSection::Capture, 2);
    auto frame = MakeFrame(/*bShowDeck=*/true);
    CDeckPanel& panel = frame->DeckPanel();
    ASSERT_TRUE(g_DeckControl.IsConnected());
    for (int nId : kTransportIds)
        EXPECT_TRUE(panel.Button(nId)->isEnabled()) << nId << ": a stopped virtual deck takes every command";

    ASSERT_TRUE(frame->OnCommand(ID_DECK_PLAY));
    PumpEvents(400);
    const int nPlaying = Frames(panel.ShownTimecode());
    PumpEvents(400);
    EXPECT_GT(Frames(panel.ShownTimecode()), nPlaying) << "the display follows the playing tape";

    ASSERT_TRUE(frame->OnCommand(ID_DECK_STOP));
    PumpEvents(300); // the tape comes to rest
    const int nStopped = Frames(panel.ShownTimecode());
    PumpEvents(400);
    EXPECT_EQ(Frames(panel.ShownTimecode()), nStopped) << "and stands with the stopped tape";
    auto lock = frame->LockBackBuffer();
    EXPECT_TRUE(ShowsTimecode(frame->BackBuffer(), QPoint(611, panel.y() + 15), panel.ShownTimecode()));
}
