// OverlayHost - one session's overlay window: the widget on the GUI thread and
// the mailbox through which library threads hand it pictures.
//
// Create/Destroy/Show/Move/Resize/Window are for the GUI thread (the API
// functions marshal there, see GuiThread.h). Present, Size, SourceRect and
// Exists may be called from any thread.
#pragma once

#include "VeltaApi.h"

#include <QImage>
#include <QPointer>
#include <QSize>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class QWidget;

namespace velta {

class OverlayWidget;

// Shared between the host (library side) and the widget (GUI side); the
// widget unregisters itself in its destructor, so a picture is never posted
// to a widget that is gone, whoever deleted it.
struct FrameMailbox {
    std::mutex mutex;
    OverlayWidget* target = nullptr;
    QImage latest;
    bool posted = false;
    QSize size;
    OverlayRect sourceRect{0, 0, 0, 0};
    // The widget's own X window and the display it is on, when pictures may
    // go into it directly; 0 elsewhere.
    uint32_t window = 0;
    std::string display;
};

class OverlayHost {
public:
    OverlayHost();
    ~OverlayHost();

    // GUI thread.
    int Create(QWidget* parent, int x, int y, int width, int height, QWidget** window);
    void Destroy();
    int Show(bool show);
    int Move(int screenX, int screenY);
    int Resize(int width, int height);
    QWidget* Window() const;

    // Any thread. The part of the source picture shown; zero width or height
    // means the whole picture.
    void SetSourceRect(const OverlayRect& rect);
    OverlayRect SourceRect() const;
    // Any thread: the picture to show next; a picture not yet shown is
    // replaced, so a slow GUI never queues frames up. Without bRepaint it is
    // only kept for the widget's next repaint (the window shows it already).
    void Present(QImage image, bool bRepaint = true);

    // Any thread: where pictures go now, read in one go.
    struct Target {
        QSize size; // empty when there is no overlay window
        OverlayRect sourceRect{0, 0, 0, 0};
        uint32_t nWindow = 0; // X window to put pictures into, or 0
        std::string strDisplay;
    };
    Target CurrentTarget() const;
    // Any thread: the widget's size, empty when there is no overlay window.
    QSize Size() const;
    bool Exists() const { return !Size().isEmpty(); }

private:
    std::shared_ptr<FrameMailbox> m_mailbox;
    QPointer<OverlayWidget> m_widget;
};

} // namespace velta
