// The batch list without the dialog: time codes, clip names, the list
// operations and the .cbl list file.
#include "batch/BatchList.h"
#include "batch/Timecode.h"

#include "StudioTestFixture.h"

#include "res/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList Strings(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Parse reads digit runs from the right: the last is frames, then seconds, minutes and hours, and
// any run further left is dropped, so "1:2:3:4:5" gives 2 h 3 min 4 s 5 f. A separator at the end
// adds no group ("5;" is 5 frames), but two separators in a row leave an empty group worth zero
// ("1::2" is 1 min 2 f = 1802). Signs and other text only separate groups. Frames are not capped
// at the rate, text without digits gives 0, and a result past the int32 range stops at INT32_MAX.
TEST(BatchTimecode, ParsesDigitGroupsFromTheRight)
{
    struct Case {
        const char* text;
        int fps;
        int32_t frames;
    };
    // Worked example: "1:2:3;4" at 30 fps is (3600 + 120 + 3) * 30 + 4 = 111694 frames.
    const Case cases[] = {
        {"00:01:00;00", 30, 1800},
        {"1:2:3;4", 30, (3600 + 2 * 60 + 3) * 30 + 4},
        {"12", 30, 12},
        {"", 30, 0},
        {"no digits", 30, 0},
        {"5;", 30, 5},
        {"-5", 30, 5},
        {"1:2:3:4:5", 30, (2 * 3600 + 3 * 60 + 4) * 30 + 5},
        {"1::2", 30, 1802},
        {"0:0:0;45", 30, 45},
        {"00:00:01;00", 25, 25},
        {"  00:00:10;00 trailing", 30, 300},
        {"99999999999:00:00;00", 30, INT32_MAX},
    };
    // The text and rate go into the failure message, so a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(CTimecode::Parse(QString::fromUtf8(c.text), c.fps), c.frames) << c.text << " at " << c.fps;
}

// Format pads each field to two digits with ";" before the frames, also at 25 fps, and lets hours
// grow past two digits: 10800000 frames at 30 fps is 100 hours. ToDeck returns the split fields
// and, through the pointer, the packed 32-bit form, which must agree with PackDeckTimecode.
TEST(BatchTimecode, FormatsAndConvertsToTheDeck)
{
    struct Case {
        int32_t frames;
        int fps;
        const char* text;
    };
    const Case cases[] = {
        {0, 30, "00:00:00;00"},         {1799, 30, "00:00:59;29"},           {45, 30, "00:00:01;15"},
        {10800000, 30, "100:00:00;00"}, {25 * 3661 + 24, 25, "01:01:01;24"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTimecode::Format(c.frames, c.fps), QString::fromUtf8(c.text)) << c.frames;
        int32_t nPacked = 0;
        const DeckTimecode tc = CTimecode::ToDeck(c.frames, c.fps, &nPacked);
        EXPECT_EQ(nPacked, PackDeckTimecode(tc));
        QString strText;
        // The deck form keeps one byte of hours, so FromDeck can return the frame count only below
        // 256 hours, and 256 * 3600 * fps is the first count that would wrap. Every case in the
        // table is under it, the 100-hour case included.
        if (c.frames < 256 * 3600 * c.fps) {
            // FromDeck also fills in the text form, which must match what Format wrote.
            EXPECT_EQ(CTimecode::FromDeck(tc, c.fps, &strText), c.frames);
            EXPECT_EQ(strText, QString::fromUtf8(c.text));
        }
    }
    // Hours in the least significant byte, the frame in the most significant.
    int32_t nPacked = 0;
    // 1 h 2 min 3 s 4 f at 30 fps is 111694 frames, and packed it reads 0x04030201, one byte per
    // field.
    CTimecode::ToDeck(((1 * 60 + 2) * 60 + 3) * 30 + 4, 30, &nPacked);
    EXPECT_EQ(static_cast<uint32_t>(nPacked), 0x04030201u);
    // More than 255 hours: the deck form keeps the low 8 bits.
    EXPECT_EQ(CTimecode::ToDeck(300 * 3600 * 30, 30).nHours, 300 - 256);
}

