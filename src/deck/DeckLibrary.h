// The deck-control library as the program sees it: the 19 CPL_ entry points,
// resolved by name from libserdeck.so.1 when the program starts (the library
// is never linked), and the values they exchange. The library's own header is
// lib/serdeck/include/Serdeck.h; a test keeps the two in step.
//
// Every call names the instance 1..4 first; a nonzero result means success.
// The library may be entered from several threads at once.
#pragma once

#include <cstdint>

// The file the program opens, in the folder the machine tree names or on the
// library search path (the program's RUNPATH).
inline constexpr char kDeckLibraryFileName[] = "libserdeck.so.1";

// A time code: four binary numbers (not BCD), in this order.
struct DeckTimecode {
    uint8_t nHours;
    uint8_t nMinutes;
    uint8_t nSeconds;
    uint8_t nFrame;
};
static_assert(sizeof(DeckTimecode) == 4);

// CPL_Seek takes the four bytes as one 32-bit number, hours in the least
// significant byte.
constexpr int32_t PackDeckTimecode(const DeckTimecode& tc)
{
    return static_cast<int32_t>(uint32_t{tc.nHours} | (uint32_t{tc.nMinutes} << 8) | (uint32_t{tc.nSeconds} << 16)
                                | (uint32_t{tc.nFrame} << 24));
}

constexpr DeckTimecode UnpackDeckTimecode(int32_t nPacked)
{
    const auto u = static_cast<uint32_t>(nPacked);
    return DeckTimecode{static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>((u >> 8) & 0xFF),
                        static_cast<uint8_t>((u >> 16) & 0xFF), static_cast<uint8_t>(u >> 24)};
}

// What CPL_CanCommand is asked about.
enum class DeckCommand : int32_t {
    Play = 0,
    Stop = 1,
    Pause = 2,
    FastForward = 3,
    Rewind = 4,
    Forward = 5,
    Reverse = 6,
    ForwardFrame = 7,
    BackwardFrame = 8,
};

// CPL_GetStatus: the two values the program relies on.
inline constexpr int32_t kDeckStatusPlaying = 0;
inline constexpr int32_t kDeckStatusStopped = 1;

// The status callback after CPL_Seek: state 1 means the cue-up has ended, and
// then result 0 means the time code was not found. Any other state means a
// cue-up is under way (reported before CPL_Seek returns).
inline constexpr int32_t kDeckSeekEnded = 1;
inline constexpr int32_t kDeckSeekNotFound = 0;

// The error callback's code whose message comes as text.
inline constexpr int32_t kDeckErrorText = 20;

// Deck type 1: a VTR on an RS-422 "9-pin" line, shuttled with speed 5; any
// other type (2, the built-in virtual VTR) with speed 48.
inline constexpr int32_t kDeckTypeNinePin = 1;
inline constexpr int32_t kDeckTypeVirtual = 2; // needs no port
inline constexpr int32_t kDeckSpeedNinePin = 5;
inline constexpr int32_t kDeckSpeedOther = 48;

// CPL_GetConfig's name buffer, terminator included.
inline constexpr int kDeckConfigNameBytes = 248;

// The error callback's detail on the reports CPL_OpenConnection raises: the
// program tells of a failed connection itself, where the user asked for it.
inline constexpr int32_t kDeckDetailConnecting = 0x10000;

// ------------------------------------------------------------------------
// The library's extensions: resolved when present, done without otherwise.

// Bytes of their texts, terminator included (UTF-8).
inline constexpr int kDeckTextBytes = 256;

// Where a COM port's device path comes from.
inline constexpr int32_t kDeckPortDefault = 0;     // /dev/ttyS<n-1>
inline constexpr int32_t kDeckPortConfig = 1;      // stored with CPL_SetPortDevice
inline constexpr int32_t kDeckPortEnvironment = 2; // SERDECK_COM<n>, which wins

