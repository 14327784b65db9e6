// The encoder watch thread of one recording. Shared ownership keeps the
// object valid for every join that has taken a reference, whoever drops the
// last one (the thread itself when nobody joins).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

class CWatchThread : public std::enable_shared_from_this<CWatchThread> {
public:
    // body runs on the new thread; it ends when its work is done or when the
    // token asks it to (see Pause).
    static std::shared_ptr<CWatchThread> Start(std::function<void(std::stop_token)> body);
    ~CWatchThread();

    // True when the thread ended within the time.
    bool WaitFor(std::chrono::milliseconds timeout);
    bool IsCurrentThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    // Any thread: the body's pause ends at once and its loop ends.
    void RequestStop() { m_thread.request_stop(); }

    // For the body: waits the interval or until a stop is requested; false
    // when a stop was requested.
    static bool Pause(std::stop_token stop, std::chrono::milliseconds interval);

private:
    CWatchThread() = default;

    std::jthread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone = false;
};
