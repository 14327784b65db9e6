#include "skin/PanelWnd.h"

#include "mainframe/MainFrame.h"
#include "skin/OwnerDrawButton.h"
#include "skin/SkinBitmap.h"

#include <QMouseEvent>
#include <QPainter>

CPanelWnd::CPanelWnd(QWidget* pParent) : QWidget(pParent)
{
    // Painted from the back buffer, never erased.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CMainFrame* CPanelWnd::MainFrame() const { return qobject_cast<CMainFrame*>(parentWidget()); }

COwnerDrawButton* CPanelWnd::Control(int nId) const
{
    const auto controls = findChildren<COwnerDrawButton*>(Qt::FindDirectChildrenOnly);
    for (COwnerDrawButton* p : controls) {
        if (p->ControlId() == nId)
            return p;
    }
    return nullptr;
}

void CPanelWnd::AdoptControl(COwnerDrawButton* pControl)
{
    pControl->SetDrawItem([this](COwnerDrawButton& control, int nState, QPainter& dc) {
        DrawControl(control.ControlId(), nState, dc);
    });
    pControl->setCursor(SkinPointerCursor());
}

void CPanelWnd::RedrawControl(int nId)
{
    COwnerDrawButton* pControl = Control(nId);
    if (pControl && pControl->isVisibleTo(this))
        pControl->repaint();
}

void CPanelWnd::paintEvent(QPaintEvent* e)
{
    QPainter dc(this);
    CMainFrame* pMain = MainFrame();
    if (!pMain) {
        dc.fillRect(rect(), Qt::black);
        return;
    }
    pMain->CopyBackBuffer(dc, e->rect().translated(pos()), e->rect().topLeft());
}

void CPanelWnd::mousePressEvent(QMouseEvent* e)
{
    CMainFrame* pMain = MainFrame();
    if (pMain && e->button() == Qt::LeftButton)
        pMain->BeginDrag(mapTo(pMain, e->position().toPoint()));
    // Taken here: passed on, the main window would drag a second time.
    e->accept();
}

void CPanelWnd::mouseMoveEvent(QMouseEvent* e)
{
    if (CMainFrame* pMain = MainFrame())
        pMain->DragTo(mapTo(pMain, e->position().toPoint()));
    e->accept();
}

void CPanelWnd::mouseReleaseEvent(QMouseEvent* e)
{
    CMainFrame* pMain = MainFrame();
    if (pMain && e->button() == Qt::LeftButton)
        pMain->EndDrag(mapTo(pMain, e->position().toPoint()));
    e->accept();
}
