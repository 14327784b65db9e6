/*
 * Reads the headers of an MPEG-1 or MPEG-2 video elementary stream held in memory.
 * ParseVideoHeaders finds the first sequence header, widens its values with a sequence extension
 * when one directly follows (which marks the stream as MPEG-2), and for MPEG-2 takes the field
 * order from the first picture coding extension. RecordAspectRatio turns the parsed aspect code
 * into the record's form, and CountPictures walks the whole stream, counting pictures and turning
 * group-of-pictures time codes into frame numbers.
 */
#include "dec/VideoHeaders.h"

#include "dec/BitReader.h"

namespace velta::dec {
namespace {

constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kExtension = 0xB5;
constexpr uint8_t kGroupOfPictures = 0xB8;
constexpr uint8_t kPicture = 0x00;

constexpr int kSequenceExtensionId = 1;
constexpr int kPictureCodingExtensionId = 8;

struct FrameRate {
    int nNum;
    int nDen;
};
constexpr FrameRate kFrameRates[9] = {{0, 1},  {24000, 1001}, {24, 1},       {25, 1}, {30000, 1001},
                                      {30, 1}, {50, 1},       {60000, 1001}, {60, 1}};

// The byte after a start code prefix, or -1 past the end.
int StartCodeValue(std::span<const uint8_t> es, size_t nPos) { return nPos + 3 < es.size() ? es[nPos + 3] : -1; }

// body starts just after the four start code bytes. Aspect codes 0 and 15 and rate codes outside
// 1..8 are refused, as is a cleared marker bit, so kFrameRates is only indexed from 1 to 8. For
// example, rate code 4 gives 30000/1001.
bool ParseSequenceHeader(std::span<const uint8_t> body, VideoHeaderInfo& info)
{
    BitReader br(body);
    info.nWidth = static_cast<int>(br.Bits(12));
    info.nHeight = static_cast<int>(br.Bits(12));
    info.nAspectCode = static_cast<int>(br.Bits(4));
    const uint32_t nRateCode = br.Bits(4);
    info.nBitRate400 = br.Bits(18);
    const bool bMarker = br.Flag();
    if (br.Overrun() || !bMarker || info.nWidth == 0 || info.nHeight == 0 || info.nAspectCode == 0
        || info.nAspectCode == 15 || nRateCode == 0 || nRateCode > 8)
        return false;
    info.nFrameRateNum = kFrameRates[nRateCode].nNum;
    info.nFrameRateDen = kFrameRates[nRateCode].nDen;
    return true;
}

// br stands just past the 4-bit extension id. The extension adds the high bits: width and height
// grow to 14 bits and the bit rate to 30 bits. The frame rate is scaled by (n+1)/(d+1); for
// example, n=1 and d=0 turn 30000/1001 into 60000/1001.
void ApplySequenceExtension(BitReader& br, VideoHeaderInfo& info)
{
    info.bMpeg2 = true;
    info.nProfileAndLevel = static_cast<int>(br.Bits(8));
    info.bProgressiveSequence = br.Flag();
    br.Bits(2); // chroma_format
    info.nWidth |= static_cast<int>(br.Bits(2)) << 12;
    info.nHeight |= static_cast<int>(br.Bits(2)) << 12;
    info.nBitRate400 |= br.Bits(12) << 18;
    br.Bits(1); // marker
    br.Bits(8); // vbv_buffer_size_extension
    br.Bits(1); // low_delay
    const int nExtN = static_cast<int>(br.Bits(2));
    const int nExtD = static_cast<int>(br.Bits(5));
    info.nFrameRateNum *= nExtN + 1;
    info.nFrameRateDen *= nExtD + 1;
}

} // namespace

// Returns 1 when the top field comes first, 2 when the bottom field does, 3 for whole frames and 0
// when the structure code is unknown. A progressive sequence always gives 3.
int FieldSequenceFromPicture(bool bProgressiveSequence, int nPictureStructure, bool bTopFieldFirst,
                             bool bProgressiveFrame)
{
    if (bProgressiveSequence)
        return 3;
    switch (nPictureStructure) {
    case 1:
        return 1; // a top field picture comes first
    case 2:
        return 2;
    case 3:
        return bProgressiveFrame ? 3 : (bTopFieldFirst ? 1 : 2);
    default:
        return 0;
    }
}

std::optional<VideoHeaderInfo> ParseVideoHeaders(std::span<const uint8_t> es)
{
    // A position at or past the end means that no sequence header was found.
    size_t nPos = FindStartCode(es, 0);
    while (nPos < es.size() && StartCodeValue(es, nPos) != kSequenceHeader)
        nPos = FindStartCode(es, nPos + 3);
    if (nPos >= es.size())
        return std::nullopt;

    VideoHeaderInfo info;
    if (!ParseSequenceHeader(es.subspan(nPos + 4), info))
        return std::nullopt;

    // An MPEG-2 sequence header is followed directly by its sequence extension.
    size_t nNext = FindStartCode(es, nPos + 4);
    // StartCodeValue yields -1 when nNext is past the end, so a stream with nothing after the
    // header stays MPEG-1.
    if (StartCodeValue(es, nNext) == kExtension) {
        BitReader br(es.subspan(nNext + 4));
        if (br.Bits(4) == kSequenceExtensionId) {
            ApplySequenceExtension(br, info);
            if (br.Overrun())
                return std::nullopt;
        }
    }
    if (!info.bMpeg2) {
        info.nFieldSequence = 3; // MPEG-1 pictures are always frames
        return info;
    }

    // The first picture's coding extension tells the field order.
    bool bSeenPicture = false;
    // A coding extension counts only after a picture start code, so extensions that belong to the
    // sequence or a group are passed over.
    for (size_t i = FindStartCode(es, nNext + 3); i < es.size(); i = FindStartCode(es, i + 3)) {
        const int nCode = StartCodeValue(es, i);
        if (nCode == kPicture) {
            bSeenPicture = true;
        } else if (nCode == kExtension && bSeenPicture) {
            BitReader br(es.subspan(i + 4));
            if (br.Bits(4) != kPictureCodingExtensionId)
                continue;
            br.Bits(16); // f_codes
            br.Bits(2);  // intra_dc_precision
            const int nStructure = static_cast<int>(br.Bits(2));
            const bool bTopFirst = br.Flag();
            br.Bits(6); // frame_pred_frame_dct .. repeat_first_field
            br.Bits(1); // chroma_420_type
            const bool bProgressiveFrame = br.Flag();
            // On an overrun the field sequence is left as it was.
            if (!br.Overrun())
                info.nFieldSequence =
                    FieldSequenceFromPicture(info.bProgressiveSequence, nStructure, bTopFirst, bProgressiveFrame);
            break;
        }
    }
    // A progressive sequence whose picture extension was missing or cut short still counts as
    // frames.
    if (info.nFieldSequence == 0 && info.bProgressiveSequence)
        info.nFieldSequence = 3;
    return info;
}

// Returns the aspect code in the high nibble. For example, MPEG-2 code 1 at 720x480 gives a
// display shape of 1.5, below the midpoint of about 1.556, so the result is 2<<4.
int RecordAspectRatio(const VideoHeaderInfo& info)
{
    int nCode = info.nAspectCode;
    if (!info.bMpeg2 || nCode == 1) {
        // MPEG-1 codes the pixel shape (height/width of a pixel) and MPEG-2 code
        // 1 means square pixels: derive the display shape from the picture size.
        static constexpr double kPelAspect[15] = {0,      1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                                  0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015};
        const double dPel = info.bMpeg2 ? 1.0 : kPelAspect[nCode & 15];
        // Pixel code 0, or a zero height, falls back to 4:3.
        if (dPel <= 0 || info.nHeight <= 0)
            return 2 << 4;
        const double dDisplay = info.nWidth / (info.nHeight * dPel);
        // Midway between 4:3 and 16:9.
        nCode = dDisplay > (4.0 / 3.0 + 16.0 / 9.0) / 2 ? 3 : 2;
    }
    return nCode << 4;
}

// nPicturesAfterLastGop restarts at each group, so it counts the pictures after the last time
// code.
PictureCount CountPictures(std::span<const uint8_t> es, int nNominalFps)
{
    PictureCount count;
    for (size_t i = FindStartCode(es, 0); i < es.size(); i = FindStartCode(es, i + 3)) {
        const int nCode = StartCodeValue(es, i);
        if (nCode == kPicture) {
            ++count.nPictures;
            ++count.nPicturesAfterLastGop;
        } else if (nCode == kGroupOfPictures) {
            BitReader br(es.subspan(i + 4));
            const bool bDrop = br.Flag();
            const int64_t h = br.Bits(5), m = br.Bits(6);
            br.Bits(1);
            const int64_t s = br.Bits(6), f = br.Bits(6);
            // Time codes with out-of-range fields are skipped, and they count as no group.
            if (br.Overrun() || m > 59 || s > 59 || f >= nNominalFps)
                continue;
            const int64_t nMinutes = h * 60 + m;
            int64_t nFrames = (nMinutes * 60 + s) * nNominalFps + f;
            // Drop-frame leaves out two frame numbers each minute except every tenth minute. For
            // example, at 10:00 the result is 18000 - 2*(10-1) = 17982.
            if (bDrop && nNominalFps == 30)
                nFrames -= 2 * (nMinutes - nMinutes / 10);
            // Set only while it is still empty, so it keeps the first valid group.
            if (!count.firstGopFrames)
                count.firstGopFrames = nFrames;
            count.lastGopFrames = nFrames;
            count.nPicturesAfterLastGop = 0;
        }
    }
    return count;
}

} // namespace velta::dec
