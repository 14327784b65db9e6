#include "core/CallbackQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velta {

struct CallbackQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<VeltaCallback, int32_t>> items;
    bool closed = false;
    int session = 0;
};

CallbackQueue::CallbackQueue(int session, VeltaCallback event, VeltaCallback error)
    : m_state(std::make_shared<State>()) {
    m_state->session = session;
    // Remember which callback each item goes to when it is posted.
    m_event = event;
    m_error = error;
    std::thread([state = m_state] {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->wake.wait(lock, [&] { return state->closed || !state->items.empty(); });
            if (state->closed)
                return;
            auto [fn, code] = state->items.front();
            state->items.pop_front();
            lock.unlock();
            fn(state->session, code);
            lock.lock();
        }
    }).detach();
}

CallbackQueue::~CallbackQueue() {
    Close();
}

void CallbackQueue::PostEvent(int32_t code) {
    Post(m_event, code);
}

void CallbackQueue::PostError(int32_t code) {
    Post(m_error, code);
}

void CallbackQueue::Post(VeltaCallback fn, int32_t code) {
    if (!fn)
        return;
    std::lock_guard lock(m_state->mutex);
    if (m_state->closed)
        return;
    m_state->items.emplace_back(fn, code);
    m_state->wake.notify_one();
}

void CallbackQueue::Close() {
    std::lock_guard lock(m_state->mutex);
    m_state->closed = true;
    m_state->items.clear();
    m_state->wake.notify_one();
}

}  // namespace velta
