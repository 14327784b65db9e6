/*
 * Edits the capture duration, the board's video output and the main window's display and batch
 * choices, all held as int members. Load splits the set's record time into hours, minutes and
 * seconds. The edits, up-downs and kill-focus handlers change those three, and each change passes
 * through NormalizeDuration, which lets OptionRules fit them and rewrites the edits. OnOK reads
 * the edits' text once more, and ApplyPage sends the total seconds and the video output to the
 * encoder. The duration controls are enabled from the enable-duration and batch-capture flags.
 */
#include "capture/PageGeneral.h"

#include "capture/OptionRules.h"
#include "capture/SheetOption.h"
#include "device/Sessions.h"
#include "device/VideoAdjust.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include "VeltaApi.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

// Maps each control id to its help topic; the zero pair ends the list.
const HelpListEntry kHelpList[] = {
    {IDC_GENERAL_SECONDS, HelpTopicOfControl(IDC_GENERAL_SECONDS)},
    {IDC_GENERAL_MINUTES, HelpTopicOfControl(IDC_GENERAL_MINUTES)},
    {IDC_GENERAL_HOURS, HelpTopicOfControl(IDC_GENERAL_HOURS)},
    {IDC_GENERAL_VIDEO_OUTPUT, HelpTopicOfControl(IDC_GENERAL_VIDEO_OUTPUT)},
    {IDC_GENERAL_ENABLE_DURATION, HelpTopicOfControl(IDC_GENERAL_ENABLE_DURATION)},
    {IDC_GENERAL_INTEGRATED, HelpTopicOfControl(IDC_GENERAL_INTEGRATED)},
    {IDC_GENERAL_SEPARATE, HelpTopicOfControl(IDC_GENERAL_SEPARATE)},
    {IDC_GENERAL_NO_VIDEO, HelpTopicOfControl(IDC_GENERAL_NO_VIDEO)},
    {IDC_GENERAL_BATCH_CAPTURE, HelpTopicOfControl(IDC_GENERAL_BATCH_CAPTURE)},
    {IDC_GENERAL_SHOW_DECK_CONTROL, HelpTopicOfControl(IDC_GENERAL_SHOW_DECK_CONTROL)},
    {IDC_OPTIONS_DEFAULTS, HelpTopicOfControl(IDC_OPTIONS_DEFAULTS)},
    {IDC_OPTIONS_RESTORE, HelpTopicOfControl(IDC_OPTIONS_RESTORE)},
    {0, 0},
};

} // namespace

CPageGeneral::CPageGeneral(CSheetOption* pSheet) : COptionPage(pSheet, IDD_OPTIONS_GENERAL, tr("General")) {}

