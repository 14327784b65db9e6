// CallbackQueue - delivers one session slot's callbacks in order on a thread
// of its own.
//
// The application may do long work in a callback (the end of a recording
// shows a message box and waits for the user), so delivery never runs on a
// thread that does media work, and closing the session never waits for a
// callback in progress. The queue lives as long as its slot; each opening of
// the session is a new generation, and what an earlier one posted is never
// delivered.
#pragma once

#include "VeltaApi.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velta {

class CallbackQueue {
public:
    CallbackQueue() = default;
    ~CallbackQueue();
    CallbackQueue(const CallbackQueue&) = delete;
    CallbackQueue& operator=(const CallbackQueue&) = delete;

    // Starts delivering to these callbacks (either may be null).
    void Open(int session, VeltaCallback event, VeltaCallback error);
    // Drops what is not yet delivered; nothing is delivered afterwards
    // (except a callback already running).
    void Close();

    void PostEvent(int32_t code);
    void PostError(int32_t code);

private:
    struct Item {
        VeltaCallback fn;
        int32_t code;
        unsigned generation;
    };
    void Post(bool event, int32_t code);
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_items;
    std::thread m_thread;
    int m_session = 0;
    VeltaCallback m_event = nullptr;
    VeltaCallback m_error = nullptr;
    unsigned m_generation = 0;
    bool m_open = false;
    bool m_quit = false;
    bool m_delivering = false;
};

} // namespace velta
