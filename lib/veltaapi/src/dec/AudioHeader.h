// MPEG audio (ISO 11172-3 / 13818-3, layers I to III) frame headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velta::dec {

struct AudioFrameHeader {
    bool bLowSamplingFrequency = false; // ID bit 0: the MPEG-2 16/22.05/24 kHz extension
    int nLayer = 0;                     // 1..3
    bool bCrc = false;                  // protection_bit 0: a CRC follows the header
    int nBitRate = 0;                   // bits per second
    int nSamplingFrequency = 0;         // Hz
    int nMode = 0;                      // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    bool bCopyright = false;
    bool bOriginal = false;
    int nEmphasis = 0;
    size_t nFrameBytes = 0;
    int nSamplesPerFrame = 0;
};

// Decodes the 4-byte header at the start of p. Free-format and reserved values
// are refused: a frame whose length cannot be known cannot be checked.
std::optional<AudioFrameHeader> ParseAudioFrameHeader(std::span<const uint8_t> p);

// True when a run of frames with the same layer and sampling frequency starts
// at nOffset: nFrames headers in a row, or fewer ending exactly at the end.
bool IsAudioFrameRun(std::span<const uint8_t> data, size_t nOffset, int nFrames);

} // namespace velta::dec
