// Playback control: play, pause, stop with a follow-up, repeat, seeking, the
// position timer and the decoder's stop report. UI thread only; the decoder's
// end report arrives as a call queued by the library's callback.
#include "mainframe/MainFrame.h"

#include "app/AppHelpers.h"
#include "app/FileName.h"
#include "device/Sessions.h"
#include "mainframe/StudioEvent.h"
#include "mainframe/WaitCursor.h"
#include "playback/PlaybackPanel.h"
#include "res/ResourceIds.h"
#include "video/OverlayFrame.h"

#include "VeltaApi.h"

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
    while (!FileNameExists(PathInVideosFolder(m_strCurrentFile)))
        if (!ChooseCaptureFile())
            return;
    if (!IsPlaybackMode(m_nMode)) {
        if (m_fullScreen.IsOn())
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
    if (!FileNameExists(m_pPlaybackPanel->m_strFile)) {
        if (!m_pPlaybackPanel->BrowseFile()) {
            // Nothing to play: playback mode would be a dead end.
            if (IsPlaybackMode(m_nMode) && m_playback.State() == PlayState::Stopped)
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
    if (!m_playback.IsRepeatRestart())
        SetVideoScale(1);
    StartDecoder(bFromPosition);
    if (!m_playback.IsRepeatRestart())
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
    m_playback.SetState(PlayState::Playing);
    EnableTransport(true);
    if (m_pPlaybackPanel->m_bPcm) {
        m_pPlaybackPanel->PcmPlayFrom(bFromPosition ? m_playback.Position() : 0);
    } else {
        int nResult;
        if (bFromPosition) {
            int32_t type = 0, restart = 0;
            DEC_Get_Type_Ex(g_nDecoderSession, &type, &restart);
            if (restart != 0)
                m_playback.SetPosition(0);
            nResult = DEC_Play_From(g_nDecoderSession, m_playback.Position());
        } else {
            nResult = DEC_Play(g_nDecoderSession);
        }
        if (nResult != 0)
            return; // stays "playing" until the user stops, as the board leaves it
    }
    m_playback.StartTimer();
}

void CMainFrame::TogglePause()
{
    const int nState = GetPlayState();
    const bool bPcm = m_pPlaybackPanel->m_bPcm;
    if (nState == VELTA_STATUS_RUNNING) {
        m_playback.SetState(PlayState::Paused);
        if (bPcm)
            m_pPlaybackPanel->PcmPause();
        else
            DEC_Pause(g_nDecoderSession);
    } else if (nState == VELTA_STATUS_PAUSED) {
        m_playback.SetState(PlayState::Playing);
        if (bPcm)
            m_pPlaybackPanel->PcmResume();
        else
            DEC_Resume(g_nDecoderSession);
    } else if (nState == VELTA_STATUS_STOPPED && m_playback.State() == PlayState::Paused) {
        // Paused by a seek: the player holds the picture there with its
        // decoder stopped, so resuming plays on from that position.
        StartDecoder(true);
    }
}

void CMainFrame::StopPlayback(AfterStop nAction)
{
    CWaitCursor wait;
    m_playback.SetState(PlayState::Stopped);
    m_playback.SetPendingAction(nAction);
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
        m_playback.SetPlayTime(static_cast<int32_t>(m_pPlaybackPanel->PcmPosition()));
    } else {
        double dSeconds = 0.0;
        DEC_Get_Time(g_nDecoderSession, &dSeconds);
        m_playback.SetPlayTime(static_cast<int32_t>(dSeconds * 1000.0));
    }
    UpdatePosition(true);
}

void CMainFrame::UpdatePosition(bool bOnlyIfChanged)
{
    if (!m_playback.FollowPlayTime(bOnlyIfChanged))
        return;
    m_pPlaybackPanel->RefreshTime();
    RedrawSlider(IDC_POSITION_SLIDER, false);
    RefreshSliderToolTip();
}

void CMainFrame::SeekTo(bool bPause)
{
    if (GetPlayState() != VELTA_STATUS_STOPPED) {
        StopPlayback(bPause ? AfterStop::SeekAndPause : AfterStop::PlayFromPosition);
    } else if (m_pPlaybackPanel->m_bPcm) {
        m_pPlaybackPanel->PcmSeek(m_playback.Position());
    } else {
        int32_t type = 0, restart = 0;
        DEC_Get_Type_Ex(g_nDecoderSession, &type, &restart);
        if (restart != 0)
            m_playback.SetPosition(0);
        DEC_Seek(g_nDecoderSession, m_playback.Position());
    }
    m_pPlaybackPanel->RefreshTime();
    RedrawSlider(IDC_POSITION_SLIDER, false);
}

void CMainFrame::OnDecoderStopped()
{
    m_playback.StopTimer();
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
    switch (m_playback.PendingAction()) {
    case AfterStop::PlayPendingFile:
        m_playback.SetPendingAction(AfterStop::None);
        if (m_pPlaybackPanel->OpenFile(m_playback.PendingFile())) {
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
        m_playback.SetPendingAction(AfterStop::None);
        m_playback.SetSeeking(false);
        Play(true);
        return;
    case AfterStop::SeekAndPause:
        m_playback.SetPendingAction(AfterStop::None);
        m_playback.SetSeeking(false);
        m_playback.SetState(PlayState::Stopped);
        SeekTo(false);
        m_playback.SetState(PlayState::Paused);
        return;
    case AfterStop::None:
        break;
    }
    if (m_playback.State() == PlayState::Playing && m_bRepeat) {
        m_playback.SetRepeatRestart(true);
        Play(false);
        m_playback.SetRepeatRestart(false);
        return;
    }
    OnPlaybackEnded();
}

void CMainFrame::OnPlaybackEnded()
{
    if (m_fullScreen.IsOn())
        ToggleFullScreen();
    m_playback.SetState(PlayState::Stopped);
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
        m_playback.SetPendingFile(path);
        StopPlayback(AfterStop::PlayPendingFile);
    }
    m_strCurrentFile = path;
    m_pPlaybackPanel->m_strFile = path;
    m_pPlaybackPanel->SavePlaybackSettings();
}
