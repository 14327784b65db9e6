// The start screen: bitmap 112, centred on the screen for 1.5 seconds while
// the main window is created, or until the user presses a key or a mouse
// button (that press does nothing else). Not shown when the program was
// started by automation (/Embedding, /Automation).
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class CStartScreen : public QWidget {
    Q_OBJECT
public:
    // Process-wide switch, off until set (start-up sets it from the command
    // line's show-splash flag).
    static void EnableStartScreen(bool bEnable);
    static bool IsStartScreenEnabled();
    // Shows the start screen when enabled and none is shown. pMain: the main
    // window, still invisible; the start screen is its child window.
    static void ShowStartScreen(QWidget* pMain);
    static void HideStartScreen();
    // The start screen while it exists, else null.
    static CStartScreen* Current();

    // A key or button press while the start screen exists removes it and is
    // swallowed (true); anything else passes (false).
    static bool StartScreenFilter(QEvent* event);

protected:
    void paintEvent(QPaintEvent* e) override;

public:
    ~CStartScreen() override;

private:
    explicit CStartScreen(QWidget* pMain);

    QTimer m_timer;
};
