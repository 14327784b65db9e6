// bench_recording_memory - whether a long recording holds its memory flat.
//
// The board records the built-in test signal with the studio's defaults
// (720 x 480 MPEG-2 at 6 Mbit/s, layer II, program stream) for ten minutes
// with the live picture in an overlay window, as capture mode does, and the
// process's resident memory is sampled every ten seconds. The first minute
// is the warm-up (buffers, pools and the file cache settle); from then on the
// memory must stay flat: target, no more than 4 MB more at the end than at
// the end of the first minute, and no steady climb over the last half
// (under 0.25 MB a minute).
//
//   bench_recording_memory [--minutes N]
#include "VeltaApi.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSession = 1;
constexpr int kSampleSeconds = 10;
constexpr double kGrowthLimitMb = 4.0;
constexpr double kSlopeLimitMbPerMinute = 0.25;

std::atomic<int> g_nError{0};

void OnEvent(int32_t, int32_t code)
{
    if (code == VELTA_EVENT_END)
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void OnError(int32_t, int32_t code) { g_nError.store(code); }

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

// Least-squares slope of the samples, in MB per minute.
double SlopePerMinute(const std::vector<std::pair<double, double>>& samples)
{
    const double n = static_cast<double>(samples.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [t, mb] : samples) {
        sx += t;
        sy += mb;
        sxx += t * t;
        sxy += t * mb;
    }
    const double d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d * 60.0 : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    int nMinutes = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--minutes") == 0)
            nMinutes = std::max(2, std::atoi(argv[i + 1]));
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VELTA_INPUT1", "testsignal", 0);
    QApplication app(argc, argv);

    const fs::path dir = fs::temp_directory_path() / "velta-bench-memory";
    fs::create_directories(dir);
    const fs::path file = dir / "long.m2p";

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
    ENC_Set_Movie_File(kSession, VELTA_CAPTURE_SYSTEM, file.c_str());
    ENC_Set_Record_Time(kSession, nMinutes * 60, 1);
    if (int rc = ENC_Record_Movie(kSession, VELTA_CAPTURE_SYSTEM)) {
        std::fprintf(stderr, "ENC_Record_Movie: %s\n", Velta_Error_Name(rc));
        return 1;
    }

    std::vector<std::pair<double, double>> samples; // seconds since start, MB
    const auto t0 = std::chrono::steady_clock::now();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        samples.emplace_back(dSeconds, ResidentMb());
        if (samples.size() % 6 == 0)
            std::printf("  %5.0f s  resident %.1f MB\n", dSeconds, samples.back().second);
        std::fflush(stdout);
    });
    sampler.start(kSampleSeconds * 1000);
    QTimer::singleShot(std::chrono::minutes(nMinutes + 2), &app, [] { QCoreApplication::exit(2); });
    std::printf("recording %d minutes (%s)\n", nMinutes, bPreview ? "with the live picture" : "NO live picture");
    std::fflush(stdout);
    const int nExit = app.exec();

    double dRecorded = 0;
    uint32_t nFrames = 0, nLost = 0;
    ENC_Get_Time(kSession, &dRecorded);
    ENC_Get_Frame_Count(kSession, &nFrames);
    ENC_Get_Lost_Frame_Count(kSession, &nLost);
    ENC_Terminate(kSession);
    fs::remove_all(dir);
    if (nExit != 0 || g_nError.load() != 0) {
        std::fprintf(stderr, "bench_recording_memory: the recording did not end well (error %d)\n", g_nError.load());
        return 1;
    }

    // From the end of the first minute on.
    std::vector<std::pair<double, double>> settled, lastHalf;
    for (const auto& sample : samples) {
        if (sample.first >= 60.0)
            settled.push_back(sample);
        if (sample.first >= nMinutes * 30.0)
            lastHalf.push_back(sample);
    }
    if (settled.size() < 2 || lastHalf.size() < 2) {
        std::fprintf(stderr, "bench_recording_memory: too few samples\n");
        return 1;
    }
    const double dGrowth = settled.back().second - settled.front().second;
    const double dSlope = SlopePerMinute(lastHalf);
    const bool bMet = dGrowth <= kGrowthLimitMb && dSlope < kSlopeLimitMbPerMinute;
    std::printf("recorded %.1f s, %u pictures, %u lost\n", dRecorded, nFrames, nLost);
    std::printf("resident after 1 minute %.1f MB, at the end %.1f MB: %+.1f MB (target <= %.0f); "
                "last half %+.2f MB a minute (target < %.2f) -> %s\n",
                settled.front().second, settled.back().second, dGrowth, kGrowthLimitMb, dSlope, kSlopeLimitMbPerMinute,
                bMet ? "met" : "NOT met");
    return 0;
}
