// bench_playback - what playback and file inspection cost with the board.
//
// 1. Playback: a program stream as the studio records it by default (720 x 480
//    MPEG-2 at 6 Mbit/s CBR, layer II at 224 kbit/s) is played through the
//    DEC_ functions from start to end; its CPU seconds (user + system) per
//    second of media are compared with `ffmpeg -i FILE -f null -` on the same
//    file, both taken three times in turns and compared by their medians.
//    Target: a ratio of at most 1.5, display included. The pictures go
//    to an overlay window when this program is built with Qt Widgets; without
//    them the ratio leaves out the display, and says so. Sound is decoded and
//    played only when a sound server is there (ffmpeg always decodes it).
// 2. File information on a 2 GB program stream, read cold (the file's pages
//    are dropped from the cache first): targets under 20 ms and under 16 MB.
//
//    For reference it also prints what decoding the same file costs with
//    libavcodec alone (one thread, no display, no sound) flat out and paced
//    at the frame rate: on machines whose idle cores are given to others
//    (virtual machines), work done in small steps between sleeps costs more
//    than the same work done in one go, and ffmpeg -f null never sleeps.
//
//   bench_playback [--seconds N] [--keep DIR]
#include "VeltaApi.h"

#if __has_include(<QApplication>)
#include <QApplication>
#include <QTimer>
#include <QWidget>
#define BENCH_HAVE_DISPLAY 1
#endif

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kSession = 2;

std::mutex g_mutex;
std::condition_variable g_wake;
bool g_ended = false;

void OnEvent(int32_t, int32_t code)
{
    if (code != VELTA_EVENT_END)
        return;
    std::lock_guard lock(g_mutex);
    g_ended = true;
    g_wake.notify_all();
#if defined(BENCH_HAVE_DISPLAY)
    // The application's event loop runs the display; leave it for the next
    // run (quit() would also close the window).
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
#endif
}

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// A /proc/self/status value in kB ("VmHWM", "VmRSS").
long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    }
    return -1;
}

long long ProcIo(const char* key)
{
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value) {
        if (name == key)
            return value;
    }
    return -1;
}

bool Run(const std::string& cmd)
{
    const int rc = std::system(cmd.c_str());
    if (rc != 0)
        std::fprintf(stderr, "bench_playback: failed (%d): %s\n", rc, cmd.c_str());
    return rc == 0;
}

void DropFromCache(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// File information on a 2 GB program stream made by looping a short one.
bool BenchFileInformation(const fs::path& dir, const fs::path& part)
{
    const fs::path big = dir / "big.m2p";
    if (!fs::exists(big)
        && !Run("ffmpeg -nostdin -v error -y -stream_loop -1 -i " + part.string()
                + " -map 0 -c copy -fs 2147483648 -f vob " + big.string()))
        return false;
    DropFromCache(big);
    // Peak memory is measured from here: reset the high-water mark.
    {
        std::ofstream("/proc/self/clear_refs") << "5";
    }
    const long nRssBefore = StatusKb("VmRSS");
    const long long nReadBefore = ProcIo("rchar:");
    FileInfoRecord info{};
    const auto t0 = SteadyClock::now();
    const int rc = DEC_Get_File_Information(kSession, big.c_str(), &info);
    const double dMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
    const long nPeak = StatusKb("VmHWM");
    const long long nRead = ProcIo("rchar:") - nReadBefore;
    std::printf("file information, %.2f GB program stream (cold): result %d, %.2f ms, "
                "memory +%.1f MB (peak over resident before), %.2f MB read\n",
                fs::file_size(big) / 1073741824.0, rc, dMs, (nPeak - nRssBefore) / 1024.0, nRead / 1048576.0);
    std::printf("  record: type %d, %d x %d, %d ms, targets: < 20 ms, < 16 MB -> %s\n", info.nStreamType,
                info.nPictureWidth, info.nPictureHeight, info.nDurationMs,
                rc == 0 && dMs < 20 && (nPeak - nRssBefore) < 16 * 1024 ? "met" : "MISSED");
    return rc == 0;
}

struct Cpu {
    double dUser = 0, dSystem = 0;
};

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// CPU seconds this thread spends decoding the file's video with libavcodec
// alone, one picture per dPeriod seconds (0: flat out); -1 on failure.
double DecodeCpu(const fs::path& file, double dPeriod)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0)
        return -1;
    double dCpu = -1;
    const int nStream = avformat_find_stream_info(format, nullptr) >= 0
                            ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                            : -1;
    const AVCodec* codec = nStream >= 0 ? avcodec_find_decoder(format->streams[nStream]->codecpar->codec_id) : nullptr;
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (context && packet && frame) {
        context->thread_count = 1;
        if (avcodec_parameters_to_context(context, format->streams[nStream]->codecpar) >= 0
            && avcodec_open2(context, codec, nullptr) >= 0) {
            const double dStart = ThreadCpuSeconds();
            auto due = SteadyClock::now();
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == nStream && avcodec_send_packet(context, packet) >= 0) {
                    while (avcodec_receive_frame(context, frame) == 0) {
                        av_frame_unref(frame);
                        if (dPeriod > 0) {
                            due += std::chrono::duration_cast<SteadyClock::duration>(
                                std::chrono::duration<double>(dPeriod));
                            std::this_thread::sleep_until(due);
                        }
                    }
                }
                av_packet_unref(packet);
            }
            dCpu = ThreadCpuSeconds() - dStart;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return dCpu;
}

