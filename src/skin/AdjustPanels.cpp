#include "skin/AdjustPanels.h"

#include "device/OverlayControl.h"
#include "device/VideoAdjust.h"
#include "res/ResourceIds.h"
#include "skin/AdjustSlider.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinGeometry.h"
#include "skin/SkinHost.h"

#include <QPainter>

namespace {

using SliderDef = CAdjustPanel::SliderDef;

// Panel sizes and where each slider sits; the bitmaps are drawn to match.
const QSize kInputSize(152, 77);
const QSize kPreviewSize(152, 58);
const QSize kComponentSize(152, 76);

// The input defaults pack one byte per input source and TV system.
constexpr int kInputBrightnessDefault = 892941884;  // 60, 54, 57, 53
constexpr int kInputContrastDefault = 1296846927;   // 79, 80, 76, 77
constexpr int kInputHueDefault = 842150450;         // 50, 50, 50, 50
constexpr int kInputSaturationDefault = 1280003146; // 74, 76, 75, 76

std::vector<SliderDef> PreviewSliders()
{
    return {
        {IDC_PREVIEW_BRIGHTNESS, "Brightness", "OverlayBrightness", 48, 1},
        {IDC_PREVIEW_CONTRAST, "Contrast", "OverlayContrast", 48, 20},
        {IDC_PREVIEW_SATURATION, "Saturation", "OverlaySaturation", 56, 39},
    };
}

std::vector<SliderDef> InputSliders()
{
    return {
        {IDC_INPUT_BRIGHTNESS, "Brightness", "Brightness", kInputBrightnessDefault, 1},
        {IDC_INPUT_CONTRAST, "Contrast", "Contrast", kInputContrastDefault, 20},
        {IDC_INPUT_SATURATION, "Saturation", "Saturation", kInputSaturationDefault, 39},
        {IDC_INPUT_HUE, "Hue", "Hue", kInputHueDefault, 58},
    };
}

std::vector<SliderDef> ComponentSliders()
{
    return {
        {IDC_COMPONENT_BRIGHTNESS, "Brightness", "YUVBrightness", 76, 1},
        {IDC_COMPONENT_CONTRAST, "Contrast", "YUVContrast", 44, 16},
        {IDC_COMPONENT_CR_SATURATION, "CrSaturation", "YUVCrSaturation", 36, 31},
        {IDC_COMPONENT_CB_SATURATION, "CbSaturation", "YUVCbSaturation", 28, 46},
        {IDC_COMPONENT_HUE, "Hue", "YUVHue", 50, 61},
    };
}

} // namespace

// ------------------------------------------------------------ CAdjustPanel

CAdjustPanel::CAdjustPanel(QWidget* pParent, const QString& name, std::vector<SliderDef> sliders, int nBackgroundId,
                           int nKnobId, QSize size, int nStoredMask)
    : CPanelWnd(pParent), m_sliderDefs(std::move(sliders)), m_nBackgroundId(nBackgroundId), m_nKnobId(nKnobId),
      m_nStoredMask(nStoredMask)
{
    setObjectName(name);
    resize(size);
    hide();
    m_toolTip.Create(this, CSkinToolTip::kSkinStyle);
    for (const SliderDef& def : m_sliderDefs) {
        m_settings.emplace_back(QString::fromLatin1(def.pszSetting), def.nDefault);
        auto* pSlider = new CAdjustSlider(this);
        pSlider->SetControlId(def.nId);
        pSlider->setText(QString::fromLatin1(def.pszName));
        pSlider->setGeometry(0, def.nY, SkinGeometry::kSliderWidth, SkinGeometry::kKnobHeight);
        AdoptControl(pSlider);
        m_toolTip.AddToolById(pSlider, def.nId);
    }
}

bool CAdjustPanel::CreatePanel(const QRect& rect, QWidget* pParent, int nId)
{
    if (!pParent)
        return false;
    if (parentWidget() != pParent)
        setParent(pParent);
    setGeometry(rect);
    m_nId = nId;
    return true;
}

const CAdjustPanel::SliderDef* CAdjustPanel::Def(int nSliderId) const
{
    for (const SliderDef& def : m_sliderDefs) {
        if (def.nId == nSliderId)
            return &def;
    }
    return nullptr;
}

void CAdjustPanel::LoadValues()
{
    for (size_t i = 0; i < m_sliderDefs.size(); ++i)
        *ValuePointer(m_sliderDefs[i].nId) = m_settings[i].Read(SettingsSection::Capture) & m_nStoredMask;
}

void CAdjustPanel::SaveValues()
{
    for (size_t i = 0; i < m_sliderDefs.size(); ++i)
        m_settings[i].Write(SettingsSection::Capture, *ValuePointer(m_sliderDefs[i].nId));
}

void CAdjustPanel::ResetToDefaults()
{
    for (size_t i = 0; i < m_sliderDefs.size(); ++i)
        *ValuePointer(m_sliderDefs[i].nId) = m_settings[i].Default();
}

StudioMode CAdjustPanel::MainMode() const
{
    const ISkinHost* pHost = SkinHost();
    return pHost ? pHost->CurrentMode() : ModeCapture;
}

