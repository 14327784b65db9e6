// The encoder watch thread of one recording. Shared ownership keeps the
// object valid for every join that has taken a reference, whoever drops the
// last one (the thread itself when nobody joins).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CWatchThread : public std::enable_shared_from_this<CWatchThread> {
public:
    static std::shared_ptr<CWatchThread> Start(std::function<void()> body);
    ~CWatchThread();

    // True when the thread ended within the time.
    bool WaitFor(std::chrono::milliseconds timeout);
    bool IsCurrentThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    CWatchThread() = default;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone = false;
};
