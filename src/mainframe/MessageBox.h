// Message boxes of the program: the program title as caption, shown on the UI
// thread whichever thread asks (a library thread waits for the answer).
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Shows a box owned by pOwner and returns the button pressed.
QMessageBox::StandardButton ShowAppMessageBox(QWidget* pOwner, const QString& text, QMessageBox::Icon icon,
                                              QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Runs fn on the UI thread and waits for it; runs it at once on the UI thread.
void RunOnUiThread(const std::function<void()>& fn);

// Tests answer boxes without a person: the hook sees every box instead of the
// user and returns the button to press. The interactive program never sets
// it; the headless batch does (its messages go to standard error).
using MessageBoxHook = std::function<QMessageBox::StandardButton(const QString& text, QMessageBox::Icon icon,
                                                                 QMessageBox::StandardButtons buttons)>;
void SetMessageBoxHook(MessageBoxHook hook);

// The owner of the dialogs and messages that have no window of their own
// (the deck's reports, its set-up dialog, a sheet opened without a parent):
// the main window registers itself while it exists. UI thread only.
class IMessageOwner {
public:
    virtual QWidget* HostWidget() = 0;
    // A box over the owner, which keeps its video window out of the way.
    virtual QMessageBox::StandardButton ShowMessage(const QString& text, QMessageBox::Icon icon,
                                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok) = 0;

protected:
    ~IMessageOwner() = default;
};
void SetMessageOwner(IMessageOwner* pOwner);
// The registered owner, or null.
IMessageOwner* MessageOwner();
// Its window, or null.
QWidget* MessageOwnerWidget();
