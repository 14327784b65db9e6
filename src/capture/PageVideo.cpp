/*
 * Holds the video encoding settings (profile and level, bit rates, GOP structure, picture size, TV
 * standard, aspect ratio and source) and moves them between a CaptureParameterSet, the page's
 * controls and the encoder. Bit-rate changes pass through UpdateBitrate or ClampBitrates, whose
 * limits come from OptionRules using this page's values and the MPEG page's mode. GOP values pass
 * through NormalizeGop. The MPEG page calls ModeUpdate to force MPEG-1 values, and toggling GOP
 * streaming has the Audio page refit its own values. ApplyPage sends the standard and the source
 * through VideoAdjust, and the rest in one encode record.
 */
#include "capture/PageVideo.h"

#include "app/AppHelpers.h"
#include "capture/SheetOption.h"
#include "device/Sessions.h"
#include "device/VideoAdjust.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include "VeltaApi.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace {

// An up-down control shares the topic of its edit.
const HelpListEntry kHelpList[] = {
    {IDC_VIDEO_GOP_STREAMING, HelpTopicOfControl(IDC_VIDEO_GOP_STREAMING)},
    {IDC_VIDEO_CLOSED_GOP, HelpTopicOfControl(IDC_VIDEO_CLOSED_GOP)},
    {IDC_VIDEO_ASPECT_4_3, HelpTopicOfControl(IDC_VIDEO_ASPECT_4_3)},
    {IDC_VIDEO_ASPECT_16_9, HelpTopicOfControl(IDC_VIDEO_ASPECT_16_9)},
    {IDC_VIDEO_MP_ML, HelpTopicOfControl(IDC_VIDEO_MP_ML)},
    {IDC_VIDEO_MP_LL, HelpTopicOfControl(IDC_VIDEO_MP_LL)},
    {IDC_VIDEO_SP_ML, HelpTopicOfControl(IDC_VIDEO_SP_ML)},
    {IDC_VIDEO_NTSC, HelpTopicOfControl(IDC_VIDEO_NTSC)},
    {IDC_VIDEO_PAL, HelpTopicOfControl(IDC_VIDEO_PAL)},
    {IDC_VIDEO_SIZE_FULL, HelpTopicOfControl(IDC_VIDEO_SIZE_FULL)},
    {IDC_VIDEO_SIZE_SIF, HelpTopicOfControl(IDC_VIDEO_SIZE_SIF)},
    {IDC_VIDEO_SIZE_HALF_D1, HelpTopicOfControl(IDC_VIDEO_SIZE_HALF_D1)},
    {IDC_VIDEO_BITRATE, HelpTopicOfControl(IDC_VIDEO_BITRATE)},
    {IDC_VIDEO_BITRATE_SPIN, HelpTopicOfControl(IDC_VIDEO_BITRATE)},
    {IDC_VIDEO_MAX_BITRATE, HelpTopicOfControl(IDC_VIDEO_MAX_BITRATE)},
    {IDC_VIDEO_MAX_BITRATE_SPIN, HelpTopicOfControl(IDC_VIDEO_MAX_BITRATE)},
    {IDC_VIDEO_CBR, HelpTopicOfControl(IDC_VIDEO_CBR)},
    {IDC_VIDEO_VBR, HelpTopicOfControl(IDC_VIDEO_VBR)},
    {IDC_VIDEO_GOP_IP, HelpTopicOfControl(IDC_VIDEO_GOP_IP)},
    {IDC_VIDEO_GOP_IPP, HelpTopicOfControl(IDC_VIDEO_GOP_IPP)},
    {IDC_VIDEO_GOP_IPPP, HelpTopicOfControl(IDC_VIDEO_GOP_IPPP)},
    {IDC_VIDEO_GOP_I_FRAME, HelpTopicOfControl(IDC_VIDEO_GOP_I_FRAME)},
    {IDC_VIDEO_GOP_IBBP, HelpTopicOfControl(IDC_VIDEO_GOP_IBBP)},
    {IDC_OPTIONS_DEFAULTS, HelpTopicOfControl(IDC_OPTIONS_DEFAULTS)},
    {IDC_OPTIONS_RESTORE, HelpTopicOfControl(IDC_OPTIONS_RESTORE)},
    {IDC_VIDEO_COMPOSITE, HelpTopicOfControl(IDC_VIDEO_COMPOSITE)},
    {IDC_VIDEO_SVIDEO, HelpTopicOfControl(IDC_VIDEO_SVIDEO)},
    {0, 0},
};

