#include "core/OverlayWidget.h"

#include <QPainter>
#include <QResizeEvent>

namespace velta {

const QEvent::Type OverlayWidget::kFrameEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

OverlayWidget::OverlayWidget(std::shared_ptr<FrameMailbox> mailbox, QWidget* parent)
    : QWidget(parent), m_mailbox(std::move(mailbox)) {
    setObjectName(QStringLiteral("VeltaOverlay"));
    // Every pixel is painted from the picture; no background fill needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
    std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->target = this;
    m_mailbox->posted = false;
}

OverlayWidget::~OverlayWidget() {
    std::lock_guard lock(m_mailbox->mutex);
    if (m_mailbox->target == this) {
        m_mailbox->target = nullptr;
        m_mailbox->size = QSize();
        m_mailbox->latest = QImage();
    }
}

bool OverlayWidget::event(QEvent* e) {
    bool frame = false;
    {
        // A frame event is made and posted under this lock on another
        // thread; taking it before looking at the event orders the two.
        std::lock_guard lock(m_mailbox->mutex);
        if (e->type() == kFrameEvent) {
            frame = true;
            m_image = std::move(m_mailbox->latest);
            m_mailbox->latest = QImage();
            m_mailbox->posted = false;
        }
    }
    if (frame) {
        update();
        return true;
    }
    return QWidget::event(e);
}

void OverlayWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    if (m_image.size() == size())
        painter.drawImage(0, 0, m_image);
    else
        painter.drawImage(rect(), m_image);
}

void OverlayWidget::resizeEvent(QResizeEvent* e) {
    std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->size = e->size();
}

}  // namespace velta