void CAdjustPanel::EnableSliders(bool bEnable)
{
    for (const SliderDef& def : m_sliderDefs) {
        if (CAdjustSlider* pSlider = Slider(def.nId))
            pSlider->setEnabled(bEnable);
    }
}

bool CAdjustPanel::SlidersEnabled() const
{
    for (const SliderDef& def : m_sliderDefs) {
        const CAdjustSlider* pSlider = Slider(def.nId);
        if (!pSlider || !pSlider->isEnabledTo(const_cast<CAdjustPanel*>(this)))
            return false;
    }
    return !m_sliderDefs.empty();
}

CAdjustSlider* CAdjustPanel::Slider(int nSliderId) const { return qobject_cast<CAdjustSlider*>(Control(nSliderId)); }

int CAdjustPanel::Value(int nSliderId) const
{
    const int* p = const_cast<CAdjustPanel*>(this)->ValuePointer(nSliderId);
    return p ? *p : -1;
}

void CAdjustPanel::OnSliderValue(int nSliderId, int nValue)
{
    int* p = ValuePointer(nSliderId);
    if (!p || *p == nValue)
        return;
    *p = nValue;
    Apply(nSliderId, MainMode());
}

void CAdjustPanel::DrawControl(int nId, int, QPainter& dc)
{
    const SliderDef* def = Def(nId);
    const int* pValue = ValuePointer(nId);
    if (!def || !pValue)
        return;
    // A fresh copy of the background each time: no old knob remains.
    QImage background = SkinBitmap().Bitmap(m_nBackgroundId).copy();
    if (background.isNull())
        return;
    const QSize knob = SkinBitmap().Bitmap(m_nKnobId).size();
    {
        QPainter p(&background);
        SkinBitmap().DrawCellTransparent(m_nKnobId, kSkinTransparent, p, SkinGeometry::AdjustKnobX(*pValue), def->nY,
                                         knob.width(), knob.height(), 0, 0);
    }
    dc.drawImage(QPoint(0, 0), background, QRect(0, def->nY, background.width(), height()));
}

// ----------------------------------------------------- CPreviewAdjustPanel

CPreviewAdjustPanel::CPreviewAdjustPanel(QWidget* pParent)
    : CAdjustPanel(pParent, QStringLiteral("WndPreviewAdjust"), PreviewSliders(), IDB_PREVIEW_ADJUST, IDB_KNOB,
                   kPreviewSize, 0xFFFF)
{
    LoadValues();
}

CPreviewAdjustPanel::~CPreviewAdjustPanel() { SaveValues(); }

int* CPreviewAdjustPanel::ValuePointer(int nSliderId)
{
    switch (nSliderId) {
    case IDC_PREVIEW_BRIGHTNESS:
        return &m_nBrightness;
    case IDC_PREVIEW_CONTRAST:
        return &m_nContrast;
    case IDC_PREVIEW_SATURATION:
        return &m_nSaturation;
    default:
        return nullptr;
    }
}

void CPreviewAdjustPanel::Apply(int nSliderId, StudioMode nMode)
{
    switch (nSliderId) {
    case IDC_PREVIEW_BRIGHTNESS:
        ApplyBrightness(nMode);
        break;
    case IDC_PREVIEW_CONTRAST:
        ApplyContrast(nMode);
        break;
    case IDC_PREVIEW_SATURATION:
        ApplySaturation(nMode);
        break;
    default:
        break;
    }
}

void CPreviewAdjustPanel::ApplyBrightness(StudioMode nMode)
{
    RedrawControl(IDC_PREVIEW_BRIGHTNESS);
    OverlayControl().SetOverlayBrightness(nMode, m_nBrightness);
}

void CPreviewAdjustPanel::ApplyContrast(StudioMode nMode)
{
    RedrawControl(IDC_PREVIEW_CONTRAST);
    OverlayControl().SetOverlayContrast(nMode, m_nContrast);
}

void CPreviewAdjustPanel::ApplySaturation(StudioMode nMode)
{
    RedrawControl(IDC_PREVIEW_SATURATION);
    OverlayControl().SetOverlaySaturation(nMode, m_nSaturation);
}

void CPreviewAdjustPanel::ApplyAll(StudioMode nFlags)
{
    nFlags |= MainMode();
    ApplyBrightness(nFlags);
    ApplyContrast(nFlags);
    ApplySaturation(nFlags);
}

// ------------------------------------------------------- CInputAdjustPanel

CInputAdjustPanel::CInputAdjustPanel(QWidget* pParent)
    : CAdjustPanel(pParent, QStringLiteral("WndInputAdjust"), InputSliders(), IDB_INPUT_ADJUST, IDB_KNOB, kInputSize,
                   0xFF)
{
    LoadValues();
}

CInputAdjustPanel::~CInputAdjustPanel() { SaveValues(); }

int CInputAdjustPanel::PackedDefault(int nPacked, int nSource, int nTvSystem)
{
    const uint32_t packed = static_cast<uint32_t>(nPacked);
    const uint32_t word = nSource != 0 ? packed >> 16 : packed & 0xFFFFu;
    return static_cast<int>(nTvSystem != 0 ? (word >> 8) & 0xFFu : word & 0xFFu);
}

