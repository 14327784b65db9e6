// veltactl capture: records with the record fields set from the options and
// waits for the board to report the end.
#include "veltactl.h"

#include "VeltaApi.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {

// Parse fills these settings, and a bare "capture --out BASE" records with the defaults shown:
// mode VELTA_CAPTURE_SYSTEM, coding 2 (named with the MPEG-2 extensions by FileName), 6000000 bps
// and a GOP of 15 with m 3.
struct Options {
    std::string base;
    int mode = VELTA_CAPTURE_SYSTEM;
    int coding = 2;
    // Lets --vcd switch coding to 1 only when --coding was not on the command line, whatever their
    // order.
    bool codingGiven = false;
    bool vcd = false;
    int audioFormat = 0;
    int seconds = 0;
    int tv = 0;
    int size = 0;
    int profile = 72;
    int bitrate = 6000000;
    int vbrPeak = 0; // 0: CBR
    int gop = 15;
    int m = 3;
    bool iframes = false;
    bool closedGop = false;
    bool streamingGop = false;
    int aspect = 2;
    int layer = 2;
    int audioBitrate = 224000;
    int sampling = 48000;
    int channel = 0;
    int input = 1;
    // Stays -1 unless --start-timecode is given; it is passed to ENC_Set_Start_Timecode either
    // way.
    int32_t startTimecode = -1; // packed, as the deck library packs it
};

// State shared by the board callbacks and the wait loop in RunCaptureCommand: g_mutex guards
// g_ended and g_lastError, and g_wake wakes the loop.
std::mutex g_mutex;
std::condition_variable g_wake;
bool g_ended = false;
int g_lastError = 0;
// Written only by the signal handler, so it is a sig_atomic_t and is read without the mutex.
volatile std::sig_atomic_t g_interrupted = 0;

// Events other than VELTA_EVENT_END are ignored. g_ended is set under the lock, so the wait loop
// cannot miss it between checking and waiting.
void OnEvent(int32_t, int32_t code)
{
    if (code != VELTA_EVENT_END)
        return;
    std::lock_guard lock(g_mutex);
    g_ended = true;
    g_wake.notify_all();
}

// Only the latest code is kept: a later error overwrites an earlier one, and RunCaptureCommand
// returns that last code as its exit status.
void OnError(int32_t, int32_t code)
{
    const char* name = Velta_Error_Name(code);
    std::fprintf(stderr, "veltactl: the board reports %d (%s)\n", code, name ? name : "unknown");
    std::lock_guard lock(g_mutex);
    g_lastError = code;
}

// Only raises a flag; the wait loop notices it within 100 ms and calls ENC_Stop outside the
// handler.
void OnSignal(int) { g_interrupted = 1; }

void PrintHelp()
{
    std::printf("veltactl capture --out BASE [--mode 1|2|3|16] [--coding 1|2] [--vcd]\n"
                "    [--audio-format 0|1|2] [--seconds N] [--tv 0|1] [--size 0|1|2]\n"
                "    [--profile 72|74|88] [--bitrate BPS] [--vbr PEAK_BPS] [--gop N] [--m M]\n"
                "    [--iframes] [--closed-gop] [--streaming-gop] [--aspect 2|3] [--layer 1|2]\n"
                "    [--audio-bitrate BPS] [--sampling HZ] [--channel 0|1|2|3] [--input 0|1]\n"
                "    [--start-timecode HH:MM:SS:FF]\n"
                "Records until --seconds have passed (or until interrupted) and prints\n"
                "time=SECONDS frames=N. Files are named from BASE as the studio names them:\n"
                "BASE.m2p/.m2v/.m2a for MPEG-2, .mpg/.mpv/.mpa for MPEG-1, .wav for PCM.\n");
}

