// The video-size menu (102) and the Help menu (103), the main window's
// context menu, the enable rules of the menu commands and the video menu's
// own commands.
#include "mainframe/MainFrame.h"

#include "device/VideoAdjust.h"
#include "mainframe/RecentFiles.h"
#include "playback/PlaybackPanel.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "video/OverlayFrame.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>

namespace {

QAction* AddItem(QMenu& menu, int nId, const QString& text, bool bEnabled)
{
    QAction* pAction = menu.addAction(text);
    pAction->setData(nId);
    pAction->setEnabled(bEnabled);
    return pAction;
}

void MarkItem(QAction* pAction, bool bChecked)
{
    pAction->setCheckable(true);
    pAction->setChecked(bChecked);
}

// Open... and the recent files, first in both context menus: the answers to
// "play another file" that a right click should give.
void AddFileItems(QMenu& menu, bool bEnabled)
{
    AddItem(menu, ID_FILE_OPEN, QStringLiteral("&Open...\tCtrl+O"), bEnabled);
    QMenu* pRecent = menu.addMenu(QStringLiteral("&Recent files"));
    const QStringList files = RecentFiles::Existing();
    for (int i = 0; i < files.size(); ++i) {
        // The number is the key for the first nine.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QString::number(i + 1);
        AddItem(*pRecent, ID_RECENT_FILE_FIRST + i, number + QStringLiteral("  ") + files[i], bEnabled);
    }
    pRecent->setEnabled(bEnabled && !files.isEmpty());
    menu.addSeparator();
}

// Runs a menu at a point; the command id of the chosen item, or 0.
int TrackMenu(std::unique_ptr<QMenu> menu, const QPoint& ptScreen)
{
    const QAction* pChosen = menu->exec(ptScreen);
    return pChosen ? pChosen->data().toInt() : 0;
}

} // namespace

bool CMainFrame::IsMenuCommandEnabled(int nId)
{
    switch (nId) {
    case ID_VIDEO_FULL_SCREEN:
        return m_pVideoWnd != nullptr && m_bShowVideo;
    case ID_CONTEXT_HELP:
        return !m_fullScreen.IsOn();
    case ID_VIDEO_SCALE_X2:
        return CanScaleVideo(2);
    case ID_VIDEO_SCALE_X3:
        return CanScaleVideo(3);
    case ID_VIDEO_FIX_ASPECT:
        return !m_bIntegrated || m_fullScreen.IsOn();
    case ID_FILE_OPEN:
        // A recording refuses another file; a full-screen live picture
        // refuses Play too.
        return !m_recording.IsRecording() && !(m_fullScreen.IsOn() && !IsPlaybackMode(m_nMode));
    default:
        return true;
    }
}

std::unique_ptr<QMenu> CMainFrame::CreateVideoMenu(QWidget* pOwner)
{
    auto menu = std::make_unique<QMenu>(pOwner);
    const auto item = [this, &menu](int nId, const QString& text) {
        return AddItem(*menu, nId, text, IsMenuCommandEnabled(nId));
    };
    AddFileItems(*menu, IsMenuCommandEnabled(ID_FILE_OPEN));

    QMenu* pBase = menu->addMenu(QStringLiteral("Base &size"));
    auto* pGroup = new QActionGroup(pBase);
    QAction* pSource = AddItem(*pBase, ID_VIDEO_SOURCE_SIZE, QStringLiteral("&Source size"),
                               IsMenuCommandEnabled(ID_VIDEO_SOURCE_SIZE));
    // The fixed size is named by the picture's shape and TV standard.
    const bool bPal =
        IsPlaybackMode(m_nMode) ? PlaybackPanel().m_info.nTvStandard == 3 : VideoAdjust().GetTvSystem(m_nMode) == 1;
    const int nTextId = IsWidePicture() ? (bPal ? IDS_BASE_SIZE_720X405_PAL : IDS_BASE_SIZE_720X405_NTSC)
                                        : (bPal ? IDS_BASE_SIZE_640X480_PAL : IDS_BASE_SIZE_640X480_NTSC);
    QAction* pFixed =
        AddItem(*pBase, ID_VIDEO_BASE_SIZE, LoadStringId(nTextId), IsMenuCommandEnabled(ID_VIDEO_BASE_SIZE));
    for (QAction* pAction : {pSource, pFixed}) {
        pAction->setCheckable(true);
        pGroup->addAction(pAction);
    }
    // Neither is marked for a stored base size other than 0 or 1.
    pSource->setChecked(m_nBaseSize == 0);
    pFixed->setChecked(m_nBaseSize == 1);

    item(ID_VIDEO_SCALE_X1, QStringLiteral("x &1"));
    item(ID_VIDEO_SCALE_X2, QStringLiteral("x &2"));
    item(ID_VIDEO_SCALE_X3, QStringLiteral("x &3"));
    MarkItem(item(ID_VIDEO_FIX_ASPECT, QStringLiteral("Fix &aspect ratio")), m_bFixAspect);
    MarkItem(item(ID_VIDEO_FULL_SCREEN, QStringLiteral("&Full Screen\tAlt+Enter")), m_fullScreen.IsOn());
    item(ID_USER_MANUAL, QStringLiteral("&User Manual"));
    item(ID_CONTEXT_HELP, QStringLiteral("&Context Help\tShift+F1"));
    item(ID_ABOUT, QStringLiteral("A&bout Ostrel..."));
    return menu;
}

