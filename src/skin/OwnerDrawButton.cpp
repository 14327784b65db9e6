#include "skin/OwnerDrawButton.h"

#include <QPainter>

COwnerDrawButton::COwnerDrawButton(QWidget* pParent) : QAbstractButton(pParent)
{
    // Skin controls are worked with the mouse and the program's keys; a
    // control with the focus would also take the space bar.
    setFocusPolicy(Qt::NoFocus);
    // The owner paints every pixel, so nothing is erased behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int COwnerDrawButton::OwnerDrawState() const
{
    if (isDown())
        return 1;
    if (!isEnabled())
        return 3;
    return 0;
}

void COwnerDrawButton::paintEvent(QPaintEvent*)
{
    if (!m_fnDrawItem)
        return;
    QPainter dc(this);
    m_fnDrawItem(*this, OwnerDrawState(), dc);
}
