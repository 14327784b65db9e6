// Recordings made by the board, read back with libavformat and libavcodec:
// one table over capture modes, coding modes, Video CD and audio formats,
// then time and end, GOP headers, layer II header flags, picture adjustment
// and the encode file.
#include "BoardFixture.h"
#include "MediaProbe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

namespace {

// Each field has a default, and a table row overrides only the fields it names. So {.videoCd = 1,
// .tv = 1} still records in system mode with coding 2, a 6000000 rate and GOPs of N 15 and M 3.
struct Settings {
    int mode = VELTA_CAPTURE_SYSTEM;
    int coding = 2;
    int videoCd = 0;
    int audioFormat = 0;
    int tv = 0;
    int convert = 0;
    int profile = 72;
    int bitrate = 6000000;
    int vbrPeak = 0; // VBR with this peak when nonzero
    int gopPattern = 1;
    // Configure writes m as the picture interval and n as the pictures per GOP. The table's bRun
    // and gopSize follow them (2 and 15 for the defaults) unless the profile or GOP pattern
    // changes that, as in the simple-profile and intra rows.
    int m = 3, n = 15;
    int aspect = 2;
    int channel = 0;
    int audioBitrate = 224000;
    int sampling = 48000;
};

// Rates and aspect ratios are checked by cross-multiplying, so any equal fraction passes. A darNum
// and darDen of 0 make that check 0 == 0, which passes for any aspect ratio; the MPEG-1 rows rely
// on this.
struct VideoWant {
    const char* codec;
    int width, height;
    int rateNum, rateDen;
    int darNum, darDen;
    bool interlaced;
    int rate;    // rate the sequence header declares (the peak for VBR); 0: not checked
    int gopSize; // N
    int bRun;    // M - 1: B pictures between anchors
    int profile; // -1: not checked
};

struct AudioWant {
    const char* codec;
    int sampleRate, channels;
    int bitrate; // 0: not checked
};

// A null audioFile means the sound is multiplexed into file, or there is none. The expected
// listing of the folder then holds file alone.
struct RecordCase {
    const char* name;
    Settings settings;
    const char* file;   // the file that holds the video (or the only one)
    const char* format; // libavformat's name for it
    std::optional<VideoWant> video;
    const char* audioFile; // where the sound is (same as file when multiplexed)
    std::optional<AudioWant> audio;
};

// Each parameter record is read, only the fields Settings covers are changed, and it is written
// back, so every other field keeps what the board reported. An ASSERT failing here returns from
// Configure only, and the calling test runs on.
void Configure(int s, const Settings& c, const std::string& dir)
{
    VideoParameter video{};
    ENC_Get_Video_Parameter(s, &video);
    video.nTvSystem = c.tv;
    ASSERT_EQ(ENC_Set_Video_Parameter(s, &video), VELTA_SUCCESS);
    AudioParameter audio{};
    ENC_Get_Audio_Parameter(s, &audio);
    audio.nSamplingFrequency = c.sampling;
    ASSERT_EQ(ENC_Set_Audio_Parameter(s, &audio), VELTA_SUCCESS);
    VideoEncodeParameterEx ex{};
    ENC_Get_Video_Encode_Parameter_Ex(s, &ex);
    ex.nCodingMode = c.coding;
    ex.nConvertType = c.convert;
    ex.nProfileAndLevel = c.profile;
    ex.nBitrate = c.bitrate;
    // nVbrPeak is written only for VBR. A constant-rate row leaves the peak the board reported.
    ex.nEncodeType = c.vbrPeak ? 1 : 0;
    if (c.vbrPeak)
        ex.nVbrPeak = c.vbrPeak;
    ex.nGopPattern = c.gopPattern;
    // The record's GOP fields are 16-bit, so m and n are narrowed here.
    ex.nPictureInterval = static_cast<int16_t>(c.m);
    ex.nPicturePerGop = static_cast<int16_t>(c.n);
    ex.nAspectRatio = static_cast<int16_t>(c.aspect);
    ASSERT_EQ(ENC_Set_Video_Encode_Parameter_Ex(s, &ex), VELTA_SUCCESS);
    AudioEncodeParameter ae{};
    ENC_Get_Audio_Encode_Parameter(s, &ae);
    ae.nChannelNum = c.channel;
    ae.nBitrate = c.audioBitrate;
    ASSERT_EQ(ENC_Set_Audio_Encode_Parameter(s, &ae), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Set_VideoCD_Mode(s, c.videoCd), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Set_Audio_Format(s, c.audioFormat), VELTA_SUCCESS);
    // The board writes exactly the files it is given, whatever their names.
    const char* audioExt = c.audioFormat ? "wav" : (c.coding == 1 ? "mpa" : "m2a");
    // The sound file is clip.wav for any nonzero audio format, and clip.mpa or clip.m2a for MPEG
    // audio, by coding. All three paths are set whatever the mode, and the table test then checks
    // that only the mode's own files appear.
    ASSERT_EQ(ENC_Set_Movie_File(s, VELTA_CAPTURE_AUDIO, (dir + "/clip." + audioExt).c_str()), VELTA_SUCCESS);
    // Coding 1 gives the .mpv and .mpg names and any other coding the .m2v and .m2p ones. A Video
    // CD row with the default coding therefore writes clip.m2p even though it holds MPEG-1.
    ASSERT_EQ(ENC_Set_Movie_File(s, VELTA_CAPTURE_VIDEO, (dir + (c.coding == 1 ? "/clip.mpv" : "/clip.m2v")).c_str()),
              VELTA_SUCCESS);
    ASSERT_EQ(ENC_Set_Movie_File(s, VELTA_CAPTURE_SYSTEM, (dir + (c.coding == 1 ? "/clip.mpg" : "/clip.m2p")).c_str()),
              VELTA_SUCCESS);
}

class RecordingTable : public BoardTest, public ::testing::WithParamInterface<RecordCase> {};

// Each row is recorded for one second in its mode, then checked in order: the files in the folder,
// the container, the time and frame count, the video and the sound.
TEST_P(RecordingTable, FilesAreWhatTheRecordsAsk)
{
    REQUIRE_REAL_TIME();
    const RecordCase& c = GetParam();
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(1, c.settings, m_dir);
    RecordFor(1, c.settings.mode, 1);

    // Exactly the files of this mode.
    std::set<std::string> written;
    // Only regular files are counted, and sets compare exactly. For example,
    // Mpeg1ElementaryPairWithPcm must leave {clip.mpv, clip.wav} and nothing else, not even an
    // empty clip.mpg.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        if (entry.is_regular_file())
            written.insert(entry.path().filename().string());
    std::set<std::string> expected = {c.file};
    if (c.audioFile)
        expected.insert(c.audioFile);
    EXPECT_EQ(written, expected);

    const auto media = probe::Probe(Path(c.file));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->format, c.format);
    // 25 pictures a second for tv 1, otherwise 30. The expected time is 1.0 s, or 30 × 1001 /
    // 30000 = 1.001 s at the 30000/1001 rate.
    const int pictures = c.settings.tv == 1 ? 25 : 30;
    uint32_t frames = 0;
    ENC_Get_Frame_Count(1, &frames);
    double seconds = 0;
    ENC_Get_Time(1, &seconds);
    EXPECT_NEAR(seconds, c.settings.tv == 1 ? 1.0 : 1.001, 1e-9);

