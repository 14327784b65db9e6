/*
 * Holds the options pages' value rules as free functions over plain structs and integers. The
 * duration steps share NormalizeDuration as their last step. ClampBitrate snaps a rate to a 400
 * bit/s grid, then limits it by the MPEG mode. The choice lists and enabling tables are constant
 * arrays that the pages walk, asking the matching *Enabled function about each control id in turn.
 */
#include "capture/OptionRules.h"

#include "res/ResourceIds.h"

#include <QString>

#include <algorithm>
#include <array>
#include <limits>

namespace OptionRules {

void NormalizeDuration(Duration* p)
{
    // Out-of-range fields are clamped one by one, with no carrying: 0:75:00 becomes 0:59:00.
    p->nHours = std::clamp(p->nHours, 0, 9);
    p->nMinutes = std::clamp(p->nMinutes, 0, 59);
    p->nSeconds = std::clamp(p->nSeconds, 0, 59);
    if (p->nHours == 0 && p->nMinutes == 0 && p->nSeconds == 0)
        p->nSeconds = 1;
}

void StepHours(Duration* p, int nDelta)
{
    // Hours neither carry nor borrow; they stop at 9 and at 0.
    if (nDelta <= 0)
        p->nHours = std::min(p->nHours + 1, 9);
    else
        p->nHours = std::max(p->nHours - 1, 0);
    NormalizeDuration(p);
}

void StepMinutes(Duration* p, int nDelta)
{
    if (nDelta <= 0) {
        // Up from 1:59 carries into 2:00; at 9:59 the minutes stay at 59.
        if (++p->nMinutes > 59) {
            if (p->nHours >= 9) {
                p->nMinutes = 59;
            } else {
                p->nMinutes = 0;
                ++p->nHours;
            }
        }
    } else if (--p->nMinutes < 0) {
        // Down from 0:00 minutes stays at 0 minutes; if the seconds are 0 too, the final
        // normalisation gives 0:00:01.
        if (p->nHours <= 0) {
            p->nMinutes = 0;
        } else {
            p->nMinutes = 59;
            --p->nHours;
        }
    }
    NormalizeDuration(p);
}

void StepSeconds(Duration* p, int nDelta)
{
    if (nDelta <= 0) {
        if (++p->nSeconds > 59) {
            // Up stops only at 9:59:59; otherwise 0:59:59 becomes 1:00:00, carrying through both
            // units.
            if (p->nMinutes >= 59 && p->nHours >= 9) {
                p->nSeconds = 59;
            } else {
                p->nSeconds = 0;
                if (++p->nMinutes > 59) {
                    p->nMinutes = 0;
                    ++p->nHours;
                }
            }
        }
    } else {
        --p->nSeconds;
        // The down step refuses to reach 0:00:00, so 0:00:01 stays where it is.
        if (p->nSeconds == 0 && p->nMinutes == 0 && p->nHours == 0) {
            p->nSeconds = 1;
        } else if (p->nSeconds < 0) {
            // A borrow from a larger unit: 1:00:00 down becomes 0:59:59.
            p->nSeconds = 59;
            if (--p->nMinutes < 0) {
                p->nMinutes = 59;
                --p->nHours;
            }
        }
    }
    NormalizeDuration(p);
}

int TextToNumber(const QString& text, bool bSigned)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    // "  42x" reads as 42; a sign before the blanks, as in "- 5", stops the scan and gives 0.
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool bNegative = false;
    // Without bSigned a leading minus stops the digits, so "-12" reads as 0.
    if (bSigned && i < n && text[i] == u'-') {
        bNegative = true;
        ++i;
    }
    long long value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // The running value is capped at INT_MAX after each digit, so a long run of digits
        // saturates instead of overflowing; a negative result is then at least -INT_MAX.
        value = std::min<long long>(value, std::numeric_limits<int>::max());
    }
    return static_cast<int>(bNegative ? -value : value);
}