std::unique_ptr<QMenu> CMainFrame::CreateHelpMenu(QWidget* pOwner)
{
    auto menu = std::make_unique<QMenu>(pOwner);
    AddFileItems(*menu, IsMenuCommandEnabled(ID_FILE_OPEN));
    AddItem(*menu, ID_USER_MANUAL, QStringLiteral("&User Manual"), IsMenuCommandEnabled(ID_USER_MANUAL));
    AddItem(*menu, ID_CONTEXT_HELP, QStringLiteral("&Context Help\tShift+F1"), IsMenuCommandEnabled(ID_CONTEXT_HELP));
    menu->addSeparator();
    AddItem(*menu, ID_ABOUT, QStringLiteral("&About Ostrel..."), IsMenuCommandEnabled(ID_ABOUT));
    return menu;
}

int CMainFrame::ShowVideoMenu(const QPoint& ptScreen, QWidget* pOwner)
{
    // The menu is gone before its command runs: the command may reshape the
    // windows under it.
    const int nId = TrackMenu(CreateVideoMenu(pOwner ? pOwner : this), ptScreen);
    if (nId)
        OnCommand(nId);
    return nId;
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* e)
{
    if (m_bVideoShown) {
        ShowVideoMenu(e->globalPos(), this);
        return;
    }
    if (const int nId = TrackMenu(CreateHelpMenu(this), e->globalPos()))
        OnCommand(nId);
}

void CMainFrame::OnFileOpen()
{
    if (!IsMenuCommandEnabled(ID_FILE_OPEN))
        return;
    QString path;
    if (m_pPlaybackPanel->ChooseFile(&path))
        OnDropFile(path);
}

void CMainFrame::OnRecentFile(int nId)
{
    if (!IsMenuCommandEnabled(ID_FILE_OPEN))
        return;
    const QString path = RecentFiles::Existing().value(nId - ID_RECENT_FILE_FIRST);
    if (!path.isEmpty())
        OnDropFile(path);
}

void CMainFrame::OnVideoSizeCommand(int nId)
{
    // A greyed item's command is refused from its key too.
    if (!IsMenuCommandEnabled(nId))
        return;
    switch (nId) {
    case ID_VIDEO_SOURCE_SIZE:
    case ID_VIDEO_BASE_SIZE: {
        const int nBaseSize = nId == ID_VIDEO_SOURCE_SIZE ? 0 : 1;
        if (m_nBaseSize != nBaseSize) {
            m_bNeedResize = true;
            m_nBaseSize = nBaseSize;
        }
        FitVideoWindow();
        if (!m_fullScreen.IsOn())
            SetVideoScale(1);
        break;
    }
    case ID_VIDEO_SCALE_X1:
    case ID_VIDEO_SCALE_X2:
    case ID_VIDEO_SCALE_X3:
        SetVideoScale(nId - ID_VIDEO_SCALE_X1 + 1);
        break;
    case ID_VIDEO_FIX_ASPECT:
        m_bFixAspect = !m_bFixAspect;
        FitVideoWindow();
        if (m_fullScreen.IsOn() && m_pVideoWnd && m_pVideoWnd->m_bOverlayCreated)
            m_pVideoWnd->PlaceOverlay(m_pVideoWnd->width(), m_pVideoWnd->height());
        break;
    case ID_VIDEO_FULL_SCREEN:
        ToggleFullScreen();
        break;
    default:
        break;
    }
}
