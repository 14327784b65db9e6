// Files dropped on the main window (XDND through Qt). Only the first local
// file of a drop is taken; the mode rules are those of OnDropFile.
#include "mainframe/MainFrame.h"

#include "app/FileName.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

QString CMainFrame::FirstDroppedFile(const QMimeData* pData)
{
    if (!pData || !pData->hasUrls())
        return {};
    const QList<QUrl> urls = pData->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    return FileNameFromUrl(urls.first());
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* e)
{
    if (FirstDroppedFile(e->mimeData()).isEmpty())
        return e->ignore();
    e->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* e)
{
    if (FirstDroppedFile(e->mimeData()).isEmpty())
        return e->ignore();
    e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e)
{
    const QString path = FirstDroppedFile(e->mimeData());
    if (path.isEmpty())
        return e->ignore();
    e->acceptProposedAction();
    // The drag source waits for the answer to the drop; the file is opened
    // (and any message shown) once it has it.
    QMetaObject::invokeMethod(
        this, [this, path] { OnDropFile(path); }, Qt::QueuedConnection);
}