    if (c.video) {
        const VideoWant& want = *c.video;
        ASSERT_TRUE(media->video);
        const probe::Stream& v = *media->video;
        EXPECT_EQ(v.codec, want.codec);
        EXPECT_EQ(v.width, want.width);
        EXPECT_EQ(v.height, want.height);
        EXPECT_EQ(v.rateNum * want.rateDen, want.rateNum * v.rateDen);
        EXPECT_EQ(v.darNum * want.darDen, want.darNum * v.darDen) << v.darNum << ":" << v.darDen;
        if (want.rate) {
            // For VBR the stream's maximum rate is compared when libavformat reports one,
            // otherwise its bit rate.
            EXPECT_EQ(v.maxRate ? v.maxRate : v.bitRate, want.rate);
        }
        if (want.profile >= 0) {
            EXPECT_EQ(v.profile, want.profile);
        }

        const probe::DecodedVideo decoded = probe::DecodeVideo(Path(c.file));
        EXPECT_EQ(decoded.errors, 0);
        EXPECT_EQ(decoded.frames, pictures);
        EXPECT_EQ(frames, static_cast<uint32_t>(pictures));
        // Both counts are per picture, so interlaced video must flag every decoded frame as
        // interlaced and top field first, and progressive video none.
        EXPECT_EQ(decoded.interlaced, want.interlaced ? decoded.frames : 0);
        EXPECT_EQ(decoded.topFieldFirst, want.interlaced ? decoded.frames : 0);
        // GOPs of N pictures, one I picture each, anchors M apart. (Open
        // GOPs after the first begin with the B pictures before their I.)
        const std::string& types = decoded.pictureTypes;
        EXPECT_EQ(types[0], 'I') << types;
        // The number of GOPs is pictures / N rounded up: 30 pictures with N 15 give 2, with N 12
        // give 3, and with N 1 give 30, every picture an I.
        const int gops = (pictures + want.gopSize - 1) / want.gopSize;
        EXPECT_EQ(static_cast<int>(std::count(types.begin(), types.end(), 'I')), gops) << types;
        int run = 0, longest = 0;
        for (char t : types) {
            run = t == 'B' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_EQ(longest, want.bRun) << types;
        EXPECT_EQ(static_cast<int>(probe::GopHeaders(probe::ReadVideoStream(Path(c.file))).size()), gops);
    } else {
        EXPECT_FALSE(media->video);
        EXPECT_EQ(frames, 0u);
    }

    if (c.audio) {
        const AudioWant& want = *c.audio;
        // Sound is read from the separate audio file when there is one, otherwise from the main
        // file.
        const auto audioMedia = probe::Probe(Path(c.audioFile ? c.audioFile : c.file));
        ASSERT_TRUE(audioMedia && audioMedia->audio);
        const probe::Stream& a = *audioMedia->audio;
        EXPECT_EQ(a.codec, want.codec);
        EXPECT_EQ(a.sampleRate, want.sampleRate);
        EXPECT_EQ(a.channels, want.channels);
        if (want.bitrate) {
            EXPECT_EQ(a.bitRate, want.bitrate);
        }
        const probe::DecodedAudio sound = probe::DecodeAudio(Path(c.audioFile ? c.audioFile : c.file));
        EXPECT_EQ(sound.errors, 0);
        // The sound lasts as long as the pictures, up to one layer II frame.
        const double length = double(sound.samples) / want.sampleRate;
        // The lower bound allows 1 ms of rounding. The upper bound allows one extra layer II
        // frame: at 48 kHz, 1152 / 48000 = 0.024 s, so 1.001 s of pictures allows 1.000 to 1.026 s
        // of sound. The same bound is applied to PCM.
        EXPECT_GE(length, seconds - 0.001);
        EXPECT_LE(length, seconds + 1152.0 / want.sampleRate + 0.001);
    } else if (media->audio) {
        ADD_FAILURE() << "unexpected sound";
    }
}

// The Video CD rows show that mode overriding the other records. Audio format 2 and 48000 Hz
// sampling still give MP2 at 44100 Hz, with 352-wide MPEG-1 pictures at 1150000 bit/s. A profile
// of -1 leaves the profile unchecked for MPEG-1.
const RecordCase kCases[] = {
    {"Mpeg2ProgramStream",
     {},
     "clip.m2p",
     "mpeg",
     VideoWant{"mpeg2video", 720, 480, 30000, 1001, 4, 3, true, 6000000, 15, 2, 4},
     nullptr,
     AudioWant{"mp2", 48000, 2, 224000}},
    {"Mpeg1SystemStream",
     {.coding = 1, .convert = 1, .bitrate = 1500000},
     "clip.mpg",
     "mpeg",
     VideoWant{"mpeg1video", 352, 240, 30000, 1001, 0, 0, false, 1500000, 15, 2, -1},
     nullptr,
     AudioWant{"mp2", 48000, 2, 224000}},
    {"VideoCdWhateverTheRecordsSay",
     {.videoCd = 1, .audioFormat = 2},
     "clip.m2p",
     "mpeg",
     VideoWant{"mpeg1video", 352, 240, 30000, 1001, 0, 0, false, 1150000, 15, 2, -1},
     nullptr,
     AudioWant{"mp2", 44100, 2, 224000}},
    {"VideoCdPal",
     {.videoCd = 1, .tv = 1},
     "clip.m2p",
     "mpeg",
     VideoWant{"mpeg1video", 352, 288, 25, 1, 0, 0, false, 1150000, 15, 2, -1},
     nullptr,
     AudioWant{"mp2", 44100, 2, 224000}},
    {"Mpeg2ElementaryVideoPal",
     {.mode = VELTA_CAPTURE_VIDEO, .tv = 1},
     "clip.m2v",
     "mpegvideo",
     VideoWant{"mpeg2video", 720, 576, 25, 1, 4, 3, true, 6000000, 15, 2, 4},
     nullptr,
     std::nullopt},
    {"MpegAudioOnly",
     {.mode = VELTA_CAPTURE_AUDIO, .audioBitrate = 192000},
     "clip.m2a",
     "mp3",
     std::nullopt,
     nullptr,
     AudioWant{"mp2", 48000, 2, 192000}},
    {"PcmMonoOnly",
     {.mode = VELTA_CAPTURE_AUDIO, .audioFormat = 1, .sampling = 44100},
     "clip.wav",
     "wav",
     std::nullopt,
     nullptr,
     AudioWant{"pcm_s16le", 44100, 1, 0}},
    {"Mpeg1ElementaryPairWithPcm",
     {.mode = VELTA_CAPTURE_AUDIO_VIDEO, .coding = 1, .audioFormat = 2, .convert = 1, .bitrate = 1500000},
     "clip.mpv",
     "mpegvideo",
     VideoWant{"mpeg1video", 352, 240, 30000, 1001, 0, 0, false, 1500000, 15, 2, -1},
     "clip.wav",
     AudioWant{"pcm_s16le", 48000, 2, 0}},
    {"Mpeg2HalfWidthWideIntraVbr",
     {.convert = 2, .vbrPeak = 9000000, .gopPattern = 0, .aspect = 3},
     "clip.m2p",
     "mpeg",
     VideoWant{"mpeg2video", 352, 480, 30000, 1001, 16, 9, true, 9000000, 1, 0, 4},
     nullptr,
     AudioWant{"mp2", 48000, 2, 224000}},
    {"Mpeg2ProgramStreamWithPcm",
     {.audioFormat = 2, .tv = 1},
     "clip.m2p",
     "mpeg",
     VideoWant{"mpeg2video", 720, 576, 25, 1, 4, 3, true, 6000000, 15, 2, 4},
     nullptr,
     AudioWant{"pcm_dvd", 48000, 2, 0}},
    {"SimpleProfileHasNoBPictures",
     {.mode = VELTA_CAPTURE_VIDEO, .profile = 88, .m = 3, .n = 12},
     "clip.m2v",
     "mpegvideo",
     VideoWant{"mpeg2video", 720, 480, 30000, 1001, 4, 3, true, 6000000, 12, 0, 5},
     nullptr,
     std::nullopt},
    {"LowLevelQuarterPicture",
     {.mode = VELTA_CAPTURE_VIDEO, .convert = 1, .profile = 74, .bitrate = 3000000, .m = 2, .n = 6},
     "clip.m2v",
     "mpegvideo",
     VideoWant{"mpeg2video", 352, 240, 30000, 1001, 4, 3, false, 3000000, 6, 1, 4},
     nullptr,
     std::nullopt},
};

// Test names come from each row's name, so names must be unique and use only letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Board, RecordingTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class RecordingTest : public BoardTest {};

// A 10-second limit should stop the recording at exactly 300 pictures. During the recording,
// starting again or changing encode parameters is refused, while picture adjustment is accepted.
TEST_F(RecordingTest, TimeLimitStopsAtTheExactPictureAndTheEndComesAfterTheFiles)
{
    REQUIRE_REAL_TIME();
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(1, {}, m_dir);
    const std::string file = Path("clip.m2p");
    CallbackLog::Instance().Watch(file);
    ASSERT_EQ(ENC_Set_Record_Time(1, 10, 1), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_SUCCESS);
    int status = 0;
    ENC_Get_Status(1, &status);
    EXPECT_EQ(status, VELTA_STATUS_RUNNING);
    // While running, both the can-record query and a second start report an invalid state.
    EXPECT_EQ(ENC_Can_Record(1), VELTA_ERROR_INVALID_STATE);
    EXPECT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_ERROR_INVALID_STATE);
    VideoEncodeParameterEx ex{};
    ENC_Get_Video_Encode_Parameter_Ex(1, &ex);
    EXPECT_EQ(ENC_Set_Video_Encode_Parameter_Ex(1, &ex), VELTA_ERROR_INVALID_STATE);
    VideoParameter video{};
    ENC_Get_Video_Parameter(1, &video);
    video.nBrightness = 140; // the picture may be adjusted while recording
    EXPECT_EQ(ENC_Set_Video_Parameter(1, &video), VELTA_SUCCESS);
    video.nTvSystem = 1; // its format may not
    EXPECT_EQ(ENC_Set_Video_Parameter(1, &video), VELTA_ERROR_INVALID_STATE);

