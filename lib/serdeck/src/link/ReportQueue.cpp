/*
 * Delivers error reports in posting order on one worker thread, started by the first Post, and
 * calls each callback with the mutex released so Post never waits on a callback. The destructor
 * sets the stop flag and empties the queue under the lock, then joins the worker.
 */
#include "link/ReportQueue.h"

namespace serdeck {

CReportQueue::~CReportQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
        m_reports.clear();
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CReportQueue::Post(CplErrorCallback pfnCallback, int32_t nInstance, int32_t nCode, int32_t nDetail,
                        std::string strText)
{
    if (!pfnCallback)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStopping)
            return;
        m_reports.push_back(Report{pfnCallback, nInstance, nCode, nDetail, std::move(strText)});
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_cv.notify_one();
}

void CReportQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return m_bStopping || !m_reports.empty(); });
        // Stopping is checked before the queue, so queued reports are dropped rather than drained.
        if (m_bStopping)
            return;
        Report report = std::move(m_reports.front());
        m_reports.pop_front();
        lock.unlock();
        report.pfnCallback(report.nInstance, report.nCode, report.nDetail, report.strText.c_str());
        lock.lock();
    }
}

} // namespace serdeck
