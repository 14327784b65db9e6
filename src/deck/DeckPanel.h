// The deck panel shown under the main strip in capture mode.
#pragma once

#include <QWidget>

class CDeckPanel : public QWidget {
    Q_OBJECT
public:
    explicit CDeckPanel(QWidget* pParent = nullptr);
    // TODO(deck): the status poller starts and stops with these once the deck
    // library exists.
    void Show() { show(); }
    void Hide() { hide(); }
};