    // Status 7 all the while, time growing.
    double last = -1;
    // Each pass waits up to 250 ms for the end, then checks that the time never falls. The status
    // is checked only if no end arrived both before and after reading it, since a recording that
    // ends between the calls can rightly report idle. The 30-second bound stops the loop if no end
    // ever comes.
    while (!CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, std::chrono::milliseconds(250))) {
        double now = 0;
        ENC_Get_Time(1, &now);
        EXPECT_GE(now, last);
        last = now;
        if (!CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, std::chrono::milliseconds(0))) {
            ENC_Get_Status(1, &status);
            if (!CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, std::chrono::milliseconds(0))) {
                EXPECT_EQ(status, VELTA_STATUS_RUNNING);
            }
        }
        ASSERT_LT(last, 30.0);
    }
    // The only callback entry must be the end. It carries the idle status and the file size at
    // that moment, which must equal the size on disk.
    const auto entries = CallbackLog::Instance().Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].status, VELTA_STATUS_IDLE);
    // The file was complete when the end was reported.
    EXPECT_EQ(entries[0].size, static_cast<int64_t>(std::filesystem::file_size(file)));

    uint32_t frames = 0;
    double seconds = 0;
    ENC_Get_Frame_Count(1, &frames);
    ENC_Get_Time(1, &seconds);
    // 10 s at 30 pictures a second is 300 pictures, and 300 × 1001 / 30000 = 10.01 s.
    EXPECT_EQ(frames, 300u);
    EXPECT_NEAR(seconds, 300 * 1001 / 30000.0, 1e-9);
    const probe::DecodedVideo decoded = probe::DecodeVideo(file);
    EXPECT_EQ(decoded.frames, 300);
    EXPECT_EQ(decoded.errors, 0);
    const auto bytes = probe::ReadFile(file);

    // Every GOP header carries the recording's own drop-frame time code.
    const auto gops = probe::GopHeaders(probe::ReadVideoStream(file));
    // 300 pictures in GOPs of 15 give 20 GOPs.
    ASSERT_EQ(gops.size(), 20u);
    for (size_t i = 0; i < gops.size(); ++i) {
        // GOP i starts at picture 15i, so its time code is that picture counted at 30 a second:
        // GOP 3 starts at picture 45, 1 s and 15 frames. Drop-frame counting skips codes only at
        // minute boundaries, so within the first ten seconds it matches a plain count.
        const int frame = static_cast<int>(i) * 15;
        EXPECT_TRUE(gops[i].dropFrame);
        EXPECT_EQ(gops[i].hours, 0);
        EXPECT_EQ(gops[i].minutes, 0);
        EXPECT_EQ(gops[i].seconds, frame / 30) << i;
        EXPECT_EQ(gops[i].frames, frame % 30) << i;
    }
    // Not for streaming: one sequence header at the start.
    EXPECT_EQ(probe::CountStartCodes(bytes, 0xB3), 1);
    ENC_Get_Status(1, &status);
    EXPECT_EQ(status, VELTA_STATUS_IDLE);
    EXPECT_EQ(ENC_Can_Record(1), VELTA_SUCCESS);
}

