// bench_capture_busy - a long recording on a machine that is doing something
// else.
//
// The board records the built-in test signal with the studio's defaults
// (720 x 480 MPEG-2 MP@ML at 6 Mbit/s CBR, layer II at 224 kbit/s, program
// stream) with the live picture in an overlay window, as capture mode does,
// while a process this bench starts keeps one core fully busy. It reports
// the pictures offered, recorded and lost, the recording's CPU cost against
// the ffmpeg command line doing the same encode (measured in the same run,
// beside the same busy process), and the resident memory at 1, 30 and 60
// minutes, or at the same fractions of a shorter run.
// Targets: no picture lost; memory within 4 MB of the first reading.
//
//   bench_capture_busy [--minutes N]   (default 60; CI-sized checks: 2)
#include "VeltaApi.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kSession = 1;
constexpr double kGrowthLimitMb = 4.0;

std::atomic<int> g_nError{0};

void OnEvent(int32_t, int32_t code)
{
    if (code == VELTA_EVENT_END)
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// An overrun is reported as an error event but the recording goes on; only
// the first error is kept.
void OnError(int32_t, int32_t code)
{
    int nNone = 0;
    g_nError.compare_exchange_strong(nNone, code);
}

double ResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6) / 1024.0;
    }
    return -1;
}

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// A child that keeps one core busy until it is killed.
pid_t StartSpinner()
{
    const pid_t pid = fork();
    if (pid == 0) {
        volatile unsigned long n = 0;
        for (;;)
            n = n + 1;
    }
    return pid;
}

void StopSpinner(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The same encode as the studio's default with the ffmpeg command line, as
// fast as it can; CPU seconds per second of video, or -1.
double FfmpegCpuPerSecond(const fs::path& file, int nSeconds)
{
    char command[2048];
    std::snprintf(command, sizeof command,
                  "ffmpeg -nostdin -v error -y "
                  "-filter_complex \"smptebars=size=720x480:rate=30000/1001[bars];"
                  "color=c=white:size=48x48:rate=30000/1001[box];"
                  "[bars][box]overlay=x='mod(n*8,672)':y=332[v];"
                  "sine=frequency=1000:sample_rate=48000,aformat=channel_layouts=stereo,asetnsamples=n=1152[a]\" "
                  "-map [v] -map [a] "
                  "-t %d -c:v mpeg2video -pix_fmt yuv420p -b:v 6000000 -minrate 6000000 -maxrate 6000000 "
                  "-bufsize 1835008 -g 15 -bf 2 -flags +ildct+ilme -top 1 -sc_threshold 1000000000 "
                  "-c:a libtwolame -b:a 224k -f vob \"%s\"",
                  nSeconds, file.c_str());
    const double dBefore = CpuSeconds(RUSAGE_CHILDREN);
    if (std::system(command) != 0) {
        std::fprintf(stderr, "bench_capture_busy: ffmpeg failed: %s\n", command);
        return -1;
    }
    return (CpuSeconds(RUSAGE_CHILDREN) - dBefore) / nSeconds;
}

} // namespace

