// A test fixture around the board: a clean environment (inputs bound to the
// test signal, no simulated faults, an empty settings folder), a scratch
// folder for files, and a log of every callback the board makes.
#pragma once

#include "VeltaApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

class CallbackLog {
public:
    struct Entry {
        bool event; // event callback (else error callback)
        int32_t session;
        int32_t code;
        int status;   // the encoder's status as the callback saw it
        int64_t size; // size of the watched file then, -1 if none
    };
    static CallbackLog& Instance();
    static void OnEvent(int32_t session, int32_t code);
    static void OnError(int32_t session, int32_t code);

    void Clear();
    // A file whose size each callback notes (to tell whether it was complete).
    void Watch(const std::string& path);
    std::vector<Entry> Entries() const;
    // Waits until the event callback has reported `code`; false on timeout.
    bool WaitForEvent(int32_t code, std::chrono::milliseconds timeout);
};

// Skips a test that needs the board to record in real time (exact picture
// counts, timing, helper processes) when the build cannot (ThreadSanitizer).
#define REQUIRE_REAL_TIME()                                                                                            \
    do {                                                                                                               \
        if (std::getenv("VELTA_TESTS_NOT_REAL_TIME"))                                                                  \
            GTEST_SKIP() << "this build cannot record in real time";                                                   \
    } while (false)

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the log's callbacks and initialises the encoder session.
    int OpenEncoder(int session = 1);
    int OpenDecoder(int session = 2);
    std::string Path(const std::string& name) const;
    void SetSim(const std::string& faults);

    // Records in a capture mode with the record-time limit and waits for
    // the end event; fails the test on any error.
    void RecordFor(int session, int captureMode, int seconds);

    std::vector<std::pair<bool, int>> m_open; // (encoder, session) to terminate
    std::string m_dir;
};