void CPageGeneral::BuildControls()
{
    AddGroupBox(IDC_STATIC, QString(), QRect(7, 4, 224, 62));
    AddLabel(IDC_GENERAL_DURATION_LABEL, tr("Capture Duration Time:"), QRect(14, 12, 150, 9));
    // One row per duration field: the edit, spin and label ids and the x position. QT_TR_NOOP only
    // marks the label for translation, and tr translates it inside the loop.
    const struct {
        int nEdit, nSpin, nLabel, x;
        const char* pszLabel;
    } fields[] = {
        {IDC_GENERAL_HOURS, IDC_GENERAL_HOURS_SPIN, IDC_GENERAL_HOURS_LABEL, 14, QT_TR_NOOP("&Hours")},
        {IDC_GENERAL_MINUTES, IDC_GENERAL_MINUTES_SPIN, IDC_GENERAL_MINUTES_LABEL, 86, QT_TR_NOOP("&Minutes")},
        {IDC_GENERAL_SECONDS, IDC_GENERAL_SECONDS_SPIN, IDC_GENERAL_SECONDS_LABEL, 158, QT_TR_NOOP("&Seconds")},
    };
    for (const auto& f : fields) {
        // The label comes first so that its mnemonic reaches the edit.
        QLineEdit* pEdit = AddEdit(f.nEdit, QRect(f.x, 25, 20, 13), Qt::AlignRight);
        // The spin sits just right of its edit, at x + 20, and is tied to that edit.
        CUpDown* pSpin = AddUpDown(f.nSpin, QRect(f.x + 20, 25, 9, 13), pEdit);
        AddLabel(f.nLabel, tr(f.pszLabel), QRect(f.x + 32, 27, 38, 9));
        SetBuddy(f.nLabel, f.nEdit);
        const int nSpin = f.nSpin;
        // nSpin is copied into the lambda so each spin keeps its own id; any spin other than hours
        // or minutes goes to the seconds handler.
        connect(pSpin, &CUpDown::DeltaPos, this, [this, nSpin](int nDelta) {
            if (nSpin == IDC_GENERAL_HOURS_SPIN)
                OnDeltaPosHours(nDelta);
            else if (nSpin == IDC_GENERAL_MINUTES_SPIN)
                OnDeltaPosMinutes(nDelta);
            else
                OnDeltaPosSeconds(nDelta);
        });
    }
    AddCheckBox(IDC_GENERAL_ENABLE_DURATION, tr("Enable &capture duration"), QRect(14, 47, 200, 10));

    AddGroupBox(IDC_STATIC, QString(), QRect(7, 72, 224, 96));
    AddCheckBox(IDC_GENERAL_VIDEO_OUTPUT, tr("Enable &video output"), QRect(14, 80, 200, 10));
    // One choice of three: two check boxes let "integrated" and "no video"
    // be ticked together.
    constexpr int kVideoChoice = 1;
    // All three radios share the group kVideoChoice.
    AddRadio(IDC_GENERAL_INTEGRATED, tr("&Integrated video window"), QRect(14, 94, 200, 10), kVideoChoice);
    AddRadio(IDC_GENERAL_SEPARATE, tr("Se&parate video window"), QRect(14, 107, 200, 10), kVideoChoice);
    AddRadio(IDC_GENERAL_NO_VIDEO, tr("Do &not display video"), QRect(14, 120, 200, 10), kVideoChoice);
    AddCheckBox(IDC_GENERAL_BATCH_CAPTURE, tr("Use &batch capture"), QRect(14, 136, 200, 10));
    AddCheckBox(IDC_GENERAL_SHOW_DECK_CONTROL, tr("Show deck &control"), QRect(14, 150, 200, 10));
    AddDefaultsAndRestore(178);

    // Takes a member-function pointer, so each button calls its own handler, which then reads that
    // button's state.
    const auto onClick = [this](int nId, void (CPageGeneral::*handler)()) {
        connect(qobject_cast<QAbstractButton*>(GetDlgItem(nId)), &QAbstractButton::clicked, this, handler);
    };
    onClick(IDC_GENERAL_ENABLE_DURATION, &CPageGeneral::OnEnableDuration);
    onClick(IDC_GENERAL_VIDEO_OUTPUT, &CPageGeneral::OnVideoOutput);
    onClick(IDC_GENERAL_INTEGRATED, &CPageGeneral::OnIntegrated);
    onClick(IDC_GENERAL_SEPARATE, &CPageGeneral::OnSeparate);
    onClick(IDC_GENERAL_NO_VIDEO, &CPageGeneral::OnNoVideo);
    onClick(IDC_GENERAL_BATCH_CAPTURE, &CPageGeneral::OnBatchCapture);
    onClick(IDC_GENERAL_SHOW_DECK_CONTROL, &CPageGeneral::OnShowDeckControl);
}

const HelpListEntry* CPageGeneral::HelpList() const { return kHelpList; }

void CPageGeneral::Load(const CaptureParameterSet& set)
{
    // nRecordTime is in seconds: 3725 gives 3725 / 3600 = 1 hour, (3725 % 3600) / 60 = 2 minutes
    // and 3725 % 60 = 5 seconds.
    m_nHours = set.nRecordTime / 3600;
    m_nMinutes = (set.nRecordTime % 3600) / 60;
    m_nSeconds = set.nRecordTime % 60;
    m_nTimeEnabled = set.nTimeEnabled;
    m_nVideoOut = set.videoParam.nVideoOut;
    m_bIntegrated = set.bIntegrated;
    m_bShowVideo = set.bShowVideo;
    m_bBatchCapture = set.bBatchCapture;
    m_bShowDeckControl = set.bShowDeckControl;
}

