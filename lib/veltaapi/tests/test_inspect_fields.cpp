// The file information record against streams made by the ffmpeg command
// line: each field as the stream's own headers say, and the length as
// ffprobe measures it.
#include "VeltaApi.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Tests DEC_Get_File_Information, DEC_Get_Playback_Time_Ex and DEC_Get_File_Type against short
// MPEG video, program and audio files that the ffmpeg command line writes into a temporary
// directory of its own per process. Each MediaCase pairs a file name and ffmpeg arguments with an
// Expected row of header fields, and INSTANTIATE_TEST_SUITE_P runs the three parameterised tests
// once per row. Make encodes a file only when it is not already there, so the three tests of a
// case share one encode, and TearDownTestSuite removes the directory. The length is compared with
// ffprobe's, except for raw video streams, which are held to one second.
struct Expected {
    int nStreamType;
    int nTvStandard;
    int nSampling;
    int nProfileAndLevel;
    int nWidth;
    int nHeight;
    int nBitRate400; // -1: not checked (variable rate estimate)
    int nAspect;
    int nLayer;
    int nProtection;
    int nAudioBitRate;
    int nMode;
    int nCopyright;
    int nOriginal;
    int nEmphasis;
    int nFieldSequence;
};

struct MediaCase {
    const char* name;   // file name; its extension matters for audio
    const char* ffmpeg; // everything between "ffmpeg -y" and the output
    Expected expected;
};

// Short sources keep the suite quick; one second is plenty for headers.
#define NTSC_SRC "-f lavfi -i testsrc=size=720x480:rate=30000/1001 "
#define PAL_SRC "-f lavfi -i testsrc=size=720x576:rate=25 "
// #rate turns the macro argument into a string literal, so TONE(44100) joins the neighbouring
// literals into one command string.
#define TONE(rate) "-f lavfi -i sine=frequency=1000:sample_rate=" #rate " "
#define STEREO "-ac 2 "

