// One dispatch for every command of the main window (skin buttons,
// accelerators, menu items), by control id.
#include "mainframe/MainFrame.h"

#include "res/ResourceIds.h"

bool CMainFrame::OnCommand(int nId)
{
    switch (nId) {
    default:
        return false;
    }
}