void CInputAdjustPanel::ResetToDefaults()
{
    int nSource = 0;
    int nTvSystem = 0;
    VideoAdjust().GetSourceAndTvSystem(MainMode(), &nSource, &nTvSystem);
    for (size_t i = 0; i < m_sliderDefs.size(); ++i)
        *ValuePointer(m_sliderDefs[i].nId) = PackedDefault(m_settings[i].Default(), nSource, nTvSystem);
}

int* CInputAdjustPanel::ValuePointer(int nSliderId)
{
    switch (nSliderId) {
    case IDC_INPUT_BRIGHTNESS:
        return &m_nBrightness;
    case IDC_INPUT_CONTRAST:
        return &m_nContrast;
    case IDC_INPUT_HUE:
        return &m_nHue;
    case IDC_INPUT_SATURATION:
        return &m_nSaturation;
    default:
        return nullptr;
    }
}

void CInputAdjustPanel::Apply(int nSliderId, StudioMode nMode)
{
    switch (nSliderId) {
    case IDC_INPUT_BRIGHTNESS:
        ApplyBrightness(nMode);
        break;
    case IDC_INPUT_CONTRAST:
        ApplyContrast(nMode);
        break;
    case IDC_INPUT_HUE:
        ApplyHue(nMode);
        break;
    case IDC_INPUT_SATURATION:
        ApplySaturation(nMode);
        break;
    default:
        break;
    }
}

// The input picture exists on the encoder only: the mode is not needed.
void CInputAdjustPanel::ApplyBrightness(StudioMode)
{
    RedrawControl(IDC_INPUT_BRIGHTNESS);
    VideoAdjust().SetBrightness(m_nBrightness);
}

void CInputAdjustPanel::ApplyContrast(StudioMode)
{
    RedrawControl(IDC_INPUT_CONTRAST);
    VideoAdjust().SetContrast(m_nContrast);
}

void CInputAdjustPanel::ApplyHue(StudioMode)
{
    RedrawControl(IDC_INPUT_HUE);
    VideoAdjust().SetHue(m_nHue);
}

void CInputAdjustPanel::ApplySaturation(StudioMode)
{
    RedrawControl(IDC_INPUT_SATURATION);
    VideoAdjust().SetSaturation(m_nSaturation);
}

void CInputAdjustPanel::ApplyAll(StudioMode nFlags)
{
    nFlags |= MainMode();
    ApplyBrightness(nFlags);
    ApplyContrast(nFlags);
    ApplyHue(nFlags);
    ApplySaturation(nFlags);
}

// --------------------------------------------------- CComponentAdjustPanel

CComponentAdjustPanel::CComponentAdjustPanel(QWidget* pParent)
    : CAdjustPanel(pParent, QStringLiteral("WndComponentAdjust"), ComponentSliders(), IDB_COMPONENT_ADJUST,
                   IDB_COMPONENT_KNOB, kComponentSize, 0xFF)
{
    LoadValues();
}

CComponentAdjustPanel::~CComponentAdjustPanel() { SaveValues(); }

int* CComponentAdjustPanel::ValuePointer(int nSliderId)
{
    switch (nSliderId) {
    case IDC_COMPONENT_BRIGHTNESS:
        return &m_nBrightness;
    case IDC_COMPONENT_CONTRAST:
        return &m_nContrast;
    case IDC_COMPONENT_HUE:
        return &m_nHue;
    case IDC_COMPONENT_CR_SATURATION:
        return &m_nCrSaturation;
    case IDC_COMPONENT_CB_SATURATION:
        return &m_nCbSaturation;
    default:
        return nullptr;
    }
}

void CComponentAdjustPanel::Apply(int nSliderId, StudioMode)
{
    // The board has no component input adjustment: the values are kept and
    // shown only.
    RedrawControl(nSliderId);
}

void CComponentAdjustPanel::ApplyBrightness(StudioMode nMode) { Apply(IDC_COMPONENT_BRIGHTNESS, nMode); }
void CComponentAdjustPanel::ApplyContrast(StudioMode nMode) { Apply(IDC_COMPONENT_CONTRAST, nMode); }
void CComponentAdjustPanel::ApplyHue(StudioMode nMode) { Apply(IDC_COMPONENT_HUE, nMode); }
void CComponentAdjustPanel::ApplyCrSaturation(StudioMode nMode) { Apply(IDC_COMPONENT_CR_SATURATION, nMode); }
void CComponentAdjustPanel::ApplyCbSaturation(StudioMode nMode) { Apply(IDC_COMPONENT_CB_SATURATION, nMode); }

void CComponentAdjustPanel::ApplyAll(StudioMode nFlags)
{
    nFlags |= MainMode();
    ApplyBrightness(nFlags);
    ApplyContrast(nFlags);
    ApplyHue(nFlags);
    ApplyCrSaturation(nFlags);
    ApplyCbSaturation(nFlags);
}
