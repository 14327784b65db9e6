// Batch lists from and to editing tools: time codes as they write them,
// CMX 3600 edit decision lists, CSV and tab-separated clip logs, the round
// trip through each form, and what a load says about the rows it left out.
#include "batch/BatchList.h"
#include "batch/BatchListFile.h"
#include "batch/ClipTimecode.h"
#include "batch/CsvFormat.h"
#include "batch/EdlFormat.h"
#include "batch/Timecode.h"

#include "NonRegularPaths.h"
#include "StudioTestFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Short form of QString::fromUtf8 for literals.
QString S(const char* text) { return QString::fromUtf8(text); }

// Non-drop frame count of h:m:s:f at fps, 30 unless given: Tc(1, 2, 3, 4) is 3723 * 30 + 4 =
// 111694.
int32_t Tc(int h, int m, int s, int f, int fps = 30) { return ((h * 3600 + m * 60 + s) * fps) + f; }

// ReadClipTimecode returns a flag, a frame count and a reason; the count is compared only on
// success, and a failure must carry a non-empty reason. ";" or "." before the frames, or a list
// marked drop-frame, selects drop-frame counting at 30 fps, while at 25 fps ";" is read as plain.
// Frames must be below the rate and minutes below 60, surrounding blanks are trimmed, and a bare
// number is a frame count only when counts are allowed.
TEST(ClipTimecode, ReadsNonDropDropFrameAndFrameCounts)
{
    struct Case {
        const char* text;
        int fps;
        bool bDropList; // the list says drop-frame (FCM)
        bool bCounts;   // frame counts allowed
        bool bOk;
        int32_t frames;
    };
    // Worked drop-frame: 00:10:00;00 is 18000 labels minus 2 for each of the nine minutes not
    // divisible by ten, 17982. 00:01:00;02 is 1802 - 2 = 1800. 00:01:00;00 names a dropped label,
    // so it fails.
    const Case cases[] = {
        {"01:00:00:00", 30, false, false, true, 108000},
        // Drop-frame: 18 labels fewer per ten minutes, 2 per other minute.
        {"01:00:00;00", 30, false, false, true, 108000 - 108},
        {"00:01:00;02", 30, false, false, true, 1800},
        {"00:10:00;00", 30, false, false, true, 17982},
        {"00:10:00.00", 30, false, false, true, 17982},
        {"00:09:59;29", 30, false, false, true, 17981},
        {"00:01:00:02", 30, true, false, true, 1800},  // FCM: DROP FRAME with ":"
        {"00:01:00;00", 30, false, false, false, 0},   // no such drop-frame label
        {"00:01:00;00", 25, false, false, true, 1500}, // no drop-frame at 25 fps
        {"00:00:00:25", 25, false, false, false, 0},
        {"00:00:00:29", 30, false, false, true, 29},
        {"00:60:00:00", 30, false, false, false, 0},
        {"1234", 30, false, true, true, 1234},
        {"1234", 30, false, false, false, 0}, // an EDL takes time codes only
        {" 00:00:10:00 ", 30, false, false, true, 300},
        {"12:34", 30, false, true, false, 0},
        {"-00:00:01:00", 30, false, true, false, 0},
        {"", 30, false, true, false, 0},
    };
    for (const Case& c : cases) {
        // Every failure from this case names its text and rate.
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.fps));
        const ClipTimecodeReading r = ReadClipTimecode(S(c.text), c.fps, c.bDropList, c.bCounts);
        EXPECT_EQ(r.bOk, c.bOk) << r.strReason.toStdString();
        if (c.bOk)
            EXPECT_EQ(r.nFrames, c.frames);
        else
            EXPECT_FALSE(r.strReason.isEmpty());
    }
    // The writer uses ":" separators and non-drop counting: 111694 frames at 30 fps is
    // 01:02:03:04.
    EXPECT_EQ(FormatClipTimecode(Tc(1, 2, 3, 4), 30), S("01:02:03:04"));
    EXPECT_EQ(FormatClipTimecode(Tc(0, 0, 1, 24, 25), 25), S("00:00:01:24"));
}

