// The file-information sheet as a person sees it: which pages it has for a
// file, what they say, where the description comes from (the WAV reader or
// the decoder library), the modal run; and screenshots of its pages.
#include "test_wave_files.h"
#include "test_wave_sound_server.h"

#include "StudioTestFixture.h"

#include "fileinfo/PageInfoAudio.h"
#include "fileinfo/PageInfoGeneric.h"
#include "fileinfo/PageInfoVideo.h"
#include "fileinfo/SheetInfo.h"
#include "playback/WavePlayer.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <string>
#include <vector>

using namespace wavefiles;

namespace {

// Tab texts in order, so the sheet's pages can be compared as a list.
std::vector<std::string> TabTitles(const CSheetInfo& sheet)
{
    std::vector<std::string> titles;
    for (int i = 0; i < sheet.TabControl()->count(); ++i)
        titles.push_back(sheet.TabControl()->tabText(i).toStdString());
    return titles;
}

// Collects one column of a list page from its rows: 0 gives the item names, any other value the
// information texts.
std::vector<std::string> Column(const CPageInfoList* pPage, int nColumn)
{
    std::vector<std::string> cells;
    for (const InfoRow& row : pPage->Rows())
        cells.push_back((nColumn == 0 ? row.strItem : row.strInformation).toStdString());
    return cells;
}

// Text of a control on the generic page, looked up by its resource id.
std::string Text(const CSheetInfo& sheet, int nId) { return sheet.GenericPage()->ControlText(nId).toStdString(); }

// What the board reports of a 720 x 480 MPEG-2 program stream with layer II
// sound, as DEC_Get_File_Information fills it.
FileInfoRecord ProgramStreamRecord()
{
    FileInfoRecord info;
    // The record is zeroed first, so every field not set below reads 0.
    std::memset(&info, 0, sizeof(info));
    info.nStreamType = VELTA_STREAM_MPEG2_PROGRAM;
    info.nTvStandard = 1;
    info.nAudioSamplingFrequency = 48000;
    info.nProfileAndLevel = 72;
    info.nPictureWidth = 720;
    info.nPictureHeight = 480;
    info.nVideoBitRate = 15000;
    info.nAspectRatio = 32;
    info.nAudioLayer = 2;
    info.nAudioBitRate = 224000;
    info.nAudioMode = 0;
    info.nOriginal = 1;
    info.nFieldSequence = 1;
    return info;
}

class SheetInfoTest : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        // Strings are forced to English so the expected texts match. TearDown returns to the
        // system language for later tests.
        SetStringLanguage(StringLanguage::English);
        // The temporary directory holding each test's files must exist.
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        UseSystemStringLanguage();
        StudioTestFixture::TearDown();
    }

    QString MakeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        // EXPECT is used rather than ASSERT because gtest's fatal assertions only work in
        // functions returning void. A failed write is reported and the path is returned anyway.
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }

    // The board describes every file with this record and this length.
    void Describe(const FileInfoRecord& info, uint32_t nMs)
    {
        // Every later file query gets this record and this length from the board.
        Velta().With([&](FakeVelta::Board& b) {
            b.fileInfo = info;
            b.playbackMs = nMs;
        });
    }

    void SaveScreenshots(CSheetInfo& sheet, const QString& prefix)
    {
        // Screenshots go under OSTREL_TEST_BINARY_DIR when it is set, else under the system
        // temporary directory.
        const QString dir =
            qEnvironmentVariable("OSTREL_TEST_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
        ASSERT_TRUE(QDir().mkpath(dir));
        sheet.show();
        // Each tab is made current and events are pumped so it is painted before the grab. Files
        // are named with the lower-cased tab text, as in fileinfo_m2p_video.png.
        for (int i = 0; i < sheet.TabControl()->count(); ++i) {
            sheet.TabControl()->setCurrentIndex(i);
            PumpEvents(20);
            const QString file =
                QStringLiteral("%1/fileinfo_%2_%3.png").arg(dir, prefix, sheet.TabControl()->tabText(i).toLower());
            EXPECT_TRUE(sheet.grab().save(file)) << file.toStdString();
        }
        sheet.hide();
    }

    // Holds each test's files; QTemporaryDir removes it with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(SheetInfoTest, ProgramStreamShowsEveryPageFromTheDecoderLibrary)
{
    // 3599500 ms is 3599.5 s and shows below as 1:00:00, so the half second rounds up. 1536000
    // bytes are 1500 KB and show as 1,500KB.
    Describe(ProgramStreamRecord(), 3599500);
    const QString path = MakeFile(QStringLiteral("holiday.m2p"), QByteArray(1536000, '\0'));
    CSheetInfo sheet;
    sheet.SetFile(path);

    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("File information"));
    EXPECT_FALSE(sheet.m_bPcm);
    // A non-PCM file is described by the decoder library: file information first, then playback
    // time, both asked with the full path.
    EXPECT_EQ(Velta().Calls({"DEC_Get_File_Information", "DEC_Get_Playback_Time_Ex"}),
              (std::vector<std::string>{"DEC_Get_File_Information(2,\"" + path.toStdString() + "\")",
                                        "DEC_Get_Playback_Time_Ex(2,\"" + path.toStdString() + "\")"}));
    EXPECT_EQ(TabTitles(sheet), (std::vector<std::string>{"Generic", "Video", "Audio"}));

    EXPECT_EQ(Text(sheet, IDC_INFO_NAME), "holiday.m2p");
    EXPECT_EQ(Text(sheet, IDC_INFO_TYPE), "MPEG2 program stream");
    // Place is the folder with a trailing slash, without the file name.
    EXPECT_EQ(Text(sheet, IDC_INFO_PLACE), m_dir.path().toStdString() + "/");
    EXPECT_EQ(Text(sheet, IDC_INFO_PLAYBACK_TIME), "1:00:00");
    EXPECT_EQ(Text(sheet, IDC_INFO_SIZE), "1,500KB");

    ASSERT_NE(sheet.VideoPage(), nullptr);
    // The rows follow the item order checked in ListsHaveTheirColumnsAndIds, ending with the two
    // MPEG-2 rows.
    EXPECT_EQ(Column(sheet.VideoPage(), 1),
              (std::vector<std::string>{"NTSC", "720 x 480", "6000000 bps", "4:3", "MP@ML", "Top field first"}));
    ASSERT_NE(sheet.AudioPage(), nullptr);
    EXPECT_EQ(Column(sheet.AudioPage(), 1),
              (std::vector<std::string>{"48000 Hz", "Layer2", "None", "Stereo", "224 Kbps", "    Original"}));
}