// Group numbers passed to AddRadio, one for each independent set of radios.
enum RadioGroupId { GroupProfile, GroupEncodeType, GroupGop, GroupStandard, GroupSize, GroupSource, GroupAspect };

// The GOP radios: (pattern, M, N).
struct GopChoice {
    int nId;
    int nPattern;
    int16_t nM;
    int16_t nN;
};
// Each entry holds the values written on a click; for example, IBBP sets pattern 1, M 3 and N 15.
constexpr GopChoice kGopChoices[] = {
    {IDC_VIDEO_GOP_IP, 1, 1, 2},      {IDC_VIDEO_GOP_IPP, 1, 1, 3},   {IDC_VIDEO_GOP_IPPP, 1, 1, 4},
    {IDC_VIDEO_GOP_I_FRAME, 0, 1, 1}, {IDC_VIDEO_GOP_IBBP, 1, 3, 15},
};

int GopRadio(int nPattern, int nN)
{
    if (nPattern == 0)
        return IDC_VIDEO_GOP_I_FRAME;
    switch (nN) {
    case 2:
        return IDC_VIDEO_GOP_IP;
    case 3:
        return IDC_VIDEO_GOP_IPP;
    case 4:
        return IDC_VIDEO_GOP_IPPP;
    default:
        return IDC_VIDEO_GOP_IBBP;
    }
}

// The codes 72, 74 and 88 match the values set by OnMpMl, OnMpLl and OnSpMl; other codes give 0.
int ProfileRadio(int nProfile)
{
    switch (nProfile) {
    case 72:
        return IDC_VIDEO_MP_ML;
    case 74:
        return IDC_VIDEO_MP_LL;
    case 88:
        return IDC_VIDEO_SP_ML;
    default:
        return 0;
    }
}

// Conversion types 0, 1, 2 and their radios; anything else checks none.
int SizeRadio(int nConvertType)
{
    // Relies on the three size radio ids running consecutively from IDC_VIDEO_SIZE_FULL.
    return nConvertType >= 0 && nConvertType <= 2 ? IDC_VIDEO_SIZE_FULL + nConvertType : 0;
}

} // namespace

CPageVideo::CPageVideo(CSheetOption* pSheet) : COptionPage(pSheet, IDD_OPTIONS_VIDEO, tr("Video")) {}

