// The switch between the integrated and the separate video layout, and the
// full re-layout the options sheet asks for when the display choices or the
// picture's line count change.
#include "mainframe/MainFrame.h"

#include "deck/DeckPanel.h"
#include "mainframe/StudioEvent.h"
#include "res/ResourceIds.h"
#include "video/OverlayFrame.h"

void CMainFrame::SetIntegrated(bool bIntegrated)
{
    const bool bLayoutChanged = bIntegrated != m_bIntegrated;
    hide();
    CloseVideo();
    DeckPanel().Hide();

    m_bIntegrated = bIntegrated;
    if (m_bShowDeckControl && !IsPlaybackMode(m_nMode))
        DeckPanel().Show();

    OpenVideo();
    if (bLayoutChanged && m_bNeedResize) {
        SetVideoScale(1);
        m_bNeedResize = false;
    }

    ApplyLayout();
    RepaintBackBuffer();
    FollowMainWindow();
    showNormal();
    // Keys reach the program again only once a window of it has the focus.
    activateWindow();

    if (m_bIntegrated && m_pVideoWnd) {
        SetVideoScale(1);
        // Places the overlay at once: the client origin on the screen.
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        PostStudioMessage(m_pVideoWnd, WM_MOVE, 0, (origin.x() & 0xFFFF) | ((origin.y() & 0xFFFF) << 16));
    }
}
