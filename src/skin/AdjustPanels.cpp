#include "skin/AdjustPanels.h"

CAdjustPanelBase::CAdjustPanelBase(const QString& name, QWidget* pParent) : QWidget(pParent)
{
    setObjectName(name);
    hide();
}

void CAdjustPanelBase::EnableSliders(bool bEnable) { m_bSlidersEnabled = bEnable; }
