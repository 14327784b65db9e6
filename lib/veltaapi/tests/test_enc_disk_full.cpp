// A full disk in every recording form, simulated (VELTA_SIM diskfull=) and
// real (a small tmpfs, when the tests may mount one): the recording stops
// with error 37, every file it leaves plays, and the figures describe what
// the files hold. A disk too small for one GOP leaves nothing behind and
// destroys nothing that was there.
#include "BoardFixture.h"
#include "MediaProbe.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>

namespace {

namespace fs = std::filesystem;

struct Form {
    const char* name;
    int mode;
    int audioFormat; // 0 layer II, 2 PCM
    int coding;      // 1 MPEG-1, 2 MPEG-2
    bool vcd;
    int convertType; // 0 720 pictures, 1 352
    int sampling;
    std::vector<const char*> files;
};

// DVD form: 720 x 480 MPEG-2 at 48 kHz; a plain program stream at 44.1 kHz.
const Form kDvd{"Dvd", VELTA_CAPTURE_SYSTEM, 0, 2, false, 0, 48000, {"clip.m2p"}};
const Form kPlainProgram{"PlainProgram", VELTA_CAPTURE_SYSTEM, 0, 2, false, 1, 44100, {"clip.m2p"}};
const Form kLpcmProgram{"LpcmProgram", VELTA_CAPTURE_SYSTEM, 2, 2, false, 1, 48000, {"clip.m2p"}};
const Form kMpeg1System{"Mpeg1System", VELTA_CAPTURE_SYSTEM, 0, 1, false, 1, 44100, {"clip.mpg"}};
const Form kVideoCd{"VideoCd", VELTA_CAPTURE_SYSTEM, 0, 1, true, 1, 44100, {"clip.mpg"}};
const Form kVideoAndWav{"VideoAndWav", VELTA_CAPTURE_AUDIO_VIDEO, 2, 2, false, 1, 48000, {"clip.m2v", "clip.wav"}};
const Form kElementary{"Elementary", VELTA_CAPTURE_AUDIO_VIDEO, 0, 1, false, 1, 48000, {"clip.mpv", "clip.mpa"}};
const Form kWav{"Wav", VELTA_CAPTURE_AUDIO, 2, 2, false, 1, 48000, {"clip.wav"}};
const Form kLayer2{"Layer2", VELTA_CAPTURE_AUDIO, 0, 2, false, 1, 48000, {"clip.m2a"}};
const Form kVideo{"Video", VELTA_CAPTURE_VIDEO, 0, 2, false, 0, 48000, {"clip.m2v"}};

class DiskFullTest : public BoardTest {
protected:
    void TearDown() override
    {
        if (!m_mount.empty())
            ::umount2(m_mount.c_str(), MNT_DETACH);
        BoardTest::TearDown();
    }

    // A tmpfs of `bytes` in the scratch folder; empty (and the reason in
    // m_why) when this process may not mount one.
    std::string MountSmallDisk(int64_t bytes)
    {
        const std::string dir = Path("small");
        fs::create_directory(dir);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_why =
                std::string("cannot mount a tmpfs here (") + std::strerror(errno) + "); the real full disk needs root";
            return {};
        }
        m_mount = dir;
        return dir;
    }

