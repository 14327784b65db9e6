/*
 * Each Validate function ANDs every field test of its record into one boolean and passes it to
 * Check, so one bad field turns the whole record into VELTA_ERROR_BAD_PARAM. The functions keep no
 * state and may be called in any order. The two time code helpers read the same byte layout.
 * FramesOfPackedTimecode does no range checks of its own, so IsPackedTimecode is the test to run
 * on a value first.
 */
#include "core/Validate.h"

namespace velta {

namespace {

// Both ends are included: In(v, 0, 255) accepts 0 and 255 and rejects 256.
bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Only 0 and 1 pass; 2 or -1 fail.
bool Flag(int v) { return v == 0 || v == 1; }

int Check(bool ok) { return ok ? VELTA_SUCCESS : VELTA_ERROR_BAD_PARAM; }

} // namespace

// Exactly the fourteen listed rates pass. 448000 is inside ValidateAudioEncode's bitrate range but
// returns false here.
bool IsLayer2Bitrate(int bps)
{
    switch (bps) {
    case 32000:
    case 48000:
    case 56000:
    case 64000:
    case 80000:
    case 96000:
    case 112000:
    case 128000:
    case 160000:
    case 192000:
    case 224000:
    case 256000:
    case 320000:
    case 384000:
        return true;
    default:
        return false;
    }
}

int ValidateVideoParameter(const VideoParameter& p)
{
    return Check(Flag(p.nTvSystem) && Flag(p.nInputSource) && In(p.nBrightness, 0, 255) && In(p.nContrast, -128, 127)
                 && In(p.nHue, -128, 127) && In(p.nSaturation, -128, 127) && Flag(p.nVideoOut));
}

int ValidateAudioParameter(const AudioParameter& p)
{
    // Only these three rates pass; 22050 fails.
    const bool rateOk = p.nSamplingFrequency == 32000 || p.nSamplingFrequency == 44100 || p.nSamplingFrequency == 48000;
    return Check(rateOk && Flag(p.nMute) && In(p.nLeftLevel, 0, 255) && In(p.nRightLevel, 0, 255));
}

int ValidateOverlayParameter(const OverlayParameter& p)
{
    return Check(In(p.nBrightness, 0, 255) && In(p.nContrast, 0, 127) && In(p.nSaturation, 0, 127));
}

int ValidateOverlayRect(const OverlayRect& r)
{
    return Check(In(r.nLeft, 0, 4095) && In(r.nTop, 0, 4095) && In(r.nWidth, 0, 4096) && In(r.nHeight, 0, 4096));
}

int ValidateVideoEncode(const VideoEncodeParameterEx& p)
{
    // Only these three profile-and-level values pass.
    const bool profileOk = p.nProfileAndLevel == 72 || p.nProfileAndLevel == 74 || p.nProfileAndLevel == 88;
    // The sequence header carries the rate in units of 400 bit/s in 18 bits
    // (the all-ones value marks VBR in MPEG-1).
    const int maxRate = 0x3FFFE * 400;
    // maxRate is 262142 × 400 = 104,856,800 bit/s and bounds both rates. nBitrate must also be at
    // least 400, while nVbrPeak may be 0.
    return Check(In(p.nCodingMode, 1, 2) && profileOk && In(p.nConvertType, 0, 2) && In(p.nBitrate, 400, maxRate)
                 && Flag(p.nEncodeType) && Flag(p.nGopPattern) && In(p.nPictureInterval, 1, 3)
                 && In(p.nPicturePerGop, 1, 30) && In(p.nVbrPeak, 0, maxRate) && Flag(p.nClosedGop)
                 && Flag(p.nGopComplete) && In(p.nAspectRatio, 2, 3));
}

// nEmphasis accepts 0, 1 and 3 but not 2. nBitrate is only range-checked here, not matched against
// IsLayer2Bitrate.
int ValidateAudioEncode(const AudioEncodeParameter& p)
{
    // Layer 1 is a valid setting; the board refuses to record it.
    return Check(In(p.nLayer, 1, 2) && Flag(p.nProtection) && In(p.nBitrate, 32000, 448000) && In(p.nChannelNum, 0, 3)
                 && In(p.nModeEx, 0, 3) && Flag(p.nCopyright) && Flag(p.nOriginal)
                 && (p.nEmphasis == 0 || p.nEmphasis == 1 || p.nEmphasis == 3));
}

int ValidateDecAudioParameter(const DecAudioParameter& p)
{
    return Check(Flag(p.nMute) && In(p.nLeftLevel, 0, 255) && In(p.nRightLevel, 0, 255));
}

// Only the TV system flag is checked.
int ValidateDecVideoParameter(const DecVideoParameter& p) { return Check(Flag(p.nTvSystem)); }

bool IsPackedTimecode(int32_t packed, int tvSystem)
{
    // A negative value has a frame byte of 128 or more, which no TV system allows.
    if (packed < 0)
        return false;
    const uint32_t v = static_cast<uint32_t>(packed);
    const uint32_t h = v & 0xFF, m = (v >> 8) & 0xFF, s = (v >> 16) & 0xFF, f = v >> 24;
    // For example, 0x0C1E0A05 gives h=5, m=10, s=30, f=12, which is valid for both systems. A
    // tvSystem of 1 limits frames to 25, and any other value limits them to 30.
    return h <= 23 && m <= 59 && s <= 59 && f < (tvSystem == 1 ? 25u : 30u);
}

int64_t FramesOfPackedTimecode(int32_t packed, int tvSystem)
{
    const uint32_t v = static_cast<uint32_t>(packed);
    const int64_t fps = tvSystem == 1 ? 25 : 30;
    // For example, 0x0C1E0A05 at tvSystem 0 gives ((5·60+10)·60+30)·30+12 = 558912 frames.
    return ((int64_t{v & 0xFF} * 60 + ((v >> 8) & 0xFF)) * 60 + ((v >> 16) & 0xFF)) * fps + (v >> 24);
}

} // namespace velta
