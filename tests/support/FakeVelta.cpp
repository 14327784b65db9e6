#include "FakeVelta.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <sys/stat.h>

FakeVelta& FakeVelta::Instance()
{
    static FakeVelta instance;
    return instance;
}

FakeVelta& Velta() { return FakeVelta::Instance(); }

void FakeVelta::Reset()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    delete board.overlay.data();
    board = Board{};
    m_calls.clear();
    m_scripts.clear();
    m_rules.clear();
    m_ignored.clear();
}

std::vector<std::string> FakeVelta::Calls(const std::vector<std::string>& prefixes) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (prefixes.empty())
        return m_calls;
    std::vector<std::string> out;
    for (const auto& c : m_calls)
        for (const auto& p : prefixes)
            if (c.rfind(p, 0) == 0) {
                out.push_back(c);
                break;
            }
    return out;
}

void FakeVelta::ClearCalls()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_calls.clear();
}

void FakeVelta::Ignore(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_ignored.push_back(name);
}

void FakeVelta::Script(const std::string& name, std::vector<int> results)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto& q = m_scripts[name];
    q.insert(q.end(), results.begin(), results.end());
}

void FakeVelta::SetRule(const std::string& name, ResultFn rule)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_rules[name] = std::move(rule);
}

int FakeVelta::Call(const char* name, std::vector<long long> args, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (std::find(m_ignored.begin(), m_ignored.end(), name) == m_ignored.end()) {
        std::ostringstream line;
        line << name << '(';
        for (size_t i = 0; i < args.size(); ++i)
            line << (i ? "," : "") << args[i];
        if (!text.empty())
            line << (args.empty() ? "" : ",") << text;
        line << ')';
        m_calls.push_back(line.str());
    }
    auto script = m_scripts.find(name);
    if (script != m_scripts.end() && !script->second.empty()) {
        const int result = script->second.front();
        script->second.pop_front();
        return result;
    }
    auto rule = m_rules.find(name);
    if (rule != m_rules.end())
        return rule->second(args);
    return 0;
}

namespace {

FakeVelta& F() { return FakeVelta::Instance(); }
FakeVelta::Board& B() { return FakeVelta::Instance().board; }

template <class T>
int GetRecord(const char* name, int s, T* out, const T& value)
{
    std::lock_guard<std::recursive_mutex> lock(F().Mutex());
    const int r = F().Call(name, {s});
    if (r == 0 && out)
        *out = value;
    return r;
}

template <class T>
int SetRecord(const char* name, int s, const T* in, T& value)
{
    std::lock_guard<std::recursive_mutex> lock(F().Mutex());
    const int r = F().Call(name, {s});
    if (r == 0 && in)
        value = *in;
    return r;
}

#define LOCKED std::lock_guard<std::recursive_mutex> lock(F().Mutex())

int CreateOverlay(const char* name, int s, VeltaWindow parent, VeltaWindow* handle, int x, int y, int w, int h)
{
    LOCKED;
    const int r = F().Call(name, {s, x, y, w, h});
    if (r != 0)
        return r;
    delete B().overlay.data();
    auto* widget = new QWidget(static_cast<QWidget*>(parent));
    widget->setObjectName(QStringLiteral("FakeOverlay"));
    widget->setGeometry(x, y, w, h);
    B().overlay = widget;
    if (handle)
        *handle = widget;
    return 0;
}

int DestroyOverlay(const char* name, int s)
{
    LOCKED;
    const int r = F().Call(name, {s});
    delete B().overlay.data();
    B().overlay = nullptr;
    return r;
}

int GetOverlay(const char* name, int s, VeltaWindow* handle)
{
    LOCKED;
    const int r = F().Call(name, {s});
    if (r == 0 && handle)
        *handle = B().overlay.data();
    return r;
}

constexpr int kEncoderHalf = 1;
constexpr int kDecoderHalf = 2;

bool ValidSession(int s) { return s >= 1 && s <= VELTA_SESSION_MAX; }

int SetCodecNumber(const char* name, int s, int half, int codec)
{
    LOCKED;
    const int r = F().Call(name, {s, codec});
    if (r == 0 && ValidSession(s) && codec >= 0)
        B().pendingCodec[s][half - 1] = codec;
    return r;
}

// A script or rule may refuse first; what it lets through meets the board's
// own rules, which no script can override.
int InitializeSession(const char* name, int s, int half)
{
    LOCKED;
    if (const int r = F().Call(name, {s}))
        return r;
    if (!ValidSession(s))
        return VELTA_ERROR_INVALID_TYPE;
    const int codec = B().pendingCodec[s][half - 1];
    if (B().sessionHalf[s] != 0)
        return VELTA_ERROR_BUSY;
    for (int i = 1; i <= VELTA_SESSION_MAX; ++i)
        if (B().sessionHalf[i] == half && B().sessionCodec[i] == codec)
            return VELTA_ERROR_BUSY;
    B().sessionHalf[s] = half;
    B().sessionCodec[s] = codec;
    return 0;
}

int TerminateSession(const char* name, int s, int half)
{
    LOCKED;
    const int r = F().Call(name, {s});
    if (!ValidSession(s))
        return VELTA_ERROR_INVALID_TYPE;
    if (B().sessionHalf[s] != half)
        return VELTA_ERROR_INVALID_CODEC_STATE;
    // The board closes the session even when a script reports a failure.
    B().sessionHalf[s] = 0;
    return r;
}

std::string Str(const char* p) { return p ? std::string("\"") + p + "\"" : "null"; }

// The board opens only regular files: a FIFO, a directory or a device that
// is there is refused, whatever a script says (a missing file is left to
// the script, as most tests name files they never make).
int RefuseNonRegular(const char* path, int r)
{
    struct stat st {};
    if (r == 0 && path && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode))
        return VELTA_ERROR_SYSTEM_ERROR;
    return r;
}

} // namespace

