// The batch sequencer against a scripted deck and the fake board, on a
// made-up clock: the arithmetic of a clip, the steps of a batch in order, and
// every way a batch ends early.
#include "test_batch_sequencer_doubles.h"

#include "StudioTestFixture.h"

#include "batch/BatchClip.h"
#include "batch/BatchReport.h"
#include "res/ResourceIds.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using Outcome = CBoardRecorder::Outcome;

// Builds one list row whose label is always "1". The folder defaults to "/clips/", which is why
// the results below expect paths such as "/clips/clip0001.m2p".
CBatchClip Row(const QString& in, const QString& out, const QString& file,
               const QString& folder = QStringLiteral("/clips/"))
{
    CBatchClip row;
    row.strLabel = QStringLiteral("1");
    row.strIn = in;
    row.strOut = out;
    row.strFile = file;
    row.strFolder = folder;
    return row;
}

// The default offset of 5 shifts neither edge. In the plan table each step away from 5 moves the
// edge one second, so In offset 3 and Out offset 10 give the "-2 sec in, 5 sec out" row: START 300
// − 60 − 6 = 234, END 600 + 150 + 13 = 763.
BatchSettings Settings(int nFps = 30, int nInOffset = 5, int nOutOffset = 5)
{
    BatchSettings settings;
    settings.nFps = nFps;
    settings.nCodingMode = 2;
    settings.nInOffset = nInOffset;
    settings.nOutOffset = nOutOffset;
    return settings;
}

// ------------------------------------------------------------ the arithmetic

struct PlanCase {
    const char* name;
    int nFps;
    int nInOffset, nOutOffset;
    const char* in;
    const char* out;
    // These are the expected START, pre-roll and END in tape frames. For example, In 300 gives
    // START 294, the pre-roll 279 is half a second (15 frames) earlier, and Out 600 gives END 613
    // at 30 fps; at 25 fps the half second is 12 frames (244 − 232).
    int32_t nStart, nPreroll, nEnd;
    // bAtStart is expected only when START itself falls to frame 0 (In 3 − 6 < 0). When only the
    // pre-roll is cut to 0, as with In 16 giving START 10, it stays false.
    bool bAtStart, bSkip;
    int nSeconds;
    // In every row the pictures are the seconds times fps. The seconds are (END − START) / fps
    // rounded down, at least 1: 319 frames give 10, 29 give 1, and 3012 give 100, so 3000 pictures
    // rather than the 2998 the fake board's 30 fps formula would hold.
    uint32_t nPictures;
};

TEST(BatchSequencerPlan, StartEndAndLengthFollowTheMarginsAndOffsets)
{
    const PlanCase cases[] = {
        // In - 6, Out + 13, a pre-roll of half a second; whole seconds of pictures.
        {"plain clip", 30, 5, 5, "00:00:10;00", "00:00:20;00", 294, 279, 613, false, false, 10, 300},
        {"in near the tape's start: no pre-roll", 30, 5, 5, "00:00:00;03", "00:00:05;00", 0, 0, 163, true, false, 5,
         150},
        {"pre-roll cut at 0", 30, 5, 5, "00:00:00;16", "00:00:05;00", 10, 0, 163, false, false, 5, 150},
        {"-2 sec in, 5 sec out", 30, 3, 10, "00:00:10;00", "00:00:20;00", 234, 219, 763, false, false, 17, 510},
        {"29 frames record the 1 second minimum", 30, 5, 5, "00:00:10;00", "00:00:10;10", 294, 279, 323, false, false,
         1, 30},
        {"end not after start: skipped", 30, 10, 5, "00:00:10;00", "00:00:10;00", 444, 429, 313, false, true, 0, 0},
        {"625 lines", 25, 5, 5, "00:00:10;00", "00:00:20;00", 244, 232, 513, false, false, 10, 250},
        {"time-code seconds: 100 s hold 3000, not 2998", 30, 5, 5, "00:00:10;00", "00:01:49;23", 294, 279, 3306, false,
         false, 100, 3000},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // PlanClip is called without a deck, clock or worker, so each row checks only the
        // arithmetic.
        const auto plan = CBatchSequencer::PlanClip(
            Row(QString::fromLatin1(c.in), QString::fromLatin1(c.out), QStringLiteral("a.m2p")),
            Settings(c.nFps, c.nInOffset, c.nOutOffset));
        EXPECT_EQ(plan.nStart, c.nStart);
        EXPECT_EQ(plan.nPreroll, c.nPreroll);
        EXPECT_EQ(plan.nEnd, c.nEnd);
        EXPECT_EQ(plan.bAtStart, c.bAtStart);
        EXPECT_EQ(plan.bSkip, c.bSkip);
        // A skipped row's length and pictures are left unchecked, since its END is not after
        // START.
        if (!c.bSkip) {
            EXPECT_EQ(plan.nRecordSeconds, c.nSeconds);
            EXPECT_EQ(plan.nPictures, c.nPictures);
        }
    }
}

