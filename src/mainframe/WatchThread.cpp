#include "mainframe/WatchThread.h"

std::shared_ptr<CWatchThread> CWatchThread::Start(std::function<void()> body)
{
    std::shared_ptr<CWatchThread> self(new CWatchThread);
    // The thread holds itself until its body has run, like a thread object
    // that deletes itself when the thread ends.
    self->m_thread = std::thread([keep = self, body = std::move(body)]() mutable {
        body();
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