// CPU seconds of each thread of this process, by thread id and name.
std::map<std::string, Cpu> ThreadCpu()
{
    std::map<std::string, Cpu> threads;
    const double dTick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14)
                utime = std::atol(field.c_str());
            if (i == 15)
                stime = std::atol(field.c_str());
        }
        threads[name + "/" + task.path().filename().string()] = {utime / dTick, stime / dTick};
    }
    return threads;
}

// What each thread spent between two readings, as a line.
std::string ThreadCpuSince(const std::map<std::string, Cpu>& before)
{
    std::string out;
    for (const auto& [key, cpu] : ThreadCpu()) {
        const auto it = before.find(key);
        const Cpu was = it == before.end() ? Cpu{} : it->second;
        const double user = cpu.dUser - was.dUser, system = cpu.dSystem - was.dSystem;
        if (user + system < 0.005)
            continue;
        char buf[128];
        std::snprintf(buf, sizeof buf, " %s %.2f (system %.2f)", key.substr(0, key.rfind('/')).c_str(), user + system,
                      system);
        out += buf;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    int nSeconds = 20;
    std::string strKeep;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            nSeconds = std::max(2, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--keep") == 0)
            strKeep = argv[i + 1];
    }
#if defined(BENCH_HAVE_DISPLAY)
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
#endif
    const fs::path dir = strKeep.empty() ? fs::temp_directory_path() / "velta-bench-playback" : fs::path(strKeep);
    fs::create_directories(dir);
    const fs::path file = dir / "studio.m2p";
    if (!fs::exists(file)
        && !Run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 "
                "-f lavfi -i sine=frequency=1000:sample_rate=48000 -ac 2 -t "
                + std::to_string(nSeconds)
                + " -c:v mpeg2video -b:v 6M -minrate 6M -maxrate 6M -bufsize 1835k -g 15 -bf 2 "
                  "-flags +ilme+ildct -c:a mp2 -b:a 224k -f vob "
                + file.string()))
        return 1;

    if (!BenchFileInformation(dir, file))
        return 1;

    DEC_Set_Callback(kSession, OnEvent, nullptr);
    if (int rc = DEC_Initialize(kSession)) {
        std::fprintf(stderr, "bench_playback: DEC_Initialize: %d\n", rc);
        return 1;
    }
    bool bDisplay = false;
#if defined(BENCH_HAVE_DISPLAY)
    QWidget parent;
    parent.resize(720, 480);
    parent.show();
    VeltaWindow overlay = nullptr;
    bDisplay = DEC_Create_Overlay_Window(kSession, &parent, &overlay, 0, 0, 720, 480) == VELTA_SUCCESS
               && DEC_Show_Overlay_Window(kSession, 1) == VELTA_SUCCESS;
#endif
    FileInfoRecord info{};
    if (int rc = DEC_Set_Movie_File_Ex(kSession, file.c_str(), &info)) {
        std::fprintf(stderr, "bench_playback: DEC_Set_Movie_File_Ex: %d\n", rc);
        return 1;
    }
    const double dMedia = info.nDurationMs / 1000.0;

    // ffmpeg decoding the same file as fast as it can, and the board playing
    // it, taken in turns three times; the medians are compared, so that a
    // moment when a neighbour slows the machine does not decide the ratio.
    std::vector<double> ffmpegRuns, boardRuns;
    std::vector<std::string> threadLines;
    double dWall = 0;
    for (int i = 0; i < 3; ++i) {
        const double dChildBefore = CpuSeconds(RUSAGE_CHILDREN);
        if (!Run("ffmpeg -nostdin -v error -i " + file.string() + " -f null -"))
            return 1;
        ffmpegRuns.push_back(CpuSeconds(RUSAGE_CHILDREN) - dChildBefore);

        {
            std::lock_guard lock(g_mutex);
            g_ended = false;
        }
        const auto threadsBefore = ThreadCpu();
        const double dSelfBefore = CpuSeconds(RUSAGE_SELF);
        const auto t0 = SteadyClock::now();
        DEC_Play(kSession);
        const auto limit = std::chrono::seconds(nSeconds * 3 + 10);
#if defined(BENCH_HAVE_DISPLAY)
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &app, [] { QCoreApplication::exit(2); });
        timeout.start(std::chrono::duration_cast<std::chrono::milliseconds>(limit));
        if (app.exec() == 2) {
            std::fprintf(stderr, "bench_playback: playback did not end\n");
            return 1;
        }
#else
        {
            std::unique_lock lock(g_mutex);
            if (!g_wake.wait_for(lock, limit, [] { return g_ended; })) {
                std::fprintf(stderr, "bench_playback: playback did not end\n");
                return 1;
            }
        }
#endif
        dWall = std::max(dWall, std::chrono::duration<double>(SteadyClock::now() - t0).count());
        boardRuns.push_back(CpuSeconds(RUSAGE_SELF) - dSelfBefore);
        threadLines.push_back(ThreadCpuSince(threadsBefore));
    }
    DEC_Terminate(kSession);

    auto median = [](std::vector<double> runs) {
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    };
    const double dBoard = median(boardRuns) / dMedia;
    const double dFfmpeg = median(ffmpegRuns) / dMedia;
    std::printf("playback of %.1f s (%s, longest played in %.1f s): board %.4f CPU s per s, "
                "ffmpeg -f null %.4f, ratio %.2f (target <= 1.5)%s\n",
                dMedia, bDisplay ? "pictures shown" : "pictures NOT shown: build without Qt Widgets", dWall, dBoard,
                dFfmpeg, dBoard / dFfmpeg, bDisplay ? "" : " - display not included");
    std::printf("  runs (CPU s): ffmpeg %.3f %.3f %.3f, board %.3f %.3f %.3f\n", ffmpegRuns[0], ffmpegRuns[1],
                ffmpegRuns[2], boardRuns[0], boardRuns[1], boardRuns[2]);
    for (const std::string& line : threadLines)
        std::printf("  CPU seconds by thread while playing:%s\n", line.c_str());
    const double dFlat = DecodeCpu(file, 0);
    const double dPaced = DecodeCpu(file, 1001.0 / 30000);
    std::printf("  reference, libavcodec video decoding alone (one thread): flat out %.3f CPU s, "
                "paced at the frame rate %.3f CPU s (x%.2f)\n",
                dFlat, dPaced, dFlat > 0 ? dPaced / dFlat : 0.0);
    if (strKeep.empty())
        fs::remove_all(dir);
    return 0;
}