// The extension depends on both modes. Coding 1 gives "mpv" with capture 2 or 3 and "mpg"
// otherwise. Coding 2 gives "m2v" with capture 2 or 3 and "m2p" otherwise. Coding 0 with capture
// 16 also gives "m2p".
TEST(BatchList, ClipExtensionFollowsCodingAndCaptureMode)
{
    struct Case {
        int coding, capture;
        const char* ext;
    };
    const Case cases[] = {{1, 2, "mpv"}, {1, 3, "mpv"}, {1, 1, "mpg"}, {1, 16, "mpg"},
                          {2, 2, "m2v"}, {2, 3, "m2v"}, {2, 1, "m2p"}, {0, 16, "m2p"}};
    for (const Case& c : cases)
        EXPECT_EQ(CBatchList::ClipExtension(c.coding, c.capture), QString::fromUtf8(c.ext))
            << c.coding << "/" << c.capture;
}

// Each test gets an empty temporary folder as the clip folder and modes 2 and 16, so every new
// clip name ends in ".m2p" and only files the test creates there can clash on disk.
class BatchListTest : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_list.SetFolder(m_dir.path());
        m_list.SetCodingMode(2);
        m_list.SetCaptureMode(16);
        // Sort directions are shared by all lists and outlive them, so they are reset here;
        // otherwise one test's sorting would change the order another test sees.
        CBatchList::ClearSortDirections();
    }
    // Ends in a slash, the form that strFolder and FileText carry.
    QString Folder() const { return m_dir.path() + u'/'; }
    // Creates an empty file, so name finding sees that name as taken on disk.
    void Touch(const QString& strName) const
    {
        QFile f(Folder() + strName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Adds a clip In..Out (frames) at the end.
    bool Add(int32_t nIn, int32_t nOut)
    {
        m_list.SetInFrames(nIn);
        m_list.SetOutFrames(nOut);
        // Passing Count() as the index appends the row. The callback collects any message id
        // PutClip reports, and the return value tells whether the row was stored.
        return m_list.PutClip(m_list.Count(), true, [this](int id) { m_messageIds.push_back(id); });
    }
    QStringList Labels() const
    {
        QStringList labels;
        for (const CBatchClip& clip : m_list.Rows())
            labels << clip.strLabel;
        return labels;
    }
    QStringList Files() const
    {
        QStringList files;
        for (const CBatchClip& clip : m_list.Rows())
            files << clip.strFile;
        return files;
    }
    // Row i spans i * 30 .. i * 30 + 10 frames and gets label i + 1, so the labels show where each
    // row has moved.
    void AddRows(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(Add(i * 30, i * 30 + 10));
    }

    QTemporaryDir m_dir;
    CBatchList m_list;
    // Message ids reported through Add, in order.
    std::vector<int> m_messageIds;
};

// In equal to Out is a valid one-frame clip, because the duration counts both ends: 300..300 gives
// "00:00:00;01". The new row takes label "1", the name clip0001 with the mode's extension and the
// fixture's folder, and it becomes the selection.
TEST_F(BatchListTest, PutClipStoresTheFieldsAndRefusesOutBeforeIn)
{
    ASSERT_TRUE(Add(300, 300));
    const CBatchClip& clip = m_list.Rows().at(0);
    EXPECT_EQ(clip.strLabel, QStringLiteral("1"));
    EXPECT_EQ(clip.strIn, QStringLiteral("00:00:10;00"));
    EXPECT_EQ(clip.strOut, QStringLiteral("00:00:10;00"));
    EXPECT_EQ(clip.strDuration, QStringLiteral("00:00:00;01"));
    EXPECT_EQ(clip.strFile, QStringLiteral("clip0001.m2p"));
    EXPECT_EQ(clip.strFolder, Folder());
    EXPECT_EQ(m_list.FileText(), Folder() + QStringLiteral("clip0001.m2p"));
    EXPECT_EQ(m_list.Selected(), 0);

    // Out one frame before In is refused: exactly one IDS_BAD_MARK_IN_OUT is reported and the row
    // count stays at one.
    EXPECT_FALSE(Add(301, 300));
    EXPECT_EQ(m_messageIds, std::vector<int>{IDS_BAD_MARK_IN_OUT});
    EXPECT_EQ(m_list.Count(), 1);

    // Update writes over the row but keeps its name and label.
    m_list.SetInFrames(300);
    m_list.SetOutFrames(329);
    // With false, the row at index 0 is overwritten: 300..329 is 30 frames, shown as one second.
    ASSERT_TRUE(m_list.PutClip(0, false, {}));
    EXPECT_EQ(m_list.Rows().at(0).strDuration, QStringLiteral("00:00:01;00"));
    EXPECT_EQ(m_list.Rows().at(0).strFile, QStringLiteral("clip0001.m2p"));
    EXPECT_EQ(m_list.Count(), 1);
    // An update needs an existing row, so index 5 of a one-row list fails.
    EXPECT_FALSE(m_list.PutClip(5, false, {}));
}

// clip0001.m2p on disk pushes the first clip to clip0002, and the second clip skips clip0002
// because the list already holds it.
TEST_F(BatchListTest, NextFreeNameSkipsFilesOnDiskAndNamesInTheList)
{
    Touch(QStringLiteral("clip0001.m2p"));
    ASSERT_TRUE(Add(0, 10));
    ASSERT_TRUE(Add(0, 10));
    EXPECT_EQ(Files(), Strings({"clip0002.m2p", "clip0003.m2p"}));

    struct Case {
        const char* base;
        const char* taken; // a file already on disk, or ""
        const char* next;
    };
    // A base name without trailing digits gets "1" appended. Trailing digits are incremented at
    // their width (0099 to 0100) and widen only when they run out (9999 to 10000). A file with
    // another extension is no clash.
    const Case cases[] = {
        {"take", "", "take"},
        {"take", "take.m2p", "take1"},
        {"clip0099", "clip0099.m2p", "clip0100"},
        {"clip9999", "clip9999.m2p", "clip10000"},
        {"x007", "x007.mpg", "x007"}, // another extension is no clash
    };
    for (const Case& c : cases) {
        // Cases with empty taken text create no file.
        if (*c.taken)
            Touch(QString::fromUtf8(c.taken));
        m_list.SetBaseName(QString::fromUtf8(c.base));
        m_list.NextFreeName();
        EXPECT_EQ(m_list.BaseName(), QString::fromUtf8(c.next)) << c.base;
    }
    // The same name in another folder is no clash.
    m_list.SetBaseName(QStringLiteral("clip0002"));
    // clip0002 is held by a row in the first folder only, so in "other" it is free: names clash
    // only within one folder.
    m_list.SetFolder(Folder() + QStringLiteral("other"));
    m_list.NextFreeName();
    EXPECT_EQ(m_list.BaseName(), QStringLiteral("clip0002"));
}

TEST_F(BatchListTest, SeparateAudioFileMustBeFreeToo)
{
    // Capture mode 3 with MPEG-2: clip0001.m2v is taken only when neither it
    // nor clip0001.m2a exists; the audio twin counts only with bit 0 set.
    Touch(QStringLiteral("clip0001.m2a"));
    Touch(QStringLiteral("clip0002.mpa"));
    struct Case {
        int coding, capture;
        const char* next;
    };
    // Traced: coding 2 with capture 3 skips clip0001 because of clip0001.m2a, and capture 2
    // ignores that file. Capture 1 (bit 0 set) also yields to clip0001.m2a, although clip0001.m2p
    // is free. Coding 1 with capture 3 or 2 keeps clip0001, since clip0001.m2a does not stop an
    // .mpv name.
    const Case cases[] = {{2, 3, "clip0002.m2v"},
                          {2, 2, "clip0001.m2v"},
                          {2, 1, "clip0002.m2p"},
                          {1, 3, "clip0001.mpv"},
                          {1, 2, "clip0001.mpv"}};
    for (const Case& c : cases) {
        m_list.SetCodingMode(c.coding);
        m_list.SetCaptureMode(c.capture);
        m_list.SetBaseName(QStringLiteral("clip0001"));
        m_list.NextFreeName();
        EXPECT_EQ(m_list.BaseName() + u'.' + m_list.Extension(), QString::fromUtf8(c.next))
            << c.coding << "/" << c.capture;
    }
}

// MoveUp and MoveDown move the selected row one place and return its new index. At either end they
// wrap: row 0 moving up becomes the last row (labels 2 3 4 1), and moving down again brings it
// back to index 0. With nothing selected, both return -1 and change nothing.
TEST_F(BatchListTest, GoUpAndGoDownWrapAround)
{
    AddRows(4); // labels 1 2 3 4
    m_list.Select(0);
    EXPECT_EQ(m_list.MoveUp(), 3);
    EXPECT_EQ(Labels(), Strings({"2", "3", "4", "1"}));
    EXPECT_EQ(m_list.MoveDown(), 0);
    EXPECT_EQ(Labels(), Strings({"1", "2", "3", "4"}));
    m_list.Select(2);
    EXPECT_EQ(m_list.MoveUp(), 1);
    EXPECT_EQ(m_list.MoveDown(), 2);
    EXPECT_EQ(Labels(), Strings({"1", "2", "3", "4"}));
    m_list.Select(-1);
    EXPECT_EQ(m_list.MoveUp(), -1);
    EXPECT_EQ(m_list.MoveDown(), -1);
}

// DragMove takes the row out at the source index, inserts it at the target, shifts the rows in
// between and returns the target index. Row 4 (label 5) dragged to index 1 gives 1 5 2 3 4 6 7 8.
TEST_F(BatchListTest, DragFifthOfEightOntoSecond)
{
    AddRows(8);
    m_list.Select(-1);
    EXPECT_EQ(m_list.DragMove(4, 1), 1);
    EXPECT_EQ(Labels(), Strings({"1", "5", "2", "3", "4", "6", "7", "8"}));
    // And back down to the last row.
    EXPECT_EQ(m_list.DragMove(1, 7), 7);
    EXPECT_EQ(Labels(), Strings({"1", "2", "3", "4", "6", "7", "8", "5"}));
}

// Labels are compared as text, so "10" falls between "1" and "2". The selection follows its row:
// label 9 moves from index 8 to index 9. A second sort on the same column reverses the order.
TEST_F(BatchListTest, SortByLabelTextThenReversed)
{
    AddRows(10);
    m_list.Select(8); // label 9
    m_list.SortByColumn(kBatchColumnLabel);
    EXPECT_EQ(Labels(), Strings({"1", "10", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(m_list.Rows().at(m_list.Selected()).strLabel, QStringLiteral("9"));
    m_list.SortByColumn(kBatchColumnLabel);
    EXPECT_EQ(Labels(), Strings({"9", "8", "7", "6", "5", "4", "3", "2", "10", "1"}));
    // The direction flags outlive the list: the next list's first click descends.
    CBatchList other;
    EXPECT_FALSE(CBatchList::SortAscending(kBatchColumnLabel));
    EXPECT_FALSE(CBatchList::SortAscending(kBatchColumnIn));
}

// Deleting the selected row selects the row above it, deleting row 0 leaves no selection (-1), and
// Delete with no selection returns false and removes nothing. From labels 1 2 3, deleting index 2
// and then index 0 leaves "2".
TEST_F(BatchListTest, DeleteSelectsTheRowAbove)
{
    AddRows(3);
    m_list.Select(2);
    ASSERT_TRUE(m_list.Delete());
    EXPECT_EQ(m_list.Selected(), 1);
    m_list.Select(0);
    ASSERT_TRUE(m_list.Delete());
    EXPECT_EQ(m_list.Selected(), -1);
    EXPECT_FALSE(m_list.Delete());
    EXPECT_EQ(Labels(), Strings({"2"}));
    m_list.DeleteAll();
    EXPECT_EQ(m_list.Count(), 0);
}

TEST_F(BatchListTest, FileFieldAndRowClickFollowTheFieldRules)
{
    // ApplyFileText splits the text into a folder, which keeps its trailing slash, and a base
    // name. The typed extension is replaced by the list's own, so ".avi" becomes ".m2p". A bare
    // name keeps the folder already set.
    m_list.ApplyFileText(QStringLiteral("/media/tapes/night shot.avi"));
    EXPECT_EQ(m_list.Folder(), QStringLiteral("/media/tapes/"));
    EXPECT_EQ(m_list.FileText(), QStringLiteral("/media/tapes/night shot.m2p"));
    m_list.ApplyFileText(QStringLiteral("bare"));
    EXPECT_EQ(m_list.FileText(), QStringLiteral("/media/tapes/bare.m2p"));

    m_list.SetFolder(m_dir.path());
    // The row keeps the text as typed, as the save test shows, but loading it back into the fields
    // shows it normalised: 1 s + 45 f at 30 fps is 75 frames, "00:00:02;15".
    m_list.SetInText(QStringLiteral("0:0:1;45"));
    m_list.SetOutText(QStringLiteral("1:0;0"));
    ASSERT_TRUE(m_list.PutClip(0, true, {}));
    m_list.SetInFrames(0);
    m_list.ApplyFileText(QStringLiteral("/elsewhere/x.mpg"));
    // Loading row 0 back into the fields undoes the In and file changes made after PutClip: In,
    // Out, folder and file name all come from the row.
    m_list.LoadRowIntoFields(0);
    EXPECT_EQ(m_list.InText(), QStringLiteral("00:00:02;15"));
    EXPECT_EQ(m_list.OutText(), QStringLiteral("00:01:00;00"));
    EXPECT_EQ(m_list.FileText(), Folder() + QStringLiteral("bare.m2p"));

    m_list.SetInFrames(0);
    // A step of -1 raises In by one frame and +1 lowers it, stopping at zero: 0, 1, 0, 0.
    m_list.StepIn(-1);
    EXPECT_EQ(m_list.InFrames(), 1);
    m_list.StepIn(1);
    m_list.StepIn(1);
    EXPECT_EQ(m_list.InText(), QStringLiteral("00:00:00;00"));
}

// SaveList writes two header lines and one line per row, each ended by CRLF. Each row line holds
// the label right-aligned in four columns, then In and Out as their stored text (the second row
// keeps "0:0:0;0" as typed). Next comes the duration counted inclusively: 300..629 is 330 frames
// (11 s), and 0..30 is 31 frames ("00:00:01;01"). Last is the full path, where "/video" gains its
// slash.
TEST_F(BatchListTest, SaveWritesTheListFileFormat)
{
    m_list.SetFolder(QStringLiteral("/video"));
    m_list.SetInText(QStringLiteral("00:00:10;00"));
    m_list.SetOutText(QStringLiteral("00:00:20;29"));
    ASSERT_TRUE(m_list.PutClip(0, true, {}));
    m_list.SetInText(QStringLiteral("0:0:0;0"));
    m_list.SetOutText(QStringLiteral("0:0:1;0"));
    ASSERT_TRUE(m_list.PutClip(1, true, {}));
    const QString strPath = Folder() + QStringLiteral("list.cbl");
    ASSERT_TRUE(m_list.SaveList(strPath));
    QFile f(strPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("; No   In            Out           Duration      FileName\r\n"
                                      ";----+-------------+-------------+-------------+----------------------\r\n"
                                      "   1   00:00:10;00   00:00:20;29   00:00:11;00   /video/clip0001.m2p\r\n"
                                      "   2   0:0:0;0   0:0:1;0   00:00:01;01   /video/clip0002.m2p\r\n"));

    // A list with no rows still writes the header, and loading that file adds zero rows. Saving
    // into a missing folder fails, and loading a missing file returns -1 instead of a count.
    CBatchList empty;
    ASSERT_TRUE(empty.SaveList(strPath));
    CBatchList loaded;
    EXPECT_EQ(loaded.LoadList(strPath, {}), 0);
    EXPECT_EQ(loaded.Count(), 0);
    EXPECT_FALSE(empty.SaveList(Folder() + QStringLiteral("missing/list.cbl")));
    EXPECT_EQ(loaded.LoadList(Folder() + QStringLiteral("missing.cbl"), {}), -1);
}

TEST_F(BatchListTest, SavedListLoadsBackAndMovesOnPastExistingFiles)
{
    ASSERT_TRUE(Add(300, 629));
    ASSERT_TRUE(Add(900, 1000));
    const QString strPath = Folder() + QStringLiteral("round.cbl");
    ASSERT_TRUE(m_list.SaveList(strPath));

    CBatchList loaded;
    loaded.SetFolder(QStringLiteral("/somewhere/else"));
    // LoadList returns the number of rows added. The rows compare equal field by field, and the
    // folder comes from the paths in the file, replacing the one set before.
    ASSERT_EQ(loaded.LoadList(strPath, {}), 2);
    EXPECT_EQ(loaded.Rows(), m_list.Rows());
    EXPECT_EQ(loaded.Folder(), Folder());

    // Once the first clip's file exists it moves on to the next free name
    // (clip0002 is still the second row's).
    Touch(QStringLiteral("clip0001.m2p"));
    CBatchList again;
    ASSERT_EQ(again.LoadList(strPath, {}), 2);
    EXPECT_EQ(again.Rows().at(0).strFile, QStringLiteral("clip0002.m2p"));
    EXPECT_EQ(again.Rows().at(1).strFile, QStringLiteral("clip0003.m2p"));
    // Only the file name moves on; the time codes are kept.
    EXPECT_EQ(again.Rows().at(0).strIn, m_list.Rows().at(0).strIn);
}

// Lines may start with blanks and tabs and may separate fields with either, and blanks after the
// path are dropped while inner spaces stay. Each kept row gets a fresh label, so "7" becomes "1",
// and backslashes become slashes. With coding mode 1 every extension becomes ".mpg". The
// Out-before-In line reports one IDS_BAD_MARK_IN_OUT. Lines without a file name, empty lines and a
// 19-character In field drop the row with no message, while an 18-character field loads.
TEST_F(BatchListTest, HandEditedAndForeignListFilesFollowTheLineRules)
{
    const QString strLong18 = QStringLiteral("000000000000:00;00"); // 18 characters
    const QString strLong19 = u'0' + strLong18;
    QByteArray text = "; comment\n"
                      "\t 7 00:00:01;00\t00:00:02;00 - /tmp/My Clips/a b.mpg  \t\n"
                      "1 00:00:00;00 00:00:05;00 x C:\\My Clips\\a b.mpg\r\n"
                      "2 00:00:00;00 00:00:05;00 x \\home\\ann\\tape.m2v\r\n"
                      "3 00:00:09;00 00:00:05;00 x /tmp/backwards.mpg\n"
                      "4 00:00:00;00 00:00:05;00 x\n"
                      "5 00:00:00;00 00:00:05;00\n"
                      "\n";
    text += "6 " + strLong18.toUtf8() + " 00:00:05;00 x /tmp/long18.mpg\n";
    text += "7 " + strLong19.toUtf8() + " 00:00:05;00 x /tmp/long19.mpg\n";
    // A line longer than a piece: its tail arrives as a line of its own (and
    // the base name keeps 255 characters).
    text += "8 00:00:00;00 00:00:01;00 x /tmp/" + QByteArray(600, 'p') + " 0 9 x /tmp/tail.mpg\n";
    const QString strPath = Folder() + QStringLiteral("hand.cbl");
    {
        QFile f(strPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    CBatchList loaded;
    // Paths in the file replace this folder row by row. The drive-letter path keeps whichever
    // folder is current, here the one from the line before it.
    loaded.SetFolder(QStringLiteral("/batch"));
    loaded.SetCodingMode(1);
    std::vector<int> ids;
    const int nAdded = loaded.LoadList(strPath, [&](int id) { ids.push_back(id); });
    EXPECT_EQ(ids, std::vector<int>{IDS_BAD_MARK_IN_OUT});
    QStringList paths;
    for (const CBatchClip& clip : loaded.Rows())
        paths << clip.strFolder + clip.strFile;
    // If the count is off, the loaded paths are printed to show which lines were taken.
    ASSERT_EQ(nAdded, 6) << paths.join(u'\n').toStdString();
    EXPECT_EQ(paths,
              (QStringList{QStringLiteral("/tmp/My Clips/a b.mpg"),
                           // A drive letter cannot be mapped: the folder so far.
                           QStringLiteral("/tmp/My Clips/a b1.mpg"), QStringLiteral("/home/ann/tape.mpg"),
                           QStringLiteral("/tmp/long18.mpg"),
                           QStringLiteral("/tmp/") + QString(CBatchList::kMaxBaseName, u'p') + QStringLiteral(".mpg"),
                           QStringLiteral("/tmp/tail.mpg")}));
    // Row 0 comes from the first event line: 30..60 frames, inclusive, is 31 frames.
    EXPECT_EQ(loaded.Rows().at(0).strIn, QStringLiteral("00:00:01;00"));
    EXPECT_EQ(loaded.Rows().at(0).strLabel, QStringLiteral("1"));
    EXPECT_EQ(loaded.Rows().at(0).strDuration, QStringLiteral("00:00:01;01"));
    EXPECT_EQ(loaded.Rows().at(3).strIn, strLong18); // kept as it stands
    // The tail's Out "9" is kept as written, not normalised.
    EXPECT_EQ(loaded.Rows().at(5).strOut, QStringLiteral("9"));
}

// Paths with drive letters cannot be mapped, so both rows go to the loaded list's own folder.
// Their file names are kept, spaces included, and In and Out stay as written.
TEST_F(BatchListTest, WindowsSavedListLoadsIntoTheBatchFolder)
{
    const QByteArray text = "; No   In            Out           Duration      FileName\r\n"
                            ";----+-------------+-------------+-------------+----------------------\r\n"
                            "   1   00:00:10;00   00:00:20;29   00:00:11;00   C:\\Video\\clip0001.m2p\r\n"
                            "   2   00:01:00;00   00:01:05;00   00:00:05;01   D:\\Tapes\\take 2.m2p\r\n";
    const QString strPath = Folder() + QStringLiteral("win.cbl");
    {
        QFile f(strPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    CBatchList loaded;
    loaded.SetFolder(m_dir.path());
    ASSERT_EQ(loaded.LoadList(strPath, {}), 2);
    EXPECT_EQ(loaded.Rows().at(0).strFolder, Folder());
    EXPECT_EQ(loaded.Rows().at(0).strFile, QStringLiteral("clip0001.m2p"));
    EXPECT_EQ(loaded.Rows().at(1).strFile, QStringLiteral("take 2.m2p"));
    EXPECT_EQ(loaded.Rows().at(1).strOut, QStringLiteral("00:01:05;00"));
}

// Before anything is stored, the folder defaults to the current directory with a slash and the
// list file is empty. Store writes both values, and the settings file then holds the folder under
// the Capture section as BatchCapturePath.
TEST_F(BatchListTest, FolderAndListFileAreKeptInTheCaptureSettings)
{
    EXPECT_EQ(CBatchList::StoredFolder(), QDir::currentPath() + u'/');
    EXPECT_EQ(CBatchList::StoredListFile(), QString());
    CBatchList::Store(QStringLiteral("/media/tapes/"), QStringLiteral("/media/tapes/night.cbl"));
    EXPECT_EQ(CBatchList::StoredFolder(), QStringLiteral("/media/tapes/"));
    EXPECT_EQ(CBatchList::StoredListFile(), QStringLiteral("/media/tapes/night.cbl"));
    QFile f(SettingsFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll();
    EXPECT_TRUE(stored.contains("Settings\\Capture]")) << stored.constData();
    EXPECT_TRUE(stored.contains("\"BatchCapturePath\"=\"/media/tapes/\"")) << stored.constData();
}

} // namespace