void CPageVideo::BuildControls()
{
    AddGroupBox(IDC_VIDEO_PROFILE_LABEL, tr("Profile and level:"), QRect(7, 2, 224, 24));
    AddRadio(IDC_VIDEO_MP_ML, tr("&MP@ML"), QRect(14, 12, 50, 10), GroupProfile);
    AddRadio(IDC_VIDEO_MP_LL, tr("MP@&LL"), QRect(78, 12, 50, 10), GroupProfile);
    AddRadio(IDC_VIDEO_SP_ML, tr("&SP@ML"), QRect(142, 12, 50, 10), GroupProfile);

    AddLabel(IDC_VIDEO_BITRATE_LABEL, tr("Video bit r&ate:"), QRect(7, 32, 60, 9));
    QLineEdit* pBitrate = AddEdit(IDC_VIDEO_BITRATE, QRect(68, 30, 44, 13), Qt::AlignRight);
    CUpDown* pBitrateSpin = AddUpDown(IDC_VIDEO_BITRATE_SPIN, QRect(112, 30, 9, 13), pBitrate);
    AddLabel(IDC_VIDEO_BITRATE_UNIT, tr("bps"), QRect(124, 32, 18, 9));
    SetBuddy(IDC_VIDEO_BITRATE_LABEL, IDC_VIDEO_BITRATE);
    AddLabel(IDC_VIDEO_MAX_BITRATE_LABEL, tr("Ma&x"), QRect(7, 47, 58, 9), Qt::AlignRight);
    QLineEdit* pMax = AddEdit(IDC_VIDEO_MAX_BITRATE, QRect(68, 45, 44, 13), Qt::AlignRight);
    CUpDown* pMaxSpin = AddUpDown(IDC_VIDEO_MAX_BITRATE_SPIN, QRect(112, 45, 9, 13), pMax);
    AddLabel(IDC_VIDEO_MAX_BITRATE_UNIT, tr("bps"), QRect(124, 47, 18, 9));
    SetBuddy(IDC_VIDEO_MAX_BITRATE_LABEL, IDC_VIDEO_MAX_BITRATE);
    AddRadio(IDC_VIDEO_CBR, tr("C&BR"), QRect(150, 31, 36, 10), GroupEncodeType);
    AddRadio(IDC_VIDEO_VBR, tr("&VBR"), QRect(190, 31, 36, 10), GroupEncodeType);

    AddGroupBox(IDC_VIDEO_GOP_LABEL, tr("GOP structure:"), QRect(7, 62, 118, 48));
    AddRadio(IDC_VIDEO_GOP_IP, tr("IP (&1)"), QRect(14, 72, 46, 10), GroupGop);
    AddRadio(IDC_VIDEO_GOP_IPP, tr("IPP (&2)"), QRect(14, 84, 46, 10), GroupGop);
    AddRadio(IDC_VIDEO_GOP_IPPP, tr("IPPP (&3)"), QRect(14, 96, 46, 10), GroupGop);
    AddRadio(IDC_VIDEO_GOP_I_FRAME, tr("&I Frame"), QRect(66, 72, 56, 10), GroupGop);
    AddRadio(IDC_VIDEO_GOP_IBBP, tr("I&BBP"), QRect(66, 84, 56, 10), GroupGop);
    AddGroupBox(IDC_VIDEO_GOP_OPTIONS_LABEL, tr("GOP options:"), QRect(129, 62, 102, 48));
    AddCheckBox(IDC_VIDEO_GOP_STREAMING, tr("GOPs for st&reaming"), QRect(135, 74, 94, 10));
    AddCheckBox(IDC_VIDEO_CLOSED_GOP, tr("Closed G&OPs"), QRect(135, 90, 94, 10));

    AddGroupBox(IDC_VIDEO_SIZE_LABEL, tr("Picture size:"), QRect(7, 112, 118, 46));
    // The size radios start with no text; SetPictureSizeTexts writes their dimensions.
    AddRadio(IDC_VIDEO_SIZE_FULL, QString(), QRect(14, 122, 106, 10), GroupSize);
    AddRadio(IDC_VIDEO_SIZE_SIF, QString(), QRect(14, 134, 106, 10), GroupSize);
    AddRadio(IDC_VIDEO_SIZE_HALF_D1, QString(), QRect(14, 146, 106, 10), GroupSize);
    AddGroupBox(IDC_VIDEO_STANDARD_GROUP, tr("Standard:"), QRect(129, 112, 102, 22));
    AddRadio(IDC_VIDEO_NTSC, tr("&NTSC"), QRect(135, 122, 44, 10), GroupStandard);
    AddRadio(IDC_VIDEO_PAL, tr("&PAL"), QRect(183, 122, 44, 10), GroupStandard);
    AddGroupBox(IDC_VIDEO_ASPECT_LABEL, tr("Aspect ratio:"), QRect(129, 136, 102, 22));
    AddRadio(IDC_VIDEO_ASPECT_4_3, tr("&4 : 3"), QRect(135, 146, 44, 10), GroupAspect);
    AddRadio(IDC_VIDEO_ASPECT_16_9, tr("16 : &9"), QRect(183, 146, 44, 10), GroupAspect);
    AddGroupBox(IDC_VIDEO_SOURCE_LABEL, tr("Video source:"), QRect(7, 160, 118, 32));
    AddRadio(IDC_VIDEO_COMPOSITE, tr("&Composite"), QRect(14, 170, 54, 10), GroupSource);
    AddRadio(IDC_VIDEO_SVIDEO, tr("S-Vid&eo"), QRect(70, 170, 52, 10), GroupSource);
    // The YUV radio is created in the source group but kept hidden and disabled, and RefreshPage's
    // source check covers only composite and S-Video.
    QRadioButton* pYuv = AddRadio(IDC_VIDEO_YUV, tr("&YUV"), QRect(14, 181, 54, 10), GroupSource);
    pYuv->hide();
    pYuv->setEnabled(false);
    AddDefaultsAndRestore(178);

    const auto onClick = [this](int nId, auto handler) {
        connect(qobject_cast<QAbstractButton*>(GetDlgItem(nId)), &QAbstractButton::clicked, this, handler);
    };
    // NTSC sends 0 and PAL 1, matching RefreshPage, which checks PAL only for 1.
    onClick(IDC_VIDEO_NTSC, [this] { OnTvSystem(0); });
    onClick(IDC_VIDEO_PAL, [this] { OnTvSystem(1); });
    // n is captured by value, so each size radio sends its own conversion type, 0 to 2.
    for (int n = 0; n <= 2; ++n)
        onClick(IDC_VIDEO_SIZE_FULL + n, [this, n] { OnPictureSize(n); });
    onClick(IDC_VIDEO_CBR, [this] { OnEncodeType(0); });
    onClick(IDC_VIDEO_VBR, [this] { OnEncodeType(1); });
    onClick(IDC_VIDEO_MP_ML, [this] { OnMpMl(); });
    onClick(IDC_VIDEO_MP_LL, [this] { OnMpLl(); });
    onClick(IDC_VIDEO_SP_ML, [this] { OnSpMl(); });
    // Every GOP radio in the table routes its own id to OnGop.
    for (const GopChoice& g : kGopChoices) {
        const int nId = g.nId;
        onClick(nId, [this, nId] { OnGop(nId); });
    }
    // The aspect codes are 2 and 3; RefreshPage checks 4:3 only for 2 and shows 16:9 for anything
    // else.
    onClick(IDC_VIDEO_ASPECT_4_3, [this] { OnAspectRatio(2); });
    onClick(IDC_VIDEO_ASPECT_16_9, [this] { OnAspectRatio(3); });
    onClick(IDC_VIDEO_COMPOSITE, [this] { OnInputSource(0); });
    onClick(IDC_VIDEO_SVIDEO, [this] { OnInputSource(1); });
    onClick(IDC_VIDEO_CLOSED_GOP, [this] { OnClosedGop(); });
    onClick(IDC_VIDEO_GOP_STREAMING, [this] { OnGopStreaming(); });
    connect(pBitrateSpin, &CUpDown::DeltaPos, this, &CPageVideo::OnDeltaPosBitrate);
    connect(pMaxSpin, &CUpDown::DeltaPos, this, &CPageVideo::OnDeltaPosMaxBitrate);
}