TEST_F(SheetInfoTest, PagesAndRowsByStreamType)
{
    struct Case {
        int32_t nType;
        std::vector<std::string> tabs;
        size_t nVideoRows;
        const char* type;
    };
    // Types 1 and 4 get no Video page, 2 and 5 no Audio page, and 3 and 6 both. The MPEG1 kinds
    // show four video rows, the MPEG2 kinds six.
    const Case cases[] = {
        {1, {"Generic", "Audio"}, 0, "MPEG audio"},
        {2, {"Generic", "Video"}, 4, "MPEG1 video"},
        {3, {"Generic", "Video", "Audio"}, 4, "MPEG1 system stream"},
        {4, {"Generic", "Audio"}, 0, "MPEG audio"},
        {5, {"Generic", "Video"}, 6, "MPEG2 video"},
        {6, {"Generic", "Video", "Audio"}, 6, "MPEG2 program stream"},
    };
    const QString path = MakeFile(QStringLiteral("clip.mpg"), QByteArray(4096, '\0'));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stream type " << c.nType);
        FileInfoRecord info = ProgramStreamRecord();
        info.nStreamType = c.nType;
        // Each sheet is built fresh from the same file with only the stream type changed.
        Describe(info, 1000);
        CSheetInfo sheet;
        sheet.SetFile(path);
        EXPECT_EQ(TabTitles(sheet), c.tabs);
        EXPECT_EQ(Text(sheet, IDC_INFO_TYPE), c.type);
        EXPECT_EQ(sheet.VideoPage() ? sheet.VideoPage()->Rows().size() : 0u, c.nVideoRows);
        EXPECT_EQ(sheet.AudioPage() != nullptr, c.tabs.back() == "Audio");
        // A removed page is gone, not hidden behind the others.
        EXPECT_EQ(sheet.findChildren<CPageInfoList*>().size(), c.tabs.size() - 1);
    }
}

