// Every transport command, the status and time-code reads and cue-up,
// through the library's C API against both deck types: a 9-pin VTR (vtrsim on
// a pseudo-terminal named by SERDECK_COM1) and the built-in virtual VTR.
#include "DeckFixture.h"

using namespace std::chrono_literals;

namespace {

// The two deck types each test runs against; Name turns them into the suffixes of the instantiated
// test names.
enum class Deck { NinePin, Virtual };

std::string Name(const ::testing::TestParamInfo<Deck>& info)
{
    return info.param == Deck::NinePin ? "NinePinVtrSim" : "VirtualVtr";
}

} // namespace

class TransportTest : public DeckTest, public ::testing::WithParamInterface<Deck> {
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        // Tapes are striped from one hour on, as is the custom.
        if (GetParam() == Deck::NinePin)
            StartSim({"--start", "01:00:00:00"});
        // Set before Connect for both deck types, so that the virtual deck's tape also starts at
        // 01:00:00:00, as the first test expects of both.
        setenv("SERDECK_VIRTUAL_START", "01:00:00:00", 1);
        ASSERT_TRUE(Connect(GetParam() == Deck::NinePin ? CPL_DECK_NINE_PIN : CPL_DECK_VIRTUAL));
    }

    void TearDown() override
    {
        DeckTest::TearDown();
        // Removed after the base teardown, so the variable does not reach later tests in the same
        // process.
        unsetenv("SERDECK_VIRTUAL_START");
    }

    // The two decks take Forward and Reverse speeds on different scales: 5 and 48 are each deck's
    // value for the roughly three times play checked below, while 10 and 385 are out of range in
    // the parameter test.
    int32_t ForwardSpeed() const { return GetParam() == Deck::NinePin ? 5 : 48; }

    // Cues up to a place in the middle of the tape, so that both directions
    // have room.
    void CueToMiddle() { ASSERT_EQ(SeekAndWait(Packed(1, 0, 30, 0)), CPL_SEEK_FOUND); }
};

TEST_P(TransportTest, ConnectsStoppedAtTheStartOfTheTape)
{
    EXPECT_EQ(Status(), CPL_STATUS_STOPPED);
    EXPECT_EQ(Text(Timecode()), "01:00:00:00");
    // Every command from PLAY through BACKWARD_FRAME is allowed on a stopped deck, while 9 and -1
    // are refused as unknown.
    for (int32_t command = CPL_CMD_PLAY; command <= CPL_CMD_BACKWARD_FRAME; ++command)
        EXPECT_NE(TIMED(api.CanCommand(1, command)), 0) << command;
    EXPECT_EQ(TIMED(api.CanCommand(1, 9)), 0);
    EXPECT_EQ(TIMED(api.CanCommand(1, -1)), 0);
}

TEST_P(TransportTest, PlayRunsTheTimeCodeAndStopHoldsIt)
{
    ASSERT_NE(TIMED(api.Play(1)), 0);
    ASSERT_TRUE(WaitForStatus(CPL_STATUS_PLAYING));
    // ExpectSpeed's bounds are multiples of play speed measured over the given time, so 0.5 to 1.5
    // accepts play.
    ExpectSpeed(0.5, 1.5, 1500ms);

    ASSERT_NE(TIMED(api.Stop(1)), 0);
    ASSERT_TRUE(WaitForStatus(CPL_STATUS_STOPPED));
    const int64_t stopped = Frame();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Frame(), stopped);
}

TEST_P(TransportTest, PauseHoldsAStillPicture)
{
    ASSERT_NE(TIMED(api.Play(1)), 0);
    ASSERT_TRUE(WaitForStatus(CPL_STATUS_PLAYING));
    ASSERT_NE(TIMED(api.Pause(1)), 0);
    ASSERT_TRUE(WaitForStatus(CPL_STATUS_STILL));
    const int64_t still = Frame();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Frame(), still);
}

