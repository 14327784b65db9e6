// bench_playback - what playback and file inspection cost with the board.
//
// 1. Playback at the sizes people watch: a program stream as the studio
//    records it by default (720 x 480 MPEG-2 at 6 Mbit/s CBR declared 4:3,
//    layer II at 224 kbit/s) is played through the DEC_ functions from start
//    to end at x1 (720 x 540), x2 (1440 x 1080) and full screen (a 1920 x
//    1080 window with the picture centred at 1440 x 1080), the fixed aspect
//    ratio on. Its CPU seconds (user + system) per second of media are
//    compared with `ffmpeg -i FILE -f null -` on the same file and, when mpv
//    is installed, with `mpv --vo=x11` playing it in a window of the same
//    size; all are taken three times in turns and compared by their medians.
//    Targets: x1 at most 1.25 times ffmpeg; x2 and full screen at most 2.0
//    times ffmpeg and at most half of mpv. Sound is decoded and played only
//    when a sound server is there (ffmpeg always decodes it). Run it on an X
//    display of at least 1920 x 1080:
//      xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_playback
// 2. File information on a 2 GB program stream, read cold (the file's pages
//    are dropped from the cache first): targets under 20 ms and under 16 MB.
//
//    For reference it also prints what decoding the same file costs with
//    libavcodec alone (one thread, no display, no sound) flat out and paced
//    at the frame rate: on machines whose idle cores are given to others
//    (virtual machines), work done in small steps between sleeps costs more
//    than the same work done in one go, and ffmpeg -f null never sleeps.
//
//   bench_playback [--seconds N] [--keep DIR] [--shots DIR]
#include "VeltaApi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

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
bool g_ended = false;

void OnEvent(int32_t, int32_t code)
{
    if (code != VELTA_EVENT_END)
        return;
    std::lock_guard lock(g_mutex);
    g_ended = true;
    // The application's event loop runs the display; leave it for the next
    // run (quit() would also close the window).
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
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

// The X server's process on this machine, found by the display number in
// its command line (Xvfb, Xorg, X); 0 when it is not found (a remote
// display, a server of another user).
pid_t XServerPid()
{
    const char* pszDisplay = std::getenv("DISPLAY");
    if (!pszDisplay || pszDisplay[0] != ':')
        return 0;
    std::string strDisplay = pszDisplay;
    strDisplay = strDisplay.substr(0, strDisplay.find('.'));
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream cmdline(entry.path() / "cmdline");
        std::string arg;
        std::vector<std::string> args;
        while (std::getline(cmdline, arg, '\0'))
            args.push_back(arg);
        if (args.empty())
            continue;
        const std::string program = fs::path(args[0]).filename().string();
        if (program != "Xvfb" && program != "Xorg" && program != "X")
            continue;
        if (std::find(args.begin() + 1, args.end(), strDisplay) != args.end())
            return static_cast<pid_t>(std::atol(name.c_str()));
    }
    return 0;
}

// CPU seconds the process has taken so far, from /proc; 0 without it.
double ProcessCpu(pid_t pid)
{
    if (pid <= 0)
        return 0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    double dTicks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14 || i == 15)
            dTicks += std::atof(field.c_str());
    }
    return dTicks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The window sizes people watch at, for a 720 x 480 picture declared 4:3
// with the fixed aspect ratio on: x1 and x2 give the window the picture's
// shape; full screen covers a 1920 x 1080 screen and centres the picture.
struct WindowSize {
    const char* pszName;
    QSize window;
    QRect picture;
    double dTarget; // at most this many times ffmpeg -f null
};
const WindowSize kSizes[] = {
    {"x1", {720, 540}, {0, 0, 720, 540}, 1.25},
    {"x2", {1440, 1080}, {0, 0, 1440, 1080}, 2.0},
    {"full screen", {1920, 1080}, {240, 0, 1440, 1080}, 2.0},
};

double Median(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// CPU seconds a command and its children take, or -1 when it fails.
double ChildCpu(const std::string& cmd)
{
    const double dBefore = CpuSeconds(RUSAGE_CHILDREN);
    return Run(cmd) ? CpuSeconds(RUSAGE_CHILDREN) - dBefore : -1;
}

bool HaveMpv() { return std::system("command -v mpv >/dev/null 2>&1") == 0; }

// mpv's X11 output playing the file at the same window size, with its own
// defaults otherwise (its scaler; its sound output when there is one, else
// it decodes the sound for nothing, as ffmpeg does).
std::string MpvCommand(const fs::path& file, const WindowSize& size)
{
    char geometry[64];
    std::snprintf(geometry, sizeof geometry, "%dx%d+0+0", size.window.width(), size.window.height());
    return std::string("mpv --no-config --really-quiet --vo=x11 --hwdec=no --no-border --no-osc "
                       "--no-input-terminal --keepaspect --audio-fallback-to-null=yes --geometry=")
           + geometry + " " + file.string() + " </dev/null 2>/dev/null";
}

} // namespace

