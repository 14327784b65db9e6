/*
 * Runs a piece of work once, on the event-loop turn after a window's first paint, or after one
 * second if no paint comes first. A helper object parented to the window filters its events and
 * deletes itself once it has run. If the window is destroyed first, the helper goes with it and
 * the work never runs.
 */
#include "app/AfterFirstPaint.h"

#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kFallbackMs = 1000;

class CAfterFirstPaint : public QObject {
public:
    CAfterFirstPaint(QWidget* pWindow, std::function<void()> work) : QObject(pWindow), m_work(std::move(work))
    {
        pWindow->installEventFilter(this);
        QTimer::singleShot(kFallbackMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        // The paint and its flush to the window system end before the event
        // loop's next turn.
        if (pEvent->type() == QEvent::Paint)
            QMetaObject::invokeMethod(
                this, [this] { Run(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Run()
    {
        // Both the timer and the queued paint call can reach Run, and later paints queue more
        // calls; m_bDone lets only the first of them run the work.
        if (m_bDone)
            return;
        m_bDone = true;
        parent()->removeEventFilter(this);
        deleteLater();
        m_work();
    }

    std::function<void()> m_work;
    bool m_bDone = false;
};

} // namespace

void RunAfterFirstPaint(QWidget* pWindow, std::function<void()> work)
{
    if (pWindow)
        new CAfterFirstPaint(pWindow, std::move(work));
}
