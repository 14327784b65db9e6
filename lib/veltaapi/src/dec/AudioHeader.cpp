/*
 * Decodes the 4-byte MPEG audio frame header, including each frame's length in bytes, and checks
 * that frames follow one another. IsAudioFrameRun parses a header at each position and steps by
 * the computed length, so the length formulas decide where every later header is looked for.
 */
#include "dec/AudioHeader.h"

namespace velta::dec {
namespace {

// kbit/s by [table][index]; tables: MPEG-1 layer I, II, III, MPEG-2 LSF layer I, II/III.
constexpr int kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
constexpr int kSamplingFrequencies[3] = {44100, 48000, 32000};

} // namespace

std::optional<AudioFrameHeader> ParseAudioFrameHeader(std::span<const uint8_t> p)
{
    if (p.size() < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int nVersion = (p[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 "2.5" (not MPEG)
    const int nLayerBits = (p[1] >> 1) & 3;
    const int nRateIndex = p[2] >> 4;
    const int nFreqIndex = (p[2] >> 2) & 3;
    const int nEmphasis = p[3] & 3;
    // Rate indices 0 and 15 map to 0 in kBitRates and frequency index 3 has no entry, so a frame
    // length could not be computed from them.
    if ((nVersion != 3 && nVersion != 2) || nLayerBits == 0 || nRateIndex == 0 || nRateIndex == 15 || nFreqIndex == 3
        || nEmphasis == 2)
        return std::nullopt;

    AudioFrameHeader h;
    h.bLowSamplingFrequency = nVersion == 2;
    h.nLayer = 4 - nLayerBits;
    h.bCrc = (p[1] & 1) == 0;
    const int nTable = h.bLowSamplingFrequency ? (h.nLayer == 1 ? 3 : 4) : h.nLayer - 1;
    h.nBitRate = kBitRates[nTable][nRateIndex] * 1000;
    // The extension halves the rate, so index 0 gives 22050 Hz instead of 44100.
    h.nSamplingFrequency = kSamplingFrequencies[nFreqIndex] >> (h.bLowSamplingFrequency ? 1 : 0);
    const bool bPadding = (p[2] >> 1) & 1;
    h.nMode = p[3] >> 6;
    h.bCopyright = (p[3] >> 3) & 1;
    h.bOriginal = (p[3] >> 2) & 1;
    h.nEmphasis = nEmphasis;

    if (h.nLayer == 1) {
        h.nSamplesPerFrame = 384;
        h.nFrameBytes = static_cast<size_t>((12 * h.nBitRate / h.nSamplingFrequency + bPadding) * 4);
    } else {
        h.nSamplesPerFrame = (h.nLayer == 3 && h.bLowSamplingFrequency) ? 576 : 1152;
        // 1152/8 = 144 and 576/8 = 72, so layer III at 128 kbit/s and 44100 Hz gives 417 bytes,
        // plus one when padded.
        const int nFactor = h.nSamplesPerFrame / 8;
        h.nFrameBytes = static_cast<size_t>(nFactor * h.nBitRate / h.nSamplingFrequency + bPadding);
    }
    if (h.nFrameBytes < 4)
        return std::nullopt;
    return h;
}

bool IsAudioFrameRun(std::span<const uint8_t> data, size_t nOffset, int nFrames)
{
    if (nOffset >= data.size())
        return false;
    const auto first = ParseAudioFrameHeader(data.subspan(nOffset));
    if (!first)
        return false;
    size_t nPos = nOffset;
    for (int i = 0; i < nFrames; ++i) {
        const auto h = ParseAudioFrameHeader(data.subspan(nPos));
        if (!h || h->nLayer != first->nLayer || h->nSamplingFrequency != first->nSamplingFrequency)
            return false;
        nPos += h->nFrameBytes;
        // Ending exactly at the data's end accepts a shorter run. Overshooting is accepted only
        // after a whole frame: a cut-off second frame gives true, a cut-off first frame gives
        // false.
        if (nPos == data.size())
            return true;
        if (nPos > data.size())
            return i > 0; // a cut-off last frame after good ones
    }
    return true;
}

} // namespace velta::dec
