#include "mainframe/MessageBox.h"

#include "res/StringTable.h"

#include <QApplication>
#include <QThread>

#include <mutex>

namespace {

std::mutex g_hookMutex;
MessageBoxHook g_hook;

} // namespace

void SetMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
}

void RunOnUiThread(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

QMessageBox::StandardButton ShowAppMessageBox(QWidget* pOwner, const QString& text, QMessageBox::Icon icon,
                                              QMessageBox::StandardButtons buttons)
{
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    RunOnUiThread([&] {
        MessageBoxHook hook;
        {
            std::lock_guard<std::mutex> lock(g_hookMutex);
            hook = g_hook;
        }
        if (hook) {
            answer = hook(text, icon, buttons);
            return;
        }
        QMessageBox box(icon, ProgramTitle(), text, buttons, pOwner);
        answer = static_cast<QMessageBox::StandardButton>(box.exec());
    });
    return answer;
}