// With tv 1 and N 12, 25 pictures make GOPs starting at pictures 0, 12 and 24. Time codes count 25
// frames a second without dropping, so the third GOP reads 0 s and 24 frames.
TEST_F(RecordingTest, ClosedStreamingGopsAtPalRateCountWithoutDroppingFrames)
{
    REQUIRE_REAL_TIME();
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(1, {.mode = VELTA_CAPTURE_VIDEO, .tv = 1, .n = 12}, m_dir);
    VideoEncodeParameterEx ex{};
    ENC_Get_Video_Encode_Parameter_Ex(1, &ex);
    ex.nClosedGop = 1;
    ex.nGopComplete = 1;
    ASSERT_EQ(ENC_Set_Video_Encode_Parameter_Ex(1, &ex), VELTA_SUCCESS);
    RecordFor(1, VELTA_CAPTURE_VIDEO, 1);
    const auto bytes = probe::ReadFile(Path("clip.m2v"));
    // An elementary video file is scanned directly, with no demultiplexing.
    const auto gops = probe::GopHeaders(bytes);
    ASSERT_EQ(gops.size(), 3u); // 25 pictures in GOPs of 12
    for (size_t i = 0; i < gops.size(); ++i) {
        EXPECT_FALSE(gops[i].dropFrame);
        EXPECT_TRUE(gops[i].closed);
        EXPECT_EQ(gops[i].seconds * 25 + gops[i].frames, static_cast<int>(i) * 12);
    }
    // Here a sequence header must open each of the three GOPs, unlike the single header of the
    // default recording.
    EXPECT_EQ(probe::CountStartCodes(bytes, 0xB3), 3);
    EXPECT_EQ(probe::DecodeVideo(Path("clip.m2v")).errors, 0);
}

