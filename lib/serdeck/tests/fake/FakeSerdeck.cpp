// A scripted stand-in for the deck library, for the binding's tests: it
// records every call, refuses what the test tells it to, and raises callbacks
// on a thread of its own when asked. Built twice: complete, and without
// CPL_BackwardFrame (FAKE_SERDECK_INCOMPLETE).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

// Exports each function with C linkage and default visibility, so the binding can find it by its
// plain name.
#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

using StatusFn = void (*)(int32_t, int32_t, int32_t);
using ErrorFn = void (*)(int32_t, int32_t, int32_t, const char*);

struct Timecode {
    uint8_t hours, minutes, seconds, frames;
};

// Guards every global below it.
std::mutex g_mutex;
std::string g_calls;
// Keeps the text alive after FakeSerdeck_Calls returns; the pointer stays valid until the next
// call of FakeSerdeck_Calls.
std::string g_callsCopy;
int g_refusedMask = 0;    // bit n-1: instance n refuses CPL_Initialize
int32_t g_openResult = 7; // what CPL_OpenConnection returns
// Indexed directly by instance 1..4; slot 0 is unused.
StatusFn g_status[5] = {};
ErrorFn g_error[5] = {};

void Note(const std::string& call)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls += call + "\n";
}

std::string Args(int32_t a) { return " " + std::to_string(a); }

std::string Args(int32_t a, int32_t b) { return " " + std::to_string(a) + " " + std::to_string(b); }

} // namespace

// ------------------------------------------------------------ test controls

FAKE_API void FakeSerdeck_Reset()
{
    // Restores every default except g_callsCopy.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
    g_refusedMask = 0;
    g_openResult = 7;
    for (int i = 0; i < 5; ++i) {
        g_status[i] = nullptr;
        g_error[i] = nullptr;
    }
}

FAKE_API void FakeSerdeck_RefuseInstances(int mask)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Example: a mask of 0b0101 makes instances 1 and 3 refuse.
    g_refusedMask = mask;
}

FAKE_API void FakeSerdeck_SetOpenResult(int32_t result)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_openResult = result;
}

// Every call since the last reset, one "Name instance args" a line.
FAKE_API const char* FakeSerdeck_Calls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_callsCopy = g_calls;
    return g_callsCopy.c_str();
}

// Calls the instance's error callback from a thread of the library.
FAKE_API void FakeSerdeck_RaiseError(int32_t instance, int32_t code, const char* text)
{
    // The callback is fetched under the lock and called outside it, so it can call back into the
    // fake, which takes the lock in Note, without deadlock.
    ErrorFn fn = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        fn = instance >= 1 && instance <= 4 ? g_error[instance] : nullptr;
    }
    if (!fn)
        return;
    // A null text becomes an empty string; the copy outlives the thread that uses it.
    const std::string copy = text ? text : "";
    // The join returns only once the callback has finished, so the test sees its effects straight
    // away.
    std::thread([=] { fn(instance, code, 0, copy.c_str()); }).join();
}

FAKE_API void FakeSerdeck_RaiseStatus(int32_t instance, int32_t state, int32_t result)
{
    StatusFn fn = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        fn = instance >= 1 && instance <= 4 ? g_status[instance] : nullptr;
    }
    if (fn)
        std::thread([=] { fn(instance, state, result); }).join();
}

// ------------------------------------------------------------- the library

FAKE_API int32_t CPL_SetCallback(int32_t instance, StatusFn status, ErrorFn error)
{
    // The call is recorded even for an instance out of range, which then returns 0.
    Note("SetCallback" + Args(instance));
    if (instance < 1 || instance > 4)
        return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_status[instance] = status;
    g_error[instance] = error;
    return 1;
}

FAKE_API int32_t CPL_Initialize(int32_t instance, int32_t type)
{
    Note("Initialize" + Args(instance, type));
    std::lock_guard<std::mutex> lock(g_mutex);
    return (g_refusedMask & (1 << (instance - 1))) ? 0 : 1;
}

FAKE_API int32_t CPL_OpenConnection(int32_t instance, int32_t port)
{
    Note("OpenConnection" + Args(instance, port));
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_openResult;
}

FAKE_API int32_t CPL_CloseConnection(int32_t instance)
{
    Note("CloseConnection" + Args(instance));
    return 1;
}

FAKE_API int32_t CPL_Terminate(int32_t instance)
{
    Note("Terminate" + Args(instance));
    return 1;
}

FAKE_API int32_t CPL_GetConfig(int32_t instance, int32_t* index, int32_t* type, char* name)
{
    // Index 0 asks for the count and gets 3. Indexes 1 to 3 give type index × 10 and the name
    // "Fake deck n": index 2 gives type 20 and "Fake deck 2".
    Note("GetConfig" + Args(instance, index ? *index : -1));
    if (!index)
        return 0;
    if (*index == 0) {
        *index = 3;
        return 1;
    }
    if (*index < 1 || *index > 3)
        return 0;
    if (type)
        *type = *index * 10;
    if (name)
        std::snprintf(name, 248, "Fake deck %d", *index);
    return 1;
}

// Each use defines a CPL_ function that records its name and instance and returns 1.
#define FAKE_COMMAND(NAME)                                                                                             \
    FAKE_API int32_t CPL_##NAME(int32_t instance)                                                                      \
    {                                                                                                                  \
        Note(#NAME + Args(instance));                                                                                  \
        return 1;                                                                                                      \
    }

// BackwardFrame is left out in the FAKE_SERDECK_INCOMPLETE build.
FAKE_COMMAND(Play)
FAKE_COMMAND(Stop)
FAKE_COMMAND(Pause)
FAKE_COMMAND(Rewind)
FAKE_COMMAND(FastForward)
FAKE_COMMAND(ForwardFrame)
#ifndef FAKE_SERDECK_INCOMPLETE
FAKE_COMMAND(BackwardFrame)
#endif

FAKE_API int32_t CPL_Forward(int32_t instance, int32_t speed)
{
    Note("Forward" + Args(instance, speed));
    return 1;
}

FAKE_API int32_t CPL_Reverse(int32_t instance, int32_t speed)
{
    Note("Reverse" + Args(instance, speed));
    return 1;
}

FAKE_API int32_t CPL_GetStatus(int32_t instance, int32_t* status)
{
    Note("GetStatus" + Args(instance));
    *status = 1;
    return 1;
}

FAKE_API int32_t CPL_GetTimecode(int32_t instance, Timecode* tc)
{
    Note("GetTimecode" + Args(instance));
    *tc = Timecode{1, 2, 3, 4};
    return 1;
}

FAKE_API int32_t CPL_Seek(int32_t instance, int32_t packed)
{
    Note("Seek" + Args(instance, packed));
    return 1;
}

FAKE_API int32_t CPL_CanCommand(int32_t instance, int32_t command)
{
    Note("CanCommand" + Args(instance, command));
    // Only command 1 is reported as possible.
    return command == 1 ? 1 : 0;
}
