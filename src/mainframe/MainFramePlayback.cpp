// Playback control: play, pause, stop with a follow-up, repeat, seeking, the
// position timer and the decoder's stop report. UI thread only; the decoder's
// end report arrives as a call queued by the library's callback.
#include "mainframe/MainFrame.h"

#include "app/AppHelpers.h"
#include "device/Sessions.h"
#include "mainframe/StudioEvent.h"
#include "mainframe/WaitCursor.h"
#include "playback/PlaybackPanel.h"
#include "res/ResourceIds.h"
#include "video/OverlayFrame.h"

#include "VeltaApi.h"

#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int kPlaybackTimerMs = 200;

} // namespace

int CMainFrame::GetPlayState() const
{
    if (m_pPlaybackPanel->m_bPcm)
        return m_pPlaybackPanel->PcmPlayState();
    int nStatus = VELTA_STATUS_STOPPED;
    DEC_Get_Status(g_nDecoderSession, &nStatus);
    return nStatus;
}

void CMainFrame::OnPlayCommand()
{
    // Where the next recording would go, not the working directory.
    while (!QFileInfo::exists(PathInVideosFolder(m_strCurrentFile)))
        if (!ChooseCaptureFile())
            return;
    if (!IsPlaybackMode(m_nMode)) {
        if (m_bFullScreen)
            return;
        if (!SwitchMode(m_nMode | ModePlayback)) {
            m_pPlaybackPanel->m_strFile = m_strCurrentFile;
            m_pPlaybackPanel->SavePlaybackSettings();
            SwitchMode(m_nMode & ~ModePlayback);
            return;
        }
    }
    Play(false);
}

void CMainFrame::Play(bool bFromPosition)
{
    CWaitCursor wait;
    const int nState = GetPlayState();
    if (nState == VELTA_STATUS_PAUSED) {
        TogglePause();
        // The panel would go on showing "Pause" while the file plays.
        m_pPlaybackPanel->RefreshPlayState();
        return;
    }
    if (nState == VELTA_STATUS_RUNNING)
        return;
    if (!QFileInfo::exists(m_pPlaybackPanel->m_strFile)) {
        if (!m_pPlaybackPanel->BrowseFile()) {
            // Nothing to play: playback mode would be a dead end.
            if (IsPlaybackMode(m_nMode) && m_nPlayState == PlayState::Stopped)
                OnPlaybackEnded();
            return;
        }
        // The picture now has a place in the layout, above the strip.
        if (m_bIntegrated)
            ApplyLayout();
        RepaintBackBuffer();
        update();
        FollowMainWindow();
    }
    if (!OpenVideo())
        return;
    if (!m_bRepeatRestart)
        SetVideoScale(1);
    StartDecoder(bFromPosition);
    if (!m_bRepeatRestart)
        m_pPlaybackPanel->RefreshPlayState();
    if (m_bIntegrated && m_pVideoWnd) {
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        PostStudioMessage(m_pVideoWnd, WM_MOVE, 0, (origin.x() & 0xFFFF) | ((origin.y() & 0xFFFF) << 16));
    }
}

void CMainFrame::StartDecoder(bool bFromPosition)
{
    if (m_pVideoWnd) {
        m_pVideoWnd->raise();
        m_pVideoWnd->activateWindow();
        KeepStripInFront();
    }
    m_nPlayState = PlayState::Playing;
    EnableTransport(true);
    if (m_pPlaybackPanel->m_bPcm) {
        m_pPlaybackPanel->PcmPlayFrom(bFromPosition ? m_nPosition.load() : 0);
    } else {
        int nResult;
        if (bFromPosition) {
            int32_t type = 0, restart = 0;
            DEC_Get_Type_Ex(g_nDecoderSession, &type, &restart);
            if (restart != 0)
                m_nPosition = 0;
            nResult = DEC_Play_From(g_nDecoderSession, m_nPosition);
        } else {
            nResult = DEC_Play(g_nDecoderSession);
        }
        if (nResult != 0)
            return; // stays "playing" until the user stops, as the board leaves it
    }
    if (!m_pPlaybackTimer) {
        m_pPlaybackTimer = new QTimer(this);
        m_pPlaybackTimer->setInterval(kPlaybackTimerMs);
        connect(m_pPlaybackTimer, &QTimer::timeout, this, &CMainFrame::OnPlaybackTimer);
    }
    m_pPlaybackTimer->start();
}

void CMainFrame::TogglePause()
{
    const int nState = GetPlayState();
    const bool bPcm = m_pPlaybackPanel->m_bPcm;
    if (nState == VELTA_STATUS_RUNNING) {
        m_nPlayState = PlayState::Paused;
        if (bPcm)
            m_pPlaybackPanel->PcmPause();
        else
            DEC_Pause(g_nDecoderSession);
    } else if (nState == VELTA_STATUS_PAUSED) {
        m_nPlayState = PlayState::Playing;
        if (bPcm)
            m_pPlaybackPanel->PcmResume();
        else
            DEC_Resume(g_nDecoderSession);
    } else if (nState == VELTA_STATUS_STOPPED && m_nPlayState == PlayState::Paused) {
        // Paused by a seek: the player holds the picture there with its
        // decoder stopped, so resuming plays on from that position.
        StartDecoder(true);
    }
}

