/*
 * Runs a callback on the QApplication's thread and passes back its int result.
 */
#include "core/GuiThread.h"

#include "VeltaApi.h"

#include <QApplication>
#include <QThread>

namespace velta {

int RunOnGuiThread(const std::function<int()>& fn)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return VELTA_ERROR_SYSTEM_ERROR;
    if (QThread::currentThread() == app->thread())
        return fn();
    int result = VELTA_ERROR_SYSTEM_ERROR;
    QMetaObject::invokeMethod(
        app, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace velta
