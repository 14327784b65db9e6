// What the video window needs from the window that owns it: the mode and the
// layout it shows the picture in, the picture's size rules, full screen, the
// close question, the owner's menus and messages. The main window implements
// it. UI thread only.
#pragma once

#include "device/StudioMode.h"

#include <QMessageBox>
#include <QPoint>
#include <QString>

class COverlayFrame;
class IOverlayHost;
class QWidget;

class IVideoHost {
public:
    // The owner as a widget: the integrated window's parent, the placement
    // reference and the menus' owner.
    virtual QWidget* HostWidget() = 0;
    // What a double click on the picture and the picture's size ask of it.
    virtual IOverlayHost* OverlayHost() = 0;
    virtual StudioMode CurrentMode() const = 0;
    // Where the main window's control strip starts.
    virtual int LowerSkinOffset() const = 0;
    // The integrated video area's top-left in the owner's client area.
    virtual void GetVideoOrigin(int* pnX, int* pnY) const = 0;

    // The layout and the size rules.
    virtual bool IsIntegratedLayout() const = 0;
    virtual bool IsFullScreen() const = 0;
    virtual bool IsAspectFixed() const = 0;
    virtual void GetVideoBaseSize(int* pnWidth, int* pnHeight) = 0;
    virtual void GetPictureAspect(int* pnX, int* pnY) = 0;
    virtual void CheckOverlaySupport(int* pnWidth, int* pnHeight) = 0;

    // The picture: whether the current source has one (a sound file or an
    // audio recording has none), the file it comes from or goes to, and
    // whether the window now shows it.
    virtual bool HasPicture() = 0;
    virtual QString VideoTitleFile() const = 0;
    virtual void SetVideoShown(bool bShown) = 0;

    // Commands and questions of the window.
    virtual bool OnCommand(int nId) = 0;
    virtual void LeaveFullScreen() = 0;
    virtual bool QueryClose(bool bMainWindow) = 0;
    virtual bool TurnVolumeWheel(const QPoint& angleDelta) = 0;
    virtual int ShowVideoMenu(const QPoint& ptScreen, QWidget* pOwner) = 0;
    virtual QMessageBox::StandardButton ShowMessageId(int nStringId, QMessageBox::Icon icon,
                                                      QMessageBox::StandardButtons buttons = QMessageBox::Ok) = 0;

    // The window is being destroyed: when it is the owner's video window,
    // the owner leaves full screen, lets it go and answers true.
    virtual bool VideoWindowDestroyed(const COverlayFrame* pWnd) = 0;

protected:
    ~IVideoHost() = default;
};
