// Device callbacks, error messages, the encoder watch thread and the posted
// messages of the main window. The callbacks run on the codec library's
// threads: they copy what they were told into one queued call and return, so
// everything they report is handled on the UI thread.
#include "mainframe/MainFrame.h"

#include "capture/CapturePanel.h"
#include "device/Sessions.h"
#include "mainframe/MessageBox.h"
#include "mainframe/RecentFiles.h"
#include "mainframe/StudioEvent.h"
#include "playback/PlaybackPanel.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "video/OverlayFrame.h"

#include "VeltaApi.h"

#include <QCloseEvent>
#include <QDateTime>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto kWatchInterval = 100ms;
constexpr auto kWatchJoinTimeout = 10000ms;

bool EncoderRecording()
{
    int nStatus = 0;
    ENC_Get_Status(g_nEncoderSession, &nStatus);
    return nStatus == VELTA_STATUS_RUNNING;
}

// The board counts what the cut files hold before it reports the error.
bool RecordingKeptNothing()
{
    double dSeconds = 0.0;
    uint32_t nFrames = 0;
    ENC_Get_Time(g_nEncoderSession, &dSeconds);
    ENC_Get_Frame_Count(g_nEncoderSession, &nFrames);
    return dSeconds <= 0.0 && nFrames == 0;
}

} // namespace

void CMainFrame::EncoderEventCallback(int32_t, int32_t nCode)
{
    CMainFrame* pFrame = g_pMainFrame;
    if (!pFrame || nCode != VELTA_EVENT_END)
        return;
    QMetaObject::invokeMethod(
        pFrame, [pFrame] { pFrame->OnCaptureFinished(); }, Qt::QueuedConnection);
}

void CMainFrame::DecoderEventCallback(int32_t, int32_t nCode)
{
    CMainFrame* pFrame = g_pMainFrame;
    if (!pFrame || nCode != VELTA_EVENT_END)
        return;
    pFrame->m_playback.NoteDecoderEnd();
    QMetaObject::invokeMethod(
        pFrame, [pFrame] { pFrame->OnDecoderStopped(); }, Qt::QueuedConnection);
}

void CMainFrame::ErrorCallback(int32_t, int32_t nCode)
{
    if (CMainFrame* pFrame = g_pMainFrame)
        QMetaObject::invokeMethod(
            pFrame, [pFrame, nCode] { pFrame->OnError(nCode); }, Qt::QueuedConnection);
}

void CMainFrame::OnError(int32_t nCode)
{
    if (nCode == 0)
        return;
    // "No video input." alone does not make the device start over.
    m_bReinitAfterStop = nCode != VELTA_ERROR_NO_VIDEO_SOURCE;
    const int nStringId = ErrorMessageStringId(nCode);
    const QString files = RecordingFilesText();
    if (nCode == VELTA_ERROR_DISK_FULL && !files.isEmpty() && RecordingKeptNothing()) {
        m_recording.SetKeptNothing(true);
        ShowMessage(FormatStringId(IDS_FMT_TEXT_AND_FILE, LoadStringId(nStringId), LoadStringId(IDS_NOTHING_RECORDED)),
                    QMessageBox::Warning);
    } else if (nCode == VELTA_ERROR_DISK_FULL && !files.isEmpty())
        // The recording so far is kept: say which file holds it.
        ShowMessage(FormatStringId(IDS_FMT_TEXT_AND_FILE, LoadStringId(nStringId), files), QMessageBox::Warning);
    else if (nStringId != 0)
        ShowMessageId(nStringId, QMessageBox::Warning);
    else
        ShowMessage(FormatString(QStringLiteral("%s (%d)"), LoadStringId(IDS_ERR_EVENT_WARNING), nCode),
                    QMessageBox::Warning);
}

bool CMainFrame::StartWatchThread()
{
    return m_recording.StartWatchThread([this](std::stop_token stop) { WatchProcedure(stop); });
}

void CMainFrame::WatchProcedure(std::stop_token stop)
{
    // Until the encoder stops, or the window that owns the thread goes.
    while (CWatchThread::Pause(stop, kWatchInterval)) {
        UpdateCaptureTime(false);
        PollRecordingHealth();
        if (!EncoderRecording())
            break;
    }
    const bool bFullScreen = m_fullScreen.IsOn();
    m_recording.ForgetWatchThread();
    if (bFullScreen && !stop.stop_requested()) {
        // Windows belong to the UI thread: hand it the toggle. The user may
        // have left full screen before it runs; it must not bring it back.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_fullScreen.IsOn())
                    ToggleFullScreen();
            },
            Qt::QueuedConnection);
        UpdateCaptureTime(false);
    }
}

