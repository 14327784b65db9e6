// Recording you can trust at a glance: the disk arithmetic and the reserve,
// the capture display's lost and disk cells, the level meters' ballistics on
// a made-up clock, and the main window's use of them (the lost count on the
// panel and in the result, the clean stop below the reserve).
#include "CaptureFrameFixture.h"

#include "MainFramePeer.h"
#include "capture/CapturePanel.h"
#include "capture/RecordingHealth.h"
#include "device/Settings.h"
#include "mainframe/MainFrame.h"
#include "skin/LevelMeterWnd.h"

#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using Calls = std::vector<std::string>;
using Reserve = CRecordingHealth::Reserve;

namespace {

// Bytes in a megabyte; the int64_t type keeps products such as 10000 * MB, about 10.5 billion
// bytes, from overflowing int.
constexpr int64_t MB = 1024 * 1024;

// The expected seconds are the free bytes divided by the rate, with the fraction dropped. A case
// is below the reserve when the free bytes fall under the larger of minutes times 60 times the
// rate and the megabytes. At 4 MB/s with 479 MB free, 119.75 s gives 119, and two minutes need 480
// MB, so it is below. With a rate of 0 the seconds are -1 and only the megabytes decide. A zero
// reserve is never below, even on a full disk.
TEST(DiskEstimate, SecondsLeftAndTheLargerOfTheTwoReserves)
{
    const struct {
        const char* name;
        int64_t nFree;
        double dRate;
        // Minutes first, then megabytes: {2, 200} asks for two minutes of recording or 200 MB,
        // whichever is more.
        Reserve reserve;
        int64_t nSecondsLeft;
        bool bBelow;
    } cases[] = {
        {"unknown rate, plenty free", 10000 * MB, 0.0, {2, 200}, -1, false},
        {"unknown rate, below the megabytes", 100 * MB, 0.0, {2, 200}, -1, true},
        // 1 MB/s: two minutes are 120 MB, less than 200 MB.
        {"megabytes dominate, above", 201 * MB, double(MB), {2, 200}, 201, false},
        {"megabytes dominate, below", 199 * MB, double(MB), {2, 200}, 199, true},
        // 4 MB/s: two minutes are 480 MB, more than 200 MB.
        {"minutes dominate, above", 481 * MB, 4.0 * MB, {2, 200}, 120, false},
        {"minutes dominate, below", 479 * MB, 4.0 * MB, {2, 200}, 119, true},
        {"no reserve", 1, 1.0, {0, 0}, 1, false},
        {"a full disk", 0, 1.0, {0, 0}, 0, false},
    };
    for (const auto& c : cases) {
        const auto e = CRecordingHealth::Estimate(c.nFree, c.dRate, c.reserve);
        EXPECT_EQ(e.nSecondsLeft, c.nSecondsLeft) << c.name;
        EXPECT_EQ(e.bBelowReserve, c.bBelow) << c.name;
    }
}

// Source columns of bitmap 181, joined as text: L = LOST, D = DISK, digits, ':'.
std::string Spell(const std::vector<CCapturePanel::HealthGlyph>& glyphs)
{
    std::string s;
    for (const auto& g : glyphs) {
        // The glyph's source x picks the character: 0 and 24 are the two labels, 128 and beyond is
        // the colon, and digits start at 48 in steps of 8, so 48 reads 0 and 120 reads 9.
        if (g.nSrcX == 0)
            s += 'L';
        else if (g.nSrcX == 24)
            s += 'D';
        else if (g.nSrcX >= 128)
            s += ':';
        else
            s += static_cast<char>('0' + (g.nSrcX - 48) / 8);
    }
    return s;
}

TEST(HealthCells, CountAndTimeLeftSpelledFromTheGlyphs)
{
    // bBright comes back false for a zero count and true otherwise; a null flag pointer is
    // accepted, and counts past 99999 show as 99999.
    bool bBright = true;
    EXPECT_EQ(Spell(CCapturePanel::LostGlyphs(0, &bBright)), "L0");
    EXPECT_FALSE(bBright);
    EXPECT_EQ(Spell(CCapturePanel::LostGlyphs(17, &bBright)), "L17");
    EXPECT_TRUE(bBright);
    EXPECT_EQ(Spell(CCapturePanel::LostGlyphs(1234567, nullptr)), "L99999");

    // Hours are not padded: 3725 s is 1 h 2 min 5 s, shown as 1:02:05. The unknown time -1 shows
    // only the label, and 36000000 s stops at 99:59:59.
    const struct {
        int64_t nSeconds;
        const char* text;
    } times[] = {{-1, "D"}, {0, "D0:00:00"}, {59, "D0:00:59"}, {3725, "D1:02:05"}, {36000000, "D99:59:59"}};
    for (const auto& t : times)
        EXPECT_EQ(Spell(CCapturePanel::DiskGlyphs(t.nSeconds)), t.text) << t.nSeconds;
}

class LevelMeterTest : public StudioTestFixture {
protected:
    void Feed(int32_t left, int32_t right, int flags = VELTA_LEVELS_SOUND)
    {
        // Each Feed raises nUpdate by one, so each reading differs from the one before it.
        m_levels = {left, right, m_levels.nUpdate + 1, flags};
    }
    void TickAt(int ms)
    {
        meter.Tick(CLevelMeter::Clock::time_point{} + std::chrono::hours(1) + std::chrono::milliseconds(ms));
    }
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        // The reader hands out the last fed levels and reports success each time; SetReader({})
        // later takes it away.
        meter.SetReader([this](VeltaAudioLevels& l) {
            l = m_levels;
            return true;
        });
    }
    VeltaAudioLevels m_levels{VELTA_LEVEL_SILENCE, VELTA_LEVEL_SILENCE, 0, 0};
    CLevelMeter meter;
};

