// The three image-adjust panels that share one place on the right of the main
// window: input (reaches the recording), preview (the picture on screen) and
// component (stored, not sent to the device).
#pragma once

#include "device/StudioMode.h"

#include <QWidget>

class CAdjustPanelBase : public QWidget {
    Q_OBJECT
public:
    explicit CAdjustPanelBase(const QString& name, QWidget* pParent = nullptr);
    void EnableSliders(bool bEnable);
    bool SlidersEnabled() const { return m_bSlidersEnabled; }
    // Sends every value of the panel to the device.
    virtual void ApplyAll(StudioMode nMode) = 0;

private:
    bool m_bSlidersEnabled = false;
};

// TODO(skin): the sliders, their settings and defaults come with the skin
// work; until then the panels send nothing to the device.
class CInputAdjustPanel : public CAdjustPanelBase {
    Q_OBJECT
public:
    explicit CInputAdjustPanel(QWidget* pParent = nullptr) : CAdjustPanelBase(QStringLiteral("WndInputAdjust"), pParent) {}
    void ApplyAll(StudioMode) override {}
};

class CPreviewAdjustPanel : public CAdjustPanelBase {
    Q_OBJECT
public:
    explicit CPreviewAdjustPanel(QWidget* pParent = nullptr) : CAdjustPanelBase(QStringLiteral("WndPreviewAdjust"), pParent) {}
    void ApplyAll(StudioMode) override {}
};

class CComponentAdjustPanel : public CAdjustPanelBase {
    Q_OBJECT
public:
    explicit CComponentAdjustPanel(QWidget* pParent = nullptr) : CAdjustPanelBase(QStringLiteral("WndComponentAdjust"), pParent) {}
    void ApplyAll(StudioMode) override {}
};