// The whole text must be a decimal number: empty text, trailing characters (as in "12x") or a
// value outside the int32 range are refused, and out is left unchanged.
bool ParseInt(const char* text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

// 0 ok, 1 help shown, -1 error.
int Parse(int argc, char** argv, Options& o)
{
    // Numeric options map straight onto Options fields. Their values are not range-checked here,
    // so "--mode 5" is stored and handed to the board as it is.
    const std::map<std::string, int*> numbers = {
        {"--mode", &o.mode},
        {"--coding", &o.coding},
        {"--audio-format", &o.audioFormat},
        {"--seconds", &o.seconds},
        {"--tv", &o.tv},
        {"--size", &o.size},
        {"--profile", &o.profile},
        {"--bitrate", &o.bitrate},
        {"--vbr", &o.vbrPeak},
        {"--gop", &o.gop},
        {"--m", &o.m},
        {"--aspect", &o.aspect},
        {"--layer", &o.layer},
        {"--audio-bitrate", &o.audioBitrate},
        {"--sampling", &o.sampling},
        {"--channel", &o.channel},
        {"--input", &o.input},
    };
    // Arguments are taken in order and a repeated option overwrites the earlier value. The four
    // flags take no value; every other argument consumes the next one.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 1;
        }
        if (arg == "--vcd") {
            o.vcd = true;
            continue;
        }
        if (arg == "--iframes") {
            o.iframes = true;
            continue;
        }
        if (arg == "--closed-gop") {
            o.closedGop = true;
            continue;
        }
        if (arg == "--streaming-gop") {
            o.streamingGop = true;
            continue;
        }
        // This check comes before the name lookup, so an unknown option in last place is reported
        // as needing a value rather than as unknown.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "veltactl: %s needs a value\n", arg.c_str());
            return -1;
        }
        if (arg == "--out") {
            o.base = argv[++i];
            continue;
        }
        if (arg == "--start-timecode") {
            unsigned h = 0, m = 0, sec = 0, f = 0;
            char end = 0;
            // sscanf must return exactly 4: a trailing character fills end and gives 5, so
            // "1:2:3:4x" is refused. Each part must fit in one byte.
            if (std::sscanf(argv[++i], "%u:%u:%u:%u%c", &h, &m, &sec, &f, &end) != 4 || h > 255 || m > 255 || sec > 255
                || f > 255) {
                std::fprintf(stderr, "veltactl: --start-timecode needs HH:MM:SS:FF\n");
                return -1;
            }
            // Hours go in the low byte, then minutes, seconds and frames; for example 01:02:03:04
            // packs to 0x04030201.
            o.startTimecode = static_cast<int32_t>(h | (m << 8) | (sec << 16) | (f << 24));
            continue;
        }
        const auto it = numbers.find(arg);
        if (it == numbers.end()) {
            std::fprintf(stderr, "veltactl: unknown option %s\n", arg.c_str());
            return -1;
        }
        if (!ParseInt(argv[++i], *it->second)) {
            std::fprintf(stderr, "veltactl: %s needs a number\n", arg.c_str());
            return -1;
        }
        // Marked only after the value has parsed; --vcd reads this once the loop is done.
        if (arg == "--coding")
            o.codingGiven = true;
    }
    if (o.base.empty()) {
        std::fprintf(stderr, "veltactl: --out BASE is required\n");
        return -1;
    }
    if (o.vcd && !o.codingGiven)
        o.coding = 1; // a Video CD is MPEG-1
    return 0;
}

// The studio's capture-file naming: BASE without its extension, with one by
// coding mode and audio format.
std::string FileName(const std::string& base, int streamType, int coding, int audioFormat)
{
    // The extension is stripped only when the last dot comes after the last slash: "take.mpg"
    // becomes "take", while "dir.v/take" is kept whole. With coding 1, the video type then gives
    // "take.mpv".
    std::string stem = base;
    const auto slash = stem.find_last_of('/');
    const auto dot = stem.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem.erase(dot);
    const bool mpeg1 = coding == 1;
    const char* ext = "m2p";
    // For the audio type, a nonzero audioFormat gives .wav whatever the coding; the "m2p" default
    // above is replaced in every branch.
    if (streamType == VELTA_CAPTURE_AUDIO)
        ext = audioFormat != 0 ? "wav" : (mpeg1 ? "mpa" : "m2a");
    else if (streamType == VELTA_CAPTURE_VIDEO)
        ext = mpeg1 ? "mpv" : "m2v";
    else
        ext = mpeg1 ? "mpg" : "m2p";
    return stem + "." + ext;
}

// A recording onto a FIFO would wait for a reader for ever: the files the
// mode writes are checked by name before the board is opened (the board
// refuses them too, with a bare error code).
int RefuseNonRegularFiles(const Options& o)
{
    // Mode VELTA_CAPTURE_AUDIO_VIDEO writes the audio and video files but not the system file; any
    // other mode writes only the file of its own type. A path that does not exist passes, because
    // stat fails; only an existing entry that is not a regular file is refused.
    for (int type : {VELTA_CAPTURE_AUDIO, VELTA_CAPTURE_VIDEO, VELTA_CAPTURE_SYSTEM}) {
        const bool written = o.mode == VELTA_CAPTURE_AUDIO_VIDEO ? type != VELTA_CAPTURE_SYSTEM : type == o.mode;
        const std::string path = FileName(o.base, type, o.coding, o.audioFormat);
        struct stat st {};
        if (written && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "veltactl: %s is not a regular file; a recording is written only to a regular file\n",
                         path.c_str());
            // This code becomes the command's exit status.
            return VELTA_ERROR_SYSTEM_ERROR;
        }
    }
    return 0;
}

