#include "mainframe/RecordingController.h"

#include <QElapsedTimer>

namespace {

constexpr uint32_t kUnlimitedCaptureSeconds = 35999;

uint32_t RecordingTick()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<uint32_t>(clock.elapsed());
}

} // namespace

void CRecordingController::SetCaptureTimeFromEncoder(double dSeconds, int nLimitSeconds, bool bLimitEnabled)
{
    uint32_t nTime = static_cast<uint32_t>(static_cast<int64_t>(dSeconds * 100.0));
    const uint32_t nCap = (bLimitEnabled ? static_cast<uint32_t>(nLimitSeconds) : kUnlimitedCaptureSeconds) * 100u;
    if (nTime >= nCap)
        nTime = nCap;
    m_nCaptureTime = static_cast<int32_t>(nTime);
}

QString CRecordingController::FilesText() const
{
    std::lock_guard<std::mutex> lock(m_filesMutex);
    return m_strRecordingFiles;
}

void CRecordingController::SetFilesText(const QString& files)
{
    std::lock_guard<std::mutex> lock(m_filesMutex);
    m_strRecordingFiles = files;
}

std::shared_ptr<CWatchThread> CRecordingController::WatchThread() const
{
    std::lock_guard<std::mutex> lock(m_watchMutex);
    return m_pWatchThread;
}

bool CRecordingController::StartWatchThread(std::function<void(std::stop_token)> body)
{
    std::lock_guard<std::mutex> lock(m_watchMutex);
    if (m_pWatchThread)
        return false;
    m_pWatchThread = CWatchThread::Start(std::move(body));
    m_dwRecordStartTick = RecordingTick();
    return true;
}

void CRecordingController::ForgetWatchThread()
{
    std::lock_guard<std::mutex> lock(m_watchMutex);
    m_pWatchThread.reset();
}

void CRecordingController::StopWatchThread(std::chrono::milliseconds timeout)
{
    if (const std::shared_ptr<CWatchThread> pThread = WatchThread()) {
        pThread->RequestStop();
        pThread->WaitFor(timeout);
    }
}