int main(int argc, char** argv)
{
    int nMinutes = 60;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--minutes") == 0)
            nMinutes = std::max(1, std::atoi(argv[i + 1]));
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VELTA_INPUT1", "testsignal", 0);
    QApplication app(argc, argv);

    const fs::path dir = fs::temp_directory_path() / ("velta-bench-busy-" + std::to_string(getpid()));
    fs::create_directories(dir);

    ENC_Set_Callback(kSession, OnEvent, OnError, 0, 0, 0);
    if (int rc = ENC_Initialize(kSession)) {
        std::fprintf(stderr, "ENC_Initialize: %s\n", Velta_Error_Name(rc));
        return 1;
    }
    QWidget parent;
    parent.resize(720, 480);
    parent.show();
    VeltaWindow overlay = nullptr;
    const bool bPreview = ENC_Create_Overlay_Window(kSession, &parent, &overlay, 0, 0, 720, 480) == VELTA_SUCCESS
                          && ENC_Show_Overlay_Window(kSession, 1) == VELTA_SUCCESS;
    ENC_Set_Movie_File(kSession, VELTA_CAPTURE_SYSTEM, (dir / "long.m2p").c_str());
    ENC_Set_Record_Time(kSession, nMinutes * 60, 1);

    const pid_t spinner = StartSpinner();
    if (spinner < 0) {
        std::perror("bench_capture_busy: fork");
        return 1;
    }
    const double dCpuBefore = CpuSeconds(RUSAGE_SELF);
    if (int rc = ENC_Record_Movie(kSession, VELTA_CAPTURE_SYSTEM)) {
        StopSpinner(spinner);
        std::fprintf(stderr, "ENC_Record_Movie: %s\n", Velta_Error_Name(rc));
        return 1;
    }
    std::printf("recording %d minutes with %s, one core kept busy by process %d\n", nMinutes,
                bPreview ? "the live picture" : "NO live picture", static_cast<int>(spinner));
    std::fflush(stdout);

    // Memory at 1, 30 and 60 minutes of an hour, at the same fractions of
    // any other length; progress every minute.
    const double dTotal = nMinutes * 60.0;
    const double marks[3] = {dTotal / 60, dTotal / 2, dTotal - 1};
    double resident[3] = {-1, -1, -1};
    const auto t0 = std::chrono::steady_clock::now();
    int nLastMinute = -1;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (int i = 0; i < 3; ++i) {
            if (resident[i] < 0 && dSeconds >= marks[i])
                resident[i] = ResidentMb();
        }
        if (static_cast<int>(dSeconds) / 60 != nLastMinute) {
            nLastMinute = static_cast<int>(dSeconds) / 60;
            VeltaLostFrames lost{};
            ENC_Get_Lost_Frames(kSession, &lost);
            std::printf("  %5.0f s  resident %.1f MB, %u offered, %u lost\n", dSeconds, ResidentMb(), lost.nOffered,
                        lost.nEncoderOverrun + lost.nSourceGap);
            std::fflush(stdout);
        }
    });
    sampler.start(1000);
    QTimer::singleShot(std::chrono::minutes(nMinutes + 2), &app, [] { QCoreApplication::exit(2); });
    const int nExit = app.exec();
    sampler.stop();
    const double dCpu = CpuSeconds(RUSAGE_SELF) - dCpuBefore;

    double dRecorded = 0;
    uint32_t nFrames = 0;
    VeltaLostFrames lost{};
    ENC_Get_Time(kSession, &dRecorded);
    ENC_Get_Frame_Count(kSession, &nFrames);
    ENC_Get_Lost_Frames(kSession, &lost);
    ENC_Terminate(kSession);

    // The reference under the same neighbour; a minute of video is enough
    // for a steady figure.
    const int nFfmpegSeconds = std::min(nMinutes * 60, 60);
    const double dFfmpeg = FfmpegCpuPerSecond(dir / "ffmpeg.m2p", nFfmpegSeconds);
    StopSpinner(spinner);
    fs::remove_all(dir);
    if (nExit != 0) {
        std::fprintf(stderr, "bench_capture_busy: the recording did not end\n");
        return 1;
    }

    const uint32_t nLost = lost.nEncoderOverrun + lost.nSourceGap;
    const double dBoard = dRecorded > 0 ? dCpu / dRecorded : 0;
    std::printf("recorded %.1f s: %u pictures offered, %u recorded, %u lost (%u encoder overrun, %u source gap)%s\n",
                dRecorded, lost.nOffered, nFrames, nLost, lost.nEncoderOverrun, lost.nSourceGap,
                g_nError.load() ? (std::string(", error event ") + Velta_Error_Name(g_nError.load())).c_str() : "");
    std::printf("board %.3f CPU s per second of video (live picture included), ffmpeg %.3f: ratio %.2f\n", dBoard,
                dFfmpeg, dFfmpeg > 0 ? dBoard / dFfmpeg : 0.0);
    std::printf("resident at %.0f s %.1f MB, at %.0f s %.1f MB, at %.0f s %.1f MB: %+.1f MB (target <= %.0f)\n",
                marks[0], resident[0], marks[1], resident[1], marks[2], resident[2], resident[2] - resident[0],
                kGrowthLimitMb);
    const bool bMet = nLost == 0 && resident[0] > 0 && resident[2] - resident[0] <= kGrowthLimitMb
                      && resident[1] - resident[0] <= kGrowthLimitMb;
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("targets (0 lost, memory flat): %s\n", bMet ? "met" : "NOT met");
    return 0;
}