// Each row sets the MPEG audio encode record and the mode value the frame headers must carry.
struct Layer2Case {
    const char* name;
    // The record is filled by position, so its values must follow AudioEncodeParameter's declared
    // field order.
    AudioEncodeParameter record;
    // A value of 1 accepts frames coded as 0 or 1, since joint stereo coding may leave some frames
    // coded as plain stereo.
    int expectedMode; // as the frame header codes it
};

class Layer2Flags : public BoardTest, public ::testing::WithParamInterface<Layer2Case> {};

TEST_P(Layer2Flags, EveryFrameHeaderCarriesThem)
{
    REQUIRE_REAL_TIME();
    const Layer2Case& c = GetParam();
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(1, {.mode = VELTA_CAPTURE_AUDIO}, m_dir);
    ASSERT_EQ(ENC_Set_Audio_Encode_Parameter(1, &c.record), VELTA_SUCCESS);
    RecordFor(1, VELTA_CAPTURE_AUDIO, 1);
    const auto headers = probe::Layer2Headers(probe::ReadFile(Path("clip.m2a")));
    ASSERT_GE(headers.size(), 40u); // a second at 48 kHz is 41.7 frames
    for (const auto& h : headers) {
        // An ASSERT in this loop stops at the first frame that differs, instead of reporting every
        // frame.
        ASSERT_EQ(h.crc, c.record.nProtection == 1);
        ASSERT_EQ(h.bitrateKbps * 1000, c.record.nBitrate);
        // Joint stereo coding is used in the frames that need it.
        if (c.expectedMode == 1) {
            ASSERT_TRUE(h.mode == 0 || h.mode == 1);
        } else {
            ASSERT_EQ(h.mode, c.expectedMode);
        }
        ASSERT_EQ(h.copyright, c.record.nCopyright == 1);
        ASSERT_EQ(h.original, c.record.nOriginal == 1);
        ASSERT_EQ(h.emphasis, c.record.nEmphasis);
    }
    // Protected frames pass the decoder's CRC check.
    const probe::DecodedAudio sound = probe::DecodeAudio(Path("clip.m2a"));
    EXPECT_EQ(sound.errors, 0);
    // The frames together must hold more than one second of samples at 48 kHz.
    EXPECT_GT(headers.size() * 1152, 48000u);
    // FFmpeg's demuxer may pass over a leading frame whose coding mode differs
    // from the ones after it (a silent first frame under joint stereo).
    EXPECT_GE(sound.samples, static_cast<int64_t>(headers.size() - 1) * 1152);
}

