// Output levels and files handed to the main window.
#include "mainframe/MainFrame.h"

#include "device/AudioLevel.h"
#include "device/Sessions.h"
#include "playback/PlaybackPanel.h"
#include "res/ResourceIds.h"

#include "VeltaApi.h"

#include <QApplication>

void CMainFrame::ApplyLeftLevel() { AudioLevel().SetLeftLevel(m_nMode, m_nLeftAtt); }

void CMainFrame::ApplyRightLevel() { AudioLevel().SetRightLevel(m_nMode, m_nRightAtt); }

void CMainFrame::ApplyMute() { AudioLevel().SetMute(m_nMode, m_bMute); }

void CMainFrame::OnHandOff(const QString& path)
{
    // A modal dialog is open: the file is not taken.
    if (!isEnabled() || QApplication::activeModalWidget())
        return;
    if (!IsPlaybackMode(m_nMode)) {
        int nStatus = 0;
        ENC_Get_Status(g_nEncoderSession, &nStatus);
        if (nStatus == VELTA_STATUS_RUNNING) {
            ShowMessageId(IDS_CANNOT_ADD_FILES_DURING_CAPTURE, QMessageBox::Warning);
            return;
        }
    }
    // TODO(playback): switch to playback mode and play the file once playback
    // exists; until then the file becomes the current file.
    m_strCurrentFile = path;
    m_pPlaybackPanel->m_strFile = path;
    m_pPlaybackPanel->SavePlaybackSettings();
}

// TODO(playback): Play arrives with playback control.
void CMainFrame::Play() {}
