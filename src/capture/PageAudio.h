// The Audio page of the options sheet (dialog 109): sampling rate, audio bit
// rate, MPEG Layer II or PCM, channel mode and the CRC, original and
// copyright flags. The MPEG page's mode and the Video page's GOPs for
// streaming limit what it offers.
#pragma once

#include "capture/OptionPage.h"

struct CaptureParameterSet;

class CPageAudio : public COptionPage {
    Q_OBJECT
public:
    explicit CPageAudio(CSheetOption* pSheet);

    void LoadCurrent();
    // The defaults; 44100 Hz for MPEG-1.
    void LoadDefaults();
    void RefreshPage(bool bReEnable);
    // The MPEG page's mode or the Video page's GOPs for streaming changed.
    void ModeUpdate(CSheetOption* pSheet);
    // Audio format, sampling frequency and encoding to the encoder.
    void ApplyPage();

    void OnSetActive() override;
    void OnOK() override;

    // ----- control handlers
    void OnKillFocusSampling();       // 1045
    void OnKillFocusBitrate();        // 1048
    void OnChannelMode(int nChannel); // 1055 to 1058: 0, 3, 2, 1
    void OnAudioFormat(int nFormat);  // 1051 to 1053: 0, 2, 1
    void OnCrc();                     // 1059
    void OnOriginal();                // 1060
    void OnCopyright();               // 1061

    // Fill the lists from the values (a value a list lacks becomes its last
    // entry).
    void FillSamplingList();
    void FillBitrateList();
    void ApplyEnablingRules();

    int m_nLayer = 2;
    int m_nBitrate = 224000;
    int m_nCrc = 0;
    int m_nChannelMode = 0;
    int m_nCopyright = 0;
    int m_nOriginal = 0;
    int m_nSamplingFrequency = 48000;
    int m_nAudioFormat = 0;

protected:
    void BuildControls() override;
    void OnInitDialog() override;
    const HelpListEntry* HelpList() const override;
    void OnKillFocus(int nId) override;

private:
    void Load(const CaptureParameterSet& set);
    int ListValue(int nId) const;
};