    void Configure(const Form& form, const std::string& dir)
    {
        VideoEncodeParameterEx ex{};
        ASSERT_EQ(ENC_Get_Video_Encode_Parameter_Ex(1, &ex), VELTA_SUCCESS);
        ex.nCodingMode = form.coding;
        ex.nConvertType = form.convertType;
        ex.nImageWidth = static_cast<int16_t>(form.convertType == 0 ? 720 : 352);
        ex.nImageHeight = static_cast<int16_t>(form.convertType == 0 ? 480 : 240);
        ASSERT_EQ(ENC_Set_Video_Encode_Parameter_Ex(1, &ex), VELTA_SUCCESS);
        AudioParameter audio{};
        ASSERT_EQ(ENC_Get_Audio_Parameter(1, &audio), VELTA_SUCCESS);
        audio.nSamplingFrequency = form.sampling;
        ASSERT_EQ(ENC_Set_Audio_Parameter(1, &audio), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_VideoCD_Mode(1, form.vcd ? 1 : 0), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_Audio_Format(1, form.audioFormat), VELTA_SUCCESS);
        const char* system = form.coding == 1 ? "clip.mpg" : "clip.m2p";
        const char* video = form.coding == 1 ? "clip.mpv" : "clip.m2v";
        const char* audioFile = form.audioFormat ? "clip.wav" : (form.coding == 1 ? "clip.mpa" : "clip.m2a");
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_SYSTEM, (dir + "/" + system).c_str()), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_VIDEO, (dir + "/" + video).c_str()), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_AUDIO, (dir + "/" + audioFile).c_str()), VELTA_SUCCESS);
    }

    // Records until the end event; the errors reported before it, lost
    // pictures of a slow machine left out.
    std::vector<int> Record(const Form& form, int limitSeconds)
    {
        CallbackLog::Instance().Clear();
        EXPECT_EQ(ENC_Set_Record_Time(1, limitSeconds, 1), VELTA_SUCCESS);
        EXPECT_EQ(ENC_Init_Movie(1), VELTA_SUCCESS);
        const int rc = ENC_Record_Movie(1, form.mode);
        EXPECT_EQ(rc, VELTA_SUCCESS);
        if (rc != VELTA_SUCCESS)
            return {rc};
        EXPECT_TRUE(CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, std::chrono::seconds(limitSeconds + 15)));
        std::vector<int> errors;
        for (const auto& e : CallbackLog::Instance().Entries())
            if (!e.event && e.code != VELTA_ERROR_EVENT_VIDEO_ENCODER_OVERRUN_STATE)
                errors.push_back(e.code);
        return errors;
    }

    // The figures of the last recording against its files: every file
    // decodes cleanly, the pictures are the frame count, the time is what
    // the pictures last or (without pictures) what the sound lasts.
    void ExpectFiguresMatchFiles(const Form& form, const std::string& dir)
    {
        double seconds = 0;
        uint32_t frames = 0;
        ASSERT_EQ(ENC_Get_Time(1, &seconds), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Get_Frame_Count(1, &frames), VELTA_SUCCESS);
        const double picture = 1001.0 / 30000.0;
        for (const char* name : form.files) {
            const std::string file = dir + "/" + name;
            SCOPED_TRACE(file);
            const auto media = probe::Probe(file);
            ASSERT_TRUE(media);
            if (media->video) {
                const probe::DecodedVideo video = probe::DecodeVideo(file);
                EXPECT_EQ(video.errors, 0);
                EXPECT_GT(video.frames, 0);
                EXPECT_EQ(video.frames, static_cast<int>(frames));
                EXPECT_NEAR(seconds, video.frames * picture, 1e-6);
            }
            if (media->audio) {
                const probe::DecodedAudio sound = probe::DecodeAudio(file);
                EXPECT_EQ(sound.errors, 0);
                ASSERT_GT(sound.samples, 0);
                const double held = double(sound.samples) / sound.sampleRate;
                const bool wav = media->audio->codec.rfind("pcm_", 0) == 0 && !media->video;
                if (wav)
                    // Cut at any sample: the sound of the recording's
                    // pictures, to the sample.
                    EXPECT_NEAR(held, seconds, 1.0 / sound.sampleRate) << "sound " << held << " s, time " << seconds;
                else if (!media->video)
                    // Layer II comes in frames of 1152 samples.
                    EXPECT_NEAR(held, seconds, 0.08) << "sound " << held << " s, time " << seconds;
                else
                    // The multiplexer holds the sound back behind the
                    // pictures it goes with (a buffer of half a second at
                    // most); cut at a GOP, the sound ends that much earlier.
                    EXPECT_TRUE(held <= seconds + 0.03 && held >= seconds - 0.5)
                        << "sound " << held << " s, time " << seconds;
            }
        }
    }

    std::string m_mount;
    std::string m_why;
};

struct Trial {
    Form form;
    int64_t bytes; // what the disk holds
};

class DiskFullTrials : public DiskFullTest, public ::testing::WithParamInterface<Trial> {};