int main(int argc, char** argv)
{
    int nSeconds = 20;
    std::string strKeep, strShots;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            nSeconds = std::max(2, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--keep") == 0)
            strKeep = argv[i + 1];
        else if (std::strcmp(argv[i], "--shots") == 0)
            strShots = argv[i + 1];
    }
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const fs::path dir = strKeep.empty() ? fs::temp_directory_path() / "velta-bench-playback" : fs::path(strKeep);
    fs::create_directories(dir);
    const fs::path file = dir / "studio.m2p";
    if (!fs::exists(file)
        && !Run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 "
                "-f lavfi -i sine=frequency=1000:sample_rate=48000 -ac 2 -t "
                + std::to_string(nSeconds)
                + " -c:v mpeg2video -b:v 6M -minrate 6M -maxrate 6M -bufsize 1835k -g 15 -bf 2 "
                  "-flags +ilme+ildct -aspect 4:3 -c:a mp2 -b:a 224k -f vob "
                + file.string()))
        return 1;

    if (!BenchFileInformation(dir, file))
        return 1;

    DEC_Set_Callback(kSession, OnEvent, nullptr);
    if (int rc = DEC_Initialize(kSession)) {
        std::fprintf(stderr, "bench_playback: DEC_Initialize: %d\n", rc);
        return 1;
    }
    FileInfoRecord info{};
    if (int rc = DEC_Set_Movie_File_Ex(kSession, file.c_str(), &info)) {
        std::fprintf(stderr, "bench_playback: DEC_Set_Movie_File_Ex: %d\n", rc);
        return 1;
    }
    const double dMedia = info.nDurationMs / 1000.0;
    const bool bX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const bool bMpv = bX11 && HaveMpv();
    // What the X server spends on each player's pictures (its copies, and
    // its scaling where it scales), shown beside the players' own figures.
    const pid_t server = bX11 ? XServerPid() : 0;
    std::printf("display: %s, screen %d x %d%s; %s; X server %s\n", qPrintable(QGuiApplication::platformName()),
                screen.width(), screen.height(),
                screen.width() < 1920 || screen.height() < 1080 ? " (smaller than 1920 x 1080: sizes are clipped)" : "",
                bMpv ? "mpv --vo=x11 beside it" : (bX11 ? "mpv: not installed" : "mpv: needs an X display"),
                server > 0 ? ("process " + std::to_string(server)).c_str() : "not measured");

    for (const WindowSize& size : kSizes) {
        // The window around the picture, placed where full screen puts it.
        QWidget window;
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setGeometry(QRect(QPoint(0, 0), size.window));
        window.setStyleSheet(QStringLiteral("background: black"));
        window.show();
        VeltaWindow overlay = nullptr;
        const QRect& pic = size.picture;
        const bool bDisplay =
            DEC_Create_Overlay_Window(kSession, &window, &overlay, pic.x(), pic.y(), pic.width(), pic.height())
                == VELTA_SUCCESS
            && DEC_Show_Overlay_Window(kSession, 1) == VELTA_SUCCESS;
        // Let the windows be mapped before anything is measured.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            app.processEvents(QEventLoop::AllEvents, 50);

        // ffmpeg decoding the same file as fast as it can, the board playing
        // it and mpv playing it, taken in turns three times; the medians are
        // compared, so that a moment when a neighbour slows the machine does
        // not decide the ratio.
        std::vector<double> ffmpegRuns, boardRuns, mpvRuns, boardServer, mpvServer;
        std::string strThreads;
        double dWall = 0;
        for (int i = 0; i < 3; ++i) {
            const double dFfmpeg = ChildCpu("ffmpeg -nostdin -v error -i " + file.string() + " -f null -");
            if (dFfmpeg < 0)
                return 1;
            ffmpegRuns.push_back(dFfmpeg);

            {
                std::lock_guard lock(g_mutex);
                g_ended = false;
            }
            const auto threadsBefore = ThreadCpu();
            const double dSelfBefore = CpuSeconds(RUSAGE_SELF);
            double dServerBefore = ProcessCpu(server);
            const auto t0 = SteadyClock::now();
            DEC_Play(kSession);
            QTimer timeout;
            timeout.setSingleShot(true);
            QObject::connect(&timeout, &QTimer::timeout, &app, [] { QCoreApplication::exit(2); });
            timeout.start(std::chrono::seconds(nSeconds * 3 + 10));
            // A screenshot of the screen halfway through the first run, to
            // look at the picture's quality and shape.
            QTimer shot;
            shot.setSingleShot(true);
            QObject::connect(&shot, &QTimer::timeout, [&] {
                std::string name = size.pszName;
                std::replace(name.begin(), name.end(), ' ', '-');
                Run("import -window root " + (fs::path(strShots) / ("playback-" + name + ".png")).string());
            });
            if (i == 0 && !strShots.empty())
                shot.start(static_cast<int>(dMedia * 500));
            if (app.exec() == 2) {
                std::fprintf(stderr, "bench_playback: playback did not end\n");
                return 1;
            }
            dWall = std::max(dWall, std::chrono::duration<double>(SteadyClock::now() - t0).count());
            boardRuns.push_back(CpuSeconds(RUSAGE_SELF) - dSelfBefore);
            boardServer.push_back(ProcessCpu(server) - dServerBefore);
            if (i == 0)
                strThreads = ThreadCpuSince(threadsBefore);

            if (bMpv) {
                window.hide();
                dServerBefore = ProcessCpu(server);
                const double dMpv = ChildCpu(MpvCommand(file, size));
                const double dServer = ProcessCpu(server) - dServerBefore;
                window.show();
                if (dMpv >= 0) {
                    mpvRuns.push_back(dMpv);
                    mpvServer.push_back(dServer);
                }
            }
        }
        DEC_Destroy_Overlay_Window(kSession);

        const double dBoard = Median(boardRuns) / dMedia;
        const double dFfmpeg = Median(ffmpegRuns) / dMedia;
        const double dRatio = dBoard / dFfmpeg;
        bool bMet = bDisplay && dRatio <= size.dTarget;
        std::string strMpv = bMpv ? "mpv: failed" : (bX11 ? "mpv: not installed" : "mpv: needs an X display");
        if (!mpvRuns.empty()) {
            const double dMpv = Median(mpvRuns) / dMedia;
            char buf[160];
            // Only the larger sizes have a bar against mpv.
            const bool bAgainstMpv = size.dTarget > 1.25;
            std::snprintf(buf, sizeof buf, "mpv --vo=x11 %.4f, board/mpv %.2f%s", dMpv, dBoard / dMpv,
                          bAgainstMpv ? " (target <= 0.5)" : "");
            strMpv = buf;
            if (bAgainstMpv)
                bMet = bMet && dBoard <= 0.5 * dMpv;
        }
        std::printf("playback %s, picture %d x %d in a %d x %d window (%.1f s of media, %s, longest %.1f s): "
                    "board %.4f CPU s per s, ffmpeg -f null %.4f, ratio %.2f (target <= %.2f); %s -> %s\n",
                    size.pszName, pic.width(), pic.height(), size.window.width(), size.window.height(), dMedia,
                    bDisplay ? "pictures shown" : "pictures NOT shown", dWall, dBoard, dFfmpeg, dRatio, size.dTarget,
                    strMpv.c_str(), bMet ? "met" : "MISSED");
        std::printf("  runs (CPU s): ffmpeg %.3f %.3f %.3f, board %.3f %.3f %.3f", ffmpegRuns[0], ffmpegRuns[1],
                    ffmpegRuns[2], boardRuns[0], boardRuns[1], boardRuns[2]);
        for (double d : mpvRuns)
            std::printf("%s%.3f", d == mpvRuns.front() ? ", mpv " : " ", d);
        std::printf("\n");
        if (server > 0) {
            std::printf("  X server CPU s per s while playing: board %.4f", Median(boardServer) / dMedia);
            if (!mpvServer.empty())
                std::printf(", mpv %.4f", Median(mpvServer) / dMedia);
            std::printf("; with it, board %.4f", dBoard + Median(boardServer) / dMedia);
            if (!mpvRuns.empty())
                std::printf(", mpv %.4f", (Median(mpvRuns) + Median(mpvServer)) / dMedia);
            std::printf("\n");
        }
        std::printf("  CPU seconds by thread, first run:%s\n", strThreads.c_str());
        std::fflush(stdout);
    }
    DEC_Terminate(kSession);

    const double dFlat = DecodeCpu(file, 0);
    const double dPaced = DecodeCpu(file, 1001.0 / 30000);
    std::printf("  reference, libavcodec video decoding alone (one thread): flat out %.3f CPU s, "
                "paced at the frame rate %.3f CPU s (x%.2f)\n",
                dFlat, dPaced, dFlat > 0 ? dPaced / dFlat : 0.0);
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    if (strKeep.empty())
        fs::remove_all(dir);
    return 0;
}