// Cuts, a dissolve, audio-only events, both countings, comments, two reels,
// black and lines that are not events.
const char kEdl[] = "TITLE: Night shoot\r\n"
                    "FCM: NON-DROP FRAME\r\n"
                    "\r\n"
                    "001  A001     V     C        01:00:10:00 01:00:20:00 00:00:00:00 00:00:10:00\r\n"
                    "* FROM CLIP NAME: interview wide\r\n"
                    "* COMMENT: good take\r\n"
                    "002  A001     A     C        01:00:30:00 01:00:40:00 00:00:10:00 00:00:20:00\r\n"
                    "003  A001     V     C        01:01:00:00 01:01:00:00 00:00:20:00 00:00:20:00\r\n"
                    "003  B002     V     D    030 02:00:05:00 02:00:15:00 00:00:20:00 00:00:30:00\r\n"
                    "* FROM CLIP NAME: interview wide\r\n"
                    "* TO CLIP NAME: street\r\n"
                    "004  B002     B     C        02:10:00:00 02:10:02:00 00:00:30:00 00:00:32:00\r\n"
                    "004  B002     A2    C        02:10:00:00 02:10:02:00 00:00:30:00 00:00:32:00\r\n"
                    "M2   B002       050.0                02:10:00:00\r\n"
                    "FCM: DROP FRAME\r\n"
                    "005  A001     V     C        00:10:00;00 00:10:01;00 00:00:32;00 00:00:33;00\r\n"
                    "006  A001     AA    C        00:11:00;02 00:11:01;00 00:00:33;00 00:00:34;00\r\n"
                    "007  BL       V     C        00:00:00:00 00:00:01:00 00:00:34:00 00:00:35:00\r\n"
                    "008  A001     V     C        00:01:00;00 00:01:01;00 00:00:35:00 00:00:36:00\r\n"
                    "009  A001     V     C        01:00:05:00 01:00:04:00 00:00:36:00 00:00:37:00\r\n"
                    "010  A001     V\r\n"
                    "this is no event\r\n";

// ReadEdl turns event lines into clips and counts lines from 1, starting at the title line.
// Clip-name and comment notes, FCM lines and the M2 motion line are neither clips nor skipped
// rows. The first line of event 003 is the zero-length outgoing side of the dissolve, and it gives
// no clip either.
TEST(EdlFormat, ReadsEventsDissolvesReelsAndBothCountings)
{
    const ClipListImport edl = ReadEdl(S(kEdl), 30);
    EXPECT_EQ(edl.strTitle, S("Night shoot"));
    EXPECT_TRUE(edl.strError.isEmpty());
    struct Expected {
        int line;
        const char* name;
        const char* reel;
        const char* comment;
        int32_t in;
        int32_t out;
    };
    const Expected expected[] = {
        // Source out is exclusive: the clip ends one frame before it.
        {4, "interview wide", "A001", "good take", Tc(1, 0, 10, 0), Tc(1, 0, 20, 0) - 1},
        // The dissolve's incoming line, named by TO CLIP NAME.
        {9, "street", "B002", "", Tc(2, 0, 5, 0), Tc(2, 0, 15, 0) - 1},
        // "B" carries picture and sound; the audio line of the same event is part of it.
        {12, "B002_004", "B002", "", Tc(2, 10, 0, 0), Tc(2, 10, 2, 0) - 1},
        // Drop-frame after FCM: 00:10:00;00 is frame 17982.
        {16, "A001_005", "A001", "", 17982, 17982 + 30 - 1},
    };
    // ASSERT, so the loop below never indexes past the clips read.
    ASSERT_EQ(edl.clips.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ImportedClip& clip = edl.clips[i];
        EXPECT_EQ(clip.nLine, expected[i].line);
        EXPECT_EQ(clip.strName, S(expected[i].name));
        EXPECT_EQ(clip.strReel, S(expected[i].reel));
        EXPECT_EQ(clip.strComment, S(expected[i].comment));
        EXPECT_EQ(clip.nIn, expected[i].in);
        EXPECT_EQ(clip.nOut, expected[i].out);
    }
    // Audio-only events are only counted: they are neither clips nor skipped rows.
    EXPECT_EQ(edl.nAudioOnly, 2); // events 002 and 006

    // Pairs of line and reason let the whole list, order included, be compared at once.
    std::vector<std::pair<int, QString>> skipped;
    for (const ImportIssue& issue : edl.skipped)
        skipped.emplace_back(issue.nLine, issue.strReason);
    const std::vector<std::pair<int, QString>> reasons = {
        {18, S("event 7 is black (BL), not on a tape")},
        {19, S("event 8: source in 00:01:00;00 does not exist in drop-frame counting")},
        {20, S("event 9: source out is not after source in")},
        {21, S("event 010 is incomplete")},
        {22, S("not an event line")},
    };
    EXPECT_EQ(skipped, reasons);
}

