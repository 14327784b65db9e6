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

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    std::shared_ptr<FrameMailbox> m_mailbox;
    QImage m_image;
};

}  // namespace velta
