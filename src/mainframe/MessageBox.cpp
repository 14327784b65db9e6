#include "mainframe/MessageBox.h"

#include "res/StringTable.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QThread>

#include <mutex>

namespace {

std::mutex g_hookMutex;
MessageBoxHook g_hook;
IMessageOwner* g_pMessageOwner = nullptr;

// Every message a person is shown also goes to the log, so that a support
// report (or a check run without anyone watching) has the exact text.
Q_LOGGING_CATEGORY(lcMessages, "ostrel.message", QtInfoMsg)

} // namespace

void SetMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
}

void SetMessageOwner(IMessageOwner* pOwner) { g_pMessageOwner = pOwner; }

IMessageOwner* MessageOwner() { return g_pMessageOwner; }

QWidget* MessageOwnerWidget() { return g_pMessageOwner ? g_pMessageOwner->HostWidget() : nullptr; }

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
    qCInfo(lcMessages).noquote() << text;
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