const HelpListEntry* CPageVideo::HelpList() const { return kHelpList; }

void CPageVideo::Load(const CaptureParameterSet& set)
{
    m_nTvSystem = set.videoParam.nTvSystem;
    m_nInputSource = set.videoParam.nInputSource;
    const VideoEncodeParameterEx& v = set.video;
    m_nProfileAndLevel = v.nProfileAndLevel;
    m_nEncodeType = v.nEncodeType;
    m_nGopPattern = v.nGopPattern;
    m_nConvertType = v.nConvertType;
    // The bit rates are signed in the set and held unsigned here; ApplyPage casts them back to
    // int32_t.
    m_nBitrate = static_cast<uint32_t>(v.nBitrate);
    m_nMaxBitrate = static_cast<uint32_t>(v.nVbrPeak);
    m_nPictureInterval = v.nPictureInterval;
    m_nPicturePerGop = v.nPicturePerGop;
    m_nClosedGop = v.nClosedGop;
    m_nGopComplete = v.nGopComplete;
    m_nAspectRatio = v.nAspectRatio;
}

void CPageVideo::LoadCurrent() { Load(m_pSheet->m_current); }

void CPageVideo::LoadDefaults()
{
    Load(m_pSheet->m_defaults);
    // Reads the MPEG page's mode at the call. MPEG-1 uses conversion type 1 and 1150000 bps for
    // Video CD or 1500000 otherwise, with a maximum of twice that, for example 3000000.
    if (m_pSheet->m_pageMPEG.m_nMpegMode == 1) {
        m_nConvertType = 1;
        m_nBitrate = m_pSheet->m_pageMPEG.m_nVideoCD ? 1150000 : 1500000;
        m_nMaxBitrate = m_nBitrate * 2;
    }
}

