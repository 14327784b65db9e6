// The user manual: ostrel.pdf beside the program, opened with the desktop's
// default PDF application, started on its own (never through a shell) and
// not waited for.
#include "mainframe/MainFrame.h"

#include "app/DefaultApplication.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

QString CMainFrame::UserManualPath()
{
    // The program's own path with the extension "pdf"; an installed program
    // finds it in its documentation folder instead.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString name = program.completeBaseName() + QStringLiteral(".pdf");
    const QString beside = program.absoluteDir().filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed =
        QDir(program.absolutePath() + QStringLiteral("/../share/doc/ostrel")).absoluteFilePath(name);
    return QFileInfo::exists(installed) ? QDir::cleanPath(installed) : beside;
}

bool CMainFrame::OpenUserManual()
{
    const QString manual = UserManualPath();
    DesktopLaunch viewer;
    // A viewer that is registered but cannot be started is no viewer either.
    if (!FindDefaultApplication(QStringLiteral("application/pdf"), manual, &viewer)
        || !QProcess::startDetached(viewer.strProgram, viewer.args)) {
        // The manual is there all the same: say where, so it can be opened by hand.
        ShowMessage(FormatStringId(IDS_FMT_MANUAL_PATH, LoadStringId(IDS_NO_PDF_VIEWER), manual), QMessageBox::Warning);
        return false;
    }
    return true;
}
