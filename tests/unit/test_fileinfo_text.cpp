// The texts of the file-information sheet: type, playback time, which pages a
// file has, and every row of the Video and Audio pages.
#include "QtPrinters.h"

#include "fileinfo/FileInfoText.h"
#include "res/StringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Zero-fills the whole record with memset, so any field a test leaves unset reads as zero and each
// case spells out only what it checks.
FileInfoRecord Record()
{
    FileInfoRecord info;
    std::memset(&info, 0, sizeof(info));
    return info;
}

// Copies each row's label into a std::string so EXPECT_EQ can compare the whole list at once and
// print both lists when they differ.
std::vector<std::string> Items(const std::vector<InfoRow>& rows)
{
    std::vector<std::string> items;
    for (const InfoRow& row : rows)
        items.push_back(row.strItem.toStdString());
    return items;
}

// The same flattening for the value column, kept apart from Items so a test can check labels and
// values separately.
std::vector<std::string> Values(const std::vector<InfoRow>& rows)
{
    std::vector<std::string> values;
    for (const InfoRow& row : rows)
        values.push_back(row.strInformation.toStdString());
    return values;
}

// The expected strings are English, so SetUp pins the string table to English whatever the
// machine's language, and TearDown hands the choice back to the system so later tests in the same
// process are not left with it.
class FileInfoTextTest : public ::testing::Test {
protected:
    void SetUp() override { SetStringLanguage(StringLanguage::English); }
    void TearDown() override { UseSystemStringLanguage(); }
};

