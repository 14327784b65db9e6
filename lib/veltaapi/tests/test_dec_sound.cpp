// Playback with sound: a private PulseAudio server with a null sink stands in
// for the sound card, and what reaches the sink is recorded from its monitor,
// so that levels and mute are checked on the samples themselves. Skipped when
// PulseAudio is not installed.
#include "VeltaApi.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Session number for every DEC_ call in this file.
constexpr int kSession = 3;

// Guards g_nEvents, which the callback changes on the library's thread while WaitForEnd reads it.
std::mutex g_mutex;
std::condition_variable g_wake;
// Counts only end events; each test sets it back to 0 before another play so WaitForEnd waits for
// that play's end.
int g_nEvents = 0;

void OnEvent(int32_t, int32_t code)
{
    std::lock_guard lock(g_mutex);
    if (code == VELTA_EVENT_END)
        ++g_nEvents;
    // Other event codes still wake a waiter, which finds the count unchanged and waits on.
    g_wake.notify_all();
}

// A helper process that ends with this one, however this one ends.
pid_t Spawn(const std::vector<std::string>& args)
{
    // The argument vector is built before fork, so the child only has to make system calls before
    // exec.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before PR_SET_PDEATHSIG took hold, the child is already orphaned and
        // quits at once.
        if (::getppid() != parent)
            ::_exit(1);
        // The helper's output and errors go to /dev/null; 127 reports an exec failure, as shells
        // do.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // -1 when fork fails, which Stop ignores.
    return pid;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // Waiting reaps the child and, for the recorder, makes sure its file is complete before it is
    // read.
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Root mean square per channel in 16-bit sample units; a full-scale sine gives about 23170.
struct Loudness {
    double dLeft = 0;
    double dRight = 0;
};

class DecSound : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // Without both tools s_bReady stays false and SetUp skips every test.
        if (std::system("command -v pulseaudio >/dev/null && command -v parec >/dev/null") != 0)
            return;
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_dec_sound";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static QApplication app(argc, argv);
        }
        s_dir = fs::temp_directory_path() / ("velta_sound_" + std::to_string(::getpid()));
        fs::create_directories(s_dir);
        // The directory is made private to the owner before it serves as the server's runtime
        // directory.
        fs::permissions(s_dir, fs::perms::owner_all, fs::perm_options::replace);
        const std::string socket = (s_dir / "native").string();
        // The server and every client of this process meet on a private socket.
        setenv("XDG_RUNTIME_DIR", s_dir.c_str(), 1);
        // Set in this process's environment, so the library's sound clients and the spawned pactl
        // and parec all reach the private server.
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        setenv("PULSE_CONFIG_PATH", s_dir.c_str(), 1);
        setenv("PULSE_STATE_PATH", s_dir.c_str(), 1);
        // -n loads no default configuration: only the private socket with anonymous access and a
        // 48 kHz stereo null sink; an idle time of -1 keeps the server up between plays.
        s_server = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                          "--log-target=file:" + (s_dir / "pulse.log").string(),
                          "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                          "--load=module-null-sink sink_name=velta_null rate=48000 channels=2"});
        // Up to 100 tries 50 ms apart, about 5 s, for pactl to reach the server.
        for (int i = 0; i < 100 && s_server > 0; ++i) {
            if (std::system("pactl info >/dev/null 2>&1") == 0) {
                s_bReady = true;
                break;
            }
            std::this_thread::sleep_for(50ms);
        }
        // Without a server no files are made, and TearDownTestSuite still stops the spawned
        // process.
        if (!s_bReady)
            return;
        const std::string make = "ffmpeg -nostdin -v error -y -threads 1 ";
        // A steady 1 kHz tone, loud in both channels.
        std::system((make
                     + "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=1.2 -ac 2 "
                       "-c:a mp2 -b:a 224k -f mp2 "
                     + (s_dir / "tone.mpa").string())
                        .c_str());
        // Two seconds of test pattern at 29.97 pictures per second with the tone, as a program
        // stream.
        std::system((make
                     + "-f lavfi -i testsrc=size=352x240:rate=30000/1001:duration=2 "
                       "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=2 -ac 2 "
                       "-c:v mpeg2video -b:v 2M -c:a mp2 -b:a 224k -f vob "
                     + (s_dir / "av.m2p").string())
                        .c_str());
        // Left at half scale (-6 dBFS), right silent.
        std::system((make
                     + "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*1000*t)|0:s=48000:d=1.5\" "
                       "-c:a pcm_s16le "
                     + (s_dir / "left.wav").string() + " && " + make + "-i " + (s_dir / "left.wav").string()
                     + " -c:a mp2 -b:a 224k -f mp2 " + (s_dir / "left.mpa").string())
                        .c_str());
    }
    static void TearDownTestSuite()
    {
        // Stop ignores the -1 left when no server was spawned.
        Stop(s_server);
        if (!s_dir.empty())
            fs::remove_all(s_dir);
    }

