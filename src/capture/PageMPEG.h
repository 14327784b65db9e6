// The MPEG page of the options sheet (dialog 107): MPEG-1, MPEG-2 or Video CD,
// and the stream type (the capture mode). Its mode is passed on to the Video
// and Audio pages, whose choices depend on it.
#pragma once

#include "capture/OptionPage.h"

#include <cstdint>

struct CaptureParameterSet;

class CPageMPEG : public COptionPage {
    Q_OBJECT
public:
    explicit CPageMPEG(CSheetOption* pSheet);

    void LoadCurrent();
    void LoadDefaults();
    // bPassOn first updates the Video and Audio pages' values for the mode;
    // bReEnable enables the stream types unless Video CD fixes them.
    void RefreshPage(bool bReEnable, bool bPassOn);
    // Video CD mode and the coding mode to the encoder.
    void ApplyPage();

    void OnOK() override;

    // ----- control handlers
    void OnMpeg1();                     // 1000
    void OnMpeg2();                     // 1001
    void OnVideoCD();                   // 1002
    void OnStreamType(int nStreamType); // 1004 to 1007: 1, 2, 3, 16

    int m_nStreamType = 16;
    int16_t m_nMpegMode = 2;
    int m_nVideoCD = 0;

protected:
    void BuildControls() override;
    void OnInitDialog() override;
    const HelpListEntry* HelpList() const override;

private:
    void Load(const CaptureParameterSet& set);
    void PassOn();
};
