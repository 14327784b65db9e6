// What the skinned panels and controls need from the window that carries
// them: its back buffer, dragging it by a background press, the mode whose
// controls they show and the two output levels. The main window implements
// it; a panel finds it as its parent widget.
#pragma once

#include "device/StudioMode.h"

#include <QPoint>
#include <QRect>

#include <mutex>

class QImage;
class QPainter;
class QWidget;

class ISkinHost {
public:
    // The host as a widget (the coordinates of the drag calls are its own).
    virtual QWidget* HostWidget() = 0;

    // The back buffer (the whole window's image). Hold the lock while drawing
    // into it or copying from it; valid only while locked. Any thread.
    virtual std::unique_lock<std::recursive_mutex> LockBackBuffer() const = 0;
    virtual QImage& BackBuffer() = 0;
    // Copies rect (host client coordinates) of the back buffer to dc at ptTo.
    virtual void CopyBackBuffer(QPainter& dc, const QRect& rect, const QPoint& ptTo) const = 0;
    // Where the control strip starts in the host.
    virtual int LowerSkinOffset() const = 0;

    // Window dragging; points in host client coordinates.
    virtual void BeginDrag(const QPoint& ptClient) = 0;
    virtual void DragTo(const QPoint& ptClient) = 0;
    virtual void EndDrag(const QPoint& ptClient) = 0;

    virtual StudioMode CurrentMode() const = 0;
    // A recording runs. Any thread.
    virtual bool IsRecording() const = 0;

    // Output levels (attenuation steps) and the lock that moves both.
    virtual bool IsVolumeLocked() const = 0;
    virtual int OutputLevel(bool bLeft) const = 0;
    // Sets the named channels to nLevel, redraws the volume control and
    // applies what changed to the device.
    virtual void SetOutputLevels(bool bLeft, bool bRight, int nLevel) = 0;

protected:
    ~ISkinHost() = default;
};