const Layer2Case kLayer2Cases[] = {
    {"StereoCrcCopyright", {2, 1, 224000, 0, 0, 1, 0, 0}, 0},
    {"JointStereoOriginalEmphasis", {2, 0, 256000, 3, 0, 0, 1, 1}, 1},
    {"DualChannelCrcEmphasis", {2, 1, 192000, 2, 0, 1, 1, 3}, 2},
    {"MonoCrc", {2, 1, 128000, 1, 0, 0, 0, 0}, 3},
};

INSTANTIATE_TEST_SUITE_P(Board, Layer2Flags, ::testing::ValuesIn(kLayer2Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordingTest, InputAdjustmentIsRecordedAndOverlayAdjustmentIsNot)
{
    REQUIRE_REAL_TIME();
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    // Clears the log, sets the input brightness and the overlay brightness, and records one second
    // of video into the same clip.m2v, overwriting it each time. It returns the mean of the
    // decoded upper luma values, or 0 if there are none.
    auto recordLuma = [&](int brightness, int overlayBrightness) {
        CallbackLog::Instance().Clear();
        VideoParameter video{};
        ENC_Get_Video_Parameter(1, &video);
        video.nBrightness = brightness;
        EXPECT_EQ(ENC_Set_Video_Parameter(1, &video), VELTA_SUCCESS);
        OverlayParameter overlay{overlayBrightness, 64, 64};
        EXPECT_EQ(ENC_Set_Overlay_Parameter(1, &overlay), VELTA_SUCCESS);
        RecordFor(1, VELTA_CAPTURE_VIDEO, 1);
        const probe::DecodedVideo decoded = probe::DecodeVideo(Path("clip.m2v"));
        EXPECT_EQ(decoded.frames, 30);
        double sum = 0;
        for (double luma : decoded.upperLuma)
            sum += luma;
        return decoded.upperLuma.empty() ? 0.0 : sum / decoded.upperLuma.size();
    };
    // Configure must come before the first call, since each call records with whatever is
    // configured.
    Configure(1, {.mode = VELTA_CAPTURE_VIDEO, .convert = 1}, m_dir);
    const double neutral = recordLuma(128, 128);
    const double brighter = recordLuma(188, 128);
    const double previewOnly = recordLuma(128, 255);
    // Raising the input brightness from 128 to 188 should lift the recorded luma by about 60
    // (within 8). Raising the overlay brightness to 255 should leave the recording within 1 of the
    // neutral level.
    EXPECT_NEAR(brighter - neutral, 60.0, 8.0);
    EXPECT_NEAR(previewOnly, neutral, 1.0);
}

TEST_F(RecordingTest, EncodeFileOverridesTheRecordWhenRecording)
{
    REQUIRE_REAL_TIME();
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(1, {.mode = VELTA_CAPTURE_VIDEO, .convert = 1}, m_dir);
    const std::string file = Path("params.vep");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the board is given its path.
    std::ofstream(file) << "Bitrate=2000000\nPicturePerGop=10\nPictureInterval=1\n";
    ASSERT_EQ(ENC_Set_Video_Encode_File(1, file.c_str()), VELTA_SUCCESS);
    RecordFor(1, VELTA_CAPTURE_VIDEO, 1);
    const auto media = probe::Probe(Path("clip.m2v"));
    ASSERT_TRUE(media && media->video);
    EXPECT_EQ(media->video->maxRate, 2000000);
    EXPECT_EQ(probe::DecodeVideo(Path("clip.m2v")).pictureTypes, "IPPPPPPPPPIPPPPPPPPPIPPPPPPPPP");
}

// The 180-second limit is far away, so stopping after 1.2 s (about 36 pictures) must end the
// recording. Every counted picture must then be in the file, and the time must equal the pictures
// at 30000/1001.
TEST_F(RecordingTest, StopEndsTheRecordingWithEveryPictureInTheFile)
{
    REQUIRE_REAL_TIME();
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(1, {.convert = 1}, m_dir);
    ASSERT_EQ(ENC_Set_Record_Time(1, 180, 0), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_SUCCESS);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_EQ(ENC_Stop(1), VELTA_SUCCESS);
    ASSERT_TRUE(CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, std::chrono::seconds(20)));
    EXPECT_EQ(ENC_Stop(1), VELTA_ERROR_INVALID_STATE);
    // lost starts at 1, so a call that writes nothing fails the zero check.
    uint32_t frames = 0, lost = 1;
    double seconds = 0;
    ENC_Get_Frame_Count(1, &frames);
    ENC_Get_Lost_Frame_Count(1, &lost);
    ENC_Get_Time(1, &seconds);
    EXPECT_GT(frames, 20u);
    EXPECT_EQ(lost, 0u);
    EXPECT_NEAR(seconds, frames * 1001 / 30000.0, 1e-9);
    EXPECT_EQ(probe::DecodeVideo(Path("clip.m2p")).frames, static_cast<int>(frames));
}

