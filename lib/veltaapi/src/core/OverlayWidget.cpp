#include "core/OverlayWidget.h"

#include <QPainter>
#include <QResizeEvent>

namespace velta {

const QEvent::Type OverlayWidget::kFrameEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

OverlayWidget::OverlayWidget(std::shared_ptr<FrameMailbox> mailbox, QWidget* parent)
    : QWidget(parent), m_mailbox(std::move(mailbox))
{
    setObjectName(QStringLiteral("VeltaOverlay"));
    // Every pixel is painted from the picture; no background fill needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
    std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->target = this;
    m_mailbox->posted = false;
}

OverlayWidget::~OverlayWidget()
{
    std::lock_guard lock(m_mailbox->mutex);
    if (m_mailbox->target == this) {
        m_mailbox->target = nullptr;
        m_mailbox->size = QSize();
        m_mailbox->latest = QImage();
        m_mailbox->window = 0;
    }
}

void OverlayWidget::UseOwnWindow(bool bUse)
{
    m_bOwnWindow = bUse;
    if (bUse) {
        // Only this widget: a native window for the host or the skin around
        // it would change how they are painted.
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
    }
    PublishWindow();
}

void OverlayWidget::PublishWindow()
{
    const uint32_t window = m_bOwnWindow ? static_cast<uint32_t>(internalWinId()) : 0;
    const std::string display = m_bOwnWindow ? qEnvironmentVariable("DISPLAY").toStdString() : std::string();
    std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->window = window;
    m_mailbox->display = display;
}

bool OverlayWidget::event(QEvent* e)
{
    bool frame = false;
    {
        // A frame event is made and posted under this lock on another
        // thread; taking it before looking at the event orders the two.
        std::lock_guard lock(m_mailbox->mutex);
        if (e->type() == kFrameEvent) {
            frame = true;
            m_mailbox->posted = false;
        }
    }
    if (frame) {
        update();
        return true;
    }
    // Re-parenting or leaving full screen can give the widget a new window.
    if (e->type() == QEvent::WinIdChange)
        PublishWindow();
    return QWidget::event(e);
}

void OverlayWidget::paintEvent(QPaintEvent*)
{
    QImage image;
    {
        std::lock_guard lock(m_mailbox->mutex);
        image = m_mailbox->latest;
    }
    QPainter painter(this);
    if (image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    if (image.size() == size())
        painter.drawImage(0, 0, image);
    else
        painter.drawImage(rect(), image);
}

void OverlayWidget::resizeEvent(QResizeEvent* e)
{
    std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->size = e->size();
}

} // namespace velta