// WriteEdl makes each row one "V C" event, numbered from 001, with the record side equal to the
// source. The row's Out is inclusive and the EDL's is exclusive, so 00:00:20;29 is written as
// 00:00:21:00 and a one-frame clip ends one frame after its start. The clip name is the file name
// without its extension, and line breaks in a comment become spaces. A row's own reel wins over
// the default, with its space turned into "_". Time codes come out with ":" under a non-drop FCM.
TEST(EdlFormat, WritesOneCutPerClipWithTheRecordSideEqualToTheSource)
{
    CBatchClip a;
    a.strIn = S("00:00:10;00");
    a.strOut = S("00:00:20;29");
    a.strFile = S("clip0001.m2p");
    a.strComment = S("line one\nline two");
    CBatchClip b;
    b.strIn = S("01:00:00;00");
    b.strOut = S("01:00:00;00");
    b.strFile = S("take.m2p");
    b.strReel = S("B 002");
    EXPECT_EQ(WriteEdl(S("Night"), {a, b}, S("A001"), 30),
              S("TITLE: Night\r\n"
                "FCM: NON-DROP FRAME\r\n"
                "\r\n"
                "001  A001     V     C        00:00:10:00 00:00:21:00 00:00:10:00 00:00:21:00\r\n"
                "* FROM CLIP NAME: clip0001\r\n"
                "* COMMENT: line one line two\r\n"
                "002  B_002    V     C        01:00:00:00 01:00:00:01 01:00:00:00 01:00:00:01\r\n"
                "* FROM CLIP NAME: take\r\n"));
    // No tape anywhere: the auxiliary source.
    EXPECT_EQ(EdlReel(a, {}), S("AX"));
}

TEST(CsvFormat, ReadsHeadingsInAnyOrderQuotesBomAndCrlf)
{
    const QString text = QChar(0xFEFF)
                         + S("Title,\"Roll 7, day two\"\r\n"
                             "\r\n"
                             "Comment,SOURCE OUT,Reel,Clip,Source In,Length\r\n"
                             "\"wide, then close\",00:00:20:00,A001,\"Smith, J. \"\"Interview\"\"\",00:00:10:00,x\r\n"
                             ",,,,,\r\n"
                             "\"two\r\nlines\",00:01:00;02,A001,drop,00:00:59;28,\r\n"
                             "'=cmd,630,B002,'@counted,600,\r\n"
                             "late,00:00:01:00,A001,bad,00:00:02:00,\r\n"
                             "nothing,,A001,no out,00:00:02:00,\r\n"
                             "range,00:00:01:30,A001,frames,00:00:01:00,\r\n");
    const ClipListImport csv = ReadCsv(text, 30);
    ASSERT_TRUE(csv.strError.isEmpty()) << csv.strError.toStdString();
    EXPECT_EQ(csv.strTitle, S("Roll 7, day two"));
    struct Expected {
        int line;
        const char* name;
        const char* reel;
        const char* comment;
        int32_t in;
        int32_t out;
    };
    const Expected expected[] = {
        {4, "Smith, J. \"Interview\"", "A001", "wide, then close", 300, 600},
        {6, "drop", "A001", "two\nlines", 1798, 1800},
        {8, "@counted", "B002", "=cmd", 600, 630},
    };
    ASSERT_EQ(csv.clips.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ImportedClip& clip = csv.clips[i];
        EXPECT_EQ(clip.nLine, expected[i].line);
        EXPECT_EQ(clip.strName, S(expected[i].name));
        EXPECT_EQ(clip.strReel, S(expected[i].reel));
        EXPECT_EQ(clip.strComment, S(expected[i].comment));
        EXPECT_EQ(clip.nIn, expected[i].in);
        EXPECT_EQ(clip.nOut, expected[i].out);
    }
    std::vector<std::pair<int, QString>> skipped;
    for (const ImportIssue& issue : csv.skipped)
        skipped.emplace_back(issue.nLine, issue.strReason);
    // Each reason names the column and the value; frame 30 at 30 fps is out of range.
    const std::vector<std::pair<int, QString>> reasons = {
        {9, S("Out is before In")},
        {10, S("Out: no time code")},
        {11, S("Out: 00:00:01:30 is out of range at 30 fps")},
    };
    EXPECT_EQ(skipped, reasons);
}