TEST_F(RecordingTest, TerminateCompletesARunningRecordingWithoutAnEnd)
{
    REQUIRE_REAL_TIME();
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(1, {.mode = VELTA_CAPTURE_AUDIO_VIDEO, .audioFormat = 2, .convert = 1}, m_dir);
    ASSERT_EQ(ENC_Set_Record_Time(1, 60, 1), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_AUDIO_VIDEO), VELTA_SUCCESS);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_EQ(ENC_Terminate(1), VELTA_SUCCESS);
    m_open.clear();
    // Terminate ends the session without an end callback, but the pictures and PCM sound written
    // so far must decode. The sound length must be within 50 ms of the video length.
    EXPECT_TRUE(CallbackLog::Instance().Entries().empty());
    const probe::DecodedVideo decoded = probe::DecodeVideo(Path("clip.m2v"));
    EXPECT_EQ(decoded.errors, 0);
    EXPECT_GT(decoded.frames, 15);
    const probe::DecodedAudio sound = probe::DecodeAudio(Path("clip.wav"));
    EXPECT_NEAR(double(sound.samples) / 48000, decoded.frames * 1001 / 30000.0, 0.05);
    // The next session starts fresh.
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    // frames starts at 1, so an unwritten count cannot pass as the reset value of 0.
    uint32_t frames = 1;
    ENC_Get_Frame_Count(1, &frames);
    EXPECT_EQ(frames, 0u);
}