// The same trials on a simulated and on a real full disk.
TEST_P(DiskFullTrials, SimulatedStopsCleanlyWithPlayableFilesAndHonestFigures)
{
    REQUIRE_REAL_TIME();
    const Trial& t = GetParam();
    SetSim("diskfull=" + std::to_string(t.bytes));
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(t.form, m_dir);
    EXPECT_EQ(Record(t.form, 20), std::vector<int>{VELTA_ERROR_DISK_FULL});
    ExpectFiguresMatchFiles(t.form, m_dir);
    int64_t total = 0;
    for (const char* name : t.form.files)
        total += static_cast<int64_t>(fs::file_size(Path(name)));
    EXPECT_LE(total, t.bytes);
    EXPECT_EQ(ENC_Can_Record(1), VELTA_SUCCESS);
}

TEST_P(DiskFullTrials, RealStopsCleanlyWithPlayableFilesAndHonestFigures)
{
    REQUIRE_REAL_TIME();
    const Trial& t = GetParam();
    const std::string dir = MountSmallDisk(t.bytes);
    if (dir.empty())
        GTEST_SKIP() << m_why;
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(t.form, dir);
    EXPECT_EQ(Record(t.form, 20), std::vector<int>{VELTA_ERROR_DISK_FULL});
    ExpectFiguresMatchFiles(t.form, dir);
    EXPECT_EQ(ENC_Can_Record(1), VELTA_SUCCESS);
}

// One to three seconds of each form.
INSTANTIATE_TEST_SUITE_P(Board, DiskFullTrials,
                         ::testing::Values(Trial{kDvd, 1500000}, Trial{kPlainProgram, 900000},
                                           Trial{kLpcmProgram, 1200000}, Trial{kMpeg1System, 1000000},
                                           Trial{kVideoCd, 400000}, Trial{kVideoAndWav, 1200000},
                                           Trial{kElementary, 1000000}, Trial{kWav, 400000}, Trial{kLayer2, 60000},
                                           Trial{kVideo, 1500000}),
                         [](const auto& info) { return std::string(info.param.form.name); });

class TooSmallForOneGop : public DiskFullTest, public ::testing::WithParamInterface<Form> {};

// Room for the headers but not for one GOP (half a second of any form):
// nothing playable could be kept. The recording says so with the error,
// counts nothing, and leaves the files of that name as they were: an earlier
// recording whole, a name that was free still free.
TEST_P(TooSmallForOneGop, LeavesNoStubAndKeepsTheEarlierRecording)
{
    REQUIRE_REAL_TIME();
    const Form& form = GetParam();
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(form, m_dir);
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier recording" : "on a free name");
        std::vector<std::vector<uint8_t>> before;
        if (earlier) {
            unsetenv("VELTA_SIM");
            EXPECT_EQ(Record(form, 1), std::vector<int>{});
            for (const char* name : form.files)
                before.push_back(probe::ReadFile(Path(name)));
        }
        SetSim("diskfull=3000");
        EXPECT_EQ(Record(form, 10), std::vector<int>{VELTA_ERROR_DISK_FULL});
        double seconds = -1;
        uint32_t frames = 1;
        ENC_Get_Time(1, &seconds);
        ENC_Get_Frame_Count(1, &frames);
        EXPECT_EQ(seconds, 0.0);
        EXPECT_EQ(frames, 0u);
        for (size_t i = 0; i < form.files.size(); ++i) {
            const std::string file = Path(form.files[i]);
            if (earlier)
                EXPECT_EQ(probe::ReadFile(file), before[i]) << file;
            else
                EXPECT_FALSE(fs::exists(file)) << file << " holds " << fs::file_size(file) << " bytes";
        }
        // Nothing else is left in the folder either.
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir))
            ++entries;
        EXPECT_LE(entries, earlier ? form.files.size() + 1 : 1u); // + the settings folder
    }
}

INSTANTIATE_TEST_SUITE_P(Board, TooSmallForOneGop,
                         ::testing::Values(kDvd, kPlainProgram, kMpeg1System, kVideoCd, kVideoAndWav, kElementary, kWav,
                                           kLayer2, kVideo),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
