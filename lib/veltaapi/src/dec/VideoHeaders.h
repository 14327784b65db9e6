// MPEG-1/2 video elementary stream headers: what the file information record
// needs from the sequence header, its extensions, the GOP header and the
// first picture coding extension.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace velta::dec {

struct VideoHeaderInfo {
    bool bMpeg2 = false;
    int nWidth = 0;
    int nHeight = 0;
    int nAspectCode = 0; // aspect_ratio_information as coded
    int nFrameRateNum = 0;
    int nFrameRateDen = 1;
    uint32_t nBitRate400 = 0; // bit_rate in units of 400 bit/s, extension included
    int nProfileAndLevel = 0; // MPEG-2 only
    bool bProgressiveSequence = false;
    int nFieldSequence = 0; // 1 top first, 2 bottom first, 3 frame; 0 unknown
};

// What writers put in bit_rate when no maximum rate was set.
constexpr uint32_t kVariableBitRateMarker = 0x3FFFF;

// Parses the first sequence header of an elementary stream (and, for MPEG-2,
// its extensions and the first picture coding extension). The stream may
// begin anywhere; nothing is read outside the span.
std::optional<VideoHeaderInfo> ParseVideoHeaders(std::span<const uint8_t> es);

// Field sequence code of the record from one picture coding extension.
int FieldSequenceFromPicture(bool bProgressiveSequence, int nPictureStructure, bool bTopFieldFirst,
                             bool bProgressiveFrame);

// Display aspect of the picture as the record codes it: 2 (4:3), 3 (16:9) or
// 4 (2.21:1), shifted into the high nibble (16:9 is 48).
int RecordAspectRatio(const VideoHeaderInfo& info);

// Counting used to estimate an elementary stream's length: the time code of
// the first and of the last GOP header in a span, and the pictures after the
// last GOP header.
struct PictureCount {
    std::optional<int64_t> firstGopFrames;
    std::optional<int64_t> lastGopFrames;
    int64_t nPicturesAfterLastGop = 0;
    int64_t nPictures = 0;
};
PictureCount CountPictures(std::span<const uint8_t> es, int nNominalFps);

} // namespace velta::dec