uint32_t ClampBitrate(uint32_t nValue, bool bMaximum, const BitrateContext& c)
{
    // Truncated down to the grid: 1234567 becomes 1234400, which MPEG-1 without Video CD then
    // keeps, as it lies within 1000000..1800000.
    uint64_t v = (nValue / 400u) * 400u;
    if (bMaximum && c.nEncodeType == 0)
        v = uint64_t(c.nBitrate) * 2u;
    const auto limit = [&v](uint64_t lo, uint64_t hi) { v = std::clamp(v, lo, hi); };
    if (c.nMpegMode == 1) {
        // Video CD fixes the rate at 1150000 whatever was entered or doubled.
        if (c.nVideoCD)
            v = 1150000;
        else
            limit(1000000, 1800000);
    } else if (c.nMpegMode == 2) {
        // MP@LL is tested before the convert type, so its 2000000..4000000 range holds for any
        // picture width.
        if (c.nProfileAndLevel == 74)
            limit(2000000, 4000000);
        else if (c.nConvertType == 0)
            limit(4000000, 15000000);
        else
            limit(2000000, 8000000);
    }
    // Only a mode outside 1 and 2 leaves the value unlimited; twice a huge
    // bit rate then saturates rather than wrapping to a small one.
    return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFFu / 400u * 400u));
}

void NormalizeGop(int nProfileAndLevel, int nGopPattern, int16_t* pnM, int16_t* pnN)
{
    // For SP@ML, M is forced to 1; patterns other than 0 and 1 keep the given N, which is then
    // only clamped.
    if (nProfileAndLevel == 88) {
        *pnM = 1;
        if (nGopPattern == 1)
            *pnN = 2;
        else if (nGopPattern == 0)
            *pnN = 1;
    } else {
        *pnM = std::clamp<int16_t>(*pnM, 1, 3);
    }
    *pnN = std::clamp<int16_t>(*pnN, 1, 30);
}

namespace {

constexpr std::array<int, 3> kSampling{32000, 44100, 48000};
constexpr std::array<int, 11> kLayer1Rates{128000, 160000, 192000, 224000, 256000, 288000,
                                           320000, 352000, 384000, 416000, 448000};
constexpr std::array<int, 3> kMonoRates{128000, 160000, 192000};
constexpr std::array<int, 7> kRates{128000, 160000, 192000, 224000, 256000, 320000, 384000};

} // namespace

// The arrays are constant and static, so the returned spans stay valid for the life of the
// program.
std::span<const int> SamplingFrequencies() { return kSampling; }

std::span<const int> AudioBitrates(int nLayer, int nChannelMode)
{
    if (nLayer == 1)
        return kLayer1Rates;
    if (nChannelMode == 1)
        return kMonoRates;
    return kRates;
}

int SelectListValue(std::span<const int> values, int* pnValue)
{
    if (values.empty())
        return -1;
    // A duplicate value selects its first occurrence.
    const auto it = std::find(values.begin(), values.end(), *pnValue);
    if (it != values.end())
        return static_cast<int>(it - values.begin());
    *pnValue = values.back();
    return static_cast<int>(values.size()) - 1;
}