// The separator is chosen from the header row: tab, semicolon or comma. "start" and "end" serve as
// In and Out. Without an In column, or with no text at all, the read fails with an error and no
// clips.
TEST(CsvFormat, TellsTheSeparatorByTheHeaderRow)
{
    struct Case {
        const char* name;
        const char* text;
        size_t nClips;
        bool bError;
    };
    const Case cases[] = {
        {"tab", "Name\tIn\tOut\nshot, one\t00:00:01:00\t00:00:02:00\n", 1, false},
        {"semicolon", "name;start;end;tape\nshot;100;200;A\n", 1, false},
        {"comma", "clip,in,out\na,1,2\nb,3,4\n", 2, false},
        {"no In column", "Name,Out\na,00:00:01:00\n", 0, true},
        {"empty file", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipListImport csv = ReadCsv(S(c.text), 30);
        EXPECT_EQ(csv.clips.size(), c.nClips);
        EXPECT_EQ(!csv.strError.isEmpty(), c.bError);
    }
    // With tabs as the separator, a comma is ordinary text in the name.
    EXPECT_EQ(ReadCsv(S("Name\tIn\tOut\nshot, one\t00:00:01:00\t00:00:02:00\n"), 30).clips[0].strName, S("shot, one"));
}

// A row as the round trip must keep it: In and Out as frames.
struct Row {
    // In and Out as frame counts, so texts written differently compare by value.
    int32_t in, out;
    QString file, reel, comment;
    // Defaulted equality lets whole row vectors be compared; with no printer for Row, results are
    // checked with EXPECT_TRUE.
    bool operator==(const Row&) const = default;
};

// Each test gets a fresh temporary folder for the list files it writes and reads.
class BatchListInterchangeTest : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }
    // A path inside the test's temporary folder.
    QString Path(const char* name) const { return m_dir.filePath(S(name)); }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A list whose clips go to a folder of their own (empty: no file takes a name).
    void Prepare(CBatchList& list, int nFps) const
    {
        list.SetFps(nFps);
        list.SetCodingMode(2);
        list.SetCaptureMode(16);
        list.SetFolder(m_dir.path() + S("/clips"));
    }
    // Parses each row's In and Out text at the list's rate, so "0:0:10;0" and "00:00:10;00"
    // compare equal.
    static std::vector<Row> RowsOf(const CBatchList& list)
    {
        std::vector<Row> rows;
        for (const CBatchClip& clip : list.Rows())
            rows.push_back({CTimecode::Parse(clip.strIn, list.Fps()), CTimecode::Parse(clip.strOut, list.Fps()),
                            clip.strFile, clip.strReel, clip.strComment});
        return rows;
    }

    QTemporaryDir m_dir;
};