// ------------------------------------------------------------ the report

TEST(BatchReport, AClipLineSaysWhyAClipIsNotWhole)
{
    // Each result reads as row index, file, first tape frame, pictures, lost pictures, whole,
    // planned START and planned pictures. The line numbers rows from 1 and prints frames as 30 fps
    // time code, so 294 reads 00:00:09;24 and −1 reads as dashes.
    const struct {
        const char* name;
        BatchClipResult result;
        const char* line; // simplified
    } cases[] = {
        {"whole", {0, QStringLiteral("/v/a.m2p"), 294, 60, 0, true, 294, 60}, "1 00:00:09;24 60 0 /v/a.m2p whole"},
        {"nothing recorded",
         {1, QStringLiteral("/v/b.m2p"), -1, 0, 0, false, 294, 60},
         "2 --:--:--;-- 0 0 /v/b.m2p NOT WHOLE: nothing recorded"},
        {"short and lost",
         {2, QStringLiteral("/v/c.m2p"), 294, 45, 3, false, 294, 60},
         "3 00:00:09;24 45 3 /v/c.m2p NOT WHOLE: short, 45 of 60 pictures, 3 pictures lost"},
        {"late start",
         {3, QStringLiteral("/v/d.m2p"), 300, 60, 0, false, 294, 60},
         "4 00:00:10;00 60 0 /v/d.m2p NOT WHOLE: starts at 00:00:10;00 instead of 00:00:09;24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CBatchReport::ClipLine(c.result, 30).simplified().toStdString(), c.line);
    }
}

// ------------------------------------------------------------ whole batches

class BatchSequencerTest : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        Velta().Ignore("ENC_Get_Status");
    }

    // Runs the rows to the end of the batch.
    void Run(std::vector<CBatchClip> rows, BatchSettings settings = Settings())
    {
        // Start returns false when a batch is already running, which fails the calling test at
        // once.
        ASSERT_TRUE(m_sequencer.Start(std::move(rows), settings, m_host, m_recorder));
        ASSERT_TRUE(m_host.WaitEnded());
        // The host may hear the end before the worker has let go. Waiting for IsRunning to drop as
        // well lets a following Run's Start be accepted.
        ASSERT_TRUE(PumpUntil([this] { return !m_sequencer.IsRunning(); }));
    }
    // Starts the rows and returns at once.
    void StartOnly(std::vector<CBatchClip> rows)
    {
        ASSERT_TRUE(m_sequencer.Start(std::move(rows), Settings(), m_host, m_recorder));
    }

    // Returns the fake board's calls whose names are listed, in the order they were made.
    std::vector<std::string> EncoderCalls(const std::vector<std::string>& names) const { return Velta().Calls(names); }

    QTemporaryDir m_dir;
    // Members are built in declaration order, so the clock exists before the deck that holds it
    // and the deck before the recorder. The sequencer, declared last, is destroyed first.
    CTestClock m_clock;
    CScriptedDeck m_deck{m_clock, 30};
    CBoardRecorder m_recorder{m_deck, 30};
    CRecordingHost m_host;
    CBatchSequencer m_sequencer{&m_deck, &m_clock};
};

