// Delivers error reports to the program on a thread of their own, one after
// the other, so that a program showing a message from its callback never
// holds up the line to the deck.
#pragma once

#include "Serdeck.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace serdeck {

class CReportQueue {
public:
    CReportQueue() = default;
    // Reports not yet delivered are dropped; one being delivered is waited for.
    ~CReportQueue();

    CReportQueue(const CReportQueue&) = delete;
    CReportQueue& operator=(const CReportQueue&) = delete;

    void Post(CplErrorCallback pfnCallback, int32_t nInstance, int32_t nCode, int32_t nDetail, std::string strText);

private:
    struct Report {
        CplErrorCallback pfnCallback;
        int32_t nInstance;
        int32_t nCode;
        int32_t nDetail;
        std::string strText;
    };

    void Run();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Report> m_reports;
    bool m_bStopping = false;
    std::thread m_thread; // started with the first report
};

} // namespace serdeck
