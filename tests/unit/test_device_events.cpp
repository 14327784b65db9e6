/*
 * Checks how the main window answers the board library's reports, raised through FakeVelta on a
 * library-like thread. Encoder error codes become string-table messages and usually a
 * re-initialisation request. The end-of-recording report brings a result message and the deferred
 * re-initialisation, and the decoder's end report resets the play position. The test also covers
 * the watch thread that follows the encoder's time, its join and timeout, the capped capture time,
 * and the close query during a recording. Peer exposes the frame's private state, and each test
 * works on a freshly created frame.
 */
#include "StudioTestFixture.h"

#include "MainFramePeer.h"
#include "capture/CapturePanel.h"
#include "mainframe/MainFrame.h"
#include "mainframe/StudioEvent.h"
#include "res/StringTable.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

using Calls = std::vector<std::string>;
using namespace std::chrono_literals;

class DeviceEvents : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        // Status polls by the watch thread come at any moment, so they are kept out of the call
        // log.
        Velta().Ignore("ENC_Get_Status");
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->Create());
    }
    void TearDown() override
    {
        // The encoder is made idle before the join, since the watch thread follows a running
        // encoder and its join would otherwise wait for the timeout.
        Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_IDLE; });
        frame->JoinWatchThread();
        frame.reset();
        StudioTestFixture::TearDown();
    }
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(DeviceEvents, ErrorCallbackShowsTheTableMessageAndAsksForReinit)
{
    // Codes 1 to 51, one message each, so message i belongs to code i+1: index 40 is code 41 and
    // index 36 is code 37.
    for (int code = 1; code <= 51; ++code) {
        Peer(frame).m_bReinitAfterStop = false;
        RunOnLibraryThread([code] { Velta().board.encError(1, code); });
        // Every code but the missing video source asks for a re-initialisation after the stop.
        EXPECT_EQ(Peer(frame).m_bReinitAfterStop.load(), code != VELTA_ERROR_NO_VIDEO_SOURCE) << code;
        ASSERT_EQ(Messages().size(), static_cast<size_t>(code));
        EXPECT_EQ(Messages().back(), LoadStringId(ErrorMessageStringId(code)).toStdString()) << code;
    }
    EXPECT_EQ(Messages()[40], "No video input.");
    EXPECT_EQ(Messages()[36], "Not enough disk space.");

    // 41 clears a request left by an earlier error.
    Peer(frame).m_bReinitAfterStop = true;
    RunOnLibraryThread([] { Velta().board.encError(1, VELTA_ERROR_NO_VIDEO_SOURCE); });
    EXPECT_FALSE(Peer(frame).m_bReinitAfterStop);

    const size_t shown = Messages().size();
    // Code 0 shows nothing and asks for nothing.
    RunOnLibraryThread([] { Velta().board.encError(1, 0); });
    EXPECT_EQ(Messages().size(), shown);
    EXPECT_FALSE(Peer(frame).m_bReinitAfterStop);

    // A code outside the table still shows a message carrying its number and asks for a
    // re-initialisation.
    RunOnLibraryThread([] { Velta().board.encError(1, 77); });
    EXPECT_TRUE(Peer(frame).m_bReinitAfterStop);
    ASSERT_EQ(Messages().size(), shown + 1);
    EXPECT_NE(Messages().back().find("77"), std::string::npos);
}