bool CMainFrame::JoinWatchThread()
{
    const std::shared_ptr<CWatchThread> pThread = WatchThread();
    if (!pThread)
        return true;
    if (pThread->WaitFor(kWatchJoinTimeout))
        return true;
    const QString text = FormatStringId(IDS_FMT_ERROR_WITH_NAME, LoadStringId(IDS_ERR_TIMEOUT), "VELTA_ERROR_TIMEOUT",
                                        LoadStringId(IDS_APP_WILL_CLOSE));
    ShowMessage(text, QMessageBox::Warning);
    if (!m_bCloseAfterStop)
        PostClose();
    return false;
}

void CMainFrame::UpdateCaptureTime(bool bForce)
{
    int nStatus = 0;
    ENC_Get_Status(g_nEncoderSession, &nStatus);
    if (bForce || nStatus == VELTA_STATUS_RUNNING) {
        int nLimit = 0;
        int bEnabled = 0;
        ENC_Get_Record_Time(g_nEncoderSession, &nLimit, &bEnabled);
        double dSeconds = 0.0;
        ENC_Get_Time(g_nEncoderSession, &dSeconds);
        m_recording.SetCaptureTimeFromEncoder(dSeconds, nLimit, bEnabled != 0);
    }
    QMetaObject::invokeMethod(
        m_pCapturePanel.get(), [panel = m_pCapturePanel.get()] { panel->RefreshTime(); }, Qt::QueuedConnection);
}

void CMainFrame::OnCaptureFinished()
{
    m_recording.SetRecording(false);
    JoinWatchThread();
    UpdateCaptureTime(false);
    const bool bKeptNothing = m_recording.KeptNothing();

    if (!m_bCloseAfterStop && !m_recording.IsSilent()) {
        // The text stays the first line; where the file went is the second.
        QString text = LoadStringId(IDS_FINISHED_CAPTURE);
        if (const QString files = RecordingFilesText(); !files.isEmpty() && !bKeptNothing)
            text = FormatStringId(IDS_FMT_TEXT_AND_FILE, text, files);
        double t = 0.0;
        uint32_t frames = 0;
        ENC_Get_Time(g_nEncoderSession, &t);
        ENC_Get_Frame_Count(g_nEncoderSession, &frames);
        const uint32_t h = static_cast<uint32_t>(static_cast<int64_t>(t * 100.0));
        // A recording of no time has no frame rate: show 0.00 rather than inf.
        const double fps = t > 0.0 ? frames / t : 0.0;
        const QString message = m_pCapturePanel->m_nCaptureMode == VELTA_CAPTURE_AUDIO
                                    ? FormatStringId(IDS_FMT_CAPTURED_AUDIO, text, h / 100, h % 100)
                                    : FormatStringId(IDS_FMT_CAPTURED_VIDEO, text, h / 100, h % 100, frames, fps);
        ShowMessage(WithRecordingHealth(message), QMessageBox::Information);
    }
    m_recording.SetSilent(false);

    if (!bKeptNothing) {
        QString file;
        m_pCapturePanel->CurrentCaptureFile(&file);
        m_strCurrentFile = file;
        m_pPlaybackPanel->m_strFile = file;
        m_pPlaybackPanel->SavePlaybackSettings();
        RecentFiles::Add(file);
    }
    EnableTransport(false);
    m_pCapturePanel->RefreshRecordState();
    m_pCapturePanel->setToolTip(QString());

    if (m_bCloseAfterStop)
        PostClose();
    else if (m_bReinitAfterStop)
        PostReinitialize();
    else if (m_bCloseVideoAfterStop && m_pVideoWnd)
        PostStudioMessage(m_pVideoWnd, WM_CLOSE);
    // The batch worker waits for this: every clip's end is seen, after the
    // files are the current ones.
    m_recording.SignalCaptureDone();
}

void CMainFrame::PostClose()
{
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void CMainFrame::PostReinitialize()
{
    QMetaObject::invokeMethod(
        this, [this] { OnReinitialize(); }, Qt::QueuedConnection);
}

void CMainFrame::PostReturnToCapture()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A Stop that meets the decoder's end report ends playback twice
            // and queues this twice; the second finds capture mode entered.
            if (!IsPlaybackMode(m_nMode))
                return;
            SwitchMode(m_nMode & ModeAdjustMask);
            RefreshSliderToolTip();
        },
        Qt::QueuedConnection);
}

bool CMainFrame::event(QEvent* e)
{
    if (e->type() != CStudioEvent::EventType())
        return QWidget::event(e);
    const auto* msg = static_cast<CStudioEvent*>(e);
    switch (msg->m_nMessage) {
    case MCIWNDM_NOTIFYMODE:
        if (msg->m_lParam == MCI_MODE_STOP && m_playback.State() != PlayState::Stopped)
            OnDecoderStopped();
        break;
    default:
        break;
    }
    return true;
}