TEST_F(FileInfoTextTest, PlaybackTimeRoundsToTheNearestSecond)
{
    struct Case {
        uint32_t nMs;
        const char* text;
    };
    // The cases sit on both sides of each half-second boundary, including the carries into minutes
    // and hours. The largest traces as 4294967295 ms, about 4294967.3 s, rounded to 4294967 s,
    // which is 1193 h 2 min 47 s: the hour field has no two-digit cap, and rounding must not wrap
    // the 32-bit count.
    const Case cases[] = {
        {0, "0:00:00"},       {499, "0:00:00"},       {500, "0:00:01"},
        {59499, "0:00:59"},   {59500, "0:01:00"},     {3599499, "0:59:59"},
        {3599500, "1:00:00"}, {36000000, "10:00:00"}, {UINT32_MAX, "1193:02:47"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaybackTimeText(c.nMs), QString::fromLatin1(c.text)) << c.nMs << " ms";
}

TEST_F(FileInfoTextTest, TypeAndPagesByStreamType)
{
    struct Case {
        bool bPcm;
        int32_t nType;
        const char* type;
        bool bVideo;
        bool bAudio;
    };
    // Types 1 and 4 give audio only, 2 and 5 video only, 3 and 6 both pages; 0, 7 and -1 have no
    // type text and keep both pages. With the PCM flag set, both cases here read PCM audio with no
    // Video page, even type 6.
    const Case cases[] = {
        {true, 0, "PCM audio", false, true},
        {true, 6, "PCM audio", false, true}, // the reader's word wins
        {false, 0, "", true, true},          // a file nobody could describe
        {false, 1, "MPEG audio", false, true},
        {false, 2, "MPEG1 video", true, false},
        {false, 3, "MPEG1 system stream", true, true},
        {false, 4, "MPEG audio", false, true},
        {false, 5, "MPEG2 video", true, false},
        {false, 6, "MPEG2 program stream", true, true},
        {false, 7, "", true, true},
        {false, -1, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PCM " << c.bPcm << ", type " << c.nType);
        EXPECT_EQ(FileTypeText(c.bPcm, c.nType), QString::fromLatin1(c.type));
        EXPECT_EQ(HasVideoPage(c.bPcm, c.nType), c.bVideo);
        // HasAudioPage is given only the stream type, so a PCM file's Audio page depends on its
        // type; both PCM cases use types that open it.
        EXPECT_EQ(HasAudioPage(c.nType), c.bAudio);
    }
}

TEST_F(FileInfoTextTest, VideoRowsOfAnMpeg2ProgramStream)
{
    FileInfoRecord info = Record();
    info.nStreamType = VELTA_STREAM_MPEG2_PROGRAM;
    info.nTvStandard = 1;
    info.nPictureWidth = 720;
    info.nPictureHeight = 480;
    info.nVideoBitRate = 15000;
    info.nAspectRatio = 48;
    info.nProfileAndLevel = 72;
    info.nFieldSequence = 1;
    // The stored bit rate 15000 is shown multiplied by 400, as 6000000 bps.
    const std::vector<InfoRow> rows = VideoInfoRows(info);
    EXPECT_EQ(Items(rows), (std::vector<std::string>{"Standard", "Image size", "Bit rate", "Aspect ratio",
                                                     "Profile and Level", "Field sequence"}));
    EXPECT_EQ(Values(rows),
              (std::vector<std::string>{"NTSC", "720 x 480", "6000000 bps", "16:9", "MP@ML", "Top field first"}));
}

// Types 2 and 3 stop after the aspect-ratio row, while 5 and 6 add profile-and-level and
// field-sequence rows. Standard 3 shows PAL and 0, 1 and 2 show NTSC; aspect 48 shows 16:9, while
// 0, 3 and 32 show 4:3.
TEST_F(FileInfoTextTest, VideoRowValues)
{
    struct Case {
        const char* name;
        int32_t nType;
        int32_t nStandard;
        uint16_t nWidth, nHeight;
        int32_t nRate;
        uint16_t nAspect;
        int32_t nProfile;
        uint16_t nField;
        std::vector<std::string> values;
    };
    // Each bit rate is the stored value times 400: 2875 gives 1150000, 0x3FFFF (262143) gives
    // 104857200, and 10000000 gives 4000000000, beyond a signed 32-bit int, so the product needs a
    // wider type. An unknown profile value gives an empty text, an unknown field sequence NA.
    const Case cases[] = {
        {"MPEG-1 video: four rows", 2, 3, 352, 288, 2875, 48, 72, 1, {"PAL", "352 x 288", "1150000 bps", "16:9"}},
        {"system stream: four rows", 3, 1, 352, 240, 0x3FFFF, 32, 0, 0, {"NTSC", "352 x 240", "104857200 bps", "4:3"}},
        {"MPEG-2 PAL, low level",
         5,
         3,
         352,
         288,
         10000,
         0,
         74,
         2,
         {"PAL", "352 x 288", "4000000 bps", "4:3", "MP@LL", "Bottom field first"}},
        {"simple profile, frame pictures",
         6,
         0,
         720,
         576,
         0,
         3,
         88,
         3,
         {"NTSC", "720 x 576", "0 bps", "4:3", "SP@ML", "Frame"}},
        {"unknown profile and field sequence",
         6,
         2,
         65535,
         65535,
         10000000,
         48,
         0,
         7,
         {"NTSC", "65535 x 65535", "4000000000 bps", "16:9", "", "NA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileInfoRecord info = Record();
        info.nStreamType = c.nType;
        info.nTvStandard = c.nStandard;
        info.nPictureWidth = c.nWidth;
        info.nPictureHeight = c.nHeight;
        info.nVideoBitRate = c.nRate;
        info.nAspectRatio = c.nAspect;
        info.nProfileAndLevel = c.nProfile;
        info.nFieldSequence = c.nField;
        EXPECT_EQ(Values(VideoInfoRows(info)), c.values);
    }
}

// PCM rows show PCM, None for emphasis, bit rate and flags, and Mono only for mode 3, whatever the
// MPEG fields hold. For MPEG audio the bit rate is divided by 1000 and truncated (32999 gives 32
// Kbps), emphasis 2 shows None like 0, and mode 4 has no text.
TEST_F(FileInfoTextTest, AudioRowValues)
{
    struct Case {
        const char* name;
        bool bPcm;
        int32_t nRate, nLayer, nEmphasis, nMode, nBitRate, nProtection, nCopyright, nOriginal;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"PCM stereo", true, 44100, 0, 0, 0, 0, 0, 0, 0, {"44100 Hz", "PCM", "None", "Stereo", "None", "None"}},
        {"PCM mono", true, 22050, 0, 0, 3, 0, 0, 0, 0, {"22050 Hz", "PCM", "None", "Mono", "None", "None"}},
        {"PCM never shows flags",
         true,
         48000,
         2,
         0,
         0,
         224000,
         1,
         1,
         1,
         {"48000 Hz", "PCM", "None", "Stereo", "None", "None"}},
        {"layer II, no flags",
         false,
         48000,
         2,
         0,
         0,
         224000,
         0,
         0,
         0,
         {"48000 Hz", "Layer2", "None", "Stereo", "224 Kbps", "None"}},
        {"copyright only",
         false,
         44100,
         2,
         1,
         1,
         192000,
         0,
         1,
         0,
         {"44100 Hz", "Layer2", "50/15 us", "Joint", "192 Kbps", "  Copyright  "}},
        {"all flags",
         false,
         32000,
         1,
         3,
         2,
         32999,
         1,
         1,
         1,
         {"32000 Hz", "Layer1", "CCITT J.17", "Dual", "32 Kbps", "Protection  Copyright  Original"}},
        {"protection and original",
         false,
         32000,
         2,
         2,
         3,
         64000,
         5,
         0,
         -1,
         {"32000 Hz", "Layer2", "None", "Mono", "64 Kbps", "Protection    Original"}},
        {"unknown channel mode",
         false,
         48000,
         2,
         0,
         4,
         0,
         0,
         0,
         0,
         {"48000 Hz", "Layer2", "None", "", "0 Kbps", "None"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileInfoRecord info = Record();
        info.nAudioSamplingFrequency = c.nRate;
        info.nAudioLayer = c.nLayer;
        info.nEmphasis = c.nEmphasis;
        info.nAudioMode = c.nMode;
        info.nAudioBitRate = c.nBitRate;
        info.nProtection = c.nProtection;
        info.nCopyright = c.nCopyright;
        info.nOriginal = c.nOriginal;
        // Every case, PCM or not, must produce the same six labels in the same order.
        const std::vector<InfoRow> rows = AudioInfoRows(info, c.bPcm);
        EXPECT_EQ(Items(rows),
                  (std::vector<std::string>{"Sampling rate", "Layer", "Emphasis", "Channel", "Bit rate", "etc."}));
        EXPECT_EQ(Values(rows), c.values);
    }
}

} // namespace
