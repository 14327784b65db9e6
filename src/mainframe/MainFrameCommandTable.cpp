// One dispatch for every command of the main window (skin buttons,
// accelerators, menu items), by control id.
#include "mainframe/MainFrame.h"

#include "capture/CapturePanel.h"
#include "deck/DeckPanel.h"
#include "playback/PlaybackPanel.h"
#include "res/ResourceIds.h"

bool CMainFrame::OnCommand(int nId)
{
    // The mode panels answer no command; the deck panel answers its own,
    // shown or not.
    if (m_pDeckPanel && m_pDeckPanel->OnCommand(nId))
        return true;

    // A command whose skin button is disabled is ignored, also from its key.
    switch (nId) {
    case ID_FILE:
    case ID_OPTIONS:
    case ID_MUTE:
    case ID_REPEAT:
    case ID_PLAY:
    case ID_PAUSE:
    case ID_STOP:
    case ID_RECORD:
        if (const QWidget* pButton = SkinControl(nId); pButton && !pButton->isEnabled())
            return true;
        break;
    default:
        break;
    }

    switch (nId) {
    case ID_FILE:
        ChooseCaptureFile();
        return true;
    case ID_STOP:
        if (!IsPlaybackMode(m_nMode))
            OnStopCapture();
        else
            StopPlayback(AfterStop::None);
        return true;
    case ID_PLAY:
        OnPlayCommand();
        return true;
    case ID_PAUSE:
        if (IsPlaybackMode(m_nMode)) {
            TogglePause();
            m_pPlaybackPanel->RefreshPlayState();
        }
        return true;
    case ID_RECORD:
        if (!IsPlaybackMode(m_nMode))
            OnRecord();
        return true;
    case ID_OPTIONS:
        if (!IsPlaybackMode(m_nMode))
            m_pCapturePanel->ShowOptions();
        else
            m_pPlaybackPanel->ShowFileInformation();
        return true;
    case ID_POWER:
        OnPower();
        return true;
    case ID_LOCK_VOLUME:
        OnLockVolume();
        return true;
    case ID_MUTE:
        OnMute();
        return true;
    case ID_REPEAT:
        OnRepeat();
        return true;
    case ID_DEFAULT_PICTURE:
        OnDefaultPicture();
        return true;
    case ID_INPUT_MODE:
        OnInputMode();
        return true;
    case ID_APP_ABOUT:
    case ID_ABOUT:
        OnAbout();
        return true;
    case ID_VIDEO_SOURCE_SIZE:
    case ID_VIDEO_BASE_SIZE:
    case ID_VIDEO_SCALE_X1:
    case ID_VIDEO_SCALE_X2:
    case ID_VIDEO_SCALE_X3:
    case ID_VIDEO_FIX_ASPECT:
    case ID_VIDEO_FULL_SCREEN:
        OnVideoSizeCommand(nId);
        return true;
    case ID_CONTEXT_HELP:
        OnContextHelp();
        return true;
    case ID_USER_MANUAL:
        OpenUserManual();
        return true;
    case ID_FILE_OPEN:
        OnFileOpen();
        return true;
    default:
        if (nId >= ID_RECENT_FILE_FIRST && nId <= ID_RECENT_FILE_LAST) {
            OnRecentFile(nId);
            return true;
        }
        return false;
    }
}
