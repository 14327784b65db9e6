/*
 * Applies brightness, contrast, saturation and hue to a planar YUV 4:2:0 frame in place. Prepare
 * rebuilds the lookup tables and fixed-point rotation only when a setting changed, then Apply maps
 * luma through one table and chroma through the other table or the rotation.
 */
#include "enc/PictureAdjust.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/frame.h>
}

namespace velta {

namespace {
uint8_t Clip(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
} // namespace

bool PictureAdjust::IsNeutral(const VideoParameter& s)
{
    return s.nBrightness == 128 && s.nContrast == 0 && s.nHue == 0 && s.nSaturation == 0;
}

void PictureAdjust::Prepare(const VideoParameter& s)
{
    // The tables stay valid until one of the four settings changes, so steady settings cost no
    // rebuild per frame.
    if (m_prepared && s.nBrightness == m_brightness && s.nContrast == m_contrast && s.nHue == m_hue
        && s.nSaturation == m_saturation)
        return;
    m_prepared = true;
    m_brightness = s.nBrightness;
    m_contrast = s.nContrast;
    m_hue = s.nHue;
    m_saturation = s.nSaturation;
    // Contrast 0 gives gain 1; contrast 64 gives 1.5, so luma 200 becomes 72 * 1.5 + 128 = 236
    // before the brightness shift.
    const double gain = (s.nContrast + 128) / 128.0;
    for (int v = 0; v < 256; ++v)
        m_luma[static_cast<size_t>(v)] =
            Clip(static_cast<int>(std::lround((v - 128) * gain + 128 + (s.nBrightness - 128))));
    const double sat = (s.nSaturation + 128) / 128.0;
    for (int v = 0; v < 256; ++v)
        m_chroma[static_cast<size_t>(v)] = Clip(static_cast<int>(std::lround((v - 128) * sat + 128)));
    // Hue 64 turns chroma a quarter turn; sine and cosine also carry the saturation factor, so one
    // rotation does both, with 16384 as 1.0.
    const double angle = s.nHue * M_PI / 128.0;
    m_cos = static_cast<int>(std::lround(std::cos(angle) * sat * 16384));
    m_sin = static_cast<int>(std::lround(std::sin(angle) * sat * 16384));
}

void PictureAdjust::Apply(AVFrame* f, const VideoParameter& s)
{
    if (IsNeutral(s))
        return;
    Prepare(s);
    if (s.nBrightness != 128 || s.nContrast != 0) {
        for (int y = 0; y < f->height; ++y) {
            uint8_t* row = f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0];
            for (int x = 0; x < f->width; ++x)
                row[x] = m_luma[row[x]];
        }
    }
    if (s.nHue == 0 && s.nSaturation == 0)
        return;
    // Chroma planes are half size rounded up: a 721-wide picture has 361 chroma columns.
    const int cw = (f->width + 1) / 2, ch = (f->height + 1) / 2;
    for (int y = 0; y < ch; ++y) {
        uint8_t* u = f->data[1] + static_cast<ptrdiff_t>(y) * f->linesize[1];
        uint8_t* v = f->data[2] + static_cast<ptrdiff_t>(y) * f->linesize[2];
        if (s.nHue == 0) {
            for (int x = 0; x < cw; ++x) {
                u[x] = m_chroma[u[x]];
                v[x] = m_chroma[v[x]];
            }
            continue;
        }
        for (int x = 0; x < cw; ++x) {
            const int cu = u[x] - 128, cv = v[x] - 128;
            // Shifting right by 14 undoes the 16384 scale of m_cos and m_sin.
            u[x] = Clip(((cu * m_cos - cv * m_sin) >> 14) + 128);
            v[x] = Clip(((cu * m_sin + cv * m_cos) >> 14) + 128);
        }
    }
}

} // namespace velta
