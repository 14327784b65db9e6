// The main window and the system: a changed display ends the program while
// video is shown, and suspend is refused while the video window exists.
#include "mainframe/MainFrameSkinParts.h"

#include "mainframe/StudioEvent.h"
#include "res/ResourceIds.h"

void CMainFrame::OnDisplayChange()
{
    if (!m_bVideoWindowOpen)
        return;
    CloseVideo();
    ShowMessageId(IDS_DISPLAY_CHANGED, QMessageBox::Warning);
    PostClose();
}

void CMainFrame::UpdateSuspendInhibit()
{
    if (m_bVideoWindowOpen)
        m_pSkin->suspend.Acquire();
    else
        m_pSkin->suspend.Release();
}

bool CMainFrame::IsSuspendInhibited() const { return m_pSkin->suspend.IsHeld(); }
