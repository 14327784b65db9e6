/*
 * Holds the MPEG coding mode, the Video CD flag and the stream type; the Audio and Video pages
 * read these members directly. A mode or stream click updates the members, has both pages refit
 * their own values through ModeUpdate, and then refreshes this page. OnOK writes the stream type
 * into the sheet's current set, while ApplyPage sends the Video CD flag and the coding mode to the
 * encoder.
 */
#include "capture/PageMPEG.h"

#include "capture/SheetOption.h"
#include "device/Sessions.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include "VeltaApi.h"

#include <QRadioButton>

namespace {

const HelpListEntry kHelpList[] = {
    {IDC_MPEG_MPEG1, HelpTopicOfControl(IDC_MPEG_MPEG1)},
    {IDC_MPEG_MPEG2, HelpTopicOfControl(IDC_MPEG_MPEG2)},
    {IDC_MPEG_VIDEO_CD, HelpTopicOfControl(IDC_MPEG_VIDEO_CD)},
    {IDC_MPEG_AUDIO, HelpTopicOfControl(IDC_MPEG_AUDIO)},
    {IDC_MPEG_VIDEO, HelpTopicOfControl(IDC_MPEG_VIDEO)},
    {IDC_MPEG_AUDIO_AND_VIDEO, HelpTopicOfControl(IDC_MPEG_AUDIO_AND_VIDEO)},
    {IDC_MPEG_MULTIPLEXED, HelpTopicOfControl(IDC_MPEG_MULTIPLEXED)},
    {IDC_OPTIONS_DEFAULTS, HelpTopicOfControl(IDC_OPTIONS_DEFAULTS)},
    {IDC_OPTIONS_RESTORE, HelpTopicOfControl(IDC_OPTIONS_RESTORE)},
    {0, 0},
};

// Group numbers for AddRadio, so the mode radios and the stream radios form two separate groups.
enum RadioGroupId { GroupMode, GroupStream };

// Maps the capture mode to its radio; other values give 0. The radios send these same constants to
// OnStreamType.
int StreamTypeRadio(int nStreamType)
{
    switch (nStreamType) {
    case VELTA_CAPTURE_AUDIO:
        return IDC_MPEG_AUDIO;
    case VELTA_CAPTURE_VIDEO:
        return IDC_MPEG_VIDEO;
    case VELTA_CAPTURE_AUDIO_VIDEO:
        return IDC_MPEG_AUDIO_AND_VIDEO;
    case VELTA_CAPTURE_SYSTEM:
        return IDC_MPEG_MULTIPLEXED;
    default:
        return 0;
    }
}

} // namespace

CPageMPEG::CPageMPEG(CSheetOption* pSheet) : COptionPage(pSheet, IDD_OPTIONS_MPEG, tr("MPEG")) {}

void CPageMPEG::BuildControls()
{
    AddGroupBox(IDC_STATIC, tr("MPEG type:"), QRect(7, 4, 224, 58));
    AddRadio(IDC_MPEG_MPEG1, tr("MPEG&1"), QRect(16, 17, 120, 10), GroupMode);
    AddRadio(IDC_MPEG_MPEG2, tr("MPEG&2"), QRect(16, 31, 120, 10), GroupMode);
    AddRadio(IDC_MPEG_VIDEO_CD, tr("Video &CD"), QRect(16, 45, 120, 10), GroupMode);

    AddGroupBox(IDC_MPEG_STREAM_TYPE_LABEL, tr("Stream type:"), QRect(7, 70, 224, 72));
    AddRadio(IDC_MPEG_AUDIO, tr("&Audio"), QRect(16, 83, 150, 10), GroupStream);
    AddRadio(IDC_MPEG_VIDEO, tr("&Video"), QRect(16, 97, 150, 10), GroupStream);
    AddRadio(IDC_MPEG_AUDIO_AND_VIDEO, tr("A&udio and video"), QRect(16, 111, 150, 10), GroupStream);
    // This text is replaced in RefreshPage according to the mode.
    AddRadio(IDC_MPEG_MULTIPLEXED, LoadStringId(IDS_PROGRAM_STREAM), QRect(16, 125, 150, 10), GroupStream);
    AddDefaultsAndRestore(178);

    const auto onClick = [this](int nId, auto handler) {
        connect(qobject_cast<QRadioButton*>(GetDlgItem(nId)), &QRadioButton::clicked, this, handler);
    };
    onClick(IDC_MPEG_MPEG1, [this] { OnMpeg1(); });
    onClick(IDC_MPEG_MPEG2, [this] { OnMpeg2(); });
    onClick(IDC_MPEG_VIDEO_CD, [this] { OnVideoCD(); });
    onClick(IDC_MPEG_AUDIO, [this] { OnStreamType(VELTA_CAPTURE_AUDIO); });
    onClick(IDC_MPEG_VIDEO, [this] { OnStreamType(VELTA_CAPTURE_VIDEO); });
    onClick(IDC_MPEG_AUDIO_AND_VIDEO, [this] { OnStreamType(VELTA_CAPTURE_AUDIO_VIDEO); });
    onClick(IDC_MPEG_MULTIPLEXED, [this] { OnStreamType(VELTA_CAPTURE_SYSTEM); });
}