TEST_F(LevelMeterTest, BarsRiseAtOnceFallBackAndTheHoldStaysForOneAndAHalfSeconds)
{
    // Levels are in hundredths of a decibel: 0 lights all 18 segments, -1204 lights 14, and -48 dB
    // or silence lights none.
    EXPECT_EQ(CLevelMeter::SegmentsFor(0), 18);
    EXPECT_EQ(CLevelMeter::SegmentsFor(-1204), 14); // the test signal's tone
    EXPECT_EQ(CLevelMeter::SegmentsFor(-4800), 0);
    EXPECT_EQ(CLevelMeter::SegmentsFor(VELTA_LEVEL_SILENCE), 0);

    Feed(-1204, -2400);
    TickAt(0);
    EXPECT_EQ(meter.CurrentFace(), CLevelMeter::Face::Idle);
    EXPECT_EQ(meter.LitSegments(0), 14);
    EXPECT_EQ(meter.LitSegments(1), 9);
    // The hold mark sits on the top lit segment, counted from zero: 14 lit puts it at 13.
    EXPECT_EQ(meter.HoldSegment(0), 13);

    // Silence: the bar falls 24 dB a second, the hold mark stays 1.5 s.
    Feed(VELTA_LEVEL_SILENCE, VELTA_LEVEL_SILENCE);
    TickAt(500);
    // Half a second at 24 dB a second is 12 dB, so the bar shows the segments for -1204 - 1200.
    EXPECT_EQ(meter.LitSegments(0), CLevelMeter::SegmentsFor(-1204 - 1200));
    EXPECT_EQ(meter.HoldSegment(0), 13);
    TickAt(1400);
    EXPECT_EQ(meter.HoldSegment(0), 13);
    TickAt(1600);
    TickAt(2100);
    // Between 1.4 s and 2.1 s the mark leaves segment 13; at 5 s HoldSegment returns -1, meaning
    // no mark.
    EXPECT_LT(meter.HoldSegment(0), 13);
    EXPECT_EQ(meter.LitSegments(0), 0);
    TickAt(5000);
    EXPECT_EQ(meter.HoldSegment(0), -1);
}

TEST_F(LevelMeterTest, ClipLampStaysUntilClickedOrReset)
{
    // -5, a twentieth of a decibel under full scale, lights the left clip lamp while -900 leaves
    // the right one dark. Quieter readings later do not clear the lamp.
    Feed(-5, -900);
    TickAt(0);
    EXPECT_TRUE(meter.Clipped(0));
    EXPECT_FALSE(meter.Clipped(1));
    Feed(-3000, -3000);
    TickAt(3000);
    EXPECT_TRUE(meter.Clipped(0)) << "a clip stays lit";
    QTest::mouseClick(&meter, Qt::LeftButton);
    EXPECT_FALSE(meter.Clipped(0));
    Feed(0, 0);
    TickAt(3050);
    EXPECT_TRUE(meter.Clipped(1));
    meter.ResetClip();
    EXPECT_FALSE(meter.Clipped(1));
}

