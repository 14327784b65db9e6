/*
 * Holds the audio settings of the capture options sheet in plain int members and moves them
 * between a CaptureParameterSet, the page's controls and the encoder session. Load fills the
 * members, RefreshPage shows them in radios, check boxes and two lists built by FillList, the
 * click and kill-focus handlers write them back, and ApplyPage sends them to the encoder.
 * ModeUpdate, called from the MPEG and Video pages, rewrites the members when those pages' modes
 * force audio values. OptionRules decides which controls are enabled, from this page's format and
 * the other pages' stream type, Video CD and GOP streaming state.
 */
#include "capture/PageAudio.h"

#include "capture/OptionRules.h"
#include "capture/SheetOption.h"
#include "device/AudioLevel.h"
#include "device/Sessions.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include "VeltaApi.h"

#include <QAbstractButton>
#include <QComboBox>

#include <algorithm>

namespace {

// Maps each control id to its help topic; the zero pair ends the list, so any new entry goes
// before it.
const HelpListEntry kHelpList[] = {
    {IDC_AUDIO_SAMPLING, HelpTopicOfControl(IDC_AUDIO_SAMPLING)},
    {IDC_AUDIO_BITRATE, HelpTopicOfControl(IDC_AUDIO_BITRATE)},
    {IDC_AUDIO_LAYER2, HelpTopicOfControl(IDC_AUDIO_LAYER2)},
    {IDC_AUDIO_PCM_STEREO, HelpTopicOfControl(IDC_AUDIO_PCM_STEREO)},
    {IDC_AUDIO_PCM_MONO, HelpTopicOfControl(IDC_AUDIO_PCM_MONO)},
    {IDC_AUDIO_STEREO, HelpTopicOfControl(IDC_AUDIO_STEREO)},
    {IDC_AUDIO_JOINT, HelpTopicOfControl(IDC_AUDIO_JOINT)},
    {IDC_AUDIO_DUAL, HelpTopicOfControl(IDC_AUDIO_DUAL)},
    {IDC_AUDIO_MONO, HelpTopicOfControl(IDC_AUDIO_MONO)},
    {IDC_AUDIO_CRC, HelpTopicOfControl(IDC_AUDIO_CRC)},
    {IDC_AUDIO_ORIGINAL, HelpTopicOfControl(IDC_AUDIO_ORIGINAL)},
    {IDC_AUDIO_COPYRIGHT, HelpTopicOfControl(IDC_AUDIO_COPYRIGHT)},
    {IDC_OPTIONS_DEFAULTS, HelpTopicOfControl(IDC_OPTIONS_DEFAULTS)},
    {IDC_OPTIONS_RESTORE, HelpTopicOfControl(IDC_OPTIONS_RESTORE)},
    {0, 0},
};

// Group numbers passed to AddRadio, so the format radios and the channel radios form two separate
// groups.
enum RadioGroupId { GroupFormat, GroupChannel };

// Maps the encoder's format number to its radio: 0 Layer2, 1 PCM mono, 2 PCM stereo; any other
// value gives 0. These numbers must match the ones the radios pass to OnAudioFormat in
// BuildControls.
int FormatRadio(int nFormat)
{
    switch (nFormat) {
    case 0:
        return IDC_AUDIO_LAYER2;
    case 1:
        return IDC_AUDIO_PCM_MONO;
    case 2:
        return IDC_AUDIO_PCM_STEREO;
    default:
        return 0;
    }
}

// Maps the channel mode to its radio: 0 stereo, 1 mono, 2 dual, 3 joint; other values give 0.
// OnChannelMode receives the same numbers from the radios.
int ChannelRadio(int nChannel)
{
    switch (nChannel) {
    case 0:
        return IDC_AUDIO_STEREO;
    case 1:
        return IDC_AUDIO_MONO;
    case 2:
        return IDC_AUDIO_DUAL;
    case 3:
        return IDC_AUDIO_JOINT;
    default:
        return 0;
    }
}

// Empties the list, adds the values (shown divided by nDivisor) and selects
// *pnValue, or the last item, whose value *pnValue then takes.
void FillList(QComboBox* pList, std::span<const int> values, int nDivisor, int* pnValue)
{
    pList->clear();
    // Each item carries the undivided value as its data, which ListValue reads back; only the text
    // is divided, so 224000 with divisor 1000 shows "224".
    for (int v : values)
        pList->addItem(FormatString(QStringLiteral("%d"), v / nDivisor), v);
    pList->setCurrentIndex(OptionRules::SelectListValue(values, pnValue));
}

} // namespace