void CMainFrame::StopPlayback(AfterStop nAction)
{
    CWaitCursor wait;
    m_nPlayState = PlayState::Stopped;
    m_nAfterStop = nAction;
    if (GetPlayState() == VELTA_STATUS_STOPPED) {
        if (nAction != AfterStop::None)
            OnDecoderStopped();
        else
            OnPlaybackEnded();
        return;
    }
    if (m_pPlaybackPanel->m_bPcm) {
        m_pPlaybackPanel->PcmStop();
        OnDecoderStopped();
        return;
    }
    DEC_Stop(g_nDecoderSession);
}

void CMainFrame::OnPlaybackTimer()
{
    if (m_pPlaybackPanel->m_bPcm) {
        m_nPlayTime = static_cast<int32_t>(m_pPlaybackPanel->PcmPosition());
    } else {
        double dSeconds = 0.0;
        DEC_Get_Time(g_nDecoderSession, &dSeconds);
        m_nPlayTime = static_cast<int32_t>(dSeconds * 1000.0);
    }
    UpdatePosition(true);
}

void CMainFrame::UpdatePosition(bool bOnlyIfChanged)
{
    if (!m_bSeeking) {
        const uint32_t nPlayTime = static_cast<uint32_t>(m_nPlayTime.load());
        if (bOnlyIfChanged && m_nPosition == nPlayTime)
            return;
        m_nPosition = nPlayTime;
    }
    m_pPlaybackPanel->RefreshTime();
    RedrawSlider(IDC_POSITION_SLIDER, false);
    RefreshSliderToolTip();
}

void CMainFrame::SeekTo(bool bPause)
{
    if (GetPlayState() != VELTA_STATUS_STOPPED) {
        StopPlayback(bPause ? AfterStop::SeekAndPause : AfterStop::PlayFromPosition);
    } else if (m_pPlaybackPanel->m_bPcm) {
        m_pPlaybackPanel->PcmSeek(m_nPosition);
    } else {
        int32_t type = 0, restart = 0;
        DEC_Get_Type_Ex(g_nDecoderSession, &type, &restart);
        if (restart != 0)
            m_nPosition = 0;
        DEC_Seek(g_nDecoderSession, m_nPosition);
    }
    m_pPlaybackPanel->RefreshTime();
    RedrawSlider(IDC_POSITION_SLIDER, false);
}

void CMainFrame::OnDecoderStopped()
{
    if (m_pPlaybackTimer)
        m_pPlaybackTimer->stop();
    if (m_bCloseAfterStop) {
        PostClose();
        return;
    }
    if (m_bReinitAfterStop) {
        PostReinitialize();
        return;
    }
    if (m_bCloseVideoAfterStop) {
        if (m_pVideoWnd) {
            OnPlaybackEnded();
            PostStudioMessage(m_pVideoWnd, WM_CLOSE);
        }
        return;
    }
    UpdatePosition(false);
    switch (m_nAfterStop.load()) {
    case AfterStop::PlayPendingFile:
        m_nAfterStop = AfterStop::None;
        if (m_pPlaybackPanel->OpenFile(m_strPendingFile)) {
            if (m_bIntegrated)
                ApplyLayout();
            RepaintBackBuffer();
            FollowMainWindow();
            Play(false);
        } else {
            OnPlaybackEnded();
        }
        return;
    case AfterStop::PlayFromPosition:
        m_nAfterStop = AfterStop::None;
        m_bSeeking = false;
        Play(true);
        return;
    case AfterStop::SeekAndPause:
        m_nAfterStop = AfterStop::None;
        m_bSeeking = false;
        m_nPlayState = PlayState::Stopped;
        SeekTo(false);
        m_nPlayState = PlayState::Paused;
        return;
    case AfterStop::None:
        break;
    }
    if (m_nPlayState == PlayState::Playing && m_bRepeat) {
        m_bRepeatRestart = true;
        Play(false);
        m_bRepeatRestart = false;
        return;
    }
    OnPlaybackEnded();
}

void CMainFrame::OnPlaybackEnded()
{
    if (m_bFullScreen)
        ToggleFullScreen();
    m_nPlayState = PlayState::Stopped;
    EnableTransport(false);
    PostReturnToCapture();
}

void CMainFrame::OnDropFile(const QString& path)
{
    if (!IsPlaybackMode(m_nMode)) {
        int nStatus = 0;
        ENC_Get_Status(g_nEncoderSession, &nStatus);
        if (nStatus == VELTA_STATUS_RUNNING) {
            ShowMessageId(IDS_CANNOT_ADD_FILES_DURING_CAPTURE, QMessageBox::Warning);
            return;
        }
        // A file the board cannot play is refused here, before the encoder
        // and its live picture are given up for it.
        if (!IsPlayableFile(path)) {
            ShowUnsupportedFileMessage(path);
            return;
        }
        m_strCurrentFile = path;
        m_pPlaybackPanel->m_strFile = path;
        m_pPlaybackPanel->SavePlaybackSettings();
        if (SwitchMode(m_nMode | ModePlayback) && GetPlayState() == VELTA_STATUS_STOPPED)
            Play(false);
        return;
    }
    // Paths compare exactly: on this system two spellings are two files.
    if (path == m_pPlaybackPanel->m_strFile)
        return;
    if (!IsPlayableFile(path)) {
        ShowUnsupportedFileMessage(path);
        return;
    }
    if (GetPlayState() == VELTA_STATUS_STOPPED) {
        m_pPlaybackPanel->OpenFile(path);
    } else {
        m_strPendingFile = path;
        StopPlayback(AfterStop::PlayPendingFile);
    }
    m_strCurrentFile = path;
    m_pPlaybackPanel->m_strFile = path;
    m_pPlaybackPanel->SavePlaybackSettings();
}
