#include "app/DialogCanceller.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace {

// Queued: a dialog shown by exec() enters its loop only after the show, and
// a cancel before that would leave the loop waiting.
void CancelSoon(QDialog* pDialog) { QMetaObject::invokeMethod(pDialog, &QDialog::reject, Qt::QueuedConnection); }

} // namespace

CDialogCanceller::~CDialogCanceller()
{
    if (m_bActive && qApp)
        qApp->removeEventFilter(this);
}

void CDialogCanceller::Start()
{
    if (m_bActive)
        return;
    m_bActive = true;
    qApp->installEventFilter(this);
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        auto* pDialog = qobject_cast<QDialog*>(pWindow);
        if (pDialog && pDialog->isVisible())
            CancelSoon(pDialog);
    }
}

bool CDialogCanceller::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Show) {
        auto* pDialog = qobject_cast<QDialog*>(pWatched);
        if (pDialog && pDialog->isWindow())
            CancelSoon(pDialog);
    }
    return QObject::eventFilter(pWatched, pEvent);
}