TEST_F(DeviceEvents, EndOfRecordingShowsTheResultAndFollowsUp)
{
    frame->CapturePanel().m_nCaptureMode = 16;
    frame->CapturePanel().m_strStreamFile = QStringLiteral("/videos/capture.m2p");
    Velta().With([](FakeVelta::Board& b) {
        b.encStatus = VELTA_STATUS_RUNNING;
        // 152 frames in 5.07 s give 152 / 5.07 = 29.98 fps, and the capture time is kept in
        // hundredths, 507.
        b.encTime = 5.07;
        b.frameCount = 152;
    });
    ASSERT_TRUE(frame->StartWatchThread());
    // A second start fails while a watch thread already runs.
    EXPECT_FALSE(frame->StartWatchThread());
    Peer(frame).m_bRecording = true;
    Peer(frame).m_bReinitAfterStop = true; // an error came during the recording
    PumpEvents(250);
    Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_IDLE; });
    Velta().ClearCalls();
    // The end report clears the recording flag, ends the watch thread, sets the capture-done event
    // and shows the result, all before this call returns.
    RunOnLibraryThread([] { Velta().board.encEvent(1, VELTA_EVENT_END); });

    EXPECT_FALSE(Peer(frame).m_bRecording);
    EXPECT_FALSE(frame->HasWatchThread());
    EXPECT_TRUE(Peer(frame).m_evCaptureDone.Wait(0ms));
    EXPECT_EQ(Messages(), (Calls{"Finished capture.\n\nCaptured 5.07 sec. 152 frames (29.98 fps)."}));
    EXPECT_EQ(Peer(frame).m_strCurrentFile, QStringLiteral("/videos/capture.m2p"));
    EXPECT_EQ(Peer(frame).m_nCaptureTime, 507);

    // The posted re-initialisation restarts the encoder once.
    PumpEvents();
    EXPECT_EQ(Velta().Calls({"ENC_Terminate", "ENC_Initialize"}), (Calls{"ENC_Terminate(1)", "ENC_Initialize(1)"}));
    EXPECT_FALSE(Peer(frame).m_bReinitAfterStop);
}

TEST_F(DeviceEvents, ResultMessageVariants)
{
    // Mode 1 reports seconds only, while modes 2 and 16 add frames and fps; 300 frames in 10 s
    // give 30.00, and 0 frames in 0 s give 0.00 fps.
    const struct {
        int mode;
        double t;
        uint32_t frames;
        StringLanguage language;
        const char* text;
    } cases[] = {
        {1, 5.07, 0, StringLanguage::English, "Finished capture.\n\nCaptured 5.07 sec."},
        {2, 10.0, 300, StringLanguage::English, "Finished capture.\n\nCaptured 10.00 sec. 300 frames (30.00 fps)."},
        {16, 0.0, 0, StringLanguage::English, "Finished capture.\n\nCaptured 0.00 sec. 0 frames (0.00 fps)."},
        {1, 5.07, 0, StringLanguage::Japanese, nullptr},
    };
    for (const auto& c : cases) {
        SetStringLanguage(c.language);
        frame->CapturePanel().m_nCaptureMode = c.mode;
        Velta().With([&](FakeVelta::Board& b) {
            b.encTime = c.t;
            b.frameCount = c.frames;
        });
        const size_t before = Messages().size();
        RunOnLibraryThread([] { Velta().board.encEvent(1, VELTA_EVENT_END); });
        ASSERT_EQ(Messages().size(), before + 1);
        if (c.text)
            EXPECT_EQ(Messages().back(), c.text);
        else
            EXPECT_NE(Messages().back().find("5.07"), std::string::npos);
    }
    UseSystemStringLanguage();

    // Batch recordings and a close in progress show nothing.
    const size_t before = Messages().size();
    // The silent flag is used up by one end report and hides its message.
    Peer(frame).m_bCaptureSilent = true;
    RunOnLibraryThread([] { Velta().board.encEvent(1, VELTA_EVENT_END); });
    EXPECT_FALSE(Peer(frame).m_bCaptureSilent);
    EXPECT_EQ(Messages().size(), before);
}

// Only Playing with nothing queued after the stop sets the position back to 0; every other case
// keeps 5000.
TEST_F(DeviceEvents, DecoderEndResetsThePositionOnlyWhenPlayingPlainly)
{
    const struct {
        PlayState state;
        AfterStop afterStop;
        uint32_t expected;
    } cases[] = {{PlayState::Playing, AfterStop::None, 0},
                 {PlayState::Paused, AfterStop::None, 5000},
                 {PlayState::Playing, AfterStop::PlayFromPosition, 5000},
                 {PlayState::Playing, AfterStop::SeekAndPause, 5000},
                 {PlayState::Stopped, AfterStop::None, 5000}};
    for (const auto& c : cases) {
        Peer(frame).m_nPlayState = c.state;
        Peer(frame).m_nAfterStop = c.afterStop;
        Peer(frame).m_nPosition = 5000;
        // The callback only touches atomics and posts; what the posted stop
        // report then does is playback control's business, not this test's.
        std::thread([] { CMainFrame::DecoderEventCallback(2, VELTA_EVENT_END); }).join();
        QCoreApplication::removePostedEvents(frame.get(), QEvent::MetaCall);
        EXPECT_EQ(Peer(frame).m_nPosition, c.expected)
            << static_cast<int>(c.state) << "/" << static_cast<int>(c.afterStop);
    }
}

