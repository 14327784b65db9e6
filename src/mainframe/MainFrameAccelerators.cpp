// Accelerator table 100: every key sends its command through OnCommand, as a
// skin button or a menu item would.
#include "mainframe/MainFrame.h"

#include "res/ResourceIds.h"

#include <QShortcut>

namespace {

struct Accelerator {
    QKeyCombination key;
    int nCommand;
};

} // namespace

void CMainFrame::CreateAccelerators()
{
    const Accelerator table[] = {
        {Qt::ALT | Qt::Key_B, 1101},
        {Qt::ALT | Qt::Key_C, 1102},
        {Qt::CTRL | Qt::ALT | Qt::Key_C, 1130},
        {Qt::ALT | Qt::Key_D, 1104},
        {Qt::CTRL | Qt::ALT | Qt::Key_D, 1129},
        {Qt::ALT | Qt::Key_E, 1106},
        {Qt::CTRL | Qt::ALT | Qt::Key_E, 1135},
        {Qt::ALT | Qt::Key_F, 1098},
        {Qt::ALT | Qt::Key_G, 1108},
        {Qt::ALT | Qt::Key_I, 1109},
        {Qt::ALT | Qt::Key_L, 1097},
        {Qt::ALT | Qt::Key_M, 1100},
        {Qt::ALT | Qt::Key_O, 1099},
        {Qt::CTRL | Qt::ALT | Qt::Key_O, 1136},
        {Qt::ALT | Qt::Key_P, 1103},
        {Qt::CTRL | Qt::ALT | Qt::Key_P, 1128},
        {Qt::ALT | Qt::Key_R, 1107},
        {Qt::ALT | Qt::Key_S, 1105},
        {Qt::CTRL | Qt::ALT | Qt::Key_S, 1127},
        {QKeyCombination(Qt::Key_F1), 57671},
        {Qt::SHIFT | Qt::Key_F1, 32772},
        {Qt::ALT | Qt::Key_Return, 32779},
        {Qt::ALT | Qt::Key_Enter, 32779},
        // Ours: the key every program opens a file with.
        {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    };
    for (const Accelerator& a : table) {
        auto* shortcut = new QShortcut(QKeySequence(a.key), this);
        shortcut->setContext(Qt::WindowShortcut);
        const int nCommand = a.nCommand;
        connect(shortcut, &QShortcut::activated, this, [this, nCommand] { OnCommand(nCommand); });
    }
    // Esc is the key people try to leave full screen with; otherwise it
    // does nothing here.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { LeaveFullScreen(); });
}

void CMainFrame::LeaveFullScreen()
{
    if (m_fullScreen.IsOn() && m_pVideoWnd)
        ToggleFullScreen();
}