TEST_F(BatchSequencerTest, EachClipIsCuedPlayedAndRecordedFromItsStartFrame)
{
    const QString report = m_dir.filePath(QStringLiteral("night.log"));
    BatchSettings settings = Settings();
    settings.strReportPath = report;
    // Clip 1 has START 294, pre-roll 279 and END 373. Clip 2's In 1800 gives START 1794, pre-roll
    // 1779 and END 1888.
    Run({Row(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:12;00"), QStringLiteral("clip0001.m2p")),
         Row(QStringLiteral("00:01:00;00"), QStringLiteral("00:01:02;15"), QStringLiteral("clip0002.m2p"))},
        settings);

    // A stopped deck: seek to the pre-roll, play, check; stop after the clip.
    EXPECT_EQ(m_deck.Calls(), (std::vector<std::string>{"GetStatus", "Seek 00:00:09;09", "Play", "GetStatus", "Stop",
                                                        "GetStatus", "Seek 00:00:59;09", "Play", "GetStatus", "Stop"}));
    // The recording begins once the tape has reached START, not later than
    // the first reading at or after it.
    const auto starts = m_recorder.Starts();
    ASSERT_EQ(starts.size(), 2u);
    // The tape moves one frame per 33⅓ ms of the made-up clock, and each time-code read adds 1 ms.
    // So the head may be one frame past START when recording begins.
    EXPECT_GE(starts[0], 294);
    EXPECT_LE(starts[0], 295);
    EXPECT_GE(starts[1], 1794);
    EXPECT_LE(starts[1], 1795);
    // Each limit is the span from START to END in milliseconds plus 300000. At 30 fps, 79 frames
    // give 2633 and 94 frames give 3133.
    EXPECT_EQ(m_recorder.Waits(), (std::vector<uint32_t>{2633u + 300000u, 3133u + 300000u}));

    // The board is told the files, START's time code and the time for each
    // clip, and forgets the time code when the batch is over.
    int32_t nPacked1 = 0, nPacked2 = 0;
    // The expected packed values come from the same conversion the board double uses to read them
    // back.
    CTimecode::ToDeck(294, 30, &nPacked1);
    CTimecode::ToDeck(1794, 30, &nPacked2);
    // Each clip's .m2p name also yields .m2a and .m2v names. The record times 2 and 3 are 79/30
    // and 94/30 rounded down.
    EXPECT_EQ(EncoderCalls({"ENC_Set_Movie_File", "ENC_Set_Start_Timecode", "ENC_Set_Record_Time"}),
              (std::vector<std::string>{
                  "ENC_Set_Movie_File(1,1,\"/clips/clip0001.m2a\")", "ENC_Set_Movie_File(1,2,\"/clips/clip0001.m2v\")",
                  "ENC_Set_Movie_File(1,16,\"/clips/clip0001.m2p\")",
                  "ENC_Set_Start_Timecode(1," + std::to_string(nPacked1) + ")", "ENC_Set_Record_Time(1,2,1)",
                  "ENC_Set_Movie_File(1,1,\"/clips/clip0002.m2a\")", "ENC_Set_Movie_File(1,2,\"/clips/clip0002.m2v\")",
                  "ENC_Set_Movie_File(1,16,\"/clips/clip0002.m2p\")",
                  "ENC_Set_Start_Timecode(1," + std::to_string(nPacked2) + ")", "ENC_Set_Record_Time(1,3,1)",
                  "ENC_Set_Start_Timecode(1,-1)"}));

    // Skip is offered on row 0 but not on row 1, the last row.
    EXPECT_EQ(m_host.Events(), (std::vector<std::string>{"starting", "clip 0 skip", "clip 1", "ended"}));
    const auto results = m_host.Results();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].strFile, QStringLiteral("/clips/clip0001.m2p"));
    EXPECT_EQ(results[0].nFirstTapeFrame, 294);
    // The fake board holds (s × 30000 + 1000) / 1001 pictures for s seconds at 30 fps: 2 seconds
    // give 60 and 3 give 90.
    EXPECT_EQ(results[0].nPictures, 60u);
    EXPECT_TRUE(results[0].bWhole);
    EXPECT_EQ(results[1].nFirstTapeFrame, 1794);
    EXPECT_EQ(results[1].nPictures, 90u);
    EXPECT_TRUE(results[1].bWhole);
    EXPECT_EQ(m_sequencer.Summary(), QStringLiteral("2 of 2 rows recorded, 2 whole; batch completed"));

    // The report: a header naming the list, the columns, a line per clip
    // and the summary; a second batch appends to it.
    m_host.Reset();
    // The second batch uses the same report path, so its lines follow the first batch's in one
    // file.
    Run({Row(QStringLiteral("00:02:00;00"), QStringLiteral("00:02:01;00"), QStringLiteral("clip0003.m2p"))}, settings);
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The first batch writes five lines (header, columns, two clips, summary) and the second
    // writes four.
    ASSERT_EQ(lines.size(), 9);
    // No list path is set here; the header is expected to name the report's path with the
    // extension cbl.
    EXPECT_TRUE(
        lines[0].startsWith(QStringLiteral("=== Batch capture of ") + m_dir.filePath(QStringLiteral("night.cbl"))));
    EXPECT_EQ(lines[1], CBatchReport::ColumnLine());
    EXPECT_EQ(lines[2].simplified(), QStringLiteral("1 00:00:09;24 60 0 /clips/clip0001.m2p whole"));
    EXPECT_EQ(lines[3].simplified(), QStringLiteral("2 00:00:59;24 90 0 /clips/clip0002.m2p whole"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("--- 2 of 2 rows recorded, 2 whole; batch completed, at ")));
    // This is the second batch's summary, with the singular "row" for a count of one.
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("--- 1 of 1 row recorded, 1 whole; batch completed")));
}