const HelpListEntry* CPageMPEG::HelpList() const { return kHelpList; }

void CPageMPEG::Load(const CaptureParameterSet& set)
{
    m_nStreamType = set.nCaptureMode;
    // The coding mode is narrowed to int16_t to fit the member.
    m_nMpegMode = static_cast<int16_t>(set.video.nCodingMode);
    m_nVideoCD = set.nVideoCD;
}

void CPageMPEG::LoadCurrent() { Load(m_pSheet->m_current); }

void CPageMPEG::LoadDefaults() { Load(m_pSheet->m_defaults); }

// Nothing is passed on at start, so opening the page leaves the other pages' values alone.
void CPageMPEG::OnInitDialog() { RefreshPage(true, false); }

void CPageMPEG::PassOn()
{
    // Audio runs first, then Video. Each one only changes its members, which are shown when that
    // page is next refreshed.
    m_pSheet->m_pageAudio.ModeUpdate(m_pSheet);
    m_pSheet->m_pageVideo.ModeUpdate(m_pSheet);
}

void CPageMPEG::RefreshPage(bool bReEnable, bool bPassOn)
{
    // The pass-on runs before the m_bCreated check, so the other pages follow the mode even when
    // this page's controls do not exist.
    if (bPassOn)
        PassOn();
    if (!m_bCreated)
        return;
    // With MPEG-1 the last stream radio is labelled as a system stream; with any other mode it is
    // labelled as a program stream.
    SetDlgItemText(IDC_MPEG_MULTIPLEXED, LoadStringId(m_nMpegMode == 1 ? IDS_SYSTEM_STREAM : IDS_PROGRAM_STREAM));
    // Video CD takes precedence over the coding mode; mode 1 shows MPEG1, and any other mode shows
    // MPEG2.
    const int nMode = m_nVideoCD ? IDC_MPEG_VIDEO_CD : m_nMpegMode == 1 ? IDC_MPEG_MPEG1 : IDC_MPEG_MPEG2;
    CheckRadioButton(IDC_MPEG_MPEG1, IDC_MPEG_VIDEO_CD, nMode);
    CheckRadioButton(IDC_MPEG_AUDIO, IDC_MPEG_MULTIPLEXED, StreamTypeRadio(m_nStreamType));
    if (bReEnable) {
        // Every id from the stream label to the Multiplexed radio is switched, so those ids must
        // stay one consecutive block; Video CD disables them all.
        for (int nId = IDC_MPEG_STREAM_TYPE_LABEL; nId <= IDC_MPEG_MULTIPLEXED; ++nId)
            EnableDlgItem(nId, m_nVideoCD == 0);
    }
}

void CPageMPEG::OnMpeg1()
{
    m_nMpegMode = 1;
    m_nVideoCD = 0;
    RefreshPage(true, true);
}

void CPageMPEG::OnMpeg2()
{
    m_nMpegMode = 2;
    m_nVideoCD = 0;
    RefreshPage(true, true);
}

void CPageMPEG::OnVideoCD()
{
    // Video CD fixes the stream to multiplexed and the coding to MPEG-1 before the refresh.
    m_nStreamType = VELTA_CAPTURE_SYSTEM;
    m_nMpegMode = 1;
    m_nVideoCD = 1;
    RefreshPage(true, true);
}

void CPageMPEG::OnStreamType(int nStreamType)
{
    m_nStreamType = nStreamType;
    // A new stream type does not change this page's enabling, so only the pass-on and the redraw
    // run.
    RefreshPage(false, true);
}

// The stream type goes straight into the sheet's current set here, not through ApplyPage.
void CPageMPEG::OnOK() { m_pSheet->m_current.nCaptureMode = m_nStreamType; }

void CPageMPEG::ApplyPage()
{
    const int s = g_nEncoderSession;
    ENC_Set_VideoCD_Mode(s, m_nVideoCD);
    VideoEncodeParameterEx video{};
    // Read-modify-write: only the coding mode is changed in the encoder's record.
    ENC_Get_Video_Encode_Parameter_Ex(s, &video);
    video.nCodingMode = m_nMpegMode;
    ENC_Set_Video_Encode_Parameter_Ex(s, &video);
}
