// The strip's own commands (power, volume lock, mute, repeat, picture
// defaults, input mode, About, context help) and the transport buttons'
// enable rules.
#include "mainframe/MainFrameSkinParts.h"

#include "app/AboutDlg.h"
#include "capture/CapturePanel.h"
#include "device/Sessions.h"
#include "mainframe/StudioEvent.h"
#include "playback/PlaybackPanel.h"
#include "res/ResourceIds.h"
#include "skin/AdjustPanels.h"

#include "VeltaApi.h"

#include <QWhatsThis>

void CMainFrame::EnableTransport(bool bBusy)
{
    const bool bIdle = !bBusy;
    // A full-screen picture inside the window keeps the strip as it is.
    if (bIdle && m_bVideoWindowOpen && m_bIntegrated && m_fullScreen.IsOn())
        return;
    AttachPanels();
    const auto enable = [this](int nId, bool bEnable) {
        QWidget* pControl = SkinControl(nId);
        if (!pControl || pControl->isEnabled() == bEnable)
            return;
        pControl->setEnabled(bEnable);
        RedrawButton(nId, false);
    };
    if (IsPlaybackMode(m_nMode)) {
        enable(ID_PAUSE, true);
        enable(ID_FILE, bIdle);
        enable(ID_RECORD, bIdle);
        enable(ID_INPUT_MODE, bIdle);
        const bool bSlider = !bIdle && m_playback.Duration() != 0;
        if (m_pSkin->slider.isEnabled() != bSlider) {
            m_pSkin->slider.setEnabled(bSlider);
            RedrawSlider(IDC_POSITION_SLIDER, false);
        }
    } else {
        enable(ID_PAUSE, false);
        enable(ID_FILE, bIdle);
        enable(ID_OPTIONS, bIdle);
        enable(ID_PLAY, bIdle);
        enable(ID_RECORD, bIdle && ENC_Can_Record(g_nEncoderSession) == 0);
    }
    enable(ID_REWIND, false);
    enable(ID_FORWARD, false);
}

void CMainFrame::OnPower() { PostClose(); }

void CMainFrame::OnLockVolume()
{
    m_bVolumeLock = !m_bVolumeLock;
    if (m_bVolumeLock) {
        // Both knobs start from the louder channel.
        if (m_nRightAtt > m_nLeftAtt) {
            m_nLeftAtt = m_nRightAtt;
            ApplyLeftLevel();
        } else {
            m_nRightAtt = m_nLeftAtt;
            ApplyRightLevel();
        }
    }
    RedrawVolume(IDC_VOLUME, false);
    RedrawButton(ID_LOCK_VOLUME, false);
}

void CMainFrame::OnMute()
{
    const QWidget* pButton = SkinControl(ID_MUTE);
    if (!pButton || !pButton->isEnabled())
        return;
    m_bMute = !m_bMute;
    RedrawButton(ID_MUTE, false);
    if (IsPlaybackMode(m_nMode))
        m_pPlaybackPanel->RefreshMute();
    else
        m_pCapturePanel->RefreshMute();
    ApplyMute();
}

void CMainFrame::OnRepeat()
{
    const QWidget* pButton = SkinControl(ID_REPEAT);
    if (!pButton || !pButton->isEnabled())
        return;
    m_bRepeat = !m_bRepeat;
    RedrawButton(ID_REPEAT, false);
    if (IsPlaybackMode(m_nMode))
        m_pPlaybackPanel->RefreshRepeat();
    else
        m_pCapturePanel->RefreshRepeat();
}

void CMainFrame::OnDefaultPicture()
{
    CAdjustPanel* pPanel = m_pInputAdjust.get();
    const StudioMode adjust = m_nMode & ModeAdjustMask;
    if (IsPlaybackMode(m_nMode) || adjust == ModeAdjustPreview)
        pPanel = m_pPreviewAdjust.get();
    else if (adjust == ModeAdjustComponent)
        pPanel = m_pComponentAdjust.get();
    pPanel->ResetToDefaults();
    pPanel->ApplyAll(ModeCapture);
}

void CMainFrame::OnInputMode()
{
    // The mode word is written when the program ends, not here.
    const bool bToPreview = (m_nMode & ModeAdjustMask) == ModeAdjustInput;
    m_nMode = (m_nMode & ~ModeAdjustMask) | (bToPreview ? ModeAdjustPreview : ModeAdjustInput);
    m_pInputAdjust->setVisible(!bToPreview);
    m_pPreviewAdjust->setVisible(bToPreview);
    m_pComponentAdjust->hide();
    m_pInputAdjust->EnableSliders(!bToPreview);
    m_pPreviewAdjust->EnableSliders(bToPreview);
    m_pComponentAdjust->EnableSliders(false);
    RepaintBackBuffer();
    update();
}

void CMainFrame::OnAbout()
{
    EnableVideoWindow(false);
    {
        CAboutDlg dlg(this);
        dlg.exec();
    }
    EnableVideoWindow(true);
    // Keys reach the program again only once its window has the focus back
    // (without a window manager nobody else gives it back).
    activateWindow();
}

void CMainFrame::OnContextHelp()
{
    if (!m_fullScreen.IsOn())
        QWhatsThis::enterWhatsThisMode();
}