CPageAudio::CPageAudio(CSheetOption* pSheet) : COptionPage(pSheet, IDD_OPTIONS_AUDIO, tr("Audio")) {}

void CPageAudio::BuildControls()
{
    AddLabel(IDC_AUDIO_SAMPLING_LABEL, tr("Samp&ling rate:"), QRect(7, 10, 62, 9));
    AddDropList(IDC_AUDIO_SAMPLING, QRect(72, 8, 56, 13));
    AddLabel(IDC_AUDIO_SAMPLING_UNIT, tr("Hz"), QRect(132, 10, 24, 9));
    SetBuddy(IDC_AUDIO_SAMPLING_LABEL, IDC_AUDIO_SAMPLING);
    AddLabel(IDC_AUDIO_BITRATE_LABEL, tr("Audio &bit rate:"), QRect(7, 28, 62, 9));
    AddDropList(IDC_AUDIO_BITRATE, QRect(72, 26, 56, 13));
    AddLabel(IDC_AUDIO_BITRATE_UNIT, tr("Kbps"), QRect(132, 28, 24, 9));
    SetBuddy(IDC_AUDIO_BITRATE_LABEL, IDC_AUDIO_BITRATE);

    AddGroupBox(IDC_AUDIO_FORMAT_LABEL, tr("Audio format:"), QRect(7, 46, 224, 26));
    AddRadio(IDC_AUDIO_LAYER2, tr("Layer2(&0)"), QRect(14, 57, 62, 10), GroupFormat);
    AddRadio(IDC_AUDIO_PCM_STEREO, tr("PCM Stereo(&1)"), QRect(80, 57, 72, 10), GroupFormat);
    AddRadio(IDC_AUDIO_PCM_MONO, tr("PCM Mono(&2)"), QRect(156, 57, 72, 10), GroupFormat);

    AddGroupBox(IDC_AUDIO_CHANNEL_LABEL, tr("Channel:"), QRect(7, 76, 224, 26));
    AddRadio(IDC_AUDIO_STEREO, tr("&Stereo"), QRect(14, 87, 50, 10), GroupChannel);
    AddRadio(IDC_AUDIO_JOINT, tr("&Joint"), QRect(68, 87, 50, 10), GroupChannel);
    AddRadio(IDC_AUDIO_DUAL, tr("D&ual"), QRect(122, 87, 50, 10), GroupChannel);
    AddRadio(IDC_AUDIO_MONO, tr("&Mono"), QRect(176, 87, 50, 10), GroupChannel);

    AddGroupBox(IDC_STATIC, QString(), QRect(7, 106, 224, 52));
    AddCheckBox(IDC_AUDIO_CRC, tr("&Include CRC check digits"), QRect(14, 114, 200, 10));
    AddCheckBox(IDC_AUDIO_ORIGINAL, tr("&Original"), QRect(14, 128, 200, 10));
    AddCheckBox(IDC_AUDIO_COPYRIGHT, tr("Cop&yright"), QRect(14, 142, 200, 10));
    AddDefaultsAndRestore(178);

    // Connects a button's clicked signal to a lambda; the format and channel radios pass the
    // encoder's number, not their screen order, so PCM Stereo sends 2, PCM Mono 1, Joint 3 and
    // Mono 1.
    const auto onClick = [this](int nId, auto handler) {
        connect(qobject_cast<QAbstractButton*>(GetDlgItem(nId)), &QAbstractButton::clicked, this, handler);
    };
    onClick(IDC_AUDIO_LAYER2, [this] { OnAudioFormat(0); });
    onClick(IDC_AUDIO_PCM_STEREO, [this] { OnAudioFormat(2); });
    onClick(IDC_AUDIO_PCM_MONO, [this] { OnAudioFormat(1); });
    onClick(IDC_AUDIO_STEREO, [this] { OnChannelMode(0); });
    onClick(IDC_AUDIO_JOINT, [this] { OnChannelMode(3); });
    onClick(IDC_AUDIO_DUAL, [this] { OnChannelMode(2); });
    onClick(IDC_AUDIO_MONO, [this] { OnChannelMode(1); });
    onClick(IDC_AUDIO_CRC, [this] { OnCrc(); });
    onClick(IDC_AUDIO_ORIGINAL, [this] { OnOriginal(); });
    onClick(IDC_AUDIO_COPYRIGHT, [this] { OnCopyright(); });
}