protected:
    void SetUp() override
    {
        // SetUp also resets the end count, so each test starts from 0.
        if (!s_bReady)
            GTEST_SKIP() << "no PulseAudio to play into";
        g_nEvents = 0;
        ASSERT_EQ(DEC_Set_Callback(kSession, OnEvent, nullptr), VELTA_SUCCESS);
        ASSERT_EQ(DEC_Initialize(kSession), VELTA_SUCCESS);
    }
    void TearDown() override
    {
        // Only a session SetUp initialised is terminated.
        if (s_bReady)
            DEC_Terminate(kSession);
    }

    static bool WaitForEnd(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(g_mutex);
        // True as soon as an end has been counted; false when the limit passes first.
        return g_wake.wait_for(lock, limit, [] { return g_nEvents > 0; });
    }

    // Plays a file to its end while recording the sink; the loudness of each
    // channel over the steady middle of the recording.
    Loudness PlayAndRecord(const std::string& name)
    {
        const fs::path raw = s_dir / "recorded.raw";
        fs::remove(raw);
        // The recorder starts first and gets 300 ms to connect, so the start of the sound is
        // captured.
        const pid_t recorder = Spawn({"parec", "-d", "velta_null.monitor", "--raw", "--format=s16le", "--rate=48000",
                                      "--channels=2", "--latency-msec=20", raw.string()});
        std::this_thread::sleep_for(300ms);
        FileInfoRecord info{};
        // Failures are only recorded, so the recorder is still stopped and the recording measured.
        EXPECT_EQ(DEC_Set_Movie_File_Ex(kSession, (s_dir / name).c_str(), &info), VELTA_SUCCESS);
        EXPECT_EQ(DEC_Play(kSession), VELTA_SUCCESS);
        EXPECT_TRUE(WaitForEnd(10s));
        // 300 ms after the end lets the tail reach the monitor before recording stops.
        std::this_thread::sleep_for(300ms);
        Stop(recorder);

        // Interleaved 16-bit stereo: the file's byte count halved gives samples, left and right
        // alternating; an absent file gives an empty vector.
        std::vector<int16_t> pcm(fs::exists(raw) ? fs::file_size(raw) / 2 : 0);
        std::ifstream(raw, std::ios::binary)
            .read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
        // The loudest quarter-second window per channel: where the tone played.
        Loudness loudness;
        // 12000 frames is 0.25 s at 48 kHz, 24000 interleaved values; each step of 12000 values
        // moves 6000 frames, half a window.
        const size_t nWindow = 48000 / 4;
        for (size_t start = 0; start + nWindow * 2 <= pcm.size(); start += nWindow / 2 * 2) {
            double dLeft = 0, dRight = 0;
            for (size_t i = start; i < start + nWindow * 2; i += 2) {
                dLeft += double(pcm[i]) * pcm[i];
                dRight += double(pcm[i + 1]) * pcm[i + 1];
            }
            // E.g. a half-scale sine (peak 16384) gives about 11585.
            loudness.dLeft = std::max(loudness.dLeft, std::sqrt(dLeft / nWindow));
            loudness.dRight = std::max(loudness.dRight, std::sqrt(dRight / nWindow));
        }
        return loudness;
    }

    static fs::path s_dir;
    static pid_t s_server;
    static bool s_bReady;
};

fs::path DecSound::s_dir;
pid_t DecSound::s_server = -1;
bool DecSound::s_bReady = false;

TEST_F(DecSound, SoundReachesTheDeviceAtTheLevelsSet)
{
    const Loudness full = PlayAndRecord("tone.mpa");
    // Above 1000 means clearly audible in both channels.
    EXPECT_GT(full.dLeft, 1000);
    EXPECT_GT(full.dRight, 1000);

    // Left only.
    DecAudioParameter levels{0, 255, 0};
    // Judging by this test's own notes, the three values are mute, left level and right level, 255
    // being full.
    ASSERT_EQ(DEC_Set_Audio_Parameter(kSession, &levels), VELTA_SUCCESS);
    g_nEvents = 0;
    const Loudness left = PlayAndRecord("tone.mpa");
    // Within 10% of full: the left channel is unchanged.
    EXPECT_NEAR(left.dLeft, full.dLeft, full.dLeft * 0.1);
    EXPECT_LT(left.dRight, 50);

    // Half level on the right, then mute.
    levels = {0, 255, 128};
    ASSERT_EQ(DEC_Set_Audio_Parameter(kSession, &levels), VELTA_SUCCESS);
    g_nEvents = 0;
    const Loudness half = PlayAndRecord("tone.mpa");
    // 128/255 is about 0.502: with a full-level right channel of 8000 the check expects about
    // 4016, give or take 800.
    EXPECT_NEAR(half.dRight, full.dRight * 128 / 255, full.dRight * 0.1);

    levels = {1, 255, 255};
    ASSERT_EQ(DEC_Set_Audio_Parameter(kSession, &levels), VELTA_SUCCESS);
    g_nEvents = 0;
    // Muted, both channels stay below 50 though both levels are full.
    const Loudness muted = PlayAndRecord("tone.mpa");
    EXPECT_LT(muted.dLeft, 50);
    EXPECT_LT(muted.dRight, 50);
}

