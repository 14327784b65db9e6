/*
 * Each queue has one delivery thread, started by its first Open and kept through later Close and
 * Open pairs. Post stamps each item with the current generation under the mutex. Run pops items in
 * order, drops any whose generation a later Close or Open has moved past, and calls the callback
 * with the lock released. The destructor clears the queue and stops that thread.
 */
#include "core/CallbackQueue.h"

namespace velta {

CallbackQueue::~CallbackQueue()
{
    {
        std::lock_guard lock(m_mutex);
        // Setting m_quit under the lock before the notify makes Run return at its next wake-up
        // check instead of delivering what remains.
        m_quit = true;
        m_items.clear();
    }
    m_wake.notify_all();
    if (!m_thread.joinable())
        return;
    // At process exit a callback may still be waiting on the application;
    // the process ends around it.
    bool busy = false;
    {
        std::lock_guard lock(m_mutex);
        busy = m_delivering;
    }
    if (busy)
        m_thread.detach();
    else
        m_thread.join();
}

void CallbackQueue::Open(int session, VeltaCallback event, VeltaCallback error)
{
    std::lock_guard lock(m_mutex);
    m_session = session;
    m_event = event;
    m_error = error;
    ++m_generation;
    m_open = true;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
}

void CallbackQueue::Close()
{
    std::lock_guard lock(m_mutex);
    ++m_generation;
    m_open = false;
    m_items.clear();
}

void CallbackQueue::PostEvent(int32_t code) { Post(true, code); }

void CallbackQueue::PostError(int32_t code) { Post(false, code); }

void CallbackQueue::Post(bool event, int32_t code)
{
    {
        std::lock_guard lock(m_mutex);
        VeltaCallback fn = event ? m_event : m_error;
        if (!m_open || !fn)
            return;
        m_items.push_back({fn, code, m_generation});
    }
    m_wake.notify_one();
}

void CallbackQueue::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || !m_items.empty(); });
        if (m_quit)
            return;
        const Item item = m_items.front();
        m_items.pop_front();
        // Close and Open both bump the generation. An item posted under generation 3 is skipped
        // once Close has made it 4, even if it was already queued.
        if (item.generation != m_generation)
            continue;
        const int session = m_session;
        // m_delivering lets the destructor tell a thread inside a callback from one waiting on
        // m_wake.
        m_delivering = true;
        lock.unlock();
        item.fn(session, item.code);
        lock.lock();
        m_delivering = false;
    }
}

} // namespace velta
