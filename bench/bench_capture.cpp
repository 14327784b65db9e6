// bench_capture - CPU cost of recording with the board against the ffmpeg
// command line doing the same encode, as a ratio.
//
// The board records the built-in test signal as the studio's default does:
// 720 x 480 MPEG-2 MP@ML at 6 Mbit/s CBR, GOPs of 15 with 2 B pictures,
// interlaced, layer II at 224 kbit/s, in a program stream. ffmpeg encodes a
// comparable picture (colour bars with a moving box) with the same codecs
// and settings as fast as it can. Both costs are CPU seconds (user + system)
// per second of video; the target is a ratio of at most 1.15 with no picture
// lost.
#include "VeltaApi.h"

#include <sys/resource.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::condition_variable g_wake;
bool g_ended = false;
int g_error = 0;

void OnEvent(int32_t, int32_t code)
{
    if (code != VELTA_EVENT_END)
        return;
    std::lock_guard lock(g_mutex);
    g_ended = true;
    g_wake.notify_all();
}

void OnError(int32_t, int32_t code)
{
    std::lock_guard lock(g_mutex);
    g_error = code;
}

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atoi(argv[i + 1]);
    if (seconds <= 0)
        seconds = 10;
    setenv("VELTA_INPUT1", "testsignal", 0);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velta-bench-capture";
    std::filesystem::create_directories(dir);
    const std::string boardFile = (dir / "board.m2p").string();
    const std::string ffmpegFile = (dir / "ffmpeg.m2p").string();

    // ---- the board, with its fresh defaults
    const int s = 1;
    ENC_Set_Callback(s, OnEvent, OnError, 0, 0, 0);
    if (int rc = ENC_Initialize(s)) {
        std::fprintf(stderr, "ENC_Initialize: %s\n", Velta_Error_Name(rc));
        return 1;
    }
    ENC_Set_Movie_File(s, VELTA_CAPTURE_SYSTEM, boardFile.c_str());
    ENC_Set_Record_Time(s, seconds, 1);
    const double boardStart = CpuSeconds(RUSAGE_SELF);
    if (int rc = ENC_Record_Movie(s, VELTA_CAPTURE_SYSTEM)) {
        std::fprintf(stderr, "ENC_Record_Movie: %s\n", Velta_Error_Name(rc));
        return 1;
    }
    {
        std::unique_lock lock(g_mutex);
        g_wake.wait(lock, [] { return g_ended; });
    }
    const double boardCpu = CpuSeconds(RUSAGE_SELF) - boardStart;
    double recorded = 0;
    uint32_t frames = 0, lost = 0;
    ENC_Get_Time(s, &recorded);
    ENC_Get_Frame_Count(s, &frames);
    ENC_Get_Lost_Frame_Count(s, &lost);
    ENC_Terminate(s);

    // ---- ffmpeg, the same encode
    char command[2048];
    std::snprintf(command, sizeof command,
                  "ffmpeg -v error -y "
                  "-filter_complex \"smptebars=size=720x480:rate=30000/1001[bars];"
                  "color=c=white:size=48x48:rate=30000/1001[box];"
                  "[bars][box]overlay=x='mod(n*8,672)':y=332[v];"
                  "sine=frequency=1000:sample_rate=48000,aformat=channel_layouts=stereo,asetnsamples=n=1152[a]\" "
                  "-map [v] -map [a] "
                  "-t %d -c:v mpeg2video -pix_fmt yuv420p -b:v 6000000 -minrate 6000000 -maxrate 6000000 "
                  "-bufsize 1835008 -g 15 -bf 2 -flags +ildct+ilme -top 1 -sc_threshold 1000000000 "
                  "-c:a libtwolame -b:a 224k -f vob \"%s\"",
                  seconds, ffmpegFile.c_str());
    const double ffmpegStart = CpuSeconds(RUSAGE_CHILDREN);
    if (std::system(command) != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", command);
        return 1;
    }
    const double ffmpegCpu = CpuSeconds(RUSAGE_CHILDREN) - ffmpegStart;

    const double boardPerSecond = boardCpu / recorded;
    const double ffmpegPerSecond = ffmpegCpu / seconds;
    const double ratio = boardPerSecond / ffmpegPerSecond;
    std::printf("recorded          %.3f s, %u pictures, %u lost\n", recorded, frames, lost);
    std::printf("board             %.3f CPU s per second of video\n", boardPerSecond);
    std::printf("ffmpeg            %.3f CPU s per second of video\n", ffmpegPerSecond);
    std::printf("ratio             %.2f (target <= 1.15)  %s\n", ratio, ratio <= 1.15 && lost == 0 ? "met" : "NOT met");
    std::filesystem::remove_all(dir);
    return 0;
}