void CPageGeneral::LoadCurrent() { Load(m_pSheet->m_current); }

void CPageGeneral::LoadDefaults() { Load(m_pSheet->m_defaults); }

void CPageGeneral::OnInitDialog() { RefreshPage(true); }

void CPageGeneral::OnSetActive() { RefreshPage(true); }

void CPageGeneral::RefreshPage(bool bReEnable)
{
    if (!m_bCreated)
        return;
    // Each edit takes at most two characters, the width that ShowDuration writes.
    LimitText(IDC_GENERAL_HOURS, 2);
    LimitText(IDC_GENERAL_MINUTES, 2);
    LimitText(IDC_GENERAL_SECONDS, 2);
    // Normalizing here also writes the three edits.
    NormalizeDuration();
    CheckDlgButton(IDC_GENERAL_ENABLE_DURATION, m_nTimeEnabled != 0);
    CheckDlgButton(IDC_GENERAL_VIDEO_OUTPUT, m_nVideoOut != 0);
    // No video wins whenever m_bShowVideo is 0, whatever m_bIntegrated holds; otherwise
    // m_bIntegrated picks integrated or separate.
    CheckDlgButton(!m_bShowVideo   ? IDC_GENERAL_NO_VIDEO
                   : m_bIntegrated ? IDC_GENERAL_INTEGRATED
                                   : IDC_GENERAL_SEPARATE,
                   true);
    CheckDlgButton(IDC_GENERAL_BATCH_CAPTURE, m_bBatchCapture != 0);
    CheckDlgButton(IDC_GENERAL_SHOW_DECK_CONTROL, m_bShowDeckControl != 0);
    if (bReEnable)
        EnableDurationControls();
}

void CPageGeneral::NormalizeDuration()
{
    // OptionRules works on a Duration copy; the results go back into the members and then into the
    // edits.
    OptionRules::Duration d{m_nHours, m_nMinutes, m_nSeconds};
    OptionRules::NormalizeDuration(&d);
    m_nHours = d.nHours;
    m_nMinutes = d.nMinutes;
    m_nSeconds = d.nSeconds;
    ShowDuration();
}

void CPageGeneral::ShowDuration()
{
    if (!m_bCreated)
        return;
    // The zero padding turns 5 into "05".
    SetDlgItemText(IDC_GENERAL_HOURS, FormatString(QStringLiteral("%02d"), m_nHours));
    SetDlgItemText(IDC_GENERAL_MINUTES, FormatString(QStringLiteral("%02d"), m_nMinutes));
    SetDlgItemText(IDC_GENERAL_SECONDS, FormatString(QStringLiteral("%02d"), m_nSeconds));
}

void CPageGeneral::EnableDurationControls()
{
    // A single flag, computed from the enable-duration and batch-capture values, enables or
    // disables every control listed by OptionRules::DurationControls.
    const bool bEnable = OptionRules::DurationControlsEnabled(m_nTimeEnabled, m_bBatchCapture);
    for (int nId : OptionRules::DurationControls())
        EnableDlgItem(nId, bEnable);
}

void CPageGeneral::OnEnableDuration()
{
    // The member is updated before EnableDurationControls runs, so the rule sees the new state;
    // OnBatchCapture works the same way.
    m_nTimeEnabled = IsDlgButtonChecked(IDC_GENERAL_ENABLE_DURATION) ? 1 : 0;
    EnableDurationControls();
}

void CPageGeneral::OnBatchCapture()
{
    m_bBatchCapture = IsDlgButtonChecked(IDC_GENERAL_BATCH_CAPTURE) ? 1 : 0;
    EnableDurationControls();
}

void CPageGeneral::OnVideoOutput() { m_nVideoOut = IsDlgButtonChecked(IDC_GENERAL_VIDEO_OUTPUT) ? 1 : 0; }