// What the library knows about an instance's deck.
struct DeckInfo {
    int32_t nConnected;
    int32_t bHasDeviceType;
    uint8_t deviceType[2];
    uint8_t reserved[2];
    char szFamily[kDeckTextBytes];    // "Sony BVW-75 (525 lines)"
    char szDevice[kDeckTextBytes];    // the connection's device path
    char szLastError[kDeckTextBytes]; // why the last CPL_OpenConnection failed
};

// Called by the library on its own threads.
using DeckStatusCallbackFn = void (*)(int32_t nIgnored, int32_t nState, int32_t nResult);
using DeckErrorCallbackFn = void (*)(int32_t nIgnored, int32_t nCode, int32_t nIgnored2, const char* pszText);

using PFN_CPL_SetCallback = int32_t (*)(int32_t nInstance, DeckStatusCallbackFn, DeckErrorCallbackFn);
using PFN_CPL_Initialize = int32_t (*)(int32_t nInstance, int32_t nDeckType);
using PFN_CPL_OpenConnection = int32_t (*)(int32_t nInstance, int32_t nComPort);
// CloseConnection, Terminate and the seven transport commands without arguments.
using PFN_CPL_Command = int32_t (*)(int32_t nInstance);
using PFN_CPL_GetConfig = int32_t (*)(int32_t nInstance, int32_t* pnIndex, int32_t* pnType, char* pszName);
// Forward and Reverse.
using PFN_CPL_Shuttle = int32_t (*)(int32_t nInstance, int32_t nSpeed);
using PFN_CPL_GetStatus = int32_t (*)(int32_t nInstance, int32_t* pnStatus);
using PFN_CPL_GetTimecode = int32_t (*)(int32_t nInstance, DeckTimecode* pTimecode);
using PFN_CPL_Seek = int32_t (*)(int32_t nInstance, int32_t nPackedTimecode);
using PFN_CPL_CanCommand = int32_t (*)(int32_t nInstance, int32_t nCommand);

using PFN_CPL_GetPortDevice = int32_t (*)(int32_t nInstance, int32_t nComPort, char* pszPath, int32_t* pnSource);
using PFN_CPL_SetPortDevice = int32_t (*)(int32_t nInstance, int32_t nComPort, const char* pszPath);
using PFN_CPL_GetDeckInfo = int32_t (*)(int32_t nInstance, DeckInfo* pInfo);

// The extensions; any of them may be missing.
struct DeckExtensionPoints {
    PFN_CPL_GetPortDevice GetPortDevice = nullptr;
    PFN_CPL_SetPortDevice SetPortDevice = nullptr;
    PFN_CPL_GetDeckInfo GetDeckInfo = nullptr;
};

// The 19 entry points, as one table; all are required.
struct DeckEntryPoints {
    PFN_CPL_SetCallback SetCallback = nullptr;
    PFN_CPL_Initialize Initialize = nullptr;
    PFN_CPL_OpenConnection OpenConnection = nullptr;
    PFN_CPL_Command CloseConnection = nullptr;
    PFN_CPL_Command Terminate = nullptr;
    PFN_CPL_GetConfig GetConfig = nullptr;
    PFN_CPL_Command Play = nullptr;
    PFN_CPL_Command Stop = nullptr;
    PFN_CPL_Command Pause = nullptr;
    PFN_CPL_Command Rewind = nullptr;
    PFN_CPL_Command FastForward = nullptr;
    PFN_CPL_Command ForwardFrame = nullptr;
    PFN_CPL_Command BackwardFrame = nullptr;
    PFN_CPL_Shuttle Forward = nullptr;
    PFN_CPL_Shuttle Reverse = nullptr;
    PFN_CPL_GetStatus GetStatus = nullptr;
    PFN_CPL_GetTimecode GetTimecode = nullptr;
    PFN_CPL_Seek Seek = nullptr;
    PFN_CPL_CanCommand CanCommand = nullptr;
};