TEST_F(DeviceEvents, WatchThreadFollowsTheEncoderAndJoinsTwiceQuietly)
{
    Velta().With([](FakeVelta::Board& b) {
        b.encStatus = VELTA_STATUS_RUNNING;
        b.encTime = 1.5;
    });
    ASSERT_TRUE(frame->StartWatchThread());
    // After 350 ms of events the watch thread has read 1.5 s, stored in hundredths as 150.
    PumpEvents(350);
    EXPECT_EQ(Peer(frame).m_nCaptureTime, 150);
    Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_IDLE; });
    EXPECT_TRUE(frame->JoinWatchThread());
    // A second join with no thread left also succeeds and shows nothing.
    EXPECT_TRUE(frame->JoinWatchThread());
    EXPECT_FALSE(frame->HasWatchThread());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DeviceEvents, CaptureTimeIsCappedByTheLimit)
{
    const struct {
        double t;
        int limit, enabled, expected;
    } cases[] = {{60.4, 60, 1, 6000}, {12.345, 60, 1, 1234}, {40000.0, 0, 0, 3599900}, {59.999, 60, 1, 5999}};
    for (const auto& c : cases) {
        Velta().With([&](FakeVelta::Board& b) {
            b.encTime = c.t;
            b.recordSeconds = c.limit;
            b.recordEnabled = c.enabled;
        });
        frame->UpdateCaptureTime(true);
        EXPECT_EQ(Peer(frame).m_nCaptureTime, c.expected) << c.t;
    }
}

TEST_F(DeviceEvents, JoinTimeoutSaysSoAndClosesTheProgram)
{
    frame->show();
    Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_RUNNING; });
    ASSERT_TRUE(frame->StartWatchThread());
    // The encoder never stops (a hung board): the join gives up after 10 s.
    EXPECT_FALSE(frame->JoinWatchThread());
    EXPECT_EQ(Messages(), (Calls{"Timeout error. ( VELTA_ERROR_TIMEOUT )\n\nThis application will be closed."}));
    // The close request asks first, since the recording still runs.
    AnswerWith(QMessageBox::No);
    PumpEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Messages().back(), "Stop capture?");
}

TEST_F(DeviceEvents, CloseWhileRecordingAsksAndStopsOnYes)
{
    // With no recording the close goes ahead at once.
    EXPECT_TRUE(frame->QueryClose(true)); // nothing recording
    Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_RUNNING; });
    ASSERT_TRUE(frame->StartWatchThread());

    AnswerWith(QMessageBox::No);
    EXPECT_FALSE(frame->QueryClose(true));
    EXPECT_TRUE(Velta().Calls({"ENC_Stop"}).empty());
    EXPECT_FALSE(Peer(frame).m_bCloseAfterStop);

    AnswerWith(QMessageBox::Yes);
    // Yes stops the encoder but still refuses this close, leaving it to the end report through
    // m_bCloseAfterStop.
    EXPECT_FALSE(frame->QueryClose(true));
    EXPECT_EQ(Velta().Calls({"ENC_Stop"}), (Calls{"ENC_Stop(1)"}));
    EXPECT_TRUE(Peer(frame).m_bCloseAfterStop);

    // The end report closes the window without a result message.
    frame->show();
    Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_IDLE; });
    const size_t before = Messages().size();
    RunOnLibraryThread([] { Velta().board.encEvent(1, VELTA_EVENT_END); });
    PumpEvents();
    EXPECT_EQ(Messages().size(), before);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(DeviceEvents, PlaybackClosesAtOnce)
{
    // In playback mode the close is allowed straight away, without a question.
    ASSERT_TRUE(frame->SwitchMode(ModeAdjustInput | ModePlayback));
    EXPECT_TRUE(frame->QueryClose(true));
}
