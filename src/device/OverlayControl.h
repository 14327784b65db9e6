// The library's overlay window (live preview or decoded picture), the monitor
// and the preview picture values, for whichever half the mode word names.
// Results are TRUE when the library call returned 0.
#pragma once

#include "device/StudioMode.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>

// What the overlay needs of the main window.
class IOverlayHost {
public:
    virtual ~IOverlayHost() = default;
    // A left double click on the picture.
    virtual void ToggleFullScreen() = 0;
    // Client size of the video window; false when there is none.
    virtual bool GetVideoClientSize(QSize* pSize) const = 0;
};

class COverlayControl {
public:
    COverlayControl();
    ~COverlayControl();

    bool Create(StudioMode nMode, QWidget* pParent, int x, int y, int nWidth, int nHeight);
    bool Destroy(StudioMode nMode);
    bool StartMonitor(StudioMode nMode);
    // *pbRunning receives whether the monitor ran; it is stopped if so.
    bool StopMonitor(StudioMode nMode, int* pbRunning = nullptr);
    bool Move(StudioMode nMode, int x, int y);
    bool Resize(StudioMode nMode, int nWidth, int nHeight);
    bool Show(StudioMode nMode, bool bShow);
    bool SetSourceRect(StudioMode nMode, int nWidth, int nHeight);
    bool Attach(StudioMode nMode, IOverlayHost* pMainWnd);
    void Detach();

    int SetOverlayBrightness(StudioMode nMode, int nValue);
    int SetOverlayContrast(StudioMode nMode, int nValue);
    int SetOverlaySaturation(StudioMode nMode, int nValue);

    QWidget* Window() const { return m_pWindow; }
    bool IsAttached() const { return m_bAttached; }

    // The program's one main window, used when the monitor is resumed.
    void SetApplicationMainWindow(IOverlayHost* pMainWnd) { m_pApplicationMainWnd = pMainWnd; }
    IOverlayHost* ApplicationMainWindow() const { return m_pApplicationMainWnd; }

private:
    class CDoubleClickFilter;

    // UI thread only.
    QPointer<QWidget> m_pWindow;
    IOverlayHost* m_pNotify = nullptr;
    IOverlayHost* m_pApplicationMainWnd = nullptr;
    std::unique_ptr<CDoubleClickFilter> m_pFilter;
    QPointer<QWidget> m_pFiltered;
    bool m_bAttached = false;
};

COverlayControl& OverlayControl();
