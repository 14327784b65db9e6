#include "skin/AdjustSlider.h"

#include "skin/AdjustPanels.h"
#include "skin/ContextHelp.h"
#include "skin/SkinGeometry.h"

#include "res/ResourceIds.h"

#include <QHelpEvent>
#include <QMouseEvent>

namespace {

// The pop-up help of every image-adjust slider: topic 0x10000 + its id.
const HelpListEntry kSliderHelp[] = {
    {IDC_INPUT_BRIGHTNESS, HelpTopicOfControl(IDC_INPUT_BRIGHTNESS)},
    {IDC_INPUT_CONTRAST, HelpTopicOfControl(IDC_INPUT_CONTRAST)},
    {IDC_INPUT_HUE, HelpTopicOfControl(IDC_INPUT_HUE)},
    {IDC_INPUT_SATURATION, HelpTopicOfControl(IDC_INPUT_SATURATION)},
    {IDC_PREVIEW_BRIGHTNESS, HelpTopicOfControl(IDC_PREVIEW_BRIGHTNESS)},
    {IDC_PREVIEW_CONTRAST, HelpTopicOfControl(IDC_PREVIEW_CONTRAST)},
    {IDC_PREVIEW_SATURATION, HelpTopicOfControl(IDC_PREVIEW_SATURATION)},
    {IDC_COMPONENT_CR_SATURATION, HelpTopicOfControl(IDC_COMPONENT_CR_SATURATION)},
    {IDC_COMPONENT_CB_SATURATION, HelpTopicOfControl(IDC_COMPONENT_CB_SATURATION)},
    {IDC_COMPONENT_BRIGHTNESS, HelpTopicOfControl(IDC_COMPONENT_BRIGHTNESS)},
    {IDC_COMPONENT_CONTRAST, HelpTopicOfControl(IDC_COMPONENT_CONTRAST)},
    {IDC_COMPONENT_HUE, HelpTopicOfControl(IDC_COMPONENT_HUE)},
    {0, 0},
};

} // namespace

CAdjustSlider::CAdjustSlider(QWidget* pParent) : COwnerDrawButton(pParent) {}

void CAdjustSlider::UpdateValue(int x)
{
    if (auto* pPanel = qobject_cast<CAdjustPanel*>(parentWidget()))
        pPanel->OnSliderValue(ControlId(), SkinGeometry::AdjustValueFromX(x, width()));
}

void CAdjustSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_bTracking = true;
        UpdateValue(e->position().toPoint().x());
    }
    COwnerDrawButton::mousePressEvent(e);
}

void CAdjustSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (m_bTracking)
        UpdateValue(e->position().toPoint().x());
    COwnerDrawButton::mouseMoveEvent(e);
}

void CAdjustSlider::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // Only a click whose press reached the slider moves it. The press of
        // a help click goes to the help and its release may never come here,
        // so nothing is left waiting for it.
        if (m_bTracking)
            UpdateValue(e->position().toPoint().x());
        m_bTracking = false;
    }
    COwnerDrawButton::mouseReleaseEvent(e);
}

bool CAdjustSlider::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::QueryWhatsThis:
        e->accept();
        return true;
    case QEvent::WhatsThis: {
        const auto* help = static_cast<QHelpEvent*>(e);
        HelpRequest request{ControlId(), this, help->globalPos()};
        CContextHelp::ShowContextHelp(request, kSliderHelp);
        return true;
    }
    default:
        return COwnerDrawButton::event(e);
    }
}
