// The video window: the host of the library's overlay window, either a
// borderless child in the main window's video area (integrated) or a
// separate resizable top-level window. It paints the overlay key colour and
// keeps the overlay placed on its client area.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class IVideoHost;
class QPropertyAnimation;

class COverlayFrame : public QWidget {
    Q_OBJECT
public:
    // bIntegrated: a child of the main window; else a top-level window.
    COverlayFrame(IVideoHost* pMainFrame, bool bIntegrated);
    ~COverlayFrame() override;

    bool CreateOverlay();
    void MeasureFrame();
    void UpdateTitle();
    void ShowAnimated(bool bShow, bool bAnimate);
    void PlaceOverlay(int cx, int cy);
    // Where the picture goes in a client area of cx x cy: all of it, or,
    // where the picture keeps its shape, the largest centred rectangle of
    // its display aspect ratio.
    QRect PictureRect(int cx, int cy) const;
    static QRect FitPicture(const QSize& area, const QSize& aspect);
    // The picture's rectangle in the client area as last placed.
    QRect PlacedPicture() const { return m_rcPicture; }
    QPoint PictureOffset() const { return m_rcPicture.topLeft(); }

    // ----- size, aspect ratio and full screen (OverlayFrameSize.cpp)
    // n times the picture's base size, kept to its aspect ratio; the
    // integrated window is centred in the video area of the main window.
    void SetScale(int nScale);
    // Makes an outer size (*pnWidth, *pnHeight) follow the base size's aspect
    // ratio, the width from the height (bByHeight) or the height from the
    // width. Only with the fixed aspect ratio or the integrated layout.
    void ApplyAspect(int* pnWidth, int* pnHeight, bool bByHeight) const;
    // With the fixed aspect ratio: full screen re-centres the picture, the
    // integrated window takes the picture's shape.
    void FitToAspect();
    // The window's own part of entering (bEnter) or leaving full screen: its
    // frame and its rectangle. The main window's part is ToggleFullScreen.
    void ApplyFullScreen(bool bEnter);

    // The separate window moved by the program: a place the user did not
    // choose (a move to anywhere else is the user's).
    void MoveByProgram(const QPoint& ptOuter);
    // The separate window's remembered place is not the one the program gave
    // it: the user moved it (asked once the moves have settled, not while
    // the window system still reports the program's own).
    bool MovedByUser() const;

    bool IsIntegrated() const { return m_bIntegrated; }
    QColor KeyColour() const { return m_keyColour; }

    // Remembered outer rectangle: screen coordinates for the separate window,
    // main-window client coordinates for the integrated one.
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nWidth = 732;
    int m_nHeight = 511;
    bool m_bOverlayCreated = false;
    int m_nFrameWidth = 0;
    int m_nFrameHeight = 0;

    static inline const QString kTitle = QStringLiteral("Ostrel Overlay Window");
    // The separate window: caption, sizing frame, minimise and maximise
    // boxes, no close box.
    static constexpr Qt::WindowFlags kSeparateWindowFlags{Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                          | Qt::WindowMinMaxButtonsHint};

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    // A move posted by the main window (Play, the switch of layout): pt is the
    // client origin on the screen, the main window's for the integrated window.
    void MoveOverlayTo(QPoint pt);
    void RememberRect();
    // A size the user gave the separate window, fitted to the aspect ratio.
    void KeepAspectWhileSizing(const QSize& oldSize);
    QRect PlaybackStripRect() const;

    IVideoHost* m_pMainFrame;
    bool m_bIntegrated;
    QColor m_keyColour;
    bool m_bLastShow = true;
    QPointer<QPropertyAnimation> m_pAnimation;
    QPointer<QWidget> m_pOutline; // the animation's outline while it flies
    // The rectangle full screen replaced: main-window client coordinates for
    // the integrated window, the outer rectangle on the screen for the
    // separate one.
    QRect m_rcBeforeFullScreen;
    // Set while the program itself sizes the window, so that only sizes the
    // user gives are fitted to the aspect ratio.
    int m_nProgramSizing = 0;
    QRect m_rcPicture;
    // Where the program last put the separate window (outer top-left), as
    // the window system has it once it has fitted its frame around it.
    QPoint m_ptPlaced;
    bool m_bSettling = false;
};