TEST_F(SheetInfoTest, AFileNobodyCanDescribeShowsAZeroedRecord)
{
    Describe(ProgramStreamRecord(), 5000);
    // Both decoder queries fail, so the sheet works from a zeroed record: all three pages stay and
    // the type text is empty.
    Velta().Script("DEC_Get_File_Information", {VELTA_ERROR_INVALID_FORMAT});
    Velta().Script("DEC_Get_Playback_Time_Ex", {VELTA_ERROR_INVALID_FORMAT});
    CSheetInfo sheet;
    sheet.SetFile(MakeFile(QStringLiteral("notes.txt"), QByteArray("hello")));

    EXPECT_EQ(TabTitles(sheet), (std::vector<std::string>{"Generic", "Video", "Audio"}));
    EXPECT_EQ(Text(sheet, IDC_INFO_TYPE), "");
    EXPECT_EQ(Text(sheet, IDC_INFO_PLAYBACK_TIME), "0:00:00");
    // The file holds the 5 bytes of "hello", which show as 0KB.
    EXPECT_EQ(Text(sheet, IDC_INFO_SIZE), "0KB");
    EXPECT_EQ(Column(sheet.VideoPage(), 1), (std::vector<std::string>{"NTSC", "0 x 0", "0 bps", "4:3"}));
    EXPECT_EQ(Column(sheet.AudioPage(), 1),
              (std::vector<std::string>{"0 Hz", "Layer0", "None", "Stereo", "0 Kbps", "None"}));
    EXPECT_TRUE(Messages().empty()) << "nothing is reported";
}

TEST_F(SheetInfoTest, AMissingFileHasNoSize)
{
    Describe(ProgramStreamRecord(), 0);
    CSheetInfo sheet;
    // The file is never created: the name is still shown and the size is left empty.
    sheet.SetFile(m_dir.filePath(QStringLiteral("gone.m2p")));
    EXPECT_EQ(Text(sheet, IDC_INFO_NAME), "gone.m2p");
    EXPECT_EQ(Text(sheet, IDC_INFO_SIZE), "");
}