void CPageVideo::OnInitDialog() { RefreshPage(true); }

void CPageVideo::OnSetActive() { RefreshPage(true); }

OptionRules::BitrateContext CPageVideo::BitrateContext() const
{
    // Collects what OptionRules needs for the limits from both pages; it reads m_nBitrate at each
    // call, so the maximum is clamped against the bit rate as it stands.
    OptionRules::BitrateContext c;
    c.nMpegMode = m_pSheet->m_pageMPEG.m_nMpegMode;
    c.nVideoCD = m_pSheet->m_pageMPEG.m_nVideoCD;
    c.nProfileAndLevel = m_nProfileAndLevel;
    c.nConvertType = m_nConvertType;
    c.nEncodeType = m_nEncodeType;
    c.nBitrate = m_nBitrate;
    return c;
}

void CPageVideo::ClampBitrates()
{
    // Each value is clamped on its own, without raising the maximum to the bit rate as
    // UpdateBitrate does.
    m_nBitrate = OptionRules::ClampBitrate(m_nBitrate, false, BitrateContext());
    m_nMaxBitrate = OptionRules::ClampBitrate(m_nMaxBitrate, true, BitrateContext());
}

void CPageVideo::NormalizeGop()
{
    // M and N are passed by pointer, so OptionRules may change them to fit the profile and
    // pattern.
    OptionRules::NormalizeGop(m_nProfileAndLevel, m_nGopPattern, &m_nPictureInterval, &m_nPicturePerGop);
}

void CPageVideo::ModeUpdate(CSheetOption* pSheet)
{
    // MPEG-1 forces conversion type 1, MP@ML (72), CBR (0), no GOP streaming and 4:3 (2); the bit
    // rates and GOP are then fitted in every mode.
    if (pSheet->m_pageMPEG.m_nMpegMode == 1) {
        m_nConvertType = 1;
        m_nProfileAndLevel = 72;
        m_nEncodeType = 0;
        m_nGopComplete = 0;
        m_nAspectRatio = 2;
    }
    ClampBitrates();
    NormalizeGop();
}