// Layer 1 sound makes system and audio recordings unsupported, and mode 4 is a bad parameter. None
// of these refusals starts a recording or writes a program stream, yet a video-only recording
// still works.
TEST_F(RecordingTest, LayerOneIsRefusedWhenTheRecordingNeedsSound)
{
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(1, {}, m_dir);
    AudioEncodeParameter ae{};
    ENC_Get_Audio_Encode_Parameter(1, &ae);
    ae.nLayer = 1;
    ae.nBitrate = 384000;
    ASSERT_EQ(ENC_Set_Audio_Encode_Parameter(1, &ae), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_ERROR_UNSUPPORTED);
    EXPECT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_AUDIO), VELTA_ERROR_UNSUPPORTED);
    EXPECT_EQ(ENC_Record_Movie(1, 4), VELTA_ERROR_BAD_PARAM);
    int status = 0;
    ENC_Get_Status(1, &status);
    EXPECT_EQ(status, VELTA_STATUS_IDLE);
    EXPECT_TRUE(std::filesystem::is_empty(m_dir) || !std::filesystem::exists(Path("clip.m2p")));
    // Pictures alone do not need it.
    RecordFor(1, VELTA_CAPTURE_VIDEO, 1);
    EXPECT_TRUE(std::filesystem::exists(Path("clip.m2v")));
}

// A path inside a folder that does not exist is accepted when set. The failure comes at the start
// of recording as a system error, and the encoder stays idle.
TEST_F(RecordingTest, AFileThatCannotBeMadeIsASystemError)
{
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_SYSTEM, Path("no/such/folder/clip.m2p").c_str()), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_ERROR_SYSTEM_ERROR);
    int status = 0;
    ENC_Get_Status(1, &status);
    EXPECT_EQ(status, VELTA_STATUS_IDLE);
}

} // namespace
