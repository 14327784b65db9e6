/*
 * Turns decoded frames into RGB32 QImages of the same size through one cached swscale context,
 * with the overlay's brightness, contrast and saturation applied during the conversion.
 * SetAdjustment only records new values and raises m_bAdjustChanged. Convert first gets a context
 * for the frame's size and format. It pushes the colour details again only when that flag is set
 * or the context was replaced. It then scales straight into a new image.
 */
#include "dec/FrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace velta::dec {
namespace {

// These match the default 128/64/64: brightness 128 gives an offset of zero and gain 64 gives
// exactly kUnity.
constexpr int kNeutralBrightness = 128;
constexpr int kNeutralGain = 64;
// swscale takes 16.16 fixed point: brightness 1.0 shifts by 256 levels,
// contrast and saturation 1.0 leave them as they are.
constexpr int kUnity = 1 << 16;
// One step of brightness is half a level: the full range moves black by a
// quarter of the scale either way.
constexpr int kBrightnessPerStep = kUnity / 256 / 2;

} // namespace

FrameConverter::~FrameConverter() { sws_freeContext(m_pContext); }

// An identical setting leaves the flag alone, so repeating a call does not make the next Convert
// set the colour details again.
void FrameConverter::SetAdjustment(const OverlayParameter& adjust)
{
    if (adjust.nBrightness == m_adjust.nBrightness && adjust.nContrast == m_adjust.nContrast &&
        adjust.nSaturation == m_adjust.nSaturation)
        return;
    m_adjust = adjust;
    m_bAdjustChanged = true;
}

QImage FrameConverter::Convert(const AVFrame& frame)
{
    if (frame.width <= 0 || frame.height <= 0)
        return {};
    const auto format = static_cast<AVPixelFormat>(frame.format);
    // The cached context is returned as it is while size and format stay the same, and replaced
    // otherwise. SWS_POINT is enough because source and destination sizes are equal.
    SwsContext* pNext = sws_getCachedContext(m_pContext, frame.width, frame.height, format,
                                             frame.width, frame.height, AV_PIX_FMT_RGB32,
                                             SWS_POINT, nullptr, nullptr, nullptr);
    if (!pNext)
        return {};
    // A new context starts with default colour details, so the adjustment has to be applied to it
    // again.
    if (pNext != m_pContext)
        m_bAdjustChanged = true;
    m_pContext = pNext;

    if (m_bAdjustChanged) {
        // Every colour space other than BT.709 is treated as BT.601.
        const int nColorspace = frame.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        const int* pTable = sws_getCoefficients(nColorspace);
        // With a step of 128 in 16.16, brightness 0 gives (0 − 128) × 128 = −16384, a quarter of
        // kUnity, and 255 gives +16256.
        const int nBrightness = (std::clamp(m_adjust.nBrightness, 0, 255) - kNeutralBrightness) *
                                kBrightnessPerStep;
        // Gain 64 gives 65536 (1.0), 127 gives about 1.98 and 0 gives 0.
        const int nContrast = std::clamp(m_adjust.nContrast, 0, 127) * kUnity / kNeutralGain;
        const int nSaturation = std::clamp(m_adjust.nSaturation, 0, 127) * kUnity / kNeutralGain;
        // The source range comes from the frame, while the RGB output is declared full range with
        // the default coefficients.
        const int nSourceFull = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        sws_setColorspaceDetails(m_pContext, pTable, nSourceFull, sws_getCoefficients(SWS_CS_DEFAULT),
                                 1, nBrightness, nContrast, nSaturation);
        m_bAdjustChanged = false;
    }

    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // RGB32 is packed, so only the first plane and stride are used.
    uint8_t* pDest[4] = {image.bits(), nullptr, nullptr, nullptr};
    int nStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(m_pContext, frame.data, frame.linesize, 0, frame.height, pDest, nStride);
    return image;
}

} // namespace velta::dec
