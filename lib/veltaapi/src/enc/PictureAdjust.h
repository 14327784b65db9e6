// PictureAdjust - the input picture controls of the board, applied to the
// captured picture itself (so to what is recorded and to the preview):
// brightness 0..255 (128 leaves the picture as it is) shifts luma, contrast
// -128..127 scales luma around mid grey by (c + 128) / 128, saturation
// -128..127 scales chroma the same way, hue -128..127 turns chroma by up to
// +-180 degrees.
#pragma once

#include "VeltaApi.h"

#include <array>
#include <cstdint>

struct AVFrame;

namespace velta {

class PictureAdjust {
public:
    // Changes a YUV 4:2:0 picture in place; nothing to do at neutral values.
    void Apply(AVFrame* frame, const VideoParameter& settings);

    static bool IsNeutral(const VideoParameter& settings);

private:
    void Prepare(const VideoParameter& settings);

    bool m_prepared = false;
    int m_brightness = 128, m_contrast = 0, m_hue = 0, m_saturation = 0;
    std::array<uint8_t, 256> m_luma{};
    std::array<uint8_t, 256> m_chroma{}; // saturation alone
    int m_cos = 0, m_sin = 0;            // hue and saturation, 1.14 fixed point
};

} // namespace velta