void CPageVideo::UpdateBitrate(bool bRedraw)
{
    // Order matters here. The bit rate is clamped first, the maximum is raised to at least that
    // value, and the maximum is then clamped with a context that holds the new bit rate. For
    // example, a bit rate of 4000000 with a maximum of 3000000 gives a maximum of 4000000 before
    // its own clamp.
    m_nBitrate = OptionRules::ClampBitrate(m_nBitrate, false, BitrateContext());
    m_nMaxBitrate = std::max(m_nMaxBitrate, m_nBitrate);
    m_nMaxBitrate = OptionRules::ClampBitrate(m_nMaxBitrate, true, BitrateContext());
    if (!m_bCreated)
        return;
    // Shown as the 32-bit long the encoder's record holds.
    SetDlgItemText(IDC_VIDEO_BITRATE, FormatString(QStringLiteral("%ld"), static_cast<int32_t>(m_nBitrate)));
    SetDlgItemText(IDC_VIDEO_MAX_BITRATE, FormatString(QStringLiteral("%ld"), static_cast<int32_t>(m_nMaxBitrate)));
    // Handlers pass true to redraw at once; RefreshPage passes false.
    if (bRedraw) {
        RedrawDlgItem(IDC_VIDEO_BITRATE);
        RedrawDlgItem(IDC_VIDEO_MAX_BITRATE);
    }
}

void CPageVideo::SetPictureSizeTexts()
{
    // Each text is formatted from the frame size for the current TV system and type, so the labels
    // follow NTSC or PAL; &G, &F and &H are the mnemonics.
    static const char* const kFormats[] = {"%d x %d (&G)", "%d x %d (&F)", "%d x %d (&H)"};
    for (int nType = 0; nType <= 2; ++nType) {
        int nWidth = 0, nHeight = 0;
        GetFrameSize(&nWidth, &nHeight, m_nTvSystem, nType);
        SetDlgItemText(IDC_VIDEO_SIZE_FULL + nType,
                       FormatString(QString::fromLatin1(kFormats[nType]), nWidth, nHeight));
    }
}

void CPageVideo::ApplyEnablingRules()
{
    if (!m_bCreated)
        return;
    // Each control that OptionRules names is enabled from the MPEG page's stream type, Video CD
    // flag and mode together with this page's encode type and profile.
    OptionRules::VideoEnableState state;
    state.nStreamType = m_pSheet->m_pageMPEG.m_nStreamType;
    state.nVideoCD = m_pSheet->m_pageMPEG.m_nVideoCD;
    state.nMpegMode = m_pSheet->m_pageMPEG.m_nMpegMode;
    state.nEncodeType = m_nEncodeType;
    state.nProfileAndLevel = m_nProfileAndLevel;
    for (int nId : OptionRules::VideoRuleControls())
        EnableDlgItem(nId, OptionRules::VideoControlEnabled(nId, state));
}

void CPageVideo::RefreshPage(bool bReEnable)
{
    if (!m_bCreated)
        return;
    CheckDlgButton(IDC_VIDEO_CLOSED_GOP, m_nClosedGop != 0);
    CheckDlgButton(IDC_VIDEO_GOP_STREAMING, m_nGopComplete != 0);
    // PAL is checked only for 1 and VBR only for 1; any other value shows NTSC or CBR.
    CheckRadioButton(IDC_VIDEO_NTSC, IDC_VIDEO_PAL, m_nTvSystem == 1 ? IDC_VIDEO_PAL : IDC_VIDEO_NTSC);
    CheckRadioButton(IDC_VIDEO_CBR, IDC_VIDEO_VBR, m_nEncodeType == 1 ? IDC_VIDEO_VBR : IDC_VIDEO_CBR);
    CheckRadioButton(IDC_VIDEO_ASPECT_4_3, IDC_VIDEO_ASPECT_16_9,
                     m_nAspectRatio == 2 ? IDC_VIDEO_ASPECT_4_3 : IDC_VIDEO_ASPECT_16_9);
    CheckRadioButton(IDC_VIDEO_COMPOSITE, IDC_VIDEO_SVIDEO,
                     m_nInputSource == 0   ? IDC_VIDEO_COMPOSITE
                     : m_nInputSource == 1 ? IDC_VIDEO_SVIDEO
                                           : 0);
    CheckRadioButton(IDC_VIDEO_GOP_IP, IDC_VIDEO_GOP_IBBP, GopRadio(m_nGopPattern, m_nPicturePerGop));
    CheckRadioButton(IDC_VIDEO_MP_ML, IDC_VIDEO_SP_ML, ProfileRadio(m_nProfileAndLevel));
    CheckRadioButton(IDC_VIDEO_SIZE_FULL, IDC_VIDEO_SIZE_HALF_D1, SizeRadio(m_nConvertType));
    // Each bit rate edit takes at most eight digits, so values up to 99999999 can be entered.
    LimitText(IDC_VIDEO_BITRATE, 8);
    LimitText(IDC_VIDEO_MAX_BITRATE, 8);
    // The bit rates are clamped before they are shown, so a plain refresh can change m_nBitrate
    // and m_nMaxBitrate.
    UpdateBitrate(false);
    SetPictureSizeTexts();
    if (bReEnable)
        ApplyEnablingRules();
}

