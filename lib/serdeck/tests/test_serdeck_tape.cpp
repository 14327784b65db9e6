// The tape model and the deck's side of the protocol, driven with a made-up
// clock: speeds, locking, cue-up landing, ends of the tape, and the replies
// and status bits a controller sees.
#include "tape/DeckResponder.h"
#include "tape/TapeModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

using namespace serdeck;
using namespace serdeck::ninepin;
using namespace std::chrono_literals;

namespace {

// The epoch of Clock; every tape and deck in these tests starts at it, so At(s) is simply s
// seconds into a test.
const Clock::time_point t0{};

Clock::time_point At(double seconds)
{
    // duration_cast truncates towards zero to Clock's tick, so a moment meant to fall just after a
    // frame boundary needs a small margin added, as the tests below add one.
    return t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The 30 fps system really runs at 30000/1001, about 29.97 frames a second; the tests expect the
// tape to move at this rate, while lengths and time codes still count 30 frames to a second.
constexpr double kNtscRate = 30000.0 / 1001.0;

} // namespace

TEST(TapeModel, PlaysAtTheRealFrameRateOfEachSystem)
{
    struct Case {
        int fps;
        double rate;
    };
    // At 29.97 fps, 300 frames take 300 × 1001/30000 = 10.01 s; the extra millisecond puts the
    // clock just after frame 300 begins, past the truncation of At. Length counts nominal frames:
    // 216000 at 30 fps, 180000 at 25.
    for (const Case c : {Case{30, kNtscRate}, Case{25, 25.0}}) {
        CTapeModel tape(TapeConfig{c.fps}, t0);
        tape.Play(t0);
        tape.Advance(At(300 / c.rate + 0.001));
        EXPECT_EQ(tape.Frame(), 300) << c.fps;
        EXPECT_EQ(tape.Length(), int64_t{2} * 3600 * c.fps) << "a two-hour tape";
    }
}

TEST(TapeModel, PlayBitRisesOnlyAFewFramesAfterTheTapeMoves)
{
    CDeckResponder deck(TapeConfig{}, t0);
    deck.Tape().Play(t0);
    // Two and a half frame periods after Play, the frame has already passed 1, yet neither the
    // play nor the stop bit of byte 1 is set while the servo has not locked.
    const auto early = deck.Status(At(2.5 / kNtscRate));
    EXPECT_GT(deck.Tape().Frame(), 1) << "the tape moves at once";
    EXPECT_EQ(early[1] & status::kPlay, 0);
    EXPECT_EQ(early[1] & status::kStop, 0);
    // Half a frame past kPlayLockFrames, both the play bit in byte 1 and the servo-lock bit in
    // byte 2 must be set.
    const auto locked = deck.Status(At((CTapeModel::kPlayLockFrames + 0.5) / kNtscRate));
    EXPECT_NE(locked[1] & status::kPlay, 0);
    EXPECT_NE(locked[2] & status::kServoLock, 0);
}

TEST(TapeModel, WindsAtFortyTimesPlaySpeedAndStopsAtEitherEnd)
{
    // 25 × 60 = 1500 frames. Winding at forty times play covers 25 × 40 = 1000 frames a second, so
    // half a second gives 500.
    CTapeModel tape(TapeConfig{25, 25 * 60}, t0); // one minute of tape
    tape.FastForward(t0);
    tape.Advance(At(0.5));
    EXPECT_EQ(tape.Frame(), 500);
    EXPECT_EQ(tape.GetMode(), CTapeModel::Mode::FastForward);
    // By 10 s the wind would have reached frame 10000, far past the tape; the model clamps to the
    // last frame, 1499, and drops to Stop by itself.
    tape.Advance(At(10.0));
    EXPECT_EQ(tape.Frame(), tape.Length() - 1);
    EXPECT_EQ(tape.GetMode(), CTapeModel::Mode::Stop);

    tape.Rewind(At(10.0));
    tape.Advance(At(10.5));
    // Rewinding from 1499 for half a second gives 999; by 20 s it is clamped at frame 0 and
    // stopped again.
    EXPECT_EQ(tape.Frame(), tape.Length() - 1 - 500);
    tape.Advance(At(20.0));
    EXPECT_EQ(tape.Frame(), 0);
    EXPECT_EQ(tape.GetMode(), CTapeModel::Mode::Stop);
}

TEST(TapeModel, CueUpTakesTimeInProportionToDistanceAndLandsOnTheFrame)
{
    struct Case {
        int64_t from;
        int64_t to;
    };
    // The cases are a long wind forward, a long wind back, a cue-up to the frame already under the
    // head, which still takes the settle time, and a single frame forward.
    for (const Case c : {Case{0, 12000}, Case{50000, 1234}, Case{777, 777}, Case{100, 101}}) {
        // The tape's time code starts at 108000, which is 01:00:00:00 at 30 fps, so the target
        // time code 108000 + to must land on frame to.
        CTapeModel tape(TapeConfig{30, 0, 3600 * 30}, t0); // starts at 01:00:00:00
        tape.Locate(c.from);
        tape.CueUp(t0, 3600 * 30 + c.to, true);
        // The expected time is the distance over the winding speed in frames a second, then
        // kCueSettleSeconds; e.g. 0 to 12000 winds for 12000 / (kWindSpeed × 29.97) seconds.
        const double wind = std::abs(static_cast<double>(c.to - c.from)) / (CTapeModel::kWindSpeed * kNtscRate);
        // Ten milliseconds before the expected landing the model must still be in Cue with no
        // completion, and ten after it must be still on the target, so the timing holds to within
        // ±10 ms.
        tape.Advance(At(wind + CTapeModel::kCueSettleSeconds - 0.01));
        EXPECT_EQ(tape.GetMode(), CTapeModel::Mode::Cue) << c.from << "->" << c.to;
        EXPECT_FALSE(tape.CueComplete());
        tape.Advance(At(wind + CTapeModel::kCueSettleSeconds + 0.01));
        EXPECT_EQ(tape.GetMode(), CTapeModel::Mode::Still);
        EXPECT_TRUE(tape.CueComplete());
        EXPECT_EQ(tape.Frame(), c.to);
        EXPECT_EQ(tape.Timecode(), 3600 * 30 + c.to);
    }
}

TEST(TapeModel, CueUpToATimeCodeItCannotFindEndsStopped)
{
    // Not findable on the tape; before the tape's start; after its end.
    struct Case {
        int64_t timecode;
        bool findable;
        int64_t landing; // where the deck gives up
    };
    // 90000 frames is 01:00:00:00 at 25 fps; the tape holds 15000 frames, ten minutes.
    const int64_t start = 3600 * 25;
    const int64_t length = 25 * 600;
    // A time code the deck cannot find, with findable false, still winds to where it would be,
    // frame 300, and stops there; a target 25 frames before the start gives up at frame 0, one 10
    // frames past the end at the last frame, 14999. Every case must have ended stopped, without
    // completion, by 60 s.
    for (const Case c :
         {Case{start + 300, false, 300}, Case{start - 25, true, 0}, Case{start + length + 10, true, length - 1}}) {
        CTapeModel tape(TapeConfig{25, length, start}, t0);
        tape.CueUp(t0, c.timecode, c.findable);
        tape.Advance(At(60.0));
        EXPECT_EQ(tape.GetMode(), CTapeModel::Mode::Stop) << c.timecode;
        EXPECT_FALSE(tape.CueComplete());
        EXPECT_EQ(tape.Frame(), c.landing);
    }
}

TEST(TapeModel, FrameStepsMoveExactlyOneFrameAndStayOnTheTape)
{
    CTapeModel tape(TapeConfig{}, t0);
    // A step back at frame 0 does not go below the start of the tape.
    tape.StepReverse(t0);
    EXPECT_EQ(tape.Frame(), 0);
    tape.StepForward(t0);
    tape.StepForward(t0);
    EXPECT_EQ(tape.Frame(), 2);
    EXPECT_EQ(tape.GetMode(), CTapeModel::Mode::Still);
    tape.Play(t0);
    tape.Advance(At(1.0));
    const int64_t playing = tape.Frame();
    // Stepping back during play moves one frame from wherever play had reached, and the later
    // Advance shows that the step also ended the play.
    tape.StepReverse(At(1.0));
    EXPECT_EQ(tape.Frame(), playing - 1);
    tape.Advance(At(2.0));
    EXPECT_EQ(tape.Frame(), playing - 1) << "a step leaves the tape still";
}

TEST(TapeModel, TimeCodeWrapsAtMidnight)
{
    // The start 23:59:59:00 at 30 fps is 86399 × 30 = 2591970. Frame 45 gives 2592015, and a day
    // holds 24 × 3600 × 30 = 2592000 frames, so the time code wraps to 15; FrameOfTimecode undoes
    // the wrap and maps 15 back to frame 45.
    CTapeModel tape(TapeConfig{30, 0, (int64_t{23} * 3600 + 59 * 60 + 59) * 30}, t0);
    tape.Locate(45);
    EXPECT_EQ(tape.Timecode(), 15);
    EXPECT_EQ(tape.FrameOfTimecode(15), 45);
}

TEST(DeckResponder, ShuttleSpeedByteFollowsTheLogarithmicScale)
{
    // Every 32 steps of the byte is a factor of ten in speed: 32 is a tenth of play, 64 is play
    // and 79 about 2.94 times play; 0 is exactly zero rather than a point on the scale.
    EXPECT_DOUBLE_EQ(CDeckResponder::SpeedOfData(0), 0.0);
    EXPECT_DOUBLE_EQ(CDeckResponder::SpeedOfData(64), 1.0);
    EXPECT_NEAR(CDeckResponder::SpeedOfData(32), 0.1, 1e-12);
    EXPECT_NEAR(CDeckResponder::SpeedOfData(79), 2.94, 0.01);
}

TEST(DeckResponder, TransportCommandsShowInTheStatusBits)
{
    struct Case {
        Block command;
        int byte;
        uint8_t bits;
    };
    // Each entry gives a command, the status byte it shows in and the bits that must all be set
    // there; a shuttle with speed byte 0 reports still, and a reverse shuttle adds the direction
    // bit to the shuttle bit.
    const Case cases[] = {
        {Block::Make(kTransport, cmd::kStop), 1, status::kStop},
        {Block::Make(kTransport, cmd::kFastForward), 1, status::kFastForward},
        {Block::Make(kTransport, cmd::kRewind), 1, status::kRewind},
        {Block::Make(kTransport, cmd::kShuttleForward, {0}), 2, status::kStill},
        {Block::Make(kTransport, cmd::kShuttleForward, {79}), 2, status::kShuttle},
        {Block::Make(kTransport, cmd::kShuttleReverse, {79}), 2, status::kShuttle | status::kDirectionReverse},
        {Block::Make(kTransport, cmd::kFrameStepForward), 2, status::kStill},
    };
    for (const auto& c : cases) {
        CDeckResponder deck(TapeConfig{}, t0);
        // Frame 1000 leaves room both ways, so rewind and reverse shuttle are not clamped at the
        // start and stopped before the status is read.
        deck.Tape().Locate(1000);
        const Block reply = deck.Respond(c.command, At(0.1));
        EXPECT_TRUE(reply.Is(kSystemReturn, cmd::kAck)) << int(c.command.cmd2);
        const auto bytes = deck.Status(At(0.2));
        EXPECT_EQ(bytes[c.byte] & c.bits, c.bits) << int(c.command.cmd2);
    }
}

TEST(DeckResponder, CueUpReportsCompletionOnlyWhenStandingOnTheFrame)
{
    CDeckResponder deck(TapeConfig{}, t0);
    // The target 00:00:10:05 goes out as four bytes; the time sense below reads back frames 0x05
    // and seconds 0x10 in binary-coded decimal.
    const auto tc = EncodeTime(0, 0, 10, 5);
    ASSERT_TRUE(deck.Respond(Block::Make(kTransport, cmd::kCueUpWithData, {tc[0], tc[1], tc[2], tc[3]}), t0)
                    .Is(kSystemReturn, cmd::kAck));
    auto bytes = deck.Status(At(0.1));
    EXPECT_EQ(bytes[2] & status::kCueUpComplete, 0);
    EXPECT_NE(bytes[1] & status::kFastForward, 0) << "winding towards the frame";
    // By 2.0 s the cue-up has landed: completion and still are both set in byte 2, and LTC reads
    // the target.
    bytes = deck.Status(At(2.0));
    EXPECT_NE(bytes[2] & status::kCueUpComplete, 0);
    EXPECT_NE(bytes[2] & status::kStill, 0);
    const Block time = deck.Respond(Block::Make(kSenseRequest, cmd::kCurrentTimeSense, {kTimeLtc}), At(2.0));
    ASSERT_TRUE(time.Is(kSenseReturn, cmd::kLtcTimeData));
    EXPECT_EQ(time.data[0], 0x05);
    EXPECT_EQ(time.data[1], 0x10);

    // A new command clears the completion bit.
    deck.Respond(Block::Make(kTransport, cmd::kPlay), At(2.1));
    EXPECT_EQ(deck.Status(At(2.2))[2] & status::kCueUpComplete, 0);
}

TEST(DeckResponder, RefusesMalformedCommandsWithUndefinedNak)
{
    CDeckResponder deck(TapeConfig{25}, t0);
    // All five replies are a NAK whose first data byte is kNakUndefined, whether the fault lies in
    // the code, the data length or a value out of range.
    const Block refused[] = {
        Block::Make(kTransport, 0x7E),                                          // unknown
        Block::Make(kTransport, cmd::kCueUpWithData, {0x25, 0x00, 0x00, 0x00}), // frame 25 at 25 fps
        Block::Make(kTransport, cmd::kCueUpWithData, {0x00, 0x00}),             // too short
        Block::Make(kSenseRequest, cmd::kStatusSense, {0xF2}),                  // past byte 15
        Block::Make(kSenseRequest, cmd::kCurrentTimeSense, {0x40}),             // no such time
    };
    for (const auto& command : refused) {
        const Block reply = deck.Respond(command, t0);
        ASSERT_TRUE(reply.Is(kSystemReturn, cmd::kNak)) << int(command.cmd2);
        EXPECT_EQ(reply.data[0], kNakUndefined);
    }
}

TEST(DeckResponder, InjectedNaksHitTheChosenCommandTheChosenNumberOfTimes)
{
    CDeckResponder deck(TapeConfig{}, t0);
    const Block play = Block::Make(kTransport, cmd::kPlay);
    const Block status = Block::Make(kSenseRequest, cmd::kStatusSense, {0x0A});
    deck.Faults().nNakBits = kNakParity;
    // nNakCommand packs cmd1 in the high byte and cmd2 in the low one, so only Play is refused;
    // with a count of 2 the third Play is acknowledged again.
    deck.Faults().nNakCommand = (kTransport << 8) | cmd::kPlay;
    deck.Faults().nNakCount = 2;
    EXPECT_TRUE(deck.Respond(status, t0).Is(kSenseReturn, cmd::kStatusData)) << "other commands pass";
    EXPECT_TRUE(deck.Respond(play, t0).Is(kSystemReturn, cmd::kNak));
    EXPECT_TRUE(deck.Respond(play, t0).Is(kSystemReturn, cmd::kNak));
    EXPECT_TRUE(deck.Respond(play, t0).Is(kSystemReturn, cmd::kAck));

    // A command and a count of -1 make every command fail with no limit, so even the status sense
    // that passed above gets a NAK each time.
    deck.Faults().nNakCommand = -1;
    deck.Faults().nNakCount = -1;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(deck.Respond(status, t0).Is(kSystemReturn, cmd::kNak)) << "always";
}

TEST(DeckResponder, LocalModeNoTapeAndFaultsAcknowledgeButDoNotMove)
{
    // Each setter puts the deck in one condition: local mode, no cassette or a dew fault. In each,
    // Play is still acknowledged but the tape stays at frame 0 a second later, and status byte 0
    // shows local, cassette out or hard error in turn.
    auto setLocal = [](DeckFaults& f) { f.bLocal = true; };
    auto setNoTape = [](DeckFaults& f) { f.bNoTape = true; };
    auto setFault = [](DeckFaults& f) { f.nFaultBits = status::kFaultDew; };
    struct Case {
        void (*set)(DeckFaults&);
        uint8_t byte0;
    };
    for (const Case c :
         {Case{setLocal, status::kLocal}, Case{setNoTape, status::kCassetteOut}, Case{setFault, status::kHardError}}) {
        CDeckResponder deck(TapeConfig{}, t0);
        c.set(deck.Faults());
        EXPECT_TRUE(deck.Respond(Block::Make(kTransport, cmd::kPlay), t0).Is(kSystemReturn, cmd::kAck));
        const auto bytes = deck.Status(At(1.0));
        EXPECT_EQ(deck.Tape().Frame(), 0);
        EXPECT_EQ(bytes[0] & c.byte0, c.byte0);
    }
    CDeckResponder deck(TapeConfig{}, t0);
    deck.Faults().nFaultBits = status::kFaultReel | status::kFaultTension;
    // StatusRequest(kFaultByte, 1) asks for one status byte starting at the fault byte, which
    // carries the fault bits exactly as they were set.
    const Block fault = deck.Respond(Block::Make(kSenseRequest, cmd::kStatusSense, {StatusRequest(kFaultByte, 1)}), t0);
    ASSERT_TRUE(fault.Is(kSenseReturn, cmd::kStatusData));
    EXPECT_EQ(fault.data[0], status::kFaultReel | status::kFaultTension);
}

TEST(DeckResponder, WithoutAnLtcReaderOnlyTheTimerAnswers)
{
    CDeckResponder deck(TapeConfig{30, 0, 3600 * 30}, t0);
    // 30 × 61 + 2 = 1832 frames into a tape starting at 01:00:00:00, so LTC reads 01:01:01:02 and
    // its hours byte is 0x01.
    deck.Tape().Locate(30 * 61 + 2);
    const Block ltc = deck.Respond(Block::Make(kSenseRequest, cmd::kCurrentTimeSense, {kTimeLtc}), t0);
    ASSERT_TRUE(ltc.Is(kSenseReturn, cmd::kLtcTimeData));
    EXPECT_EQ(ltc.data[3], 0x01) << "LTC carries the tape's own hours";

    deck.Faults().bNoLtc = true;
    const Block refused = deck.Respond(Block::Make(kSenseRequest, cmd::kCurrentTimeSense, {kTimeLtc}), t0);
    ASSERT_TRUE(refused.Is(kSystemReturn, cmd::kNak));
    EXPECT_EQ(refused.data[0], kNakUndefined);
    // Without an LTC reader the LTC sense is refused, while timer 1 still answers with the
    // distance from the tape's start, 00:01:01:02, as frames 0x02, seconds 0x01, minutes 0x01 and
    // hours 0x00.
    const Block timer = deck.Respond(Block::Make(kSenseRequest, cmd::kCurrentTimeSense, {kTimeTimer1}), t0);
    ASSERT_TRUE(timer.Is(kSenseReturn, cmd::kTimer1Data));
    EXPECT_EQ(timer.data[0], 0x02);
    EXPECT_EQ(timer.data[1], 0x01);
    EXPECT_EQ(timer.data[2], 0x01);
    EXPECT_EQ(timer.data[3], 0x00) << "the timer counts from the tape's start";
}

namespace {

int64_t Ns(Clock::time_point t)
{
    // Nanoseconds since the Clock epoch, the unit in which the published motion takes its moments.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// A file of its own for each test, so that nothing else's tape comes in.
std::string TapeFile(const char* name)
{
    // The process id keeps separate runs of the test binary apart, and removing any leftover file
    // lets the first read see no publisher.
    const std::string path = ::testing::TempDir() + "serdeck-tape-" + name + "-" + std::to_string(::getpid());
    std::remove(path.c_str());
    return path;
}

} // namespace

// The board never hears from the deck between motion changes: the motion
// published at the change must give, at every later moment, the very frame
// the deck has under its head then (play, still, shuttle both ways, winding
// into the end of the tape, a cue-up that lands and settles).
TEST(TapeShare, PublishedMotionGivesTheDecksFrameWithoutFurtherUpdates)
{
    struct Case {
        const char* name;
        void (*act)(CTapeModel& tape, Clock::time_point now);
    };
    // Each case starts its motion at 1.0 s and publishes once. Fast forward and rewind reach an
    // end of the tape inside the 40 s, so the motion must also carry the clamp and the stop there,
    // and the cue-ups their settling and landing.
    const Case cases[] = {
        {"play", [](CTapeModel& t, Clock::time_point now) { t.Play(now); }},
        {"still", [](CTapeModel& t, Clock::time_point now) { t.Still(now); }},
        {"shuttle forward", [](CTapeModel& t, Clock::time_point now) { t.Shuttle(now, 3.3); }},
        {"shuttle reverse", [](CTapeModel& t, Clock::time_point now) { t.Shuttle(now, -0.7); }},
        {"fast forward into the end", [](CTapeModel& t, Clock::time_point now) { t.FastForward(now); }},
        {"rewind into the start", [](CTapeModel& t, Clock::time_point now) { t.Rewind(now); }},
        {"cue-up forward", [](CTapeModel& t, Clock::time_point now) { t.CueUp(now, 3600 * 30 + 6000, true); }},
        {"cue-up back", [](CTapeModel& t, Clock::time_point now) { t.CueUp(now, 3600 * 30 + 100, true); }},
    };
    const std::string path = TapeFile("motion");
    for (const Case& c : cases) {
        // Ten minutes of tape from 01:00:00:00, standing at 00:02:00 into it.
        CDeckResponder deck(TapeConfig{30, 10 * 60 * 30, 3600 * 30}, t0);
        deck.Tape().Locate(3600);
        deck.EnablePublishing(path);
        c.act(deck.Tape(), At(1.0));
        deck.Publish(At(1.0));
        serdeck::tapeshare::CTapeReader reader(path);
        const auto motion = reader.Read();
        ASSERT_TRUE(motion.bPresent) << c.name;
        // Steps of 0.0371 s are not a whole number of frames, so the samples fall at changing
        // points within frames over the 39 seconds.
        for (double s = 1.0; s < 40.0; s += 0.0371) {
            deck.Tape().Advance(At(s));
            ASSERT_EQ(motion.FrameAt(Ns(At(s))), deck.Tape().Frame()) << c.name << " at " << s << " s";
            ASSERT_EQ(motion.TimecodeOfFrame(deck.Tape().Frame()), deck.Tape().Timecode()) << c.name;
        }
    }
    std::remove(path.c_str());
}

// A source at the tape's own rate sees consecutive frames in play whatever
// the phase between its clock and the tape: no frame twice, none skipped.
TEST(TapeShare, PicturesAtTheTapesRateHoldConsecutiveFrames)
{
    struct Rate {
        int fps;
        int64_t num, den; // picture duration in seconds
    };
    // A picture lasts num/den seconds: 1001/30000 at 30 fps, 1/25 at 25. The phases, in
    // nanoseconds, are zero, one, about half a 30 fps frame, just under a whole 30 fps frame, just
    // under 40 ms (a 25 fps frame) and a large negative offset.
    for (const Rate r : {Rate{30, 1001, 30000}, Rate{25, 1, 25}}) {
        for (const int64_t phase :
             {int64_t{0}, int64_t{1}, int64_t{16683333}, int64_t{33366666}, int64_t{39999999}, int64_t{-987654321}}) {
            serdeck::tapeshare::TapeMotion m;
            m.bPresent = true;
            m.mode = serdeck::tapeshare::Mode::Play;
            m.nFps = r.fps;
            m.nLengthFrames = int64_t{2} * 3600 * r.fps;
            m.nAnchorNs = 5'000'000'000'000;
            m.dAnchorFrame = 1234.0;
            m.dSpeed = 1.0;
            m.dHighFrame = static_cast<double>(m.nLengthFrames - 1);
            const int64_t origin = m.nAnchorNs + phase;
            // FrameOfPicture gives the frame shown in picture n of a source whose pictures start
            // at origin; 100000 pictures, about 55 minutes at 30 fps and 67 at 25, must each
            // advance by exactly one frame.
            const int64_t first = m.FrameOfPicture(origin, 0, r.num, r.den);
            for (int64_t n = 1; n < 100000; ++n)
                ASSERT_EQ(m.FrameOfPicture(origin, n, r.num, r.den), first + n) << r.fps << " fps, phase " << phase;
        }
    }
}

// No cassette, a deck that ends, and two decks on one file: the last one to
// publish owns the tape, and only its end takes the tape away.
TEST(TapeShare, TapeIsGoneWithoutCassetteOrPublisher)
{
    const std::string path = TapeFile("owners");
    serdeck::tapeshare::CTapeReader reader(path);
    EXPECT_FALSE(reader.Read().bPresent) << "nothing published yet";
    {
        CDeckResponder first(TapeConfig{}, t0);
        first.EnablePublishing(path);
        // Enabling publishing publishes at once, before any call to Publish.
        EXPECT_TRUE(reader.Read().bPresent);
        first.Faults().bNoTape = true;
        first.Publish(At(0.1));
        EXPECT_FALSE(reader.Read().bPresent) << "cassette out";
        first.Faults().bNoTape = false;
        first.Publish(At(0.2));
        EXPECT_TRUE(reader.Read().bPresent) << "cassette in";
        {
            CDeckResponder second(TapeConfig{25}, t0);
            second.EnablePublishing(path);
            // The second deck's 25 fps motion replaces the first deck's; when it ends, the file
            // shows no tape although the first deck still lives, until the first publishes again.
            EXPECT_EQ(reader.Read().nFps, 25) << "the last publisher wins";
        }
        EXPECT_FALSE(reader.Read().bPresent) << "the last publisher ended";
        first.Tape().Play(At(0.3));
        first.Publish(At(0.3));
        EXPECT_TRUE(reader.Read().bPresent) << "the other deck moved its tape";
    }
    EXPECT_FALSE(reader.Read().bPresent) << "the deck ended";
    std::remove(path.c_str());
}