extern "C" {

const char* Velta_Error_Name(int code)
{
    static const char* const names[] = {"VELTA_SUCCESS", "VELTA_ERROR_PENDING", "VELTA_ERROR_SYSTEM_ERROR"};
    if (code >= 0 && code < 3)
        return names[code];
    return code == VELTA_ERROR_TIMEOUT ? "VELTA_ERROR_TIMEOUT" : nullptr;
}

int ENC_Can_Initialize(int s) { return F().Call("ENC_Can_Initialize", {s}); }
int DEC_Can_Initialize(int s) { return F().Call("DEC_Can_Initialize", {s}); }
int ENC_Set_Codec_Number(int s, int n) { return SetCodecNumber("ENC_Set_Codec_Number", s, kEncoderHalf, n); }
int DEC_Set_Codec_Number(int s, int n) { return SetCodecNumber("DEC_Set_Codec_Number", s, kDecoderHalf, n); }
int ENC_Set_Callback(int s, VeltaCallback ev, VeltaCallback err, int32_t a, int32_t b, int32_t c)
{
    LOCKED;
    B().encEvent = ev;
    B().encError = err;
    return F().Call("ENC_Set_Callback", {s, a, b, c});
}
int DEC_Set_Callback(int s, VeltaCallback ev, VeltaCallback err)
{
    LOCKED;
    B().decEvent = ev;
    B().decError = err;
    return F().Call("DEC_Set_Callback", {s});
}
int ENC_Initialize(int s) { return InitializeSession("ENC_Initialize", s, kEncoderHalf); }
int DEC_Initialize(int s) { return InitializeSession("DEC_Initialize", s, kDecoderHalf); }
int ENC_Terminate(int s) { return TerminateSession("ENC_Terminate", s, kEncoderHalf); }
int DEC_Terminate(int s) { return TerminateSession("DEC_Terminate", s, kDecoderHalf); }

int ENC_Set_Movie_File(int s, int type, const char* path)
{
    LOCKED;
    const int r = F().Call("ENC_Set_Movie_File", {s, type}, Str(path));
    if (r == 0 && path)
        B().movieFiles[type] = path;
    return r;
}
int ENC_Get_Movie_File(int s, int type, char* path, int size)
{
    LOCKED;
    const int r = F().Call("ENC_Get_Movie_File", {s, type});
    if (r != 0 || !path || size <= 0)
        return r;
    const std::string& v = B().movieFiles[type];
    if (static_cast<int>(v.size()) + 1 > size)
        return VELTA_ERROR_INVALID_BUFFER;
    std::memcpy(path, v.c_str(), v.size() + 1);
    return 0;
}
int ENC_Set_Record_Time(int s, int sec, int en)
{
    LOCKED;
    const int r = F().Call("ENC_Set_Record_Time", {s, sec, en});
    if (r == 0) {
        B().recordSeconds = sec;
        B().recordEnabled = en;
    }
    return r;
}
int ENC_Get_Record_Time(int s, int* sec, int* en)
{
    LOCKED;
    const int r = F().Call("ENC_Get_Record_Time", {s});
    if (r == 0) {
        if (sec)
            *sec = B().recordSeconds;
        if (en)
            *en = B().recordEnabled;
    }
    return r;
}
int ENC_Can_Record(int s) { return F().Call("ENC_Can_Record", {s}); }
int ENC_Init_Movie(int s) { return F().Call("ENC_Init_Movie", {s}); }
int ENC_Record_Movie(int s, int mode)
{
    LOCKED;
    const int r = F().Call("ENC_Record_Movie", {s, mode});
    if (r == 0)
        B().encStatus = VELTA_STATUS_RUNNING;
    return r;
}
int ENC_Stop(int s) { return F().Call("ENC_Stop", {s}); }
int ENC_Get_Status(int s, int* st)
{
    LOCKED;
    const int r = F().Call("ENC_Get_Status", {s});
    if (r == 0 && st)
        *st = B().encStatus;
    return r;
}
int ENC_Get_Time(int s, double* t)
{
    LOCKED;
    const int r = F().Call("ENC_Get_Time", {s});
    if (r == 0 && t)
        *t = B().encTime;
    return r;
}
int ENC_Get_Frame_Count(int s, uint32_t* n)
{
    LOCKED;
    const int r = F().Call("ENC_Get_Frame_Count", {s});
    if (r == 0 && n)
        *n = B().frameCount;
    return r;
}
int ENC_Get_Lost_Frame_Count(int s, uint32_t* n)
{
    LOCKED;
    const int r = F().Call("ENC_Get_Lost_Frame_Count", {s});
    if (r == 0 && n)
        *n = B().lostFrames;
    return r;
}
int ENC_Get_Lost_Frames(int, VeltaLostFrames* p)
{
    LOCKED;
    if (!p)
        return VELTA_ERROR_INVALID_ADDRESS;
    *p = B().lost;
    return 0;
}
int ENC_Get_Audio_Levels(int, VeltaAudioLevels* p)
{
    LOCKED;
    if (!p)
        return VELTA_ERROR_INVALID_ADDRESS;
    *p = B().encLevels;
    return 0;
}
int DEC_Get_Audio_Levels(int, VeltaAudioLevels* p)
{
    LOCKED;
    if (!p)
        return VELTA_ERROR_INVALID_ADDRESS;
    *p = B().decLevels;
    return 0;
}
int ENC_Set_Start_Timecode(int s, int32_t packed)
{
    LOCKED;
    const int r = F().Call("ENC_Set_Start_Timecode", {s, packed});
    if (r != 0)
        return r;
    // As strict as the board: a real time code of the TV system's rate, or -1.
    if (packed != -1) {
        const auto u = static_cast<uint32_t>(packed);
        const uint32_t h = u & 0xFF, m = (u >> 8) & 0xFF, sec = (u >> 16) & 0xFF, f = u >> 24;
        const uint32_t fps = B().encVideo.nTvSystem == 0 ? 30 : 25;
        if (h > 23 || m > 59 || sec > 59 || f >= fps)
            return VELTA_ERROR_BAD_PARAM;
    }
    B().startTimecode = packed;
    return 0;
}
int ENC_Get_Start_Timecode(int s, int32_t* packed)
{
    return GetRecord("ENC_Get_Start_Timecode", s, packed, B().startTimecode);
}
int ENC_Get_First_Timecode(int s, int32_t* packed)
{
    return GetRecord("ENC_Get_First_Timecode", s, packed, B().firstTimecode);
}
int ENC_Set_Video_Encode_File(int s, const char* path) { return F().Call("ENC_Set_Video_Encode_File", {s}, Str(path)); }

int ENC_Set_Video_Encode_Parameter_Ex(int s, const VideoEncodeParameterEx* p)
{
    return SetRecord("ENC_Set_Video_Encode_Parameter_Ex", s, p, B().encodeEx);
}
int ENC_Get_Video_Encode_Parameter_Ex(int s, VideoEncodeParameterEx* p)
{
    return GetRecord("ENC_Get_Video_Encode_Parameter_Ex", s, p, B().encodeEx);
}
int ENC_Get_Video_Encode_Parameter(int s, VideoEncodeParameter* p)
{
    LOCKED;
    VideoEncodeParameter v{};
    std::memcpy(&v, &B().encodeEx, sizeof v);
    return GetRecord("ENC_Get_Video_Encode_Parameter", s, p, v);
}
int ENC_Set_VideoCD_Mode(int s, int m)
{
    LOCKED;
    const int r = F().Call("ENC_Set_VideoCD_Mode", {s, m});
    if (r == 0)
        B().videoCdMode = m;
    return r;
}
int ENC_Get_VideoCD_Mode(int s, int* m) { return GetRecord("ENC_Get_VideoCD_Mode", s, m, B().videoCdMode); }
int ENC_Set_Audio_Format(int s, int f)
{
    LOCKED;
    const int r = F().Call("ENC_Set_Audio_Format", {s, f});
    if (r == 0)
        B().audioFormat = f;
    return r;
}
int ENC_Get_Audio_Format(int s, int* f) { return GetRecord("ENC_Get_Audio_Format", s, f, B().audioFormat); }
int ENC_Set_Audio_Encode_Parameter(int s, const AudioEncodeParameter* p)
{
    return SetRecord("ENC_Set_Audio_Encode_Parameter", s, p, B().audioEncode);
}
int ENC_Get_Audio_Encode_Parameter(int s, AudioEncodeParameter* p)
{
    return GetRecord("ENC_Get_Audio_Encode_Parameter", s, p, B().audioEncode);
}
int ENC_Detect_Video_Input_Source(int s, int* src)
{
    return GetRecord("ENC_Detect_Video_Input_Source", s, src, B().detectedSource);
}

int ENC_Set_Video_Parameter(int s, const VideoParameter* p)
{
    return SetRecord("ENC_Set_Video_Parameter", s, p, B().encVideo);
}
int ENC_Get_Video_Parameter(int s, VideoParameter* p)
{
    return GetRecord("ENC_Get_Video_Parameter", s, p, B().encVideo);
}
int ENC_Set_Audio_Parameter(int s, const AudioParameter* p)
{
    return SetRecord("ENC_Set_Audio_Parameter", s, p, B().encAudio);
}
int ENC_Get_Audio_Parameter(int s, AudioParameter* p)
{
    return GetRecord("ENC_Get_Audio_Parameter", s, p, B().encAudio);
}
int DEC_Set_Video_Parameter(int s, const DecVideoParameter* p)
{
    return SetRecord("DEC_Set_Video_Parameter", s, p, B().decVideo);
}
int DEC_Get_Video_Parameter(int s, DecVideoParameter* p)
{
    return GetRecord("DEC_Get_Video_Parameter", s, p, B().decVideo);
}
int DEC_Set_Audio_Parameter(int s, const DecAudioParameter* p)
{
    return SetRecord("DEC_Set_Audio_Parameter", s, p, B().decAudio);
}
int DEC_Get_Audio_Parameter(int s, DecAudioParameter* p)
{
    return GetRecord("DEC_Get_Audio_Parameter", s, p, B().decAudio);
}

int ENC_Start_Monitor(int s)
{
    LOCKED;
    const int r = F().Call("ENC_Start_Monitor", {s});
    if (r == 0)
        B().encMonitor = 1;
    return r;
}
int ENC_Stop_Monitor(int s)
{
    LOCKED;
    const int r = F().Call("ENC_Stop_Monitor", {s});
    if (r == 0)
        B().encMonitor = 0;
    return r;
}
int ENC_Get_Monitor_Status(int s, int* on) { return GetRecord("ENC_Get_Monitor_Status", s, on, B().encMonitor); }
int DEC_Start_Monitor(int s)
{
    LOCKED;
    const int r = F().Call("DEC_Start_Monitor", {s});
    if (r == 0)
        B().decMonitor = 1;
    return r;
}
int DEC_Stop_Monitor(int s)
{
    LOCKED;
    const int r = F().Call("DEC_Stop_Monitor", {s});
    if (r == 0)
        B().decMonitor = 0;
    return r;
}
int DEC_Get_Monitor_Status(int s, int* on) { return GetRecord("DEC_Get_Monitor_Status", s, on, B().decMonitor); }
int ENC_Can_Overlay_Window(int s, VeltaMonitor, int w, int h) { return F().Call("ENC_Can_Overlay_Window", {s, w, h}); }
int DEC_Can_Overlay_Window(int s, VeltaMonitor, int w, int h) { return F().Call("DEC_Can_Overlay_Window", {s, w, h}); }
int ENC_Create_Overlay_Window(int s, VeltaWindow p, VeltaWindow* h, int x, int y, int w, int hh)
{
    return CreateOverlay("ENC_Create_Overlay_Window", s, p, h, x, y, w, hh);
}
int DEC_Create_Overlay_Window(int s, VeltaWindow p, VeltaWindow* h, int x, int y, int w, int hh)
{
    return CreateOverlay("DEC_Create_Overlay_Window", s, p, h, x, y, w, hh);
}
int ENC_Destroy_Overlay_Window(int s) { return DestroyOverlay("ENC_Destroy_Overlay_Window", s); }
int DEC_Destroy_Overlay_Window(int s) { return DestroyOverlay("DEC_Destroy_Overlay_Window", s); }
int ENC_Show_Overlay_Window(int s, int on) { return F().Call("ENC_Show_Overlay_Window", {s, on}); }
int DEC_Show_Overlay_Window(int s, int on) { return F().Call("DEC_Show_Overlay_Window", {s, on}); }
int ENC_Move_Overlay_Window(int s, int x, int y) { return F().Call("ENC_Move_Overlay_Window", {s, x, y}); }
int DEC_Move_Overlay_Window(int s, int x, int y) { return F().Call("DEC_Move_Overlay_Window", {s, x, y}); }
int ENC_Resize_Overlay_Window(int s, int w, int h) { return F().Call("ENC_Resize_Overlay_Window", {s, w, h}); }
int DEC_Resize_Overlay_Window(int s, int w, int h) { return F().Call("DEC_Resize_Overlay_Window", {s, w, h}); }
int ENC_Get_Overlay_Window(int s, VeltaWindow* h) { return GetOverlay("ENC_Get_Overlay_Window", s, h); }
int DEC_Get_Overlay_Window(int s, VeltaWindow* h) { return GetOverlay("DEC_Get_Overlay_Window", s, h); }
int ENC_Set_Overlay_Rect(int s, const OverlayRect* r)
{
    return F().Call("ENC_Set_Overlay_Rect",
                    {s, r ? r->nLeft : -1, r ? r->nTop : -1, r ? r->nWidth : -1, r ? r->nHeight : -1});
}
int DEC_Set_Overlay_Rect(int s, const OverlayRect* r)
{
    return F().Call("DEC_Set_Overlay_Rect",
                    {s, r ? r->nLeft : -1, r ? r->nTop : -1, r ? r->nWidth : -1, r ? r->nHeight : -1});
}
int ENC_Set_Overlay_Parameter(int s, const OverlayParameter* p)
{
    return SetRecord("ENC_Set_Overlay_Parameter", s, p, B().encOverlay);
}
int ENC_Get_Overlay_Parameter(int s, OverlayParameter* p)
{
    return GetRecord("ENC_Get_Overlay_Parameter", s, p, B().encOverlay);
}
int DEC_Set_Overlay_Parameter(int s, const OverlayParameter* p)
{
    return SetRecord("DEC_Set_Overlay_Parameter", s, p, B().decOverlay);
}
int DEC_Get_Overlay_Parameter(int s, OverlayParameter* p)
{
    return GetRecord("DEC_Get_Overlay_Parameter", s, p, B().decOverlay);
}

int DEC_Can_Playback(int s) { return F().Call("DEC_Can_Playback", {s}); }
int DEC_Set_Movie_File_Ex(int s, const char* path, FileInfoRecord* info)
{
    LOCKED;
    const int r = RefuseNonRegular(path, F().Call("DEC_Set_Movie_File_Ex", {s}, Str(path)));
    if (r == 0 && info)
        *info = B().fileInfo;
    return r;
}
int DEC_Set_Decode_Parameter(int s, const DecodeParameter* p)
{
    return SetRecord("DEC_Set_Decode_Parameter", s, p, B().decode);
}
int DEC_Get_Decode_Parameter(int s, DecodeParameter* p)
{
    return GetRecord("DEC_Get_Decode_Parameter", s, p, B().decode);
}
int DEC_Play(int s)
{
    LOCKED;
    const int r = F().Call("DEC_Play", {s});
    if (r == 0)
        B().decStatus = 7;
    return r;
}
int DEC_Play_From(int s, uint32_t ms)
{
    LOCKED;
    const int r = F().Call("DEC_Play_From", {s, ms});
    if (r == 0)
        B().decStatus = 7;
    return r;
}
int DEC_Pause(int s)
{
    LOCKED;
    const int r = F().Call("DEC_Pause", {s});
    if (r == 0)
        B().decStatus = 5;
    return r;
}
int DEC_Resume(int s)
{
    LOCKED;
    const int r = F().Call("DEC_Resume", {s});
    if (r == 0)
        B().decStatus = 7;
    return r;
}
int DEC_Stop(int s)
{
    LOCKED;
    const int r = F().Call("DEC_Stop", {s});
    if (r == 0)
        B().decStatus = 3;
    return r;
}
int DEC_Seek(int s, uint32_t ms) { return F().Call("DEC_Seek", {s, ms}); }
int DEC_Get_Status(int s, int* st) { return GetRecord("DEC_Get_Status", s, st, B().decStatus); }
int DEC_Get_Time(int s, double* t) { return GetRecord("DEC_Get_Time", s, t, B().decTime); }
int DEC_Get_Playback_Time(int s, uint32_t* ms) { return GetRecord("DEC_Get_Playback_Time", s, ms, B().playbackMs); }
int DEC_Get_Playback_Time_Ex(int s, const char* path, uint32_t* ms)
{
    LOCKED;
    const int r = F().Call("DEC_Get_Playback_Time_Ex", {s}, Str(path));
    if (r == 0 && ms)
        *ms = B().playbackMs;
    return r;
}
int DEC_Get_Type(int s, int32_t* t) { return GetRecord("DEC_Get_Type", s, t, B().streamType); }
int DEC_Get_Type_Ex(int s, int32_t* t, int32_t* restart)
{
    LOCKED;
    const int r = F().Call("DEC_Get_Type_Ex", {s});
    if (r == 0) {
        if (t)
            *t = B().streamType;
        if (restart)
            *restart = B().typeRestart;
    }
    return r;
}
int DEC_Get_Image_Size(int s, int* w, int* h)
{
    LOCKED;
    const int r = F().Call("DEC_Get_Image_Size", {s});
    if (r == 0) {
        if (w)
            *w = B().imageWidth;
        if (h)
            *h = B().imageHeight;
    }
    return r;
}
int DEC_Get_File_Type(int s, const char* path, FileInfoRecord* info)
{
    LOCKED;
    const int r = RefuseNonRegular(path, F().Call("DEC_Get_File_Type", {s}, Str(path)));
    if (r == 0 && info)
        *info = B().fileInfo;
    return r;
}
int DEC_Get_File_Information(int s, const char* path, FileInfoRecord* info)
{
    LOCKED;
    const int r = RefuseNonRegular(path, F().Call("DEC_Get_File_Information", {s}, Str(path)));
    if (r == 0 && info)
        *info = B().fileInfo;
    return r;
}

} // extern "C"
