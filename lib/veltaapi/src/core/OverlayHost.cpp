/*
 * OverlayHost owns a FrameMailbox shared with its OverlayWidget. The GUI-thread methods reach the
 * widget through a QPointer, while the any-thread methods read and write the mailbox under its
 * mutex. A null mailbox target means no widget exists, so Present drops its image and
 * CurrentTarget and Size return empty values. Present keeps only the latest image and posts at
 * most one frame event until the widget clears the posted flag.
 */
#include "core/OverlayHost.h"

#include "core/OverlayWidget.h"

#include <QGuiApplication>

namespace velta {

OverlayHost::OverlayHost() : m_mailbox(std::make_shared<FrameMailbox>()) {}

OverlayHost::~OverlayHost() = default;

int OverlayHost::Create(QWidget* parent, int x, int y, int width, int height, QWidget** window)
{
    if (!parent || !window)
        return VELTA_ERROR_INVALID_ADDRESS;
    if (width <= 0 || height <= 0)
        return VELTA_ERROR_BAD_PARAM;
    // A host holds one widget at a time; a second Create before Destroy is refused.
    if (m_widget)
        return VELTA_ERROR_CURRENT_STATE;
    auto* widget = new OverlayWidget(m_mailbox, parent); // owned by its parent
    widget->setGeometry(x, y, width, height);
    {
        std::lock_guard lock(m_mailbox->mutex);
        // The size is set before the widget is shown, so producing threads see a non-empty target
        // at once.
        m_mailbox->size = QSize(width, height);
    }
    widget->show();
    // Qt names its X11 platform "xcb", so only there does the widget get a native window.
    widget->UseOwnWindow(QGuiApplication::platformName() == QLatin1String("xcb"));
    m_widget = widget;
    *window = widget;
    return VELTA_SUCCESS;
}

void OverlayHost::Destroy()
{
    // The QPointer is null if the parent already deleted the widget, and deleting null does
    // nothing.
    delete m_widget.data();
    m_widget.clear();
}

int OverlayHost::Show(bool show)
{
    if (!m_widget)
        return VELTA_ERROR_INVALID_HANDLE;
    m_widget->setVisible(show);
    return VELTA_SUCCESS;
}

int OverlayHost::Move(int screenX, int screenY)
{
    if (!m_widget)
        return VELTA_ERROR_INVALID_HANDLE;
    QWidget* parent = m_widget->parentWidget();
    const QPoint global(screenX, screenY);
    // Screen coordinates become parent coordinates: with the parent at (100,50) on screen,
    // (110,60) moves the widget to (10,10).
    m_widget->move(parent ? parent->mapFromGlobal(global) : global);
    return VELTA_SUCCESS;
}

int OverlayHost::Resize(int width, int height)
{
    if (!m_widget)
        return VELTA_ERROR_INVALID_HANDLE;
    if (width <= 0 || height <= 0)
        return VELTA_ERROR_BAD_PARAM;
    m_widget->resize(width, height);
    return VELTA_SUCCESS;
}

QWidget* OverlayHost::Window() const { return m_widget.data(); }

void OverlayHost::SetSourceRect(const OverlayRect& rect)
{
    std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->sourceRect = rect;
}

OverlayRect OverlayHost::SourceRect() const
{
    std::lock_guard lock(m_mailbox->mutex);
    return m_mailbox->sourceRect;
}

void OverlayHost::Present(QImage image, bool bRepaint)
{
    std::lock_guard lock(m_mailbox->mutex);
    if (!m_mailbox->target)
        return;
    m_mailbox->latest = std::move(image);
    // The posted flag keeps at most one frame event queued; the widget clears it when the event
    // arrives.
    if (bRepaint && !m_mailbox->posted) {
        m_mailbox->posted = true;
        // Posting is thread-safe; the widget cannot go away meanwhile because
        // its destructor takes the same lock first.
        QCoreApplication::postEvent(m_mailbox->target, new QEvent(OverlayWidget::kFrameEvent));
    }
}

OverlayHost::Target OverlayHost::CurrentTarget() const
{
    std::lock_guard lock(m_mailbox->mutex);
    if (!m_mailbox->target)
        return {};
    // All four fields are copied under one lock, so the size, source rectangle and window belong
    // to the same moment.
    return {m_mailbox->size, m_mailbox->sourceRect, m_mailbox->window, m_mailbox->display};
}

QSize OverlayHost::Size() const
{
    std::lock_guard lock(m_mailbox->mutex);
    return m_mailbox->target ? m_mailbox->size : QSize();
}

} // namespace velta