// The nBitRate400 values are the -b:v rate divided by 400: 1150k gives 2875, 6M gives 15000, 4M
// gives 10000. Audio-only rows leave the picture fields at 0, and video-only rows leave the audio
// fields at 0.
const MediaCase kCases[] = {
    {"vcd.mpg",
     "-f lavfi -i testsrc=size=352x240:rate=30000/1001 " TONE(44100) STEREO
     "-t 1 -c:v mpeg1video -b:v 1150k -minrate 1150k -maxrate 1150k -bufsize 320k "
     "-c:a mp2 -b:a 224k -f mpeg",
     {3, 1, 44100, 0, 352, 240, 2875, 32, 2, 0, 224000, 0, 0, 1, 0, 3}},
    {"interlaced_tff.m2p",
     NTSC_SRC TONE(48000) STEREO "-t 1 -c:v mpeg2video -b:v 6M -maxrate 6M -bufsize 1835k -flags +ilme+ildct -top 1 "
                                 "-aspect 16:9 -c:a mp2 -b:a 224k -f vob",
     {6, 1, 48000, 72, 720, 480, 15000, 48, 2, 0, 224000, 0, 0, 1, 0, 1}},
    {"interlaced_bff_pal.m2p",
     PAL_SRC TONE(48000) "-t 1 -c:v mpeg2video -b:v 4M -maxrate 4M -bufsize 1835k -flags +ilme+ildct -top 0 "
                         "-aspect 4:3 -c:a mp2 -b:a 128k -f vob",
     {6, 3, 48000, 72, 720, 576, 10000, 32, 2, 0, 128000, 3, 0, 1, 0, 2}},
    {"progressive_pal.m2v",
     PAL_SRC "-t 1 -c:v mpeg2video -b:v 5M -maxrate 5M -bufsize 1835k -f mpeg2video",
     {5, 3, 0, 72, 720, 576, 12500, 32, 0, 0, 0, 0, 0, 0, 0, 3}},
    {"simple_profile.m2v",
     NTSC_SRC "-t 1 -c:v mpeg2video -profile:v 5 -level:v 8 -bf 0 -b:v 4M -maxrate 4M "
              "-bufsize 1835k -aspect 16:9 -f mpeg2video",
     {5, 1, 0, 88, 720, 480, 10000, 48, 0, 0, 0, 0, 0, 0, 0, 3}},
    {"low_level.m2v",
     "-f lavfi -i testsrc=size=352x288:rate=25 "
     "-t 1 -c:v mpeg2video -profile:v 4 -level:v 10 -b:v 3M -maxrate 3M -bufsize 1000k -f mpeg2video",
     {5, 3, 0, 74, 352, 288, 7500, 32, 0, 0, 0, 0, 0, 0, 0, 3}},
    {"mpeg1.mpv",
     "-f lavfi -i testsrc=size=352x288:rate=25 "
     "-t 1 -c:v mpeg1video -b:v 1M -maxrate 1M -bufsize 320k -f mpeg1video",
     {2, 3, 0, 0, 352, 288, 2500, 32, 0, 0, 0, 0, 0, 0, 0, 3}},
    {"crc_copyright.mpa",
     TONE(44100) STEREO "-t 1 -c:a libtwolame -b:a 192k -error_protection 1 -copyright 1 "
                        "-original 1 -mode stereo -f mp2",
     {1, 0, 44100, 0, 0, 0, 0, 0, 2, 1, 192000, 0, 1, 1, 0, 0}},
    {"joint_plain.mpa",
     TONE(32000) STEREO "-t 1 -c:a libtwolame -b:a 128k -original 0 -mode joint_stereo -f mp2",
     {1, 0, 32000, 0, 0, 0, 0, 0, 2, 0, 128000, 1, 0, 0, 0, 0}},
    {"dual.m2a",
     TONE(48000) STEREO "-t 1 -c:a libtwolame -b:a 256k -mode dual_channel -f mp2",
     {4, 0, 48000, 0, 0, 0, 0, 0, 2, 0, 256000, 2, 0, 0, 0, 0}},
    {"mono.mpa", TONE(48000) "-t 1 -c:a mp2 -b:a 96k -f mp2", {1, 0, 48000, 0, 0, 0, 0, 0, 2, 0, 96000, 3, 0, 1, 0, 0}},
    {"low_sampling.mpa",
     TONE(22050) "-t 1 -c:a mp2 -b:a 64k -f mp2",
     {4, 0, 22050, 0, 0, 0, 0, 0, 2, 0, 64000, 3, 0, 1, 0, 0}},
};