TEST_P(TransportTest, FastForwardAndRewindWindFarFasterThanPlay)
{
    ASSERT_NE(TIMED(api.FastForward(1)), 0);
    ASSERT_TRUE(WaitForStatus(CPL_STATUS_FAST_FORWARD));
    ExpectSpeed(10, 60, 1500ms);

    ASSERT_NE(TIMED(api.Rewind(1)), 0);
    ASSERT_TRUE(WaitForStatus(CPL_STATUS_REWIND));
    // The final true has ExpectSpeed expect the tape to move backwards.
    ExpectSpeed(10, 60, 1000ms, true);
}

TEST_P(TransportTest, ForwardAndReverseShuttleInTheirDirection)
{
    CueToMiddle();
    ASSERT_NE(TIMED(api.Forward(1, ForwardSpeed())), 0);
    ASSERT_TRUE(WaitForStatus(CPL_STATUS_FORWARD));
    // Three times play speed.
    ExpectSpeed(1.5, 6, 1000ms);

    ASSERT_NE(TIMED(api.Reverse(1, ForwardSpeed())), 0);
    ASSERT_TRUE(WaitForStatus(CPL_STATUS_REVERSE));
    ExpectSpeed(1.5, 6, 1000ms, true);
}

TEST_P(TransportTest, FrameStepsMoveOneFrameEach)
{
    CueToMiddle();
    const int64_t at = Frame();
    // 01:00:30:00 is (3600 + 30) × 30 = 108900 frames counted from 00:00:00:00, the same count
    // Frame reports.
    ASSERT_EQ(at, (3600 + 30) * 30);
    ASSERT_NE(TIMED(api.ForwardFrame(1)), 0);
    ASSERT_TRUE(Eventually([&] { return Frame() == at + 1; }));
    ASSERT_NE(TIMED(api.ForwardFrame(1)), 0);
    ASSERT_TRUE(Eventually([&] { return Frame() == at + 2; }));
    ASSERT_NE(TIMED(api.BackwardFrame(1)), 0);
    ASSERT_TRUE(Eventually([&] { return Frame() == at + 1; }));
    EXPECT_TRUE(WaitForStatus(CPL_STATUS_STILL));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Frame(), at + 1);
}

TEST_P(TransportTest, CueUpReportsRunningAtOnceAndLandsOnTheExactFrame)
{
    // Forward from the start to 01:01:23:17, back to 01:00:41:02, then one single frame forward,
    // so a landing one frame off fails the last target.
    const CplTimecode targets[] = {{1, 1, 23, 17}, {1, 0, 41, 2}, {1, 0, 41, 3}};
    for (const auto& target : targets) {
        // Clearing leaves only this cue-up's reports for front() and back() below.
        recorder.Clear();
        ASSERT_NE(TIMED(api.Seek(1, Packed(target.hours, target.minutes, target.seconds, target.frames))), 0);
        // Reported before Seek returned, so a waiting program never takes the
        // end of the last cue-up for this one.
        const auto reported = recorder.Statuses();
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.front().first, CPL_SEEK_RUNNING);
        EXPECT_EQ(Status(), CPL_STATUS_SEEKING);
        EXPECT_EQ(TIMED(api.CanCommand(1, CPL_CMD_PLAY)), 0) << "only Stop while a cue-up runs";
        EXPECT_NE(TIMED(api.CanCommand(1, CPL_CMD_STOP)), 0);

        ASSERT_TRUE(recorder.WaitForState(CPL_SEEK_ENDED, 10s));
        EXPECT_EQ(recorder.Statuses().back().second, CPL_SEEK_FOUND);
        // When the end is heard, the time code already shows the landing.
        EXPECT_EQ(Text(Timecode()), Text(target));
        EXPECT_EQ(Status(), CPL_STATUS_STILL);
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(Text(Timecode()), Text(target)) << "stays on the frame";
    }
    EXPECT_FALSE(recorder.HasError(CPL_ERR_NOT_FOUND));
}