TEST_F(BatchListInterchangeTest, CblThroughEdlAndCsvComesBackWithTheSameClips)
{
    for (const int fps : {30, 25}) {
        SCOPED_TRACE(fps);
        // A hand-edited .cbl: loose time codes, a one-frame clip, hours past 24.
        const QString cbl = Path("night.cbl");
        // %1 becomes fps - 1, the last frame of a second (29 at 30 fps, 24 at 25), so the first
        // Out is a valid time code at either rate.
        Write(cbl, QStringLiteral("; No   In   Out   Duration   FileName\r\n"
                                  " 1 0:0:10;0 00:00:20;%1 x /media/a/interview.m2p\r\n"
                                  " 2 01:00:00;00 01:00:00;00 x take7.m2p\r\n"
                                  " 3 25:59:59;00 26:00:00;00 x last one.m2p\r\n")
                       .arg(fps - 1)
                       .toUtf8());
        CBatchList original;
        Prepare(original, fps);
        // The .cbl read directly is the reference the other forms are checked against.
        ASSERT_EQ(LoadBatchListFile(original, cbl, {}).nAdded, 3);
        // A folder from the list file names no clip of an edit list: they go
        // to the batch folder, as the dialog's own rows.
        for (const char* form : {"night.edl", "night.csv", "night.tsv"}) {
            SCOPED_TRACE(form);
            CBatchList saved;
            Prepare(saved, fps);
            ASSERT_EQ(LoadBatchListFile(saved, cbl, {}).nAdded, 3);
            saved.SetTitle(S("Night, roll 7"));
            saved.SetTape(S("A001"));
            // Row 1 gets its own reel and a comment with a comma and quotes, which every form must
            // carry back unchanged.
            saved.SetRowTape(1, S("A001"), S("needs, \"care\""));
            ASSERT_TRUE(SaveBatchListFile(saved, Path(form)));

            CBatchList loaded;
            Prepare(loaded, fps);
            // The load result tells whether the file opened, counts added and skipped rows and
            // lists the reasons for the skips.
            const BatchListLoad load = LoadBatchListFile(loaded, Path(form), {});
            EXPECT_TRUE(load.bOpened);
            EXPECT_EQ(load.nAdded, 3);
            EXPECT_EQ(load.nSkipped, 0) << load.reasons.join(u'\n').toStdString();
            EXPECT_EQ(loaded.Title(), S("Night, roll 7"));
            EXPECT_EQ(loaded.Tape(), S("A001"));
            // Rows 0 and 2 have no reel of their own and come back with the list's tape, A001. The
            // 26-hour row survives each form, and the folder named in the .cbl is not kept.
            const std::vector<Row> expected = {
                {Tc(0, 0, 10, 0, fps), Tc(0, 0, 20, fps - 1, fps), S("interview.m2p"), S("A001"), {}},
                {Tc(1, 0, 0, 0, fps), Tc(1, 0, 0, 0, fps), S("take7.m2p"), S("A001"), S("needs, \"care\"")},
                {Tc(25, 59, 59, 0, fps), Tc(26, 0, 0, 0, fps), S("last one.m2p"), S("A001"), {}},
            };
            EXPECT_TRUE(RowsOf(loaded) == expected);
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(RowsOf(loaded)[i].in, RowsOf(original)[i].in);
            for (const CBatchClip& clip : loaded.Rows())
                EXPECT_EQ(clip.strFolder, m_dir.path() + S("/clips/"));
        }
    }
}

