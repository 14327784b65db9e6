#include "DeckApi.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <dlfcn.h>

namespace {

template <typename T>
void Resolve(void* handle, const char* name, T& fn)
{
    fn = reinterpret_cast<T>(dlsym(handle, name));
    if (!fn)
        throw std::runtime_error(std::string("missing entry point ") + name);
}

DeckApi Open()
{
    const char* path = std::getenv("SERDECK_LIBRARY");
    if (!path)
        throw std::runtime_error("SERDECK_LIBRARY is not set");
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(std::string("cannot open ") + path + ": " + dlerror());
    DeckApi api{};
    Resolve(handle, "CPL_SetCallback", api.SetCallback);
    Resolve(handle, "CPL_Initialize", api.Initialize);
    Resolve(handle, "CPL_OpenConnection", api.OpenConnection);
    Resolve(handle, "CPL_CloseConnection", api.CloseConnection);
    Resolve(handle, "CPL_Terminate", api.Terminate);
    Resolve(handle, "CPL_GetConfig", api.GetConfig);
    Resolve(handle, "CPL_Play", api.Play);
    Resolve(handle, "CPL_Stop", api.Stop);
    Resolve(handle, "CPL_Pause", api.Pause);
    Resolve(handle, "CPL_Rewind", api.Rewind);
    Resolve(handle, "CPL_FastForward", api.FastForward);
    Resolve(handle, "CPL_ForwardFrame", api.ForwardFrame);
    Resolve(handle, "CPL_BackwardFrame", api.BackwardFrame);
    Resolve(handle, "CPL_Forward", api.Forward);
    Resolve(handle, "CPL_Reverse", api.Reverse);
    Resolve(handle, "CPL_GetStatus", api.GetStatus);
    Resolve(handle, "CPL_GetTimecode", api.GetTimecode);
    Resolve(handle, "CPL_Seek", api.Seek);
    Resolve(handle, "CPL_CanCommand", api.CanCommand);
    Resolve(handle, "CPL_GetPortDevice", api.GetPortDevice);
    Resolve(handle, "CPL_SetPortDevice", api.SetPortDevice);
    Resolve(handle, "CPL_GetDeckInfo", api.GetDeckInfo);
    return api;
}

} // namespace

const DeckApi& DeckApi::Get()
{
    static const DeckApi api = Open();
    return api;
}

CDeckRecorder& CDeckRecorder::Instance()
{
    static CDeckRecorder recorder;
    return recorder;
}

void CDeckRecorder::OnStatus(int32_t, int32_t state, int32_t result)
{
    auto& self = Instance();
    std::lock_guard<std::mutex> lock(self.m_mutex);
    self.m_statuses.emplace_back(state, result);
}

void CDeckRecorder::OnError(int32_t instance, int32_t code, int32_t detail, const char* text)
{
    auto& self = Instance();
    std::lock_guard<std::mutex> lock(self.m_mutex);
    self.m_errors.push_back(DeckError{instance, code, detail, text ? text : ""});
}

void CDeckRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statuses.clear();
    m_errors.clear();
}

std::vector<std::pair<int32_t, int32_t>> CDeckRecorder::Statuses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statuses;
}

std::vector<DeckError> CDeckRecorder::Errors() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errors;
}

bool CDeckRecorder::HasError(int32_t code) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& error : m_errors)
        if (error.code == code)
            return true;
    return false;
}

bool CDeckRecorder::WaitForError(int32_t code, std::chrono::milliseconds timeout) const
{
    return Eventually([&] { return HasError(code); }, timeout);
}

bool CDeckRecorder::WaitForState(int32_t state, std::chrono::milliseconds timeout) const
{
    return Eventually(
        [&] {
            std::lock_guard<std::mutex> lock(m_mutex);
            return !m_statuses.empty() && m_statuses.back().first == state;
        },
        timeout);
}

void CCallClock::Note(std::chrono::steady_clock::duration d, const char* pszCall)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (d > m_longest) {
        m_longest = d;
        m_strLongest = pszCall;
    }
}

std::string CCallClock::LongestCall() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strLongest;
}

std::chrono::milliseconds CCallClock::Longest() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_longest);
}

void CCallClock::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_longest = {};
    m_strLongest.clear();
}

int64_t Frames(const CplTimecode& tc, int fps)
{
    return ((int64_t{tc.hours} * 60 + tc.minutes) * 60 + tc.seconds) * fps + tc.frames;
}

std::string Text(const CplTimecode& tc)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", tc.hours, tc.minutes, tc.seconds, tc.frames);
    return text;
}

int32_t Packed(int h, int m, int s, int f) { return CPL_PACK_TIMECODE(h, m, s, f); }