TEST_P(TransportTest, PlayAfterCueUpStartsFromTheCuedFrame)
{
    ASSERT_EQ(SeekAndWait(Packed(1, 0, 10, 0)), CPL_SEEK_FOUND);
    ASSERT_NE(TIMED(api.Play(1)), 0);
    ASSERT_TRUE(WaitForStatus(CPL_STATUS_PLAYING));
    const int64_t playing = Frame();
    // 01:00:10:00 is 108300 frames; play must begin within 30 frames, one second, of it.
    const int64_t cued = (3600 + 10) * 30;
    EXPECT_GE(playing, cued);
    EXPECT_LT(playing, cued + 30) << "play starts where the tape was cued";
}

TEST_P(TransportTest, ACommandDuringCueUpEndsItNotFound)
{
    recorder.Clear();
    ASSERT_NE(TIMED(api.Seek(1, Packed(2, 30, 0, 0))), 0); // far away: takes a minute
    ASSERT_NE(TIMED(api.Stop(1)), 0);
    // Stop ends the far cue-up within a second with NOT_FOUND, and the deck then shows stopped.
    ASSERT_TRUE(recorder.WaitForState(CPL_SEEK_ENDED, 1s));
    EXPECT_EQ(recorder.Statuses().back().second, CPL_SEEK_NOT_FOUND);
    EXPECT_TRUE(WaitForStatus(CPL_STATUS_STOPPED));
}

TEST_P(TransportTest, ClosingDuringCueUpEndsIt)
{
    recorder.Clear();
    ASSERT_NE(TIMED(api.Seek(1, Packed(2, 30, 0, 0))), 0);
    ASSERT_NE(TIMED(api.CloseConnection(1)), 0);
    const auto reported = recorder.Statuses();
    // Both reports, running and then ended not found, are already recorded when CloseConnection
    // returns; afterwards status and Play on connection 1 fail.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported.back(), SeekReport(CPL_SEEK_ENDED, CPL_SEEK_NOT_FOUND));
    int32_t status = 0;
    EXPECT_EQ(TIMED(api.GetStatus(1, &status)), 0) << "closed";
    EXPECT_EQ(TIMED(api.Play(1)), 0);
}

TEST_P(TransportTest, CueUpToATimeCodeBeforeTheTapeIsNotFound)
{
    // The tape starts at 01:00:00:00: the deck searches back to its start
    // and gives up there.
    recorder.Clear();
    ASSERT_NE(TIMED(api.Seek(1, Packed(0, 59, 59, 0))), 0);
    ASSERT_TRUE(recorder.WaitForState(CPL_SEEK_ENDED, 10s));
    EXPECT_EQ(recorder.Statuses().back().second, CPL_SEEK_NOT_FOUND);
    EXPECT_TRUE(recorder.WaitForError(CPL_ERR_NOT_FOUND));
}

TEST_P(TransportTest, OutOfRangeArgumentsFailWithParameterError)
{
    // Frame 30 at 30 fps, hour 24 and minute 60 are each out of range, as are Forward speed 0 and
    // each deck's too-large Reverse speed; all five must raise a parameter error, counted with
    // Eventually because errors can arrive after the calls return.
    EXPECT_EQ(TIMED(api.Seek(1, Packed(0, 0, 0, 30))), 0);
    EXPECT_EQ(TIMED(api.Seek(1, Packed(24, 0, 0, 0))), 0);
    EXPECT_EQ(TIMED(api.Seek(1, Packed(0, 60, 0, 0))), 0);
    EXPECT_EQ(TIMED(api.Forward(1, 0)), 0);
    EXPECT_EQ(TIMED(api.Reverse(1, GetParam() == Deck::NinePin ? 10 : 385)), 0);
    auto parameterErrors = [&] {
        int count = 0;
        for (const auto& error : recorder.Errors())
            count += error.code == CPL_ERR_PARAMETER;
        return count;
    };
    EXPECT_TRUE(Eventually([&] { return parameterErrors() == 5; })) << parameterErrors();
    EXPECT_TRUE(recorder.Statuses().empty()) << "no cue-up started";
    EXPECT_EQ(Status(), CPL_STATUS_STOPPED);
}

INSTANTIATE_TEST_SUITE_P(Decks, TransportTest, ::testing::Values(Deck::NinePin, Deck::Virtual), Name);