class InspectFields : public ::testing::TestWithParam<MediaCase> {
public:
    static void SetUpTestSuite()
    {
        // The process id keeps concurrent runs of the suite from sharing or deleting each other's
        // files.
        s_dir = fs::temp_directory_path() / ("velta_inspect_" + std::to_string(::getpid()));
        fs::create_directories(s_dir);
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

protected:
    static fs::path Make(const MediaCase& c)
    {
        const fs::path path = s_dir / c.name;
        // An existing file is reused, so each case runs ffmpeg only once. EXPECT is used rather
        // than ASSERT because Make returns a value; -nostdin keeps ffmpeg off the test's standard
        // input.
        if (!fs::exists(path)) {
            const std::string cmd =
                std::string("ffmpeg -nostdin -v error -y ") + c.ffmpeg + " -threads 1 " + path.string();
            EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        }
        return path;
    }

    static double ProbeDuration(const fs::path& path)
    {
        const std::string cmd = "ffprobe -v error -show_entries format=duration -of csv=p=0 " + path.string();
        FILE* pipe = ::popen(cmd.c_str(), "r");
        // -1 is returned when the pipe fails or no number is read, and the caller's ASSERT_GT
        // turns that into a failure.
        double d = -1;
        if (pipe) {
            if (std::fscanf(pipe, "%lf", &d) != 1)
                d = -1;
            ::pclose(pipe);
        }
        return d;
    }

    static fs::path s_dir;
};

fs::path InspectFields::s_dir;

TEST_P(InspectFields, RecordFollowsTheStreamHeaders)
{
    const MediaCase& c = GetParam();
    const fs::path path = Make(c);
    FileInfoRecord info;
    // Filling the record with 0x5A bytes first makes any field the call leaves unwritten fail its
    // check, including the reserved fields that must be zeroed.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(DEC_Get_File_Information(2, path.c_str(), &info), VELTA_SUCCESS);
    const Expected& e = c.expected;
    EXPECT_EQ(info.nStreamType, e.nStreamType);
    EXPECT_EQ(info.nTvStandard, e.nTvStandard);
    EXPECT_EQ(info.nAudioSamplingFrequency, e.nSampling);
    EXPECT_EQ(info.nProfileAndLevel, e.nProfileAndLevel);
    EXPECT_EQ(info.nPictureWidth, e.nWidth);
    EXPECT_EQ(info.nPictureHeight, e.nHeight);
    if (e.nBitRate400 >= 0) {
        EXPECT_EQ(info.nVideoBitRate, e.nBitRate400);
    }
    EXPECT_EQ(info.nAspectRatio, e.nAspect);
    EXPECT_EQ(info.nAudioLayer, e.nLayer);
    EXPECT_EQ(info.nProtection, e.nProtection);
    EXPECT_EQ(info.nAudioBitRate, e.nAudioBitRate);
    EXPECT_EQ(info.nAudioMode, e.nMode);
    EXPECT_EQ(info.nCopyright, e.nCopyright);
    EXPECT_EQ(info.nOriginal, e.nOriginal);
    EXPECT_EQ(info.nEmphasis, e.nEmphasis);
    EXPECT_EQ(info.nFieldSequence, e.nFieldSequence);
    // The channel count is derived: no audio layer gives 0, mode 3 gives 1, and any other mode
    // gives 2.
    EXPECT_EQ(info.nAudioChannels, e.nLayer == 0 ? 0 : (e.nMode == 3 ? 1 : 2));
    // Fields the record reserves stay zero.
    EXPECT_EQ(info.nReserved4, 0);
    EXPECT_EQ(info.nReserved186, 0);
}

TEST_P(InspectFields, LengthMatchesFfprobe)
{
    const MediaCase& c = GetParam();
    const fs::path path = Make(c);
    FileInfoRecord info{};
    ASSERT_EQ(DEC_Get_File_Information(2, path.c_str(), &info), VELTA_SUCCESS);
    uint32_t nMs = 0;
    ASSERT_EQ(DEC_Get_Playback_Time_Ex(2, path.c_str(), &nMs), VELTA_SUCCESS);
    // The playback-time call must report the same milliseconds as the record's duration.
    EXPECT_EQ(nMs, static_cast<uint32_t>(info.nDurationMs));
    // ffprobe only guesses the length of a raw video stream from its bit
    // rate; the pictures of those one-second encodes are counted instead.
    const bool bRawVideo =
        c.expected.nStreamType == VELTA_STREAM_MPEG1_VIDEO || c.expected.nStreamType == VELTA_STREAM_MPEG2_VIDEO;
    const double dExpected = bRawVideo ? 1.0 : ProbeDuration(path);
    ASSERT_GT(dExpected, 0);
    // 70 ms of slack is allowed either way.
    EXPECT_NEAR(info.nDurationMs, dExpected * 1000, 70) << c.name;
}

TEST_P(InspectFields, FileTypeAgreesWithTheRecord)
{
    const MediaCase& c = GetParam();
    const fs::path path = Make(c);
    FileInfoRecord info{};
    ASSERT_EQ(DEC_Get_File_Type(7, path.c_str(), &info), VELTA_SUCCESS);
    EXPECT_EQ(info.nStreamType, c.expected.nStreamType);
}

INSTANTIATE_TEST_SUITE_P(FfmpegStreams, InspectFields, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MediaCase>& info) {
                             // Test names may contain only letters, digits and underscores, so
                             // vcd.mpg becomes vcd_mpg.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