// The choice is kept in the two values it always had: integrated and show
// video. "No video" leaves the layout the video had, for when it comes back.
void CPageGeneral::OnIntegrated()
{
    m_bIntegrated = 1;
    m_bShowVideo = 1;
}

void CPageGeneral::OnSeparate()
{
    m_bIntegrated = 0;
    m_bShowVideo = 1;
}

void CPageGeneral::OnNoVideo() { m_bShowVideo = 0; }

void CPageGeneral::OnShowDeckControl()
{
    m_bShowDeckControl = IsDlgButtonChecked(IDC_GENERAL_SHOW_DECK_CONTROL) ? 1 : 0;
}

namespace {

// Step is a compile-time function pointer, so each up-down gets its own instantiation. Step
// receives the whole Duration, so all three fields are written back.
template <void (*Step)(OptionRules::Duration*, int)>
void StepDuration(int* pnHours, int* pnMinutes, int* pnSeconds, int nDelta)
{
    OptionRules::Duration d{*pnHours, *pnMinutes, *pnSeconds};
    Step(&d, nDelta);
    *pnHours = d.nHours;
    *pnMinutes = d.nMinutes;
    *pnSeconds = d.nSeconds;
}

} // namespace

void CPageGeneral::OnDeltaPosHours(int nDelta)
{
    StepDuration<OptionRules::StepHours>(&m_nHours, &m_nMinutes, &m_nSeconds, nDelta);
    // The stepped values are then fitted by NormalizeDuration and shown; the minutes and seconds
    // handlers work the same way.
    NormalizeDuration();
}

void CPageGeneral::OnDeltaPosMinutes(int nDelta)
{
    StepDuration<OptionRules::StepMinutes>(&m_nHours, &m_nMinutes, &m_nSeconds, nDelta);
    NormalizeDuration();
}

void CPageGeneral::OnDeltaPosSeconds(int nDelta)
{
    StepDuration<OptionRules::StepSeconds>(&m_nHours, &m_nMinutes, &m_nSeconds, nDelta);
    NormalizeDuration();
}

void CPageGeneral::OnKillFocus(int nId)
{
    if (nId == IDC_GENERAL_HOURS || nId == IDC_GENERAL_MINUTES || nId == IDC_GENERAL_SECONDS)
        OnKillFocusTime(nId);
}

void CPageGeneral::OnKillFocusTime(int nId)
{
    // The number is read from the edit that lost focus. An unknown id returns before
    // NormalizeDuration, so no member changes.
    const int nValue = OptionRules::TextToNumber(GetDlgItemText(nId), true);
    if (nId == IDC_GENERAL_HOURS)
        m_nHours = nValue;
    else if (nId == IDC_GENERAL_MINUTES)
        m_nMinutes = nValue;
    else if (nId == IDC_GENERAL_SECONDS)
        m_nSeconds = nValue;
    else
        return;
    NormalizeDuration();
}

void CPageGeneral::OnOK()
{
    // All three edits are read whether or not their kill-focus handler ran, and are then fitted
    // together.
    m_nHours = OptionRules::TextToNumber(GetDlgItemText(IDC_GENERAL_HOURS), true);
    m_nMinutes = OptionRules::TextToNumber(GetDlgItemText(IDC_GENERAL_MINUTES), true);
    m_nSeconds = OptionRules::TextToNumber(GetDlgItemText(IDC_GENERAL_SECONDS), true);
    NormalizeDuration();
}

void CPageGeneral::ApplyPage()
{
    const int s = g_nEncoderSession;
    // Sent as total seconds together with the enable flag: 1:02:05 gives 3600 + 120 + 5 = 3725.
    ENC_Set_Record_Time(s, m_nHours * 3600 + m_nMinutes * 60 + m_nSeconds, m_nTimeEnabled);
    VideoParameter videoParam{};
    ENC_Get_Video_Parameter(s, &videoParam);
    // The video output goes through VideoAdjust only when it differs from the encoder's current
    // value.
    if (videoParam.nVideoOut != m_nVideoOut)
        VideoAdjust().SetVideoOut(m_pSheet->MainFrameMode(), m_nVideoOut);
}
