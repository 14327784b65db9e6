// One dispatch for every command of the main window (skin buttons,
// accelerators, menu items), by control id.
#include "mainframe/MainFrame.h"

#include "capture/CapturePanel.h"
#include "res/ResourceIds.h"

bool CMainFrame::OnCommand(int nId)
{
    switch (nId) {
    case ID_FILE:
        ChooseCaptureFile();
        return true;
    case ID_STOP:
        if (!IsPlaybackMode(m_nMode))
            OnStopCapture();
        return true;
    case ID_RECORD:
        if (!IsPlaybackMode(m_nMode))
            OnRecord();
        return true;
    case ID_OPTIONS:
        if (!IsPlaybackMode(m_nMode))
            m_pCapturePanel->ShowOptions();
        // In playback mode this command is the file information sheet.
        return true;
    default:
        return false;
    }
}
