// The base of the skinned child panels of the main window (the image-adjust
// panels, the deck panel). A panel paints by copying its rectangle from the
// main window's back buffer, draws its owner-drawn controls itself, and hands
// presses on its background to the main window, which is dragged by them.
#pragma once

#include <QWidget>

class ISkinHost;
class COwnerDrawButton;
class QPainter;

class CPanelWnd : public QWidget {
    Q_OBJECT
public:
    // pParent: the main window.
    explicit CPanelWnd(QWidget* pParent = nullptr);

    // Draws the panel's skin at its place into the main window's back buffer
    // (dc paints on the back buffer, which the caller holds locked).
    virtual void DrawPanel(QPainter& dc) = 0;
    // Repaints one owner-drawn control now (face 0, or 3 when disabled),
    // provided it is visible.
    virtual void RedrawControl(int nId);
    // Draws a control's face for the state (0 normal, 1 pressed, 2 latched,
    // 3 disabled); dc paints on the control.
    virtual void DrawControl(int nId, int nState, QPainter& dc) = 0;

    // The window this panel belongs to; null when its parent is none.
    ISkinHost* SkinHost() const;
    // An owner-drawn control of this panel by id, or null.
    COwnerDrawButton* Control(int nId) const;

protected:
    // Makes the control owner-drawn by this panel (DrawControl).
    void AdoptControl(COwnerDrawButton* pControl);

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};
