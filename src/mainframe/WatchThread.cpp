#include "mainframe/WatchThread.h"

#include <condition_variable>

std::shared_ptr<CWatchThread> CWatchThread::Start(std::function<void(std::stop_token)> body)
{
    std::shared_ptr<CWatchThread> self(new CWatchThread);
    // The thread holds itself until its body has run, like a thread object
    // that deletes itself when the thread ends.
    self->m_thread = std::jthread([keep = self, body = std::move(body)](std::stop_token stop) mutable {
        body(stop);
        {
            std::lock_guard<std::mutex> lock(keep->m_mutex);
            keep->m_bDone = true;
        }
        keep->m_cv.notify_all();
        keep.reset();
    });
    return self;
}

CWatchThread::~CWatchThread()
{
    if (!m_thread.joinable())
        return;
    // The last owner may be the thread itself, or a join that gave up waiting.
    bool bDone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bDone = m_bDone;
    }
    if (IsCurrentThread() || !bDone)
        m_thread.detach();
    else
        m_thread.join();
}

bool CWatchThread::WaitFor(std::chrono::milliseconds timeout)
{
    if (IsCurrentThread())
        return true;
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [this] { return m_bDone; });
}

bool CWatchThread::Pause(std::stop_token stop, std::chrono::milliseconds interval)
{
    std::mutex waitMutex;
    std::condition_variable_any wake;
    std::unique_lock<std::mutex> lock(waitMutex);
    wake.wait_for(lock, stop, interval, [] { return false; });
    return !stop.stop_requested();
}