namespace {

constexpr std::array<int, 39> kVideoRuleControls{
    // A and not V
    IDC_VIDEO_VBR,
    IDC_VIDEO_BITRATE,
    IDC_VIDEO_BITRATE_SPIN,
    IDC_VIDEO_BITRATE_UNIT,
    // A and not V and VBR
    IDC_VIDEO_MAX_BITRATE_LABEL,
    IDC_VIDEO_MAX_BITRATE,
    IDC_VIDEO_MAX_BITRATE_SPIN,
    IDC_VIDEO_MAX_BITRATE_UNIT,
    // A and M2
    IDC_VIDEO_PROFILE_LABEL,
    IDC_VIDEO_MP_ML,
    IDC_VIDEO_MP_LL,
    IDC_VIDEO_SP_ML,
    IDC_VIDEO_ASPECT_LABEL,
    IDC_VIDEO_ASPECT_4_3,
    IDC_VIDEO_ASPECT_16_9,
    IDC_VIDEO_GOP_STREAMING,
    // A and M2 and not MP@LL
    IDC_VIDEO_SIZE_FULL,
    IDC_VIDEO_SIZE_HALF_D1,
    // A and not SP@ML
    IDC_VIDEO_GOP_IPP,
    IDC_VIDEO_GOP_IPPP,
    IDC_VIDEO_GOP_IBBP,
    // A
    IDC_VIDEO_CBR,
    IDC_VIDEO_BITRATE_LABEL,
    IDC_VIDEO_SIZE_LABEL,
    IDC_VIDEO_NTSC,
    IDC_VIDEO_STANDARD_GROUP,
    IDC_VIDEO_GOP_LABEL,
    IDC_VIDEO_PAL,
    IDC_VIDEO_GOP_IP,
    IDC_VIDEO_GOP_I_FRAME,
    IDC_VIDEO_SIZE_SIF,
    IDC_VIDEO_GOP_OPTIONS_LABEL,
    IDC_VIDEO_CLOSED_GOP,
    IDC_VIDEO_SOURCE_LABEL,
    IDC_VIDEO_COMPOSITE,
    IDC_VIDEO_SVIDEO,
    IDC_OPTIONS_DEFAULTS,
    IDC_OPTIONS_RESTORE,
    // never
    IDC_VIDEO_YUV,
};
// A list shorter than the declared 39 would be zero-filled, and this check would then fail to
// compile.
static_assert(std::ranges::find(kVideoRuleControls, 0) == kVideoRuleControls.end(), "every entry named");

} // namespace

std::span<const int> VideoRuleControls() { return kVideoRuleControls; }

bool VideoControlEnabled(int nControlId, const VideoEnableState& s)
{
    const bool A = s.nStreamType != 1;
    const bool V = s.nVideoCD != 0;
    // Any mode other than 1 counts as MPEG-2 here.
    const bool M2 = s.nMpegMode != 1;
    const bool VBR = s.nEncodeType == 1;
    switch (nControlId) {
    case IDC_VIDEO_VBR:
    case IDC_VIDEO_BITRATE:
    case IDC_VIDEO_BITRATE_SPIN:
    case IDC_VIDEO_BITRATE_UNIT:
        return A && !V;
    case IDC_VIDEO_MAX_BITRATE_LABEL:
    case IDC_VIDEO_MAX_BITRATE:
    case IDC_VIDEO_MAX_BITRATE_SPIN:
    case IDC_VIDEO_MAX_BITRATE_UNIT:
        return A && !V && VBR;
    case IDC_VIDEO_PROFILE_LABEL:
    case IDC_VIDEO_MP_ML:
    case IDC_VIDEO_MP_LL:
    case IDC_VIDEO_SP_ML:
    case IDC_VIDEO_ASPECT_LABEL:
    case IDC_VIDEO_ASPECT_4_3:
    case IDC_VIDEO_ASPECT_16_9:
    case IDC_VIDEO_GOP_STREAMING:
        return A && M2;
    case IDC_VIDEO_SIZE_FULL:
    case IDC_VIDEO_SIZE_HALF_D1:
        return A && M2 && s.nProfileAndLevel != 74;
    case IDC_VIDEO_GOP_IPP:
    case IDC_VIDEO_GOP_IPPP:
    case IDC_VIDEO_GOP_IBBP:
        // These GOP patterns depend on the profile alone and not on the MPEG mode.
        return A && s.nProfileAndLevel != 88;
    case IDC_VIDEO_YUV:
        return false;
    // Unlisted ids, including the listed A group and any unknown id, follow A alone.
    default:
        return A;
    }
}

