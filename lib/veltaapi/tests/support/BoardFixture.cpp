/*
 * Test support for the board. Callbacks from the board land in a log kept in file-level globals
 * under one mutex, and waiters are woken through a condition variable. Each entry notes the
 * session's status and the watched file's size at that moment. BoardTest gives each test a
 * separate environment and scratch folder, remembers every session it opens, and terminates them
 * in TearDown.
 */
#include "BoardFixture.h"

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace {
std::mutex g_mutex;
std::condition_variable g_wake;
std::vector<CallbackLog::Entry> g_entries;
std::string g_watched;

// Called with g_mutex held. The size is −1 when no file is watched or the file cannot be read.
CallbackLog::Entry Note(bool event, int32_t session, int32_t code)
{
    int status = 0;
    ENC_Get_Status(session, &status);
    std::error_code error;
    const auto size = g_watched.empty() ? -1 : static_cast<int64_t>(std::filesystem::file_size(g_watched, error));
    return {event, session, code, status, error ? -1 : size};
}
} // namespace

void CallbackLog::Watch(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    g_watched = path;
}

CallbackLog& CallbackLog::Instance()
{
    // One log serves the whole process, since the callbacks are plain functions with no context
    // argument.
    static CallbackLog log;
    return log;
}

void CallbackLog::OnEvent(int32_t session, int32_t code)
{
    std::lock_guard lock(g_mutex);
    // Appends the entry and wakes every waiter, each of which re-checks the whole log.
    g_entries.push_back(Note(true, session, code));
    g_wake.notify_all();
}

void CallbackLog::OnError(int32_t session, int32_t code)
{
    std::lock_guard lock(g_mutex);
    g_entries.push_back(Note(false, session, code));
    g_wake.notify_all();
}

void CallbackLog::Clear()
{
    std::lock_guard lock(g_mutex);
    g_entries.clear();
    // Also stops watching, so the next test starts with no file.
    g_watched.clear();
}

std::vector<CallbackLog::Entry> CallbackLog::Entries() const
{
    std::lock_guard lock(g_mutex);
    // Returns a copy, so callers read it without holding the lock.
    return g_entries;
}

bool CallbackLog::WaitForEvent(int32_t code, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(g_mutex);
    // Scans the whole log, so an event logged before the wait began also counts. Returns false if
    // none appears within the timeout.
    return g_wake.wait_for(lock, timeout, [&] {
        for (const Entry& e : g_entries)
            if (e.event && e.code == code)
                return true;
        return false;
    });
}

void BoardTest::SetUp()
{
    setenv("VELTA_INPUT0", "testsignal", 1);
    setenv("VELTA_INPUT1", "testsignal", 1);
    unsetenv("VELTA_SIM");
    // mkdtemp replaces the X's in place, which is why this is a writable array.
    char pattern[] = "/tmp/velta-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    m_dir = dir;
    // Bindings in the user's own settings must not reach the tests.
    setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
    // Drops entries left by earlier tests in the same process.
    CallbackLog::Instance().Clear();
}

void BoardTest::TearDown()
{
    // Each remembered session is closed with the call of its kind, encoder or decoder.
    for (auto [encoder, session] : m_open) {
        if (encoder)
            ENC_Terminate(session);
        else
            DEC_Terminate(session);
    }
    m_open.clear();
    unsetenv("VELTA_SIM");
    std::error_code ignored;
    // Removal errors are ignored, so a leftover folder does not fail the test.
    std::filesystem::remove_all(m_dir, ignored);
}

int BoardTest::OpenEncoder(int session)
{
    ENC_Set_Codec_Number(session, 0);
    ENC_Set_Callback(session, &CallbackLog::OnEvent, &CallbackLog::OnError, 0, 0, 0);
    const int rc = ENC_Initialize(session);
    // Only sessions that initialised are remembered for TearDown.
    if (rc == VELTA_SUCCESS)
        m_open.emplace_back(true, session);
    return rc;
}

int BoardTest::OpenDecoder(int session)
{
    DEC_Set_Codec_Number(session, 0);
    DEC_Set_Callback(session, &CallbackLog::OnEvent, &CallbackLog::OnError);
    const int rc = DEC_Initialize(session);
    if (rc == VELTA_SUCCESS)
        m_open.emplace_back(false, session);
    return rc;
}

std::string BoardTest::Path(const std::string& name) const { return m_dir + "/" + name; }

void BoardTest::SetSim(const std::string& faults) { setenv("VELTA_SIM", faults.c_str(), 1); }

void BoardTest::RecordFor(int session, int captureMode, int seconds)
{
    ASSERT_EQ(ENC_Set_Record_Time(session, seconds, 1), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Init_Movie(session), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Record_Movie(session, captureMode), VELTA_SUCCESS);
    // Allows 20 seconds beyond the record time for start-up and closing.
    ASSERT_TRUE(CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, std::chrono::seconds(seconds + 20)));
    // Lost pictures are the build's, not the board's, when it cannot keep up.
    const bool slowBuild = std::getenv("VELTA_TESTS_NOT_REAL_TIME") != nullptr;
    for (const auto& e : CallbackLog::Instance().Entries()) {
        // Builds that cannot keep real time are expected to report overruns, so those are skipped.
        // Any other error callback fails the test.
        if (slowBuild && e.code == VELTA_ERROR_EVENT_VIDEO_ENCODER_OVERRUN_STATE)
            continue;
        EXPECT_TRUE(e.event) << "error callback with code " << e.code;
    }
}
