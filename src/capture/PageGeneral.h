// The General page of the options sheet (dialog 106): the capture duration
// with its up-down carries, the board's video output, and the display and
// batch choices of the main window.
#pragma once

#include "capture/OptionPage.h"

struct CaptureParameterSet;

class CPageGeneral : public COptionPage {
    Q_OBJECT
public:
    explicit CPageGeneral(CSheetOption* pSheet);

    // The values from the sheet's current or default set.
    void LoadCurrent();
    void LoadDefaults();
    // Shows the values; bReEnable also applies the enabling rule of the
    // duration controls.
    void RefreshPage(bool bReEnable);
    // Hours 0..9, minutes and seconds 0..59, never 0:00:00; shown "%02d".
    void NormalizeDuration();
    // The record time and the video output to the encoder.
    void ApplyPage();

    void OnSetActive() override;
    void OnOK() override;

    // ----- control handlers
    void OnEnableDuration();            // 1089
    void OnVideoOutput();               // 1090
    void OnIntegrated();                // 1091
    void OnSeparate();                  // 1123
    void OnNoVideo();                   // 1092
    void OnBatchCapture();              // 1093
    void OnShowDeckControl();           // 1000
    void OnDeltaPosHours(int nDelta);   // 1082
    void OnDeltaPosMinutes(int nDelta); // 1085
    void OnDeltaPosSeconds(int nDelta); // 1088
    // Leaving one of the edits 1081, 1084, 1087.
    void OnKillFocusTime(int nId);

    int m_nHours = 0;
    int m_nMinutes = 0;
    int m_nSeconds = 0;
    int m_nTimeEnabled = 0;
    int m_nVideoOut = 0;
    int m_bIntegrated = 0;
    int m_bShowVideo = 0;
    int m_bBatchCapture = 0;
    int m_bShowDeckControl = 0;

protected:
    void BuildControls() override;
    void OnInitDialog() override;
    const HelpListEntry* HelpList() const override;
    void OnKillFocus(int nId) override;

private:
    void Load(const CaptureParameterSet& set);
    void EnableDurationControls();
    void ShowDuration();
};