// Prints the call's name and the board's error name, then passes rc through so the caller can
// return it directly.
int Fail(const char* what, int rc)
{
    const char* name = Velta_Error_Name(rc);
    std::fprintf(stderr, "veltactl: %s failed: %d (%s)\n", what, rc, name ? name : "unknown");
    return rc;
}

// Each block reads the board's current parameters, changes only the fields the options cover and
// writes them back, so every other field keeps the board's value. The first failing call ends the
// setup with its code.
int Configure(int s, const Options& o)
{
    VideoParameter video{};
    if (int rc = ENC_Get_Video_Parameter(s, &video))
        return Fail("ENC_Get_Video_Parameter", rc);
    video.nTvSystem = o.tv;
    video.nInputSource = o.input;
    if (int rc = ENC_Set_Video_Parameter(s, &video))
        return Fail("ENC_Set_Video_Parameter", rc);

    AudioParameter audio{};
    if (int rc = ENC_Get_Audio_Parameter(s, &audio))
        return Fail("ENC_Get_Audio_Parameter", rc);
    audio.nSamplingFrequency = o.sampling;
    if (int rc = ENC_Set_Audio_Parameter(s, &audio))
        return Fail("ENC_Set_Audio_Parameter", rc);

    VideoEncodeParameterEx encode{};
    if (int rc = ENC_Get_Video_Encode_Parameter_Ex(s, &encode))
        return Fail("ENC_Get_Video_Encode_Parameter_Ex", rc);
    const bool pal = o.tv == 1;
    encode.nCodingMode = o.coding;
    encode.nProfileAndLevel = o.profile;
    encode.nConvertType = o.size;
    // size 0 gives 720 wide; size 1 gives 352x240, or 352x288 when tv is 1; size 2 gives 352 wide
    // at the full 480 or 576 lines.
    encode.nImageWidth = static_cast<int16_t>(o.size == 0 ? 720 : 352);
    encode.nImageHeight = static_cast<int16_t>(o.size == 1 ? (pal ? 288 : 240) : (pal ? 576 : 480));
    encode.nBitrate = o.bitrate;
    // With vbrPeak 0 the encode type is 0 and nVbrPeak keeps the value read from the board.
    encode.nEncodeType = o.vbrPeak > 0 ? 1 : 0;
    encode.nVbrPeak = o.vbrPeak > 0 ? o.vbrPeak : encode.nVbrPeak;
    encode.nGopPattern = o.iframes ? 0 : 1;
    encode.nPictureInterval = static_cast<int16_t>(o.m);
    encode.nPicturePerGop = static_cast<int16_t>(o.gop);
    encode.nClosedGop = o.closedGop ? 1 : 0;
    encode.nGopComplete = o.streamingGop ? 1 : 0;
    encode.nAspectRatio = static_cast<int16_t>(o.aspect);
    if (int rc = ENC_Set_Video_Encode_Parameter_Ex(s, &encode))
        return Fail("ENC_Set_Video_Encode_Parameter_Ex", rc);

    AudioEncodeParameter audioEncode{};
    if (int rc = ENC_Get_Audio_Encode_Parameter(s, &audioEncode))
        return Fail("ENC_Get_Audio_Encode_Parameter", rc);
    audioEncode.nLayer = o.layer;
    audioEncode.nBitrate = o.audioBitrate;
    audioEncode.nChannelNum = o.channel;
    if (int rc = ENC_Set_Audio_Encode_Parameter(s, &audioEncode))
        return Fail("ENC_Set_Audio_Encode_Parameter", rc);

    if (int rc = ENC_Set_VideoCD_Mode(s, o.vcd ? 1 : 0))
        return Fail("ENC_Set_VideoCD_Mode", rc);
    if (int rc = ENC_Set_Audio_Format(s, o.audioFormat))
        return Fail("ENC_Set_Audio_Format", rc);
    // All three file names are set whatever the mode, while RefuseNonRegularFiles checked only the
    // files the mode writes.
    for (int type : {VELTA_CAPTURE_AUDIO, VELTA_CAPTURE_VIDEO, VELTA_CAPTURE_SYSTEM}) {
        const std::string path = FileName(o.base, type, o.coding, o.audioFormat);
        if (int rc = ENC_Set_Movie_File(s, type, path.c_str()))
            return Fail("ENC_Set_Movie_File", rc);
    }
    // Without --seconds, 180 is passed with flag 0; with --seconds N, N is passed with flag 1.
    if (int rc = ENC_Set_Record_Time(s, o.seconds > 0 ? o.seconds : 180, o.seconds > 0 ? 1 : 0))
        return Fail("ENC_Set_Record_Time", rc);
    if (int rc = ENC_Set_Start_Timecode(s, o.startTimecode))
        return Fail("ENC_Set_Start_Timecode", rc);
    return 0;
}

} // namespace

