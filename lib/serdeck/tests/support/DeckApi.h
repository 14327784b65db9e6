// The deck library as a program sees it: opened with dlopen ($SERDECK_LIBRARY)
// and reached through its 19 entry points; its callbacks recorded, and the
// longest time any call held its caller.
#pragma once

#include "Serdeck.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct DeckApi {
    decltype(&CPL_SetCallback) SetCallback;
    decltype(&CPL_Initialize) Initialize;
    decltype(&CPL_OpenConnection) OpenConnection;
    decltype(&CPL_CloseConnection) CloseConnection;
    decltype(&CPL_Terminate) Terminate;
    decltype(&CPL_GetConfig) GetConfig;
    decltype(&CPL_Play) Play;
    decltype(&CPL_Stop) Stop;
    decltype(&CPL_Pause) Pause;
    decltype(&CPL_Rewind) Rewind;
    decltype(&CPL_FastForward) FastForward;
    decltype(&CPL_ForwardFrame) ForwardFrame;
    decltype(&CPL_BackwardFrame) BackwardFrame;
    decltype(&CPL_Forward) Forward;
    decltype(&CPL_Reverse) Reverse;
    decltype(&CPL_GetStatus) GetStatus;
    decltype(&CPL_GetTimecode) GetTimecode;
    decltype(&CPL_Seek) Seek;
    decltype(&CPL_CanCommand) CanCommand;
    // The library's extensions.
    decltype(&CPL_GetPortDevice) GetPortDevice;
    decltype(&CPL_SetPortDevice) SetPortDevice;
    decltype(&CPL_GetDeckInfo) GetDeckInfo;

    // Opens the library once for the process; fails the test run without it.
    static const DeckApi& Get();
};

// (state, result) of the status callback.
using SeekReport = std::pair<int32_t, int32_t>;

struct DeckError {
    int32_t instance;
    int32_t code;
    int32_t detail;
    std::string text;
};

// What the library reported through the callbacks.
class CDeckRecorder {
public:
    static CDeckRecorder& Instance();
    static void OnStatus(int32_t instance, int32_t state, int32_t result);
    static void OnError(int32_t instance, int32_t code, int32_t detail, const char* text);

    void Clear();
    std::vector<std::pair<int32_t, int32_t>> Statuses() const;
    std::vector<DeckError> Errors() const;
    bool HasError(int32_t code) const;
    // Waits until the error code has been reported; false on time-out.
    bool WaitForError(int32_t code, std::chrono::milliseconds timeout = std::chrono::seconds(3)) const;
    // Waits until the status callback has reported this state.
    bool WaitForState(int32_t state, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<int32_t, int32_t>> m_statuses;
    std::vector<DeckError> m_errors;
};

// Measures how long each call holds its caller; Longest() across threads,
// and which call it was.
class CCallClock {
public:
    template <typename Fn>
    auto operator()(const char* pszCall, Fn&& fn)
    {
        const auto start = std::chrono::steady_clock::now();
        auto result = fn();
        Note(std::chrono::steady_clock::now() - start, pszCall);
        return result;
    }
    void Note(std::chrono::steady_clock::duration d, const char* pszCall);
    std::chrono::milliseconds Longest() const;
    std::string LongestCall() const;
    void Reset();

private:
    mutable std::mutex m_mutex;
    std::chrono::steady_clock::duration m_longest{};
    std::string m_strLongest;
};

// Polls fn every few milliseconds until it is true or the time runs out.
template <typename Fn>
bool Eventually(Fn&& fn, std::chrono::milliseconds timeout = std::chrono::seconds(3))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!fn()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Frames of a time code at a rate, and its "HH:MM:SS:FF" text.
int64_t Frames(const CplTimecode& tc, int fps);
std::string Text(const CplTimecode& tc);
int32_t Packed(int h, int m, int s, int f);
