#include "device/SettingsWriter.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

std::mutex g_mutex;
SettingsFailureHandler g_handler; // guarded by g_mutex
std::set<QString> g_failingFiles; // guarded by g_mutex

// A failed lock has already waited its timeout; anything else gets a moment
// for the writer that is in the way.
constexpr auto kRetryPause = std::chrono::milliseconds(50);

} // namespace

int WriteSettingsRetried(const QString& strFile, const std::function<int()>& write)
{
    int nAttempts = kSettingsWriteAttempts;
    {
        // A file that refused every attempt of a write is given one per write
        // until it takes one again: a folder in its place would otherwise
        // cost every value its pauses.
        std::lock_guard lock(g_mutex);
        if (g_failingFiles.count(strFile))
            nAttempts = 1;
    }
    int nResult = EIO;
    for (int nAttempt = 0; nAttempt < nAttempts; ++nAttempt) {
        if (nAttempt > 0 && nResult != ENOLCK)
            std::this_thread::sleep_for(kRetryPause);
        nResult = write();
        if (nResult == EINVAL)
            return nResult;
        if (nResult == 0) {
            std::lock_guard lock(g_mutex);
            g_failingFiles.erase(strFile);
            return nResult;
        }
    }
    SettingsFailureHandler handler;
    {
        std::lock_guard lock(g_mutex);
        g_failingFiles.insert(strFile);
        handler = g_handler;
    }
    if (handler)
        handler(strFile, nResult);
    return nResult;
}

void SetSettingsFailureHandler(SettingsFailureHandler handler)
{
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}