TEST_F(BatchSequencerTest, ADeckAlreadyAtThePrerollIsPlayedWithoutASeek)
{
    // The last cue-up report of the process said "not found" (or nothing):
    // it says nothing about this clip, whose time code needs no cue-up.
    m_deck.SetPosition(279);
    // In 10;00 puts the pre-roll at 279, where the deck already stands.
    Run({Row(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:12;00"), QStringLiteral("a.m2p"))});
    EXPECT_EQ(m_deck.Count("Seek"), 0);
    EXPECT_EQ(m_host.Events(), (std::vector<std::string>{"starting", "clip 0", "ended"}));
    ASSERT_EQ(m_host.Results().size(), 1u);
    EXPECT_TRUE(m_host.Results()[0].bWhole);
}

struct FailureCase {
    const char* name;
    // A captureless lambda that scripts the fresh deck or recorder before Start.
    void (*script)(CScriptedDeck&, CBoardRecorder&);
    std::vector<std::string> deckCalls; // the deck's commands, in order
    std::vector<std::string> events;    // what the host was told
    std::vector<bool> whole;            // the clips reported
    const char* ending;
};

TEST_F(BatchSequencerTest, FailuresEndTheBatchOrGoOnAsTheyMust)
{
    // Every case runs the same two rows. In the "beyond the tape" case, nTapeEnd 200 lies before
    // the pre-roll 279, so the seek ends not found. FailsStart is scripted for the first recording
    // only, so the second row completes.
    const FailureCase cases[] = {
        {"no deck: Stop fails at once, no message",
         [](CScriptedDeck& d, CBoardRecorder&) { d.bConnected = false; },
         {"GetStatus", "Stop"},
         {"starting", "clip 0 skip", "ended"},
         {},
         "0 of 2 rows recorded, 0 whole; ended: no deck"},
        {"refused seek: the batch ends without a message",
         [](CScriptedDeck& d, CBoardRecorder&) { d.bRefuseSeek = true; },
         {"GetStatus", "Seek 00:00:09;09"},
         {"starting", "clip 0 skip", "ended"},
         {},
         "0 of 2 rows recorded, 0 whole; ended: the deck refused to cue"},
        {"time code beyond the tape: 294",
         [](CScriptedDeck& d, CBoardRecorder&) { d.nTapeEnd = 200; },
         {"GetStatus", "Seek 00:00:09;09"},
         {"starting", "clip 0 skip", "message 294", "ended"},
         {},
         "0 of 2 rows recorded, 0 whole; ended: time code not found"},
        {"a recording that cannot start: the full wait, then the next row",
         [](CScriptedDeck&, CBoardRecorder& r) { r.Script({Outcome::FailsStart}); },
         {"GetStatus", "Seek 00:00:09;09", "Play", "GetStatus", "Stop", "GetStatus", "Seek 00:00:59;09", "Play",
          "GetStatus", "Stop"},
         {"starting", "clip 0 skip", "clip 1", "ended"},
         {false, true},
         "1 of 2 rows recorded, 1 whole; batch completed"},
        {"an encoder that never idles ends the batch after the clip",
         [](CScriptedDeck&, CBoardRecorder& r) { r.Script({Outcome::NeverIdles}); },
         {"GetStatus", "Seek 00:00:09;09", "Play", "GetStatus", "Stop"},
         {"starting", "clip 0 skip", "ended"},
         {true},
         "1 of 2 rows recorded, 1 whole; ended: the encoder did not become idle after the clip"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh doubles and a reset fake board for each case keep calls, events, sleeps and
        // scripts from carrying over.
        CTestClock clock;
        CScriptedDeck deck(clock, 30);
        CBoardRecorder recorder(deck, 30);
        CRecordingHost host;
        Velta().Reset();
        c.script(deck, recorder);
        {
            // The inner scope destroys the sequencer before its deck calls, host events and board
            // calls are compared.
            CBatchSequencer sequencer(&deck, &clock);
            ASSERT_TRUE(sequencer.Start(
                {Row(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:12;00"), QStringLiteral("a.m2p")),
                 Row(QStringLiteral("00:01:00;00"), QStringLiteral("00:01:02;00"), QStringLiteral("b.m2p"))},
                Settings(), host, recorder));
            ASSERT_TRUE(host.WaitEnded());
            EXPECT_EQ(sequencer.Summary().toStdString(), c.ending);
        }
        EXPECT_EQ(deck.Calls(), c.deckCalls);
        EXPECT_EQ(host.Events(), c.events);
        std::vector<bool> whole;
        for (const auto& r : host.Results())
            whole.push_back(r.bWhole);
        EXPECT_EQ(whole, c.whole);
        // However the batch ends, the last start time code given to the board is −1.
        EXPECT_EQ(Velta().Calls({"ENC_Set_Start_Timecode"}).back(), "ENC_Set_Start_Timecode(1,-1)");
    }
}

TEST_F(BatchSequencerTest, AFailedStartWaitsTheRecordWaitAndReportsNothingRecorded)
{
    // With FailsStart, WaitCaptureDone records its limit and returns false at once, with no
    // made-up time spent.
    m_recorder.Script({Outcome::FailsStart});
    Run({Row(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:20;00"), QStringLiteral("a.m2p"))});
    // START 294 to END 613 is 319 frames, or 10633 ms at 30 fps, plus 300000.
    EXPECT_EQ(m_recorder.Waits(), std::vector<uint32_t>{10633u + 300000u});
    ASSERT_EQ(m_host.Results().size(), 1u);
    EXPECT_EQ(m_host.Results()[0].nPictures, 0u);
    // A first frame of −1 and zero pictures are what the report prints as dashes and "nothing
    // recorded".
    EXPECT_EQ(m_host.Results()[0].nFirstTapeFrame, -1);
    EXPECT_FALSE(m_host.Results()[0].bWhole);
}

TEST_F(BatchSequencerTest, AnEncoderThatNeverIdlesIsPolledTenSeconds)
{
    m_recorder.Script({Outcome::NeverIdles});
    Run({Row(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:12;00"), QStringLiteral("a.m2p"))});
    // After the settles of the cue, a hundred polls 100 ms apart.
    const auto sleeps = m_clock.Sleeps();
    // The base() of a reverse iterator points just after the element found, so the range starts
    // after the last 500 ms sleep.
    const auto lastSettle = std::find(sleeps.rbegin(), sleeps.rend(), 500u).base();
    EXPECT_EQ(std::vector<uint32_t>(lastSettle, sleeps.end()), std::vector<uint32_t>(100, 100u));
}

TEST_F(BatchSequencerTest, ADeckThatDoesNotPlayIsCuedAgainUntilStop)
{
    // Play is accepted, but the tape stays where the seek left it.
    m_deck.bPlays = false;
    StartOnly({Row(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:12;00"), QStringLiteral("a.m2p"))});
    // Three Play commands show the cue being repeated.
    ASSERT_TRUE(PumpUntil([this] { return m_deck.Count("Play") >= 3; }));
    m_sequencer.Stop();
    ASSERT_TRUE(m_host.WaitEnded());
    // Every cue after the first finds the deck at the pre-roll: no seek.
    EXPECT_EQ(m_deck.Count("Seek"), 1);
    EXPECT_TRUE(m_host.Results().empty());
    EXPECT_TRUE(m_recorder.Starts().empty());
}

TEST_F(BatchSequencerTest, StopDuringTheSeekWaitStopsTheDeckAndEnds)
{
    m_deck.bHoldSeek = true;
    std::atomic<bool> bRunningWhenEnded{true};
    // This runs on the worker inside BatchEnded and records whether the sequencer still counted as
    // running at that moment.
    m_host.onEnded = [&] { bRunningWhenEnded = m_sequencer.IsRunning(); };
    StartOnly({Row(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:12;00"), QStringLiteral("a.m2p")),
               Row(QStringLiteral("00:01:00;00"), QStringLiteral("00:01:02;00"), QStringLiteral("b.m2p"))});
    ASSERT_TRUE(PumpUntil([this] { return m_deck.Count("Seek") == 1; }));
    m_sequencer.Stop();
    ASSERT_TRUE(m_host.WaitEnded());
    // The end is told once a new batch may start: the dialog offers Capture
    // again as it hears it.
    EXPECT_FALSE(bRunningWhenEnded);
    // The callback is cleared so the second batch's end does not overwrite the value just checked.
    m_host.onEnded = nullptr;
    EXPECT_EQ(m_deck.Calls(), (std::vector<std::string>{"GetStatus", "Seek 00:00:09;09", "Stop"}));
    EXPECT_EQ(m_host.Events(), (std::vector<std::string>{"starting", "clip 0 skip", "ended"}));
    EXPECT_EQ(m_sequencer.Summary(), QStringLiteral("0 of 2 rows recorded, 0 whole; stopped"));
    // A new batch can start: the stop request was cleared.
    m_deck.bHoldSeek = false;
    m_host.Reset();
    Run({Row(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:12;00"), QStringLiteral("a.m2p"))});
    EXPECT_EQ(m_host.Results().size(), 1u);
}

TEST_F(BatchSequencerTest, SkipEndsTheRunningClipAndDoesNothingWhileCueing)
{
    // UntilEnded keeps the recording going until EndBatchRecord. Finish(false) then leaves half
    // the time: 10 seconds give 300 pictures, of which 150 are kept.
    m_recorder.Script({Outcome::UntilEnded});
    m_deck.bHoldSeek = true;
    StartOnly({Row(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:20;00"), QStringLiteral("a.m2p")),
               Row(QStringLiteral("00:01:00;00"), QStringLiteral("00:01:02;00"), QStringLiteral("b.m2p"))});
    ASSERT_TRUE(PumpUntil([this] { return m_deck.Count("Seek") == 1; }));
    m_sequencer.Skip(); // cueing: no effect
    m_deck.bHoldSeek = false;
    // Waiting until the board reports running makes the second Skip land during the recording, not
    // the cue.
    ASSERT_TRUE(PumpUntil([this] { return m_recorder.Recording(); }));
    m_sequencer.Skip();
    ASSERT_TRUE(m_host.WaitEnded());

    const auto results = m_host.Results();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].nFirstTapeFrame, 294); // the skip while cueing did not cost the clip
    EXPECT_EQ(results[0].nPictures, 150u);      // half of it, then skipped
    EXPECT_FALSE(results[0].bWhole);
    EXPECT_TRUE(results[1].bWhole);
}

TEST_F(BatchSequencerTest, ATapePastStartAfterTheSettleIsCuedAgain)
{
    // The machine is busy: the settle after the first Play lasts a second
    // and a half, and the tape has run 30 frames past START, beyond what the
    // board keeps. The clip is cued again and begins on its frame.
    m_clock.Overshoot(500, 2, 1000);
    Run({Row(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:12;00"), QStringLiteral("a.m2p"))});
    // One seek cues the clip; the second cues it again after the overshoot.
    EXPECT_EQ(m_deck.Count("Seek"), 2);
    ASSERT_EQ(m_host.Results().size(), 1u);
    EXPECT_EQ(m_host.Results()[0].nFirstTapeFrame, 294);
    EXPECT_TRUE(m_host.Results()[0].bWhole);
}

TEST_F(BatchSequencerTest, AnEmptyListEndsAtOnceAndRowsNotAfterStartAreSkipped)
{
    Run({});
    EXPECT_EQ(m_host.Events(), (std::vector<std::string>{"starting", "ended"}));
    EXPECT_TRUE(m_deck.Calls().empty());
    EXPECT_FALSE(m_sequencer.IsRunning());

    // "5 sec" on In puts START after END: the row is skipped silently.
    m_host.Reset();
    // Offsets 10 and 5 put START at 444, after END 313, as in the plan table's skipped row.
    Run({Row(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:10;00"), QStringLiteral("a.m2p"))},
        Settings(30, 10, 5));
    EXPECT_TRUE(m_deck.Calls().empty());
    EXPECT_TRUE(m_host.Results().empty());
}

TEST_F(BatchSequencerTest, ClipsOnAnotherTapeAreCapturedOnlyWhenTheUserConfirmsTheChange)
{
    // Each row lasts 45 frames from its In and carries the reel given.
    const auto onTape = [](const char* in, const char* file, const char* reel) {
        CBatchClip row = Row(QString::fromLatin1(in), QString::fromLatin1(in), QString::fromLatin1(file));
        // Parse and Format at 30 fps: an In of 300 gives an Out of 345.
        row.strOut = CTimecode::Format(CTimecode::Parse(row.strIn, 30) + 45, 30);
        row.strReel = QString::fromLatin1(reel);
        return row;
    };
    BatchSettings settings = Settings();
    // This is the tape taken to be in the deck when the batch starts.
    settings.strTape = QStringLiteral("A001");
    settings.strReportPath = m_dir.filePath(QStringLiteral("cut.log"));
    settings.strListPath = m_dir.filePath(QStringLiteral("cut.edl"));
    // B002 is refused (both its rows are left, asked once); C003 is put in,
    // so the next A001 row needs A001 back; a row without a tape goes on any.
    m_host.AnswerTapes({false, true, true});
    Run({onTape("00:00:10;00", "a.m2p", "A001"), onTape("00:00:20;00", "b.m2p", "B002"),
         onTape("00:00:30;00", "c.m2p", "a001"), onTape("00:00:40;00", "d.m2p", "B002"),
         onTape("00:00:50;00", "e.m2p", "C003"), onTape("00:01:00;00", "f.m2p", ""),
         onTape("00:01:10;00", "g.m2p", "A001")},
        settings);
    EXPECT_EQ(m_host.Events(),
              (std::vector<std::string>{"starting", "clip 0 skip", "tape B002 for row 1 over A001", "clip 2 skip",
                                        "tape C003 for row 4 over A001", "clip 4 skip", "clip 5 skip",
                                        "tape A001 for row 6 over C003", "clip 6", "ended"}));
    std::vector<QString> files;
    for (const BatchClipResult& result : m_host.Results())
        files.push_back(result.strFile);
    EXPECT_EQ(files, (std::vector<QString>{QStringLiteral("/clips/a.m2p"), QStringLiteral("/clips/c.m2p"),
                                           QStringLiteral("/clips/e.m2p"), QStringLiteral("/clips/f.m2p"),
                                           QStringLiteral("/clips/g.m2p")}));
    EXPECT_EQ(m_sequencer.Summary(), QStringLiteral("5 of 7 rows recorded, 5 whole; batch completed"));

    // The report names the edit list and says why the two rows are missing.
    QFile file(settings.strReportPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The report holds the header, the column line, one line per row (the two skipped rows
    // included) and the summary.
    ASSERT_EQ(lines.size(), 2 + 7 + 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("=== Batch capture of ") + settings.strListPath
                                    + QStringLiteral(": 7 rows")));
    // The report counts rows from 1 while host events count from 0, so lines[3] is row index 1.
    EXPECT_EQ(lines[3].simplified(),
              QStringLiteral("2 --:--:--;-- 0 0 /clips/b.m2p SKIPPED: on tape \"B002\", not in the deck"));
    EXPECT_EQ(lines[5].simplified(),
              QStringLiteral("4 --:--:--;-- 0 0 /clips/d.m2p SKIPPED: on tape \"B002\", not in the deck"));
}

TEST_F(BatchSequencerTest, StartIsRefusedWhileABatchRuns)
{
    m_deck.bHoldSeek = true;
    // The held seek keeps this batch running for as long as the test needs.
    StartOnly({Row(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:12;00"), QStringLiteral("a.m2p"))});
    EXPECT_TRUE(m_sequencer.IsRunning());
    // A second Start is refused rather than queued, even with an empty list.
    EXPECT_FALSE(m_sequencer.Start({}, Settings(), m_host, m_recorder));
    // Stop and WaitEnded end the held batch before the fixture is torn down.
    m_sequencer.Stop();
    ASSERT_TRUE(m_host.WaitEnded());
}

} // namespace
