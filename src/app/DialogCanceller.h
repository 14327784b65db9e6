// Once the program is asked to end (SIGTERM, SIGINT), no dialog may keep it
// alive: each modal loop on the stack belongs to a dialog, and the program
// ends only when all of them have returned. So the dialogs open then are
// cancelled, and every dialog shown afterwards is cancelled as it appears
// (code below a box the user never answered may well open the next one).
#pragma once

#include <QObject>

class CDialogCanceller : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CDialogCanceller() override;

    // Cancels the dialogs open now and, from then on, each one shown. UI
    // thread only; a second call does nothing more.
    void Start();
    bool IsActive() const { return m_bActive; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    bool m_bActive = false;
};
