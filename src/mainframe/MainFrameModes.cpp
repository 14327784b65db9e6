// The two modes of the main window and the switch between them.
#include "mainframe/MainFrame.h"

#include "app/FileName.h"
#include "app/StudioApp.h"
#include "capture/CapturePanel.h"
#include "deck/DeckPanel.h"
#include "device/Sessions.h"
#include "mainframe/StudioEvent.h"
#include "mainframe/WaitCursor.h"
#include "playback/PlaybackPanel.h"
#include "playback/WavePlayer.h"
#include "res/ResourceIds.h"
#include "skin/AdjustPanels.h"

#include "VeltaApi.h"

#include <optional>

namespace {

int InstanceNumber()
{
    const CStudioApp* app = CStudioApp::Instance();
    return app ? app->m_nInstanceNumber : 0;
}

} // namespace

bool CMainFrame::InitEncoder()
{
    // The board refuses to initialise an open session (busy on every number),
    // and a failure here would leave the flag false over a session that is
    // still open, so its settings would not be saved when it closes.
    if (m_bEncoderOpen)
        return true;
    m_bEncoderOpen = true;
    const int32_t start = g_nEncoderSession;
    int32_t session = start;
    do {
        g_nEncoderSession = session;
        if (InstanceNumber() != 0)
            ENC_Set_Codec_Number(session, InstanceNumber());
        ENC_Set_Callback(session, &CMainFrame::EncoderEventCallback, &CMainFrame::ErrorCallback, 0, 0, 0);
        if (ENC_Initialize(session) == 0)
            return true;
        session = NextSession(session);
    } while (session != start);
    g_nEncoderSession = start;
    m_bEncoderOpen = false;
    return false;
}

bool CMainFrame::InitDecoder()
{
    if (m_bDecoderOpen)
        return true;
    m_bDecoderOpen = true;
    const int32_t start = g_nDecoderSession;
    int32_t session = start;
    do {
        g_nDecoderSession = session;
        if (InstanceNumber() != 0)
            DEC_Set_Codec_Number(session, InstanceNumber());
        DEC_Set_Callback(session, &CMainFrame::DecoderEventCallback, &CMainFrame::ErrorCallback);
        if (DEC_Initialize(session) == 0)
            return true;
        session = NextSession(session);
    } while (session != start);
    g_nDecoderSession = start;
    m_bDecoderOpen = false;
    return false;
}

bool CMainFrame::TermMode(StudioMode nNextMode, bool bForce)
{
    if (IsPlaybackMode(m_nMode)) {
        if (!bForce && IsPlaybackMode(nNextMode))
            return true;
        CloseVideo();
        if (m_bDecoderOpen)
            m_pPlaybackPanel->SavePlaybackSettings();
        const int result = DEC_Terminate(g_nDecoderSession);
        if (m_pPlaybackPanel->m_bPcm)
            WavePlayer().CloseWave();
        m_bDecoderOpen = false;
        return result == 0;
    }
    if (!bForce && !IsPlaybackMode(nNextMode))
        return true;
    m_pDeckPanel->Hide();
    CloseVideo();
    if (m_bEncoderOpen)
        m_pCapturePanel->SaveSettings();
    const int result = ENC_Terminate(g_nEncoderSession);
    m_bEncoderOpen = false;
    return result == 0;
}

bool CMainFrame::InitMode()
{
    bool bResult;
    if (IsPlaybackMode(m_nMode)) {
        bResult = InitDecoder();
        if (!bResult) {
            ShowMessageId(IDS_PLAYBACK_INIT_FAILED, QMessageBox::Warning);
            PostClose();
        } else {
            DEC_Can_Playback(g_nDecoderSession);
            CheckOverlaySupport();
            m_pPlaybackPanel->PreparePlayback();
        }
        m_pPlaybackPanel->setEnabled(true);
        m_pPlaybackPanel->show();
        m_pInputAdjust->EnableSliders(false);
        m_pPreviewAdjust->EnableSliders(true);
    } else {
        bResult = InitEncoder();
        if (!bResult) {
            ShowMessageId(IDS_CAPTURE_INIT_FAILED, QMessageBox::Warning);
            PostClose();
        } else {
            if (!m_strEncodeParamFile.isEmpty())
                ENC_Set_Video_Encode_File(g_nEncoderSession, FileNameToBytes(m_strEncodeParamFile).constData());
            m_pCapturePanel->ConfigureEncoder();
            CheckOverlaySupport();
            if (m_bShowDeckControl)
                m_pDeckPanel->Show();
        }
        m_pCapturePanel->setEnabled(true);
        m_pCapturePanel->show();
        const StudioMode adjust = m_nMode & ModeAdjustMask;
        m_pInputAdjust->EnableSliders(adjust == ModeAdjustInput);
        m_pPreviewAdjust->EnableSliders(adjust == ModeAdjustPreview);
        m_pComponentAdjust->EnableSliders(adjust == ModeAdjustComponent);
    }

    if (bResult) {
        ApplyLeftLevel();
        ApplyRightLevel();
        ApplyMute();
        m_pPreviewAdjust->ApplyAll(m_nMode);
        if (!IsPlaybackMode(m_nMode)) {
            OpenVideo();
            if (m_bIntegrated)
                SetVideoScale(1);
            m_pInputAdjust->ApplyAll(m_nMode);
            if (m_nBaseSize != m_pCapturePanel->m_nCaptureRatio)
                SetVideoScale(1);
        }
    }
    EnableTransport(false);
    m_bCloseAfterStop = false;
    m_bReinitAfterStop = false;
    AttachLevelMeter();
    return bResult;
}

bool CMainFrame::SwitchMode(StudioMode nNextMode)
{
    // The busy cursor answers a user's switch. At start-up the window is not
    // shown yet and the start screen says that the program is starting; the
    // theme's animated busy cursor alone took longer to load than the rest of
    // the first mode's entry.
    std::optional<CWaitCursor> wait;
    if (isVisible())
        wait.emplace();
    m_pCapturePanel->hide();
    m_pPlaybackPanel->hide();
    m_pCapturePanel->setEnabled(false);
    m_pPlaybackPanel->setEnabled(false);

    TermMode(nNextMode, false);

    m_nPrevMode = m_nMode;
    m_nMode = nNextMode;
    m_recording.SetCaptureTime(0);
    m_playback.SetPlayTime(0);

    if (!InitMode())
        return false;

    if (m_bIntegrated)
        ApplyLayout();
    ShowPanelsForMode();
    RepaintBackBuffer();
    update();
    FollowMainWindow();
    return true;
}

void CMainFrame::ShowPanelsForMode()
{
    if (IsPlaybackMode(m_nMode)) {
        m_pInputAdjust->hide();
        m_pComponentAdjust->hide();
        m_pPreviewAdjust->show();
        SkinControl(IDC_POSITION_SLIDER)->show();
        return;
    }
    SkinControl(IDC_POSITION_SLIDER)->hide();
    const StudioMode adjust = m_nMode & ModeAdjustMask;
    m_pInputAdjust->setVisible(adjust == ModeAdjustInput);
    m_pPreviewAdjust->setVisible(adjust == ModeAdjustPreview);
    m_pComponentAdjust->setVisible(adjust == ModeAdjustComponent);
}

void CMainFrame::OnReinitialize()
{
    TermMode(m_nMode, true);
    InitMode();
    RepaintBackBuffer();
    update();
}
