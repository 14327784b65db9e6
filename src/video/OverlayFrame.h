// The video window: the host of the library's overlay window, either a
// borderless child in the main window's video area (integrated) or a
// separate resizable top-level window. It paints the overlay key colour and
// keeps the overlay placed on its client area.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class CMainFrame;
class QPropertyAnimation;

class COverlayFrame : public QWidget {
    Q_OBJECT
public:
    // bIntegrated: a child of the main window; else a top-level window.
    COverlayFrame(CMainFrame* pMainFrame, bool bIntegrated);
    ~COverlayFrame() override;

    bool CreateOverlay();
    void MeasureFrame();
    void UpdateTitle();
    void ShowAnimated(bool bShow, bool bAnimate);
    void PlaceOverlay(int cx, int cy);
    // TODO(video size): the aspect rules come with the video-size work.
    void FitToAspect() {}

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

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void RememberRect();
    QRect PlaybackStripRect() const;

    CMainFrame* m_pMainFrame;
    bool m_bIntegrated;
    QColor m_keyColour;
    bool m_bLastShow = true;
    QPointer<QPropertyAnimation> m_pAnimation;
};
