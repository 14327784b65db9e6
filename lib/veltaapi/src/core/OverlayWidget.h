// OverlayWidget - the library's video window: a child of the host's widget
// that paints the latest picture handed to its mailbox.
#pragma once

#include "core/OverlayHost.h"

#include <QEvent>
#include <QWidget>

namespace velta {

class OverlayWidget : public QWidget {
    Q_OBJECT
public:
    static const QEvent::Type kFrameEvent;

    OverlayWidget(std::shared_ptr<FrameMailbox> mailbox, QWidget* parent);
    ~OverlayWidget() override;

    // On an X display: give the widget an X window of its own and let the
    // producing threads put pictures into it directly.
    void UseOwnWindow(bool bUse);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void PublishWindow();

    std::shared_ptr<FrameMailbox> m_mailbox;
    bool m_bOwnWindow = false;
};

} // namespace velta