TEST_F(DecSound, MetersReportThePeakOfWhatIsHeard)
{
    // Muted: the flag says so, the levels still describe the signal.
    for (const int nMute : {0, 1}) {
        // Both passes play the file with the left channel at half scale and the right silent.
        DecAudioParameter levels{nMute, 255, 255};
        ASSERT_EQ(DEC_Set_Audio_Parameter(kSession, &levels), VELTA_SUCCESS);
        g_nEvents = 0;
        FileInfoRecord info{};
        ASSERT_EQ(DEC_Set_Movie_File_Ex(kSession, (s_dir / "left.mpa").c_str(), &info), VELTA_SUCCESS);
        VeltaAudioLevels meter{};
        ASSERT_EQ(DEC_Get_Audio_Levels(kSession, &meter), VELTA_SUCCESS);
        // The sound flag is clear while a file is only loaded.
        EXPECT_EQ(meter.nFlags & VELTA_LEVELS_SOUND, 0); // loaded, not playing
        ASSERT_EQ(DEC_Play(kSession), VELTA_SUCCESS);
        int32_t nLoudestLeft = VELTA_LEVEL_SILENCE, nLoudestRight = VELTA_LEVEL_SILENCE;
        std::vector<uint32_t> updates;
        // Polls every 10 ms until the end is reported, ignoring readings taken while no sound
        // plays.
        while (!WaitForEnd(10ms)) {
            ASSERT_EQ(DEC_Get_Audio_Levels(kSession, &meter), VELTA_SUCCESS);
            if (!(meter.nFlags & VELTA_LEVELS_SOUND))
                continue;
            // The muted flag follows the setting, yet the peaks keep describing the signal.
            EXPECT_EQ((meter.nFlags & VELTA_LEVELS_MUTED) != 0, nMute == 1);
            nLoudestLeft = std::max(nLoudestLeft, meter.nPeakLeft);
            nLoudestRight = std::max(nLoudestRight, meter.nPeakRight);
            if (updates.empty() || updates.back() != meter.nUpdate)
                updates.push_back(meter.nUpdate);
        }
        // Half scale is -6.02 dBFS; layer II coding moves a peak a little.
        EXPECT_NEAR(nLoudestLeft, -602, 100) << "mute " << nMute;
        // Peaks are in hundredths of a dB: -602 is -6.02 dBFS, and -6000 means the right channel
        // stays below -60 dB.
        EXPECT_LT(nLoudestRight, -6000) << "mute " << nMute;
        // 1.5 s of sound in 50 ms blocks: many distinct updates, in order.
        EXPECT_GE(updates.size(), 10u);
        // The update counter never goes back between readings.
        EXPECT_TRUE(std::is_sorted(updates.begin(), updates.end()));
        ASSERT_EQ(DEC_Get_Audio_Levels(kSession, &meter), VELTA_SUCCESS);
        EXPECT_EQ(meter.nFlags & VELTA_LEVELS_SOUND, 0); // ended
        // After the end the peak returns to the silence level.
        EXPECT_EQ(meter.nPeakLeft, VELTA_LEVEL_SILENCE);
    }
}

TEST_F(DecSound, PictureAndSoundPlayOnTheSoundClock)
{
    FileInfoRecord info{};
    ASSERT_EQ(DEC_Set_Movie_File_Ex(kSession, (s_dir / "av.m2p").c_str(), &info), VELTA_SUCCESS);
    ASSERT_EQ(DEC_Play(kSession), VELTA_SUCCESS);
    // The position only moves forward while playing, and stands while paused.
    double dLast = 0;
    bool bMoved = false;
    // 40 readings 20 ms apart cover about 0.8 s; none may be lower than the one before.
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(20ms);
        double d = -1;
        ASSERT_EQ(DEC_Get_Time(kSession, &d), VELTA_SUCCESS);
        EXPECT_GE(d, dLast);
        bMoved = bMoved || d > 0;
        dLast = d;
    }
    EXPECT_TRUE(bMoved);
    ASSERT_EQ(DEC_Pause(kSession), VELTA_SUCCESS);
    double dPaused = -1, dLater = -1;
    DEC_Get_Time(kSession, &dPaused);
    std::this_thread::sleep_for(300ms);
    DEC_Get_Time(kSession, &dLater);
    // A paused position must stay exactly the same.
    EXPECT_EQ(dPaused, dLater);
    // Seeking while paused, then resuming, plays the last half second to the end.
    ASSERT_EQ(DEC_Seek(kSession, 1500), VELTA_SUCCESS);
    ASSERT_EQ(DEC_Resume(kSession), VELTA_SUCCESS);
    EXPECT_TRUE(WaitForEnd(10s));
    int nStatus = 0;
    DEC_Get_Status(kSession, &nStatus);
    EXPECT_EQ(nStatus, VELTA_STATUS_STOPPED);
}

} // namespace