// Order: parse, refuse bad targets, find a session, install the signal handlers, configure,
// record, wait for the end, report, terminate. Help exits with 0 and a parse error with 64.
int RunCaptureCommand(int argc, char** argv)
{
    Options o;
    if (int rc = Parse(argc, argv, o))
        return rc > 0 ? 0 : 64;
    if (int rc = RefuseNonRegularFiles(o))
        return rc;

    int session = 0;
    int rc = VELTA_ERROR_DEVICE_NOT_FOUND;
    // Callbacks are registered for each session number before ENC_Initialize tries it.
    // VELTA_ERROR_DEVICE_NOT_FOUND ends the search at once; any other error moves on to the next
    // number, and if every number fails, rc holds the last error.
    for (int s = VELTA_SESSION_MIN; s <= VELTA_SESSION_MAX && session == 0; ++s) {
        ENC_Set_Callback(s, OnEvent, OnError, 0, 0, 0);
        rc = ENC_Initialize(s);
        if (rc == VELTA_SUCCESS)
            session = s;
        else if (rc == VELTA_ERROR_DEVICE_NOT_FOUND)
            break;
    }
    if (session == 0)
        return Fail("ENC_Initialize", rc);

    // The handlers are installed only once a session is open, so a signal that comes before this
    // still ends the process in the default way.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    int result = Configure(session, o);
    if (result == 0) {
        ENC_Init_Movie(session);
        rc = ENC_Record_Movie(session, o.mode);
        if (rc != VELTA_SUCCESS) {
            result = Fail("ENC_Record_Movie", rc);
        } else {
            std::fprintf(stderr, "veltactl: recording\n");
            bool stopped = false;
            // Waits in 100 ms steps so an interrupt is seen even when no end event arrives.
            // ENC_Stop is called once and with the lock released, so that if the board reports
            // from inside ENC_Stop, OnEvent can still take g_mutex.
            std::unique_lock lock(g_mutex);
            while (!g_ended) {
                g_wake.wait_for(lock, std::chrono::milliseconds(100));
                if (g_interrupted && !stopped) {
                    stopped = true;
                    lock.unlock();
                    ENC_Stop(session);
                    lock.lock();
                }
            }
            lock.unlock();
            // The return codes of these reads are ignored, so a failed read leaves the zeros, and
            // -1 for the timecode, in place.
            double seconds = 0;
            uint32_t frames = 0, lost = 0;
            ENC_Get_Time(session, &seconds);
            ENC_Get_Frame_Count(session, &frames);
            ENC_Get_Lost_Frame_Count(session, &lost);
            int32_t first = -1;
            ENC_Get_First_Timecode(session, &first);
            // The bytes are unpacked in the order Parse packed them, hours in the low byte.
            if (first != -1)
                std::printf("time=%.3f frames=%u first=%02d:%02d:%02d:%02d\n", seconds, frames, first & 0xFF,
                            (first >> 8) & 0xFF, (first >> 16) & 0xFF, (first >> 24) & 0xFF);
            else
                std::printf("time=%.3f frames=%u\n", seconds, frames);
            if (lost > 0)
                std::fprintf(stderr, "veltactl: %u pictures could not be encoded in time\n", lost);
            std::lock_guard errorLock(g_mutex);
            // The exit status is the last error OnError recorded, or 0 if there was none.
            result = g_lastError;
            // For mode VELTA_CAPTURE_AUDIO_VIDEO the message names the video file; for any other
            // mode it names that mode's own file.
            if (result == VELTA_ERROR_DISK_FULL && seconds == 0.0)
                std::fprintf(stderr,
                             "veltactl: the disk filled before one complete GOP: nothing was recorded, "
                             "and what %s held before is left as it was\n",
                             FileName(o.base, o.mode == VELTA_CAPTURE_AUDIO_VIDEO ? VELTA_CAPTURE_VIDEO : o.mode,
                                      o.coding, o.audioFormat)
                                 .c_str());
        }
    }
    // Reached on every path once a session is open, including a Configure or ENC_Record_Movie
    // failure.
    ENC_Terminate(session);
    return result;
}
