// The Video page of the options sheet (dialog 108): profile and level, bit
// rate and VBR maximum, CBR or VBR, input source, GOP structure and options,
// picture size, TV system and aspect ratio, each kept within what the
// encoder accepts for the MPEG page's mode.
#pragma once

#include "capture/OptionPage.h"
#include "capture/OptionRules.h"

#include <cstdint>

struct CaptureParameterSet;

class CPageVideo : public COptionPage {
    Q_OBJECT
public:
    explicit CPageVideo(CSheetOption* pSheet);

    void LoadCurrent();
    // The defaults; for MPEG-1 the Video CD or MPEG-1 picture and rates.
    void LoadDefaults();
    void RefreshPage(bool bReEnable);
    // The MPEG page's mode changed: MPEG-1 forces its picture, profile, CBR
    // and aspect; then the bit rates and the GOP are brought into range.
    void ModeUpdate(CSheetOption* pSheet);
    // TV system and input source to the board, the encoding to the encoder.
    void ApplyPage();

    void OnSetActive() override;
    void OnOK() override;

    // ----- control handlers
    void OnTvSystem(int nTvSystem);        // 1032, 1033
    void OnPictureSize(int nConvertType);  // 1035, 1036, 1037
    void OnEncodeType(int nEncodeType);    // 1020, 1021
    void OnMpMl();                         // 1009
    void OnMpLl();                         // 1010
    void OnSpMl();                         // 1011
    void OnGop(int nId);                   // 1023 to 1027
    void OnAspectRatio(int nAspect);       // 1042, 1043
    void OnInputSource(int nSource);       // 1039, 1040
    void OnClosedGop();                    // 1030
    void OnGopStreaming();                 // 1029
    void OnDeltaPosBitrate(int nDelta);    // 1014
    void OnDeltaPosMaxBitrate(int nDelta); // 1018
    // Leaving the edit 1013 or 1017.
    void OnKillFocusBitrate(int nId);

    // Clamps the bit rate and then the maximum (at least the bit rate) and
    // shows both; bRedraw repaints the edits at once.
    void UpdateBitrate(bool bRedraw);
    // The enabling table for the current values.
    void ApplyEnablingRules();

    int m_nTvSystem = 0;
    int m_nInputSource = 1;
    int m_nProfileAndLevel = 72;
    int m_nEncodeType = 0;
    int m_nGopPattern = 1;
    int m_nConvertType = 0;
    uint32_t m_nBitrate = 6000000;
    uint32_t m_nMaxBitrate = 8000000;
    int16_t m_nPictureInterval = 3;
    int16_t m_nPicturePerGop = 15;
    int m_nClosedGop = 0;
    int m_nGopComplete = 0;
    int16_t m_nAspectRatio = 2;

protected:
    void BuildControls() override;
    void OnInitDialog() override;
    const HelpListEntry* HelpList() const override;
    void OnKillFocus(int nId) override;

private:
    void Load(const CaptureParameterSet& set);
    OptionRules::BitrateContext BitrateContext() const;
    void ClampBitrates();
    void NormalizeGop();
    void SetPictureSizeTexts();
};
