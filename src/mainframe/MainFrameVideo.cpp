// The main window's side of the video window.
#include "mainframe/MainFrame.h"

#include "video/OverlayFrame.h"

// TODO(video): the video window (integrated area or separate window), the
// overlay capability check, scaling and full screen come with the video
// window work; until then no picture is shown and these do nothing.
void CMainFrame::OpenVideo() {}
void CMainFrame::CloseVideo() {}
void CMainFrame::FollowMainWindow() {}
void CMainFrame::SetVideoScale(int) {}
void CMainFrame::CheckOverlaySupport() {}
void CMainFrame::ToggleFullScreen() {}

void CMainFrame::EnableVideoWindow(bool bEnable)
{
    if (m_pVideoWnd)
        m_pVideoWnd->setEnabled(bEnable);
}

bool CMainFrame::GetVideoClientSize(QSize* pSize) const
{
    if (!m_pVideoWnd)
        return false;
    *pSize = m_pVideoWnd->size();
    return true;
}