namespace {

constexpr std::array<int, 20> kAudioRuleControls{
    IDC_AUDIO_PCM_STEREO,     IDC_AUDIO_PCM_MONO,      IDC_AUDIO_LAYER2,
    IDC_AUDIO_FORMAT_LABEL,   IDC_OPTIONS_DEFAULTS,    IDC_OPTIONS_RESTORE,
    IDC_AUDIO_STEREO,         IDC_AUDIO_JOINT,         IDC_AUDIO_DUAL,
    IDC_AUDIO_CHANNEL_LABEL,  IDC_AUDIO_CRC,           IDC_AUDIO_ORIGINAL,
    IDC_AUDIO_COPYRIGHT,      IDC_AUDIO_MONO,          IDC_AUDIO_BITRATE,
    IDC_AUDIO_BITRATE_LABEL,  IDC_AUDIO_BITRATE_UNIT,  IDC_AUDIO_SAMPLING,
    IDC_AUDIO_SAMPLING_LABEL, IDC_AUDIO_SAMPLING_UNIT,
};
static_assert(std::ranges::find(kAudioRuleControls, 0) == kAudioRuleControls.end(), "every entry named");

} // namespace

std::span<const int> AudioRuleControls() { return kAudioRuleControls; }

bool AudioControlEnabled(int nControlId, const AudioEnableState& s)
{
    const bool notVideoOnly = s.nStreamType != 2;
    const bool V = s.nVideoCD != 0;
    const bool S = s.nGopComplete != 0;
    const bool P = s.nAudioFormat == 0;
    switch (nControlId) {
    case IDC_AUDIO_PCM_STEREO:
    case IDC_AUDIO_PCM_MONO:
        // The PCM formats are also off for stream type 16, which the other audio rules do not
        // single out.
        return s.nStreamType != 2 && s.nStreamType != 16;
    case IDC_AUDIO_LAYER2:
    case IDC_AUDIO_FORMAT_LABEL:
    case IDC_OPTIONS_DEFAULTS:
    case IDC_OPTIONS_RESTORE:
        return notVideoOnly;
    case IDC_AUDIO_STEREO:
    case IDC_AUDIO_JOINT:
    case IDC_AUDIO_DUAL:
    case IDC_AUDIO_CHANNEL_LABEL:
    case IDC_AUDIO_CRC:
    case IDC_AUDIO_ORIGINAL:
    case IDC_AUDIO_COPYRIGHT:
        return notVideoOnly && P;
    case IDC_AUDIO_MONO:
    case IDC_AUDIO_BITRATE:
    case IDC_AUDIO_BITRATE_LABEL:
    case IDC_AUDIO_BITRATE_UNIT:
        return notVideoOnly && P && !V;
    case IDC_AUDIO_SAMPLING:
    case IDC_AUDIO_SAMPLING_LABEL:
    case IDC_AUDIO_SAMPLING_UNIT:
        // Sampling depends on Video CD and streaming GOPs but not on the audio format.
        return notVideoOnly && !V && !S;
    default:
        // Ids outside the table are always enabled.
        return true;
    }
}

namespace {

constexpr std::array<int, 10> kDurationControls{
    IDC_GENERAL_DURATION_LABEL, IDC_GENERAL_SECONDS_LABEL, IDC_GENERAL_MINUTES_LABEL, IDC_GENERAL_HOURS_LABEL,
    IDC_GENERAL_SECONDS_SPIN,   IDC_GENERAL_MINUTES_SPIN,  IDC_GENERAL_HOURS_SPIN,    IDC_GENERAL_SECONDS,
    IDC_GENERAL_MINUTES,        IDC_GENERAL_HOURS,
};

} // namespace

std::span<const int> DurationControls() { return kDurationControls; }

// Any nonzero value counts as set for both flags.
bool DurationControlsEnabled(int nTimeEnabled, int nBatchCapture) { return nTimeEnabled != 0 && nBatchCapture == 0; }

} // namespace OptionRules