const HelpListEntry* CPageAudio::HelpList() const { return kHelpList; }

void CPageAudio::Load(const CaptureParameterSet& set)
{
    // Copies only the audio fields of the given set into the members; nothing reaches the controls
    // until RefreshPage runs.
    m_nLayer = set.audio.nLayer;
    m_nCrc = set.audio.nProtection;
    m_nBitrate = set.audio.nBitrate;
    m_nChannelMode = set.audio.nChannelNum;
    m_nCopyright = set.audio.nCopyright;
    m_nOriginal = set.audio.nOriginal;
    m_nSamplingFrequency = set.audioParam.nSamplingFrequency;
    m_nAudioFormat = set.nAudioFormat;
}

void CPageAudio::LoadCurrent() { Load(m_pSheet->m_current); }

void CPageAudio::LoadDefaults()
{
    Load(m_pSheet->m_defaults);
    // Reads the MPEG page's mode as it stands at the call, so the 44100 Hz override follows that
    // page's defaults only if they were loaded first.
    if (m_pSheet->m_pageMPEG.m_nMpegMode == 1)
        m_nSamplingFrequency = 44100;
}

void CPageAudio::OnInitDialog() { RefreshPage(true); }

void CPageAudio::OnSetActive() { RefreshPage(true); }

void CPageAudio::RefreshPage(bool bReEnable)
{
    // Before the controls exist only the members are kept; they are shown once the page is
    // created.
    if (!m_bCreated)
        return;
    CheckRadioButton(IDC_AUDIO_LAYER2, IDC_AUDIO_PCM_MONO, FormatRadio(m_nAudioFormat));
    CheckRadioButton(IDC_AUDIO_STEREO, IDC_AUDIO_MONO, ChannelRadio(m_nChannelMode));
    CheckDlgButton(IDC_AUDIO_CRC, m_nCrc != 0);
    CheckDlgButton(IDC_AUDIO_ORIGINAL, m_nOriginal != 0);
    CheckDlgButton(IDC_AUDIO_COPYRIGHT, m_nCopyright != 0);
    // Filling a list can replace m_nSamplingFrequency or m_nBitrate with the list's last entry
    // when the value is not offered, so merely refreshing can change them.
    FillSamplingList();
    FillBitrateList();
    if (bReEnable)
        ApplyEnablingRules();
}

void CPageAudio::FillSamplingList()
{
    if (auto* pList = qobject_cast<QComboBox*>(GetDlgItem(IDC_AUDIO_SAMPLING)))
        FillList(pList, OptionRules::SamplingFrequencies(), 1, &m_nSamplingFrequency);
}

void CPageAudio::FillBitrateList()
{
    // The bit rates offered depend on layer and channel mode, and the list shows them in kbps
    // through the divisor 1000.
    if (auto* pList = qobject_cast<QComboBox*>(GetDlgItem(IDC_AUDIO_BITRATE)))
        FillList(pList, OptionRules::AudioBitrates(m_nLayer, m_nChannelMode), 1000, &m_nBitrate);
}

void CPageAudio::ApplyEnablingRules()
{
    if (!m_bCreated)
        return;
    OptionRules::AudioEnableState state;
    state.nStreamType = m_pSheet->m_pageMPEG.m_nStreamType;
    state.nVideoCD = m_pSheet->m_pageMPEG.m_nVideoCD;
    state.nGopComplete = m_pSheet->m_pageVideo.m_nGopComplete;
    state.nAudioFormat = m_nAudioFormat;
    // Each control that OptionRules names is enabled or disabled from the stream type, Video CD
    // flag, GOP streaming flag and audio format; controls it does not name keep their state.
    for (int nId : OptionRules::AudioRuleControls())
        EnableDlgItem(nId, OptionRules::AudioControlEnabled(nId, state));
}

