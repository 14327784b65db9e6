// The recording's bookkeeping, owned by the main window: whether a recording
// runs, its time, the files it writes, the encoder watch thread that follows
// it, and the event the batch worker waits on for each clip's end. It does not
// talk to the encoder or the panels; the window drives it.
//
// Threads: the time, the running flag and the silent flag are atomics (the
// watch thread and the batch worker read them); the watch thread's pointer and
// the file names each have their own lock; the event is for any thread. The
// watch thread writes the time and clears its own pointer when it ends.
#pragma once

#include "mainframe/AutoResetEvent.h"
#include "mainframe/WatchThread.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class CRecordingController {
public:
    CRecordingController() = default;
    CRecordingController(const CRecordingController&) = delete;
    CRecordingController& operator=(const CRecordingController&) = delete;

    // ----- any thread
    bool IsRecording() const { return m_bRecording.load(); }
    void SetRecording(bool bRecording) { m_bRecording = bRecording; }
    // Hundredths of a second recorded.
    int32_t CaptureTime() const { return m_nCaptureTime.load(); }
    void SetCaptureTime(int32_t nHundredths) { m_nCaptureTime = nHundredths; }
    // The encoder's time, held at the recording's limit (or at 9:59:59 when
    // the limit is off, the longest the display shows).
    void SetCaptureTimeFromEncoder(double dSeconds, int nLimitSeconds, bool bLimitEnabled);
    // A batch clip ends without the result message; the end report clears it.
    bool IsSilent() const { return m_bCaptureSilent.load(); }
    void SetSilent(bool bSilent) { m_bCaptureSilent = bSilent; }
    // The files of the running (or last) recording, one a line.
    QString FilesText() const;
    void SetFilesText(const QString& files);
    // The board kept nothing of the recording (the disk filled before its
    // first GOP): the names still hold what they held before, and are not
    // handed over as the recording.
    bool KeptNothing() const { return m_bKeptNothing.load(); }
    void SetKeptNothing(bool bKeptNothing) { m_bKeptNothing = bKeptNothing; }

    // ----- the watch thread
    std::shared_ptr<CWatchThread> WatchThread() const;
    // False when one already runs; otherwise starts body and notes the start.
    bool StartWatchThread(std::function<void(std::stop_token)> body);
    // For the watch thread as it ends.
    void ForgetWatchThread();
    // The owner is going: the thread is asked to stop and waited for.
    void StopWatchThread(std::chrono::milliseconds timeout);

    // ----- the end of each recording, for the batch worker
    void ResetCaptureDone() { m_evCaptureDone.Reset(); }
    void SignalCaptureDone() { m_evCaptureDone.Set(); }
    bool WaitCaptureDone(std::chrono::milliseconds timeout) { return m_evCaptureDone.Wait(timeout); }

private:
    // Tests read and set the state through the window's peer.
    friend class CMainFramePeer;

    std::atomic<int32_t> m_nCaptureTime{0};
    std::atomic<bool> m_bRecording{false};
    std::atomic<bool> m_bCaptureSilent{false};
    std::atomic<bool> m_bKeptNothing{false};
    CAutoResetEvent m_evCaptureDone;

    // Written by the UI thread when the watch thread starts and by the watch
    // thread when it ends; read by joins on any thread.
    mutable std::mutex m_watchMutex;
    std::shared_ptr<CWatchThread> m_pWatchThread;
    uint32_t m_dwRecordStartTick = 0; // under m_watchMutex

    // Written by the UI thread as a recording starts; read by the library's
    // callback threads for their messages.
    mutable std::mutex m_filesMutex;
    QString m_strRecordingFiles;
};
