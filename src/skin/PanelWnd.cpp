#include "skin/PanelWnd.h"

#include "skin/OwnerDrawButton.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinHost.h"

#include <QMouseEvent>
#include <QPainter>

CPanelWnd::CPanelWnd(QWidget* pParent) : QWidget(pParent)
{
    // Painted from the back buffer, never erased.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ISkinHost* CPanelWnd::SkinHost() const { return dynamic_cast<ISkinHost*>(parentWidget()); }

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
    pControl->SetDrawItem(
        [this](COwnerDrawButton& control, int nState, QPainter& dc) { DrawControl(control.ControlId(), nState, dc); });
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
    ISkinHost* pMain = SkinHost();
    if (!pMain) {
        dc.fillRect(rect(), Qt::black);
        return;
    }
    pMain->CopyBackBuffer(dc, e->rect().translated(pos()), e->rect().topLeft());
}

void CPanelWnd::mousePressEvent(QMouseEvent* e)
{
    ISkinHost* pMain = SkinHost();
    if (pMain && e->button() == Qt::LeftButton)
        pMain->BeginDrag(mapTo(pMain->HostWidget(), e->position().toPoint()));
    // Taken here: passed on, the main window would drag a second time.
    e->accept();
}

void CPanelWnd::mouseMoveEvent(QMouseEvent* e)
{
    if (ISkinHost* pMain = SkinHost())
        pMain->DragTo(mapTo(pMain->HostWidget(), e->position().toPoint()));
    e->accept();
}

void CPanelWnd::mouseReleaseEvent(QMouseEvent* e)
{
    ISkinHost* pMain = SkinHost();
    if (pMain && e->button() == Qt::LeftButton)
        pMain->EndDrag(mapTo(pMain->HostWidget(), e->position().toPoint()));
    e->accept();
}
