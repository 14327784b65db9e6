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

void CMainFrame::SetOutputLevels(bool bLeft, bool bRight, int nLevel)
{
    if (bLeft)
        m_nLeftAtt = nLevel;
    if (bRight)
        m_nRightAtt = nLevel;
    if (!bLeft && !bRight)
        return;
    RedrawVolume(IDC_VOLUME, false);
    if (bLeft)
        ApplyLeftLevel();
    if (bRight)
        ApplyRightLevel();
}

void CMainFrame::OnHandOff(const QString& path)
{
    // A modal dialog is open: the file is not taken.
    if (!isEnabled() || QApplication::activeModalWidget())
        return;
    OnDropFile(path);
}
