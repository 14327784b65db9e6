// The value rules of the options pages, free of widgets: the capture
// duration and its up-down steps, the video bit-rate limits, the GOP
// structure, the audio choice lists and the enabling tables. The pages apply
// them; keeping them here lets every rule be read and tested on its own.
#pragma once

#include <cstdint>
#include <span>

class QString;

namespace OptionRules {

// ----- capture duration (General page)
struct Duration {
    int nHours = 0;
    int nMinutes = 0;
    int nSeconds = 1;
};

// Hours into 0..9, minutes and seconds into 0..59; all zero becomes 0:00:01.
void NormalizeDuration(Duration* p);

// One up-down step. A negative or zero delta is "up" (the up arrow of an
// up-down control reports -1), a positive delta is "down". Minutes and
// seconds carry into the next unit and borrow from it; the duration stays
// within 0:00:01 .. 9:59:59. Every step ends normalised.
void StepHours(Duration* p, int nDelta);
void StepMinutes(Duration* p, int nDelta);
void StepSeconds(Duration* p, int nDelta);

// The number at the start of an edit's text, as a dialog reads it: leading
// blanks skipped, a minus sign when bSigned, then decimal digits up to the
// first other character. No digits gives 0.
int TextToNumber(const QString& text, bool bSigned);

// ----- video bit rate (Video page)
// What the limits depend on: the MPEG page's mode and Video CD flag and the
// Video page's own choices.
struct BitrateContext {
    int nMpegMode = 2;         // 1 MPEG-1, 2 MPEG-2
    int nVideoCD = 0;          // 1 Video CD
    int nProfileAndLevel = 72; // 72 MP@ML, 74 MP@LL, 88 SP@ML
    int nConvertType = 0;      // 0 720 wide, 1 and 2 352 wide
    int nEncodeType = 0;       // 0 CBR, 1 VBR
    uint32_t nBitrate = 0;     // the (already clamped) bit rate, for a CBR maximum
};

// A bit rate (bits per second) brought onto the 400 bit/s grid and into the
// range the encoder accepts. bMaximum: the value is the VBR maximum, which
// with CBR is always twice the bit rate.
//   MPEG-1: Video CD 1150000, else 1000000..1800000
//   MPEG-2 MP@LL: 2000000..4000000
//   MPEG-2 other profiles: 720 wide 4000000..15000000, 352 wide 2000000..8000000
uint32_t ClampBitrate(uint32_t nValue, bool bMaximum, const BitrateContext& context);

// ----- GOP structure (Video page)
// SP@ML has no B pictures: M 1 and N 2 (patterned) or 1 (I only); other
// profiles keep M within 1..3. N always ends within 1..30.
void NormalizeGop(int nProfileAndLevel, int nGopPattern, int16_t* pnM, int16_t* pnN);

// ----- audio choice lists (Audio page)
std::span<const int> SamplingFrequencies();
// Layer 1 has its own rates; mono (channel mode 1) stops at 192 kbit/s.
std::span<const int> AudioBitrates(int nLayer, int nChannelMode);
// The index to select for *pnValue; a value the list lacks selects the last
// entry and becomes its value. -1 for an empty list.
int SelectListValue(std::span<const int> values, int* pnValue);

// ----- enabling tables
// Video page. A: the stream type carries video (not 1); V: Video CD;
// M2: MPEG-2; VBR: encode type 1.
struct VideoEnableState {
    int nStreamType = 16;
    int nVideoCD = 0;
    int nMpegMode = 2;
    int nEncodeType = 0;
    int nProfileAndLevel = 72;
};
// The controls the Video page enables and disables, in table order.
std::span<const int> VideoRuleControls();
bool VideoControlEnabled(int nControlId, const VideoEnableState& state);

// Audio page. T: the stream type; V: Video CD; S: GOPs for streaming;
// P: MPEG audio (format 0).
struct AudioEnableState {
    int nStreamType = 16;
    int nVideoCD = 0;
    int nGopComplete = 0;
    int nAudioFormat = 0;
};
std::span<const int> AudioRuleControls();
bool AudioControlEnabled(int nControlId, const AudioEnableState& state);

// General page: the ten controls of the capture duration, enabled only when
// a duration is used (time-enabled) and batch capture does not set it.
std::span<const int> DurationControls();
bool DurationControlsEnabled(int nTimeEnabled, int nBatchCapture);

} // namespace OptionRules
