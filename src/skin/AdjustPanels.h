// The three image-adjust panels that share one place on the right of the
// main window, each a column of 0..99 sliders:
//   CInputAdjustPanel      brightness, contrast, saturation, hue of the video
//                          input (encoder); reaches the recording
//   CPreviewAdjustPanel    brightness, contrast, saturation of the picture on
//                          screen (encoder or decoder overlay, by the mode)
//   CComponentAdjustPanel  brightness, contrast, Cr and Cb saturation, hue of
//                          a component input; kept and shown, not sent
// Values persist in the Capture section: read when the panel is made,
// written when it is destroyed. UI thread only.
#pragma once

#include "device/Settings.h"
#include "device/StudioMode.h"
#include "skin/PanelWnd.h"
#include "skin/SkinToolTip.h"

#include <vector>

class CAdjustSlider;

class CAdjustPanel : public CPanelWnd {
    Q_OBJECT
public:
    // Places the panel on its parent with its control id.
    bool CreatePanel(const QRect& rect, QWidget* pParent, int nId);
    int ControlId() const { return m_nId; }

    // Sends every value to the device with nFlags OR the main window's mode
    // word, in the panel's fixed order.
    virtual void ApplyAll(StudioMode nFlags) = 0;
    // Every value back to its default; nothing is drawn or sent.
    virtual void ResetToDefaults();
    void EnableSliders(bool bEnable);
    bool SlidersEnabled() const;

    // The value of a slider; -1 for an id the panel does not have.
    int Value(int nSliderId) const;
    // From a slider: the value under the mouse. A changed value is stored and
    // applied with the main window's mode word.
    void OnSliderValue(int nSliderId, int nValue);
    CAdjustSlider* Slider(int nSliderId) const;

    // The background strip is the main window's; nothing of the panel's own.
    void DrawPanel(QPainter&) override {}
    // The panel's background rows of the slider with the knob at its value.
    void DrawControl(int nId, int nState, QPainter& dc) override;

    // One slider: id, window text, setting, default, row in the panel.
    struct SliderDef {
        int nId;
        const char* pszName;
        const char* pszSetting;
        int nDefault;
        int nY;
    };

protected:
    CAdjustPanel(QWidget* pParent, const QString& name, std::vector<SliderDef> sliders, int nBackgroundId, int nKnobId,
                 QSize size, int nStoredMask);

    // The member holding a slider's value.
    virtual int* ValuePointer(int nSliderId) = 0;
    // The apply operation of a slider's value.
    virtual void Apply(int nSliderId, StudioMode nMode) = 0;
    // Reads every value from its setting (low bits of what is stored);
    // called by each panel's constructor.
    void LoadValues();
    // Writes every value to its setting; called by each panel's destructor.
    void SaveValues();
    StudioMode MainMode() const;
    const SliderDef* Def(int nSliderId) const;

    const std::vector<SliderDef> m_sliderDefs;
    std::vector<CIntSetting> m_settings;

private:
    int m_nId = 0;
    int m_nBackgroundId;
    int m_nKnobId;
    int m_nStoredMask;
    CSkinToolTip m_toolTip;
};

class CPreviewAdjustPanel final : public CAdjustPanel {
    Q_OBJECT
public:
    explicit CPreviewAdjustPanel(QWidget* pParent = nullptr);
    ~CPreviewAdjustPanel() override;

    void ApplyBrightness(StudioMode nMode);
    void ApplyContrast(StudioMode nMode);
    void ApplySaturation(StudioMode nMode);
    void ApplyAll(StudioMode nFlags) override;

    int m_nBrightness = 48;
    int m_nContrast = 48;
    int m_nSaturation = 56;

protected:
    int* ValuePointer(int nSliderId) override;
    void Apply(int nSliderId, StudioMode nMode) override;
};

class CInputAdjustPanel final : public CAdjustPanel {
    Q_OBJECT
public:
    explicit CInputAdjustPanel(QWidget* pParent = nullptr);
    ~CInputAdjustPanel() override;

    void ApplyBrightness(StudioMode nMode);
    void ApplyContrast(StudioMode nMode);
    void ApplyHue(StudioMode nMode);
    void ApplySaturation(StudioMode nMode);
    void ApplyAll(StudioMode nFlags) override;
    // The default of the current input source and TV system.
    void ResetToDefaults() override;

    // One byte of a packed default: byte 0 composite NTSC, 1 composite PAL,
    // 2 S-video NTSC, 3 S-video PAL.
    static int PackedDefault(int nPacked, int nSource, int nTvSystem);

    int m_nBrightness = 0;
    int m_nContrast = 0;
    int m_nHue = 0;
    int m_nSaturation = 0;

protected:
    int* ValuePointer(int nSliderId) override;
    void Apply(int nSliderId, StudioMode nMode) override;
};

class CComponentAdjustPanel final : public CAdjustPanel {
    Q_OBJECT
public:
    explicit CComponentAdjustPanel(QWidget* pParent = nullptr);
    ~CComponentAdjustPanel() override;

    // The component values have no device call: applying redraws the slider.
    void ApplyBrightness(StudioMode nMode);
    void ApplyContrast(StudioMode nMode);
    void ApplyHue(StudioMode nMode);
    void ApplyCrSaturation(StudioMode nMode);
    void ApplyCbSaturation(StudioMode nMode);
    void ApplyAll(StudioMode nFlags) override;

    int m_nBrightness = 76;
    int m_nContrast = 44;
    int m_nHue = 50;
    int m_nCrSaturation = 36;
    int m_nCbSaturation = 28;

protected:
    int* ValuePointer(int nSliderId) override;
    void Apply(int nSliderId, StudioMode nMode) override;
};