void CPageVideo::OnTvSystem(int nTvSystem)
{
    m_nTvSystem = nTvSystem;
    // Only the size labels change here; ApplyPage derives the frame size from m_nTvSystem.
    SetPictureSizeTexts();
}

void CPageVideo::OnPictureSize(int nConvertType)
{
    m_nConvertType = nConvertType;
    // The bit-rate limits depend on the conversion type, so the rates are refitted.
    UpdateBitrate(true);
}

void CPageVideo::OnEncodeType(int nEncodeType)
{
    m_nEncodeType = nEncodeType;
    ApplyEnablingRules();
}

void CPageVideo::OnMpMl()
{
    m_nProfileAndLevel = 72;
    ApplyEnablingRules();
}

void CPageVideo::OnMpLl()
{
    m_nProfileAndLevel = 74;
    // MP@LL is 352 wide only.
    if (m_nConvertType != 1)
        m_nConvertType = 1;
    // Shows the forced size in the radios without a full refresh, then refits the bit rates and
    // the enabling.
    CheckRadioButton(IDC_VIDEO_SIZE_FULL, IDC_VIDEO_SIZE_HALF_D1, SizeRadio(m_nConvertType));
    UpdateBitrate(false);
    ApplyEnablingRules();
}

void CPageVideo::OnSpMl()
{
    m_nProfileAndLevel = 88;
    // The GOP values are fitted to SP@ML first; a full refresh then updates the GOP radios too.
    NormalizeGop();
    RefreshPage(true);
}

void CPageVideo::OnGop(int nId)
{
    // The table entry with this id sets the pattern, M and N.
    for (const GopChoice& g : kGopChoices) {
        if (g.nId == nId) {
            m_nGopPattern = g.nPattern;
            m_nPictureInterval = g.nM;
            m_nPicturePerGop = g.nN;
        }
    }
    // The chosen values are then fitted to the profile, which may change them.
    NormalizeGop();
    ApplyEnablingRules();
}

void CPageVideo::OnAspectRatio(int nAspect) { m_nAspectRatio = static_cast<int16_t>(nAspect); }

void CPageVideo::OnInputSource(int nSource) { m_nInputSource = nSource; }

void CPageVideo::OnClosedGop() { m_nClosedGop = IsDlgButtonChecked(IDC_VIDEO_CLOSED_GOP) ? 1 : 0; }

void CPageVideo::OnGopStreaming()
{
    m_nGopComplete = IsDlgButtonChecked(IDC_VIDEO_GOP_STREAMING) ? 1 : 0;
    // After the bit rates are refitted, the Audio page reapplies its forced sampling frequency,
    // because that frequency depends on this flag.
    UpdateBitrate(true);
    m_pSheet->m_pageAudio.ModeUpdate(m_pSheet);
}

void CPageVideo::OnKillFocus(int nId)
{
    if (nId == IDC_VIDEO_BITRATE || nId == IDC_VIDEO_MAX_BITRATE)
        OnKillFocusBitrate(nId);
}

