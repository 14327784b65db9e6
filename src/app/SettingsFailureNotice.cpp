#include "app/SettingsFailureNotice.h"

#include "device/SettingsWriter.h"
#include "mainframe/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

namespace {

void ShowNotice(const QString& strText)
{
    // The main window's own box keeps its video window out of the way, but
    // not while the window is already gone from the screen (its last values
    // are written as it is destroyed).
    IMessageOwner* pOwner = MessageOwner();
    if (pOwner && pOwner->HostWidget() && pOwner->HostWidget()->isVisible())
        pOwner->ShowMessage(strText, QMessageBox::Warning);
    else
        ShowAppMessageBox(nullptr, strText, QMessageBox::Warning);
}

} // namespace

CSettingsFailureNotice::CSettingsFailureNotice()
{
    SetSettingsFailureHandler([this](const QString& strFile, int) { OnFailure(strFile); });
}

CSettingsFailureNotice::~CSettingsFailureNotice() { SetSettingsFailureHandler({}); }

void CSettingsFailureNotice::OnFailure(const QString& strFile)
{
    if (m_bTold.exchange(true))
        return;
    const QString strText = FormatStringId(IDS_FMT_SETTINGS_NOT_SAVED, strFile);
    QCoreApplication* pApp = QCoreApplication::instance();
    // A writer off the UI thread must not wait for a person.
    if (pApp && QThread::currentThread() != pApp->thread())
        QMetaObject::invokeMethod(
            pApp, [strText] { ShowNotice(strText); }, Qt::QueuedConnection);
    else
        ShowNotice(strText);
}