// A load reports through its result, never through the callback: 4 clips, 5 skipped lines, 2
// audio-only events. The tape is set to the first clip's reel, and rows on any other reel are
// counted and marked, here the two B002 rows at indices 1 and 2.
TEST_F(BatchListInterchangeTest, ALoadSaysOnceWhatItLeftOutAndMarksOtherTapes)
{
    const QString edl = Path("cut.edl");
    Write(edl, QByteArray(kEdl));
    CBatchList list;
    Prepare(list, 30);
    std::vector<int> messages;
    const BatchListLoad load = LoadBatchListFile(list, edl, [&](int id) { messages.push_back(id); });
    EXPECT_TRUE(messages.empty()); // never one box per row
    EXPECT_EQ(load.nAdded, 4);
    EXPECT_EQ(load.nSkipped, 5);
    EXPECT_EQ(load.nAudioOnly, 2);
    // The tape in the deck is the first clip's: the B002 clips are marked.
    EXPECT_EQ(list.Tape(), S("A001"));
    EXPECT_EQ(load.nOtherTape, 2);
    const std::vector<bool> other = {list.IsOtherTape(0), list.IsOtherTape(1), list.IsOtherTape(2),
                                     list.IsOtherTape(3)};
    EXPECT_EQ(other, (std::vector<bool>{false, true, true, false}));

    // The summary starts with the counts and, after a blank line, lists each skip as "line N:
    // reason" in file order.
    const QString summary = BatchListLoadSummary(load, list.Tape());
    EXPECT_TRUE(summary.startsWith(S("4 clips loaded, 5 rows skipped.\n2 audio-only events left out.\n"
                                     "2 clips are on other tapes than \"A001\": they are marked and captured only "
                                     "when you confirm the change of tape.\n\n")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(S("\n\nline 18: event 7 is black (BL), not on a tape\nline 19: ")));
    EXPECT_TRUE(summary.endsWith(S("line 22: not an event line"))) << summary.toStdString();

    // More reasons than are shown: the rest are counted.
    BatchListLoad many;
    // Of eight reasons, five are shown and the other three are counted. With counts of one, the
    // wording is singular.
    for (int i = 1; i <= 8; ++i)
        many.reasons << QStringLiteral("line %1: bad").arg(i);
    many.nSkipped = 8;
    many.nAdded = 1;
    many.nAudioOnly = 1;
    many.nOtherTape = 1;
    const QString manySummary = BatchListLoadSummary(many, S("A001"));
    EXPECT_TRUE(manySummary.startsWith(S("1 clip loaded, 8 rows skipped.\n1 audio-only event left out.\n"
                                         "1 clip is on another tape than \"A001\": it is marked")))
        << manySummary.toStdString();
    EXPECT_TRUE(manySummary.contains(S("line 5: bad\n... and 3 more.")));
    EXPECT_FALSE(manySummary.contains(S("line 6:")));
    // A clean load has nothing to say; an unusable file says why.
    BatchListLoad clean;
    clean.bOpened = true;
    clean.nAdded = 3;
    // A load with no skips, audio-only events or other tapes gives an empty summary. One with an
    // error gives a single sentence built from that error.
    EXPECT_TRUE(BatchListLoadSummary(clean, S("A001")).isEmpty());
    BatchListLoad broken;
    broken.bOpened = true;
    broken.strError = S("no header row naming an In and an Out column");
    EXPECT_EQ(BatchListLoadSummary(broken, {}),
              S("The list could not be loaded: no header row naming an In and an Out column."));
}

// Names from a list become file names inside the batch folder only. Each "/" and "\" becomes "_",
// and a leading dot becomes "_", so "../../etc/passwd" reads as "_._.._etc_passwd".
TEST_F(BatchListInterchangeTest, ClipNamesFromAListNeverLeaveTheBatchFolder)
{
    const QString csv = Path("names.csv");
    Write(csv, QByteArray("name,in,out\n"
                          "../../etc/passwd,0,10\n"
                          ".hidden,20,30\n"
                          "a\\b,40,50\n"
                          ",60,70\n"
                          "A001C003_230101.MOV,80,90\n"
                          "Shot 1.2,100,110\n"));
    CBatchList list;
    Prepare(list, 30);
    ASSERT_EQ(LoadBatchListFile(list, csv, {}).nAdded, 6);
    std::vector<QString> files;
    for (const CBatchClip& clip : list.Rows()) {
        files.push_back(clip.strFile);
        EXPECT_EQ(clip.strFolder, m_dir.path() + S("/clips/"));
    }
    // A row without a name goes on from the list's own next name.
    // A media file's extension gives way to the batch's own; any other dot stays.
    EXPECT_EQ(files, (std::vector<QString>{S("_._.._etc_passwd.m2p"), S("_hidden.m2p"), S("a_b.m2p"), S("clip0001.m2p"),
                                           S("A001C003_230101.m2p"), S("Shot 1.2.m2p")}));

    // An unreadable file adds nothing; a .cbl forgets an edit list's title and tape.
    EXPECT_FALSE(LoadBatchListFile(list, Path("missing.edl"), {}).bOpened);
    // Nor is anything but a regular file opened: a FIFO would hold the UI for ever.
    for (const QString& suffix : {S(".cbl"), S(".edl"), S(".csv")}) {
        QTemporaryDir special;
        // Every non-regular path, under every list suffix, must be refused without opening and add
        // no rows.
        for (const NonRegularPath& c : MakeNonRegularPaths(special.path(), suffix)) {
            const BatchListLoad load = LoadBatchListFile(list, c.path, {});
            EXPECT_FALSE(load.bOpened) << c.what << suffix.toStdString();
            EXPECT_EQ(load.nAdded, 0) << c.what << suffix.toStdString();
        }
    }
    // Set here so that the .cbl load below has a title and tape to clear.
    list.SetTitle(S("old"));
    list.SetTape(S("A001"));
    Write(Path("plain.cbl"), QByteArray(" 1 00:00:01;00 00:00:02;00 x a.m2p\r\n"));
    EXPECT_EQ(LoadBatchListFile(list, Path("plain.cbl"), {}).nAdded, 1);
    EXPECT_TRUE(list.Title().isEmpty());
    EXPECT_TRUE(list.Tape().isEmpty());
}

// The form comes from the extension, case ignored (".EDL"). ".txt" is read as tab-separated, and a
// path without an extension as .cbl.
TEST(BatchListFile, FormIsToldByTheExtension)
{
    struct Case {
        const char* path;
        BatchListFormat format;
    };
    const Case cases[] = {
        {"/a/night.cbl", BatchListFormat::Cbl}, {"/a/night.EDL", BatchListFormat::Edl},
        {"/a/log.csv", BatchListFormat::Csv},   {"/a/log.tsv", BatchListFormat::Tsv},
        {"/a/log.txt", BatchListFormat::Tsv},   {"/a/night", BatchListFormat::Cbl},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatchListFormatOf(S(c.path)), c.format) << c.path;
}

} // namespace