void CPageVideo::OnKillFocusBitrate(int nId)
{
    // The text goes through TextToNumber and is stored unsigned; UpdateBitrate then clamps both
    // values and rewrites both edits.
    const auto value = static_cast<uint32_t>(OptionRules::TextToNumber(GetDlgItemText(nId), false));
    if (nId == IDC_VIDEO_BITRATE)
        m_nBitrate = value;
    else if (nId == IDC_VIDEO_MAX_BITRATE)
        m_nMaxBitrate = value;
    else
        return;
    UpdateBitrate(true);
}

void CPageVideo::OnDeltaPosBitrate(int nDelta)
{
    // A non-positive delta raises the rate by 400, and the maximum is reset to double. For
    // example, 1500000 becomes 1500400 with a maximum of 3000800, before clamping.
    if (nDelta <= 0)
        m_nBitrate += 400;
    else
        m_nBitrate -= 400;
    m_nMaxBitrate = m_nBitrate * 2;
    UpdateBitrate(true);
}

void CPageVideo::OnDeltaPosMaxBitrate(int nDelta)
{
    // The same 400 step applies to the maximum alone; UpdateBitrate then keeps it at least equal
    // to the bit rate.
    if (nDelta <= 0)
        m_nMaxBitrate += 400;
    else
        m_nMaxBitrate -= 400;
    UpdateBitrate(true);
}

void CPageVideo::OnOK()
{
    // Both edits are read before either is shown again.
    m_nBitrate = static_cast<uint32_t>(OptionRules::TextToNumber(GetDlgItemText(IDC_VIDEO_BITRATE), false));
    m_nMaxBitrate = static_cast<uint32_t>(OptionRules::TextToNumber(GetDlgItemText(IDC_VIDEO_MAX_BITRATE), false));
    UpdateBitrate(true);
}

void CPageVideo::ApplyPage()
{
    const StudioMode nMode = m_pSheet->MainFrameMode();
    // The TV system and the input source go through VideoAdjust only when they differ from the
    // values it reports.
    if (m_nTvSystem != VideoAdjust().GetTvSystem(nMode))
        VideoAdjust().SetTvSystem(nMode, m_nTvSystem);
    if (m_nInputSource != VideoAdjust().GetInputSource())
        VideoAdjust().SetInputSource(nMode, m_nInputSource);

    const int s = g_nEncoderSession;
    VideoEncodeParameterEx video{};
    // Read-modify-write: fields this page does not hold keep the encoder's values.
    ENC_Get_Video_Encode_Parameter_Ex(s, &video);
    video.nProfileAndLevel = m_nProfileAndLevel;
    video.nGopPattern = m_nGopPattern;
    video.nEncodeType = m_nEncodeType;
    video.nBitrate = static_cast<int32_t>(m_nBitrate);
    video.nVbrPeak = static_cast<int32_t>(m_nMaxBitrate);
    video.nPictureInterval = m_nPictureInterval;
    video.nPicturePerGop = m_nPicturePerGop;
    video.nClosedGop = m_nClosedGop;
    video.nConvertType = m_nConvertType;
    video.nGopComplete = m_nGopComplete;
    video.nAspectRatio = m_nAspectRatio;
    // Width and height start from the encoder's record; GetFrameSize then gets them with the TV
    // system and conversion type before they are stored back as 16-bit values.
    int nWidth = static_cast<uint16_t>(video.nImageWidth);
    int nHeight = static_cast<uint16_t>(video.nImageHeight);
    GetFrameSize(&nWidth, &nHeight, m_nTvSystem, m_nConvertType);
    video.nImageWidth = static_cast<int16_t>(nWidth);
    video.nImageHeight = static_cast<int16_t>(nHeight);
    ENC_Set_Video_Encode_Parameter_Ex(s, &video);
}