void CPageAudio::ModeUpdate(CSheetOption* pSheet)
{
    // A multiplexed stream carries MPEG audio only.
    if (pSheet->m_pageMPEG.m_nStreamType == VELTA_CAPTURE_SYSTEM)
        m_nAudioFormat = 0;
    // Video CD forces 44100 Hz and 224000 bps, and mono (1) becomes stereo (0); without Video CD,
    // GOPs for streaming force 48000 Hz.
    if (pSheet->m_pageMPEG.m_nVideoCD) {
        m_nSamplingFrequency = 44100;
        m_nBitrate = 224000;
        if (m_nChannelMode == 1)
            m_nChannelMode = 0;
    } else if (pSheet->m_pageVideo.m_nGopComplete) {
        m_nSamplingFrequency = 48000;
    }
    // A sampling frequency the list lacks falls back to its last entry. Only members change here;
    // the controls show them at the next RefreshPage.
    const auto list = OptionRules::SamplingFrequencies();
    if (std::find(list.begin(), list.end(), m_nSamplingFrequency) == list.end())
        m_nSamplingFrequency = list.back();
}

int CPageAudio::ListValue(int nId) const
{
    const auto* pList = qobject_cast<QComboBox*>(GetDlgItem(nId));
    // Returns -1 when the control is missing or has no selection, and each caller then keeps its
    // member.
    if (!pList || pList->currentIndex() < 0)
        return -1;
    return pList->currentData().toInt();
}

void CPageAudio::OnKillFocus(int nId)
{
    if (nId == IDC_AUDIO_SAMPLING)
        OnKillFocusSampling();
    else if (nId == IDC_AUDIO_BITRATE)
        OnKillFocusBitrate();
}

void CPageAudio::OnKillFocusSampling()
{
    const int nValue = ListValue(IDC_AUDIO_SAMPLING);
    if (nValue >= 0)
        m_nSamplingFrequency = nValue;
    // Rebuilding the bit rate list reselects m_nBitrate in it, or its last entry if that value is
    // missing.
    FillBitrateList();
}

void CPageAudio::OnKillFocusBitrate()
{
    const int nValue = ListValue(IDC_AUDIO_BITRATE);
    if (nValue >= 0)
        m_nBitrate = nValue;
}

void CPageAudio::OnChannelMode(int nChannel)
{
    m_nChannelMode = nChannel;
    // A new channel mode changes the bit rates offered; if m_nBitrate is not among them, it takes
    // the list's last entry.
    FillBitrateList();
}

void CPageAudio::OnAudioFormat(int nFormat)
{
    m_nAudioFormat = nFormat;
    // Only the enabling changes here; neither list is refilled.
    ApplyEnablingRules();
}

void CPageAudio::OnCrc() { m_nCrc = IsDlgButtonChecked(IDC_AUDIO_CRC) ? 1 : 0; }

void CPageAudio::OnOriginal() { m_nOriginal = IsDlgButtonChecked(IDC_AUDIO_ORIGINAL) ? 1 : 0; }

void CPageAudio::OnCopyright() { m_nCopyright = IsDlgButtonChecked(IDC_AUDIO_COPYRIGHT) ? 1 : 0; }

void CPageAudio::OnOK()
{
    // Both lists are read directly from the controls, so a selection that no kill-focus handler
    // has taken yet is still kept.
    const int nSampling = ListValue(IDC_AUDIO_SAMPLING);
    const int nBitrate = ListValue(IDC_AUDIO_BITRATE);
    if (nSampling >= 0)
        m_nSamplingFrequency = nSampling;
    if (nBitrate >= 0)
        m_nBitrate = nBitrate;
}

void CPageAudio::ApplyPage()
{
    const int s = g_nEncoderSession;
    // The format is set first; the sampling frequency goes through AudioLevel only when it differs
    // from what the encoder reports.
    ENC_Set_Audio_Format(s, m_nAudioFormat);
    AudioParameter audioParam{};
    ENC_Get_Audio_Parameter(s, &audioParam);
    if (audioParam.nSamplingFrequency != m_nSamplingFrequency)
        AudioLevel().SetSamplingFrequency(m_pSheet->MainFrameMode(), m_nSamplingFrequency);
    AudioEncodeParameter audio{};
    // Read-modify-write: fields the page does not hold keep the encoder's values.
    ENC_Get_Audio_Encode_Parameter(s, &audio);
    audio.nLayer = m_nLayer;
    audio.nProtection = m_nCrc;
    audio.nBitrate = m_nBitrate;
    audio.nChannelNum = m_nChannelMode;
    audio.nCopyright = m_nCopyright;
    audio.nOriginal = m_nOriginal;
    ENC_Set_Audio_Encode_Parameter(s, &audio);
}
