// CallbackQueue - delivers one session's callbacks in order on a thread of
// its own.
//
// The application may do long work in a callback (the end of a recording
// shows a message box and waits for the user), so delivery never runs on a
// thread that does media work, and closing the queue never waits for a
// callback in progress: the thread is left to finish it and then ends.
#pragma once

#include "VeltaApi.h"

#include <memory>

namespace velta {

class CallbackQueue {
public:
    CallbackQueue(int session, VeltaCallback event, VeltaCallback error);
    ~CallbackQueue();
    CallbackQueue(const CallbackQueue&) = delete;
    CallbackQueue& operator=(const CallbackQueue&) = delete;

    void PostEvent(int32_t code);
    void PostError(int32_t code);
    // Drops what is not yet delivered; nothing is delivered afterwards
    // (except a callback already running).
    void Close();

private:
    void Post(VeltaCallback fn, int32_t code);

    struct State;
    std::shared_ptr<State> m_state;
    VeltaCallback m_event = nullptr;
    VeltaCallback m_error = nullptr;
};

}  // namespace velta