TEST_F(LevelMeterTest, MutedNoSoundAndNoReaderFaces)
{
    Feed(-600, -600, VELTA_LEVELS_SOUND | VELTA_LEVELS_MUTED);
    TickAt(0);
    EXPECT_EQ(meter.CurrentFace(), CLevelMeter::Face::Muted);
    EXPECT_EQ(meter.LitSegments(0), 0);

    // Sound not flowing (playback paused, a recording without sound): empty bars.
    Feed(-600, -600, 0);
    TickAt(5000);
    EXPECT_EQ(meter.CurrentFace(), CLevelMeter::Face::Idle);
    EXPECT_EQ(meter.LitSegments(0), 0);

    bool bVideoOnly = true;
    // The callback is asked at each tick: false shows Off with empty bars, and once it returns
    // true the next tick goes back to Idle. Removing the reader shows Off at once, without a tick.
    meter.SetSoundExpected([&] { return !bVideoOnly; });
    Feed(-600, -600);
    TickAt(5050);
    EXPECT_EQ(meter.CurrentFace(), CLevelMeter::Face::Off);
    EXPECT_EQ(meter.LitSegments(0), 0);
    bVideoOnly = false;
    TickAt(5100);
    EXPECT_EQ(meter.CurrentFace(), CLevelMeter::Face::Idle);

    meter.SetReader({});
    EXPECT_EQ(meter.CurrentFace(), CLevelMeter::Face::Off);
}

class RecordingHealthFrame : public CaptureFrameFixture {
protected:
    void Finish()
    {
        // A finished encoder with 4 s and 100 frames, which the result turns into 25.00 fps; the
        // end event is raised on the library thread.
        Velta().With([](FakeVelta::Board& b) {
            b.encStatus = VELTA_STATUS_IDLE;
            b.encTime = 4.0;
            b.frameCount = 100;
        });
        RunOnLibraryThread([] { Velta().board.encEvent(1, VELTA_EVENT_END); });
        PumpEvents();
    }
};

TEST_F(RecordingHealthFrame, LostPicturesShowOnThePanelAndInTheResult)
{
    frame->OnCommand(1107);
    ASSERT_TRUE(Peer(frame).m_bRecording);
    // The lost count adds the first two fields, 3 + 17 = 20, and the 120 does not enter it.
    Velta().With([](FakeVelta::Board& b) { b.lost = {3, 17, 120, 0}; });
    CCapturePanel& panel = frame->CapturePanel();
    // The panel reads the counts on its own schedule, so this polls up to 50 times at 20 ms.
    for (int i = 0; i < 50 && panel.Health().LostPictures() != 20; ++i)
        PumpEvents(20);
    EXPECT_EQ(panel.Health().LostPictures(), 20u);
    // Plenty of room in the temporary folder: the recording goes on.
    EXPECT_FALSE(panel.Health().StoppedForSpace());
    EXPECT_TRUE(Velta().Calls({"ENC_Stop"}).empty());
    Finish();
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().find("Captured 4.00 sec. 100 frames (25.00 fps).\n"
                                     "20 pictures lost (17 not delivered by the source, 3 not encoded in time)."),
              std::string::npos)
        << Messages().back();
}

TEST_F(RecordingHealthFrame, NothingLostSaysNothing)
{
    frame->OnCommand(1107);
    ASSERT_TRUE(Peer(frame).m_bRecording);
    PumpEvents(200);
    Finish();
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().find("lost"), std::string::npos) << Messages().back();
}

TEST_F(RecordingHealthFrame, BelowTheReserveTheRecordingStopsAndTheResultSaysWhy)
{
    // A reserve no disk has: the first look at the disk stops the recording.
    CIntSetting(QStringLiteral("DiskReserveMB"), 200).Write(SettingsSection::Capture, 1 << 30);
    // The stop answers 0. The reserve written above is 1 << 30 MB, which no disk can keep.
    Velta().SetRule("ENC_Stop", [](const std::vector<long long>&) { return 0; });
    frame->OnCommand(1107);
    ASSERT_TRUE(Peer(frame).m_bRecording);
    for (int i = 0; i < 50 && Velta().Calls({"ENC_Stop"}).empty(); ++i)
        PumpEvents(20);
    EXPECT_EQ(Velta().Calls({"ENC_Stop"}), (Calls{"ENC_Stop(1)"}));
    EXPECT_TRUE(frame->CapturePanel().Health().StoppedForSpace());
    Finish();
    ASSERT_FALSE(Messages().empty());
    const std::string text = Messages().back();
    EXPECT_NE(text.find("The recording was stopped before the disk filled up: only "), std::string::npos) << text;
    EXPECT_NE(text.find(" is free in " + m_videos.path().toStdString() + "."), std::string::npos) << text;
}

} // namespace