TEST_F(SheetInfoTest, ListsHaveTheirColumnsAndIds)
{
    Describe(ProgramStreamRecord(), 0);
    CSheetInfo sheet;
    sheet.SetFile(MakeFile(QStringLiteral("a.m2p"), QByteArray(10, '\0')));
    for (const auto& [pPage, nId] : {std::pair<CPageInfoList*, int>{sheet.VideoPage(), IDC_INFO_VIDEO_LIST},
                                     std::pair<CPageInfoList*, int>{sheet.AudioPage(), IDC_INFO_AUDIO_LIST}}) {
        // Both list pages must share one layout; each list's object name carries its numeric
        // resource id.
        QTableWidget* pList = pPage->List();
        EXPECT_EQ(pList->objectName(), QString::number(nId));
        EXPECT_EQ(pList->horizontalHeaderItem(0)->text(), QStringLiteral("Item"));
        EXPECT_EQ(pList->horizontalHeaderItem(1)->text(), QStringLiteral("Information"));
        EXPECT_EQ(pList->columnWidth(0), 120);
        EXPECT_FALSE(pList->horizontalHeader()->sectionsClickable());
        EXPECT_EQ(pList->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
    EXPECT_EQ(Column(sheet.VideoPage(), 0),
              (std::vector<std::string>{"Standard", "Image size", "Bit rate", "Aspect ratio", "Profile and Level",
                                        "Field sequence"}));
    // OK and Cancel only: no Apply, no Help.
    const auto buttons = sheet.Buttons()->buttons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_NE(sheet.Buttons()->button(QDialogButtonBox::Ok), nullptr);
    EXPECT_NE(sheet.Buttons()->button(QDialogButtonBox::Cancel), nullptr);
}

TEST_F(SheetInfoTest, RunsModallyUntilClosedOrEnded)
{
    Describe(ProgramStreamRecord(), 0);
    const QString path = MakeFile(QStringLiteral("a.m2p"), QByteArray(10, '\0'));
    {
        CSheetInfo sheet;
        sheet.SetFile(path);
        // The timer is tied to the sheet and fires inside exec's own event loop, clicking OK
        // there, so exec returns Accepted.
        QTimer::singleShot(50, &sheet, [&] { sheet.Buttons()->button(QDialogButtonBox::Ok)->click(); });
        EXPECT_EQ(sheet.exec(), QDialog::Accepted);
    }
    {
        // The playback panel ends a running sheet when it is hidden.
        CSheetInfo sheet;
        sheet.SetFile(path);
        // Calling done(1) from inside the loop makes exec return that same code.
        QTimer::singleShot(50, &sheet, [&] { sheet.done(1); });
        EXPECT_EQ(sheet.exec(), 1);
    }
}

TEST_F(SheetInfoTest, ScreenshotsOfAProgramStream)
{
    // A file of 5 MiB plus 123 bytes and a 754300 ms length fill the generic page for the
    // pictures.
    Describe(ProgramStreamRecord(), 754300);
    CSheetInfo sheet;
    sheet.SetFile(MakeFile(QStringLiteral("capture.m2p"), QByteArray(5 * 1024 * 1024 + 123, '\0')));
    SaveScreenshots(sheet, QStringLiteral("m2p"));
}

// PCM files are described by the WAV reader, which answers only while an
// audio output is listed: a sound server runs for these.
class SheetInfoWaveTest : public SheetInfoTest {
protected:
    void SetUp() override
    {
        SheetInfoTest::SetUp();
        // A sound server must be present and the player must report PCM available before any case
        // runs.
        REQUIRE_TEST_SOUND_SERVER();
        ASSERT_TRUE(WavePlayer().PcmAvailable());
    }
};

TEST_F(SheetInfoWaveTest, WaveFileIsPcmAudioWithoutAVideoPage)
{
    struct Case {
        uint16_t nChannels;
        uint32_t nRate;
        uint32_t nMs;
        const char* time;
        const char* channel;
    };
    // Lengths round to whole seconds, so 2600 ms shows as 0:00:03 and 1400 ms as 0:00:01. One
    // channel is Mono, two are Stereo.
    const Case cases[] = {{2, 44100, 2600, "0:00:03", "Stereo"}, {1, 22050, 1400, "0:00:01", "Mono"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // Calls are cleared per case, so any DEC_ call in the log would come from this sheet.
        Velta().ClearCalls();
        const QString path = MakeFile(QStringLiteral("voice.wav"), PcmWave(c.nRate, c.nChannels, c.nMs));
        CSheetInfo sheet;
        sheet.SetFile(path);
        EXPECT_TRUE(sheet.m_bPcm);
        EXPECT_TRUE(Velta().Calls({"DEC_"}).empty()) << "the decoder library is not asked";
        EXPECT_EQ(TabTitles(sheet), (std::vector<std::string>{"Generic", "Audio"}));
        EXPECT_EQ(Text(sheet, IDC_INFO_TYPE), "PCM audio");
        EXPECT_EQ(Text(sheet, IDC_INFO_PLAYBACK_TIME), c.time);
        // PCM rows: the rate in Hz, PCM in place of a layer, the channel text from the count, and
        // None for the rest.
        EXPECT_EQ(Column(sheet.AudioPage(), 1), (std::vector<std::string>{std::to_string(c.nRate) + " Hz", "PCM",
                                                                          "None", c.channel, "None", "None"}));
    }
}

TEST_F(SheetInfoWaveTest, ACompressedWaveFileIsPcmAudioOfUnknownLength)
{
    // The reader accepts it; the player, which measures it, cannot open it.
    const QString path =
        MakeFile(QStringLiteral("adpcm.wav"),
                 Riff("WAVE", {{"fmt ", FormatBody(2, 1, 8000, 4)}, {"data", QByteArray(8000, '\0')}}));
    CSheetInfo sheet;
    sheet.SetFile(path);
    EXPECT_EQ(Text(sheet, IDC_INFO_TYPE), "PCM audio");
    EXPECT_EQ(Text(sheet, IDC_INFO_PLAYBACK_TIME), "0:00:00");
}

TEST_F(SheetInfoWaveTest, ScreenshotsOfAWaveFile)
{
    CSheetInfo sheet;
    // A 48000 Hz stereo wave of 4200 ms has Generic and Audio tabs, so two pictures are saved with
    // the wav prefix.
    sheet.SetFile(MakeFile(QStringLiteral("interview.wav"), PcmWave(48000, 2, 4200)));
    SaveScreenshots(sheet, QStringLiteral("wav"));
}

} // namespace
