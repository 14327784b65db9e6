#include "core/FramePresenter.h"

#include "core/OverlayHost.h"
#include "core/X11ShmOutput.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace velta {

FramePresenter::FramePresenter() = default;

FramePresenter::~FramePresenter() { sws_freeContext(m_sws); }

bool FramePresenter::Render(const AVFrame* frame, QImage& target, const OverlayRect& sourceRect,
                            const OverlayParameter& adjust)
{
    const QSize size = target.size();
    if (!frame || size.isEmpty() || frame->width <= 0 || frame->height <= 0 || target.format() != QImage::Format_RGB32)
        return false;
    const auto* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (!desc)
        return false;

    // The source rectangle, clipped to the picture and aligned to the chroma
    // grid so that the plane offsets stay exact.
    int left = std::clamp(sourceRect.nLeft, 0, frame->width - 1);
    int top = std::clamp(sourceRect.nTop, 0, frame->height - 1);
    const int alignX = 1 << desc->log2_chroma_w;
    const int alignY = 1 << desc->log2_chroma_h;
    left -= left % alignX;
    top -= top % alignY;
    int width = sourceRect.nWidth > 0 ? sourceRect.nWidth : frame->width;
    int height = sourceRect.nHeight > 0 ? sourceRect.nHeight : frame->height;
    width = std::min(width, frame->width - left);
    height = std::min(height, frame->height - top);

    const uint8_t* planes[4] = {};
    int strides[4] = {};
    for (int i = 0; i < 4 && frame->data[i]; ++i) {
        const bool chroma = (i == 1 || i == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        const int x = chroma ? left >> desc->log2_chroma_w : left;
        const int y = chroma ? top >> desc->log2_chroma_h : top;
        int bytesPerPixel = 1;
        for (int c = 0; c < desc->nb_components; ++c) {
            if (desc->comp[c].plane == i) {
                bytesPerPixel = desc->comp[c].step;
                break;
            }
        }
        planes[i] = frame->data[i] + static_cast<ptrdiff_t>(y) * frame->linesize[i] + x * bytesPerPixel;
        strides[i] = frame->linesize[i];
    }

    // A new geometry or format may give a new context (possibly at the old
    // address), so the key, not the pointer, says whether it is set up.
    const ConversionKey key{width, height, frame->format, size.width(), size.height()};
    m_sws = sws_getCachedContext(m_sws, width, height, static_cast<AVPixelFormat>(frame->format), size.width(),
                                 size.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_sws) {
        m_adjustedKey.reset();
        return false;
    }

    // Overlay values: brightness 0..255 around 128, contrast and saturation
    // 0..127 around 64; swscale takes 16.16 fixed point, brightness in
    // 1/256 of a luma step. Setting them rebuilds the conversion tables, so
    // only when they or the context changed.
    const bool sameAdjust = m_adjustedKey == key && adjust.nBrightness == m_adjust.nBrightness
                            && adjust.nContrast == m_adjust.nContrast && adjust.nSaturation == m_adjust.nSaturation;
    if (!sameAdjust) {
        ApplyAdjust(adjust);
        m_adjustedKey = key;
    }

    // Drawn while only its owner holds it, so bits() does not copy.
    uint8_t* dst[4] = {target.bits(), nullptr, nullptr, nullptr};
    int dstStrides[4] = {static_cast<int>(target.bytesPerLine()), 0, 0, 0};
    sws_scale(m_sws, planes, strides, 0, height, dst, dstStrides);
    return true;
}

QImage* FramePresenter::TakeImage(QSize size)
{
    for (QImage& image : m_images) {
        // Only this pool holds it: nobody reads it any more.
        if (image.size() == size && image.isDetached())
            return &image;
    }
    QImage& slot = m_images[m_nNextImage];
    m_nNextImage = (m_nNextImage + 1) % m_images.size();
    slot = QImage(size, QImage::Format_RGB32);
    return slot.isNull() ? nullptr : &slot;
}

X11ShmOutput* FramePresenter::DirectOutput(const std::string& strDisplay)
{
    if (!m_direct || strDisplay != m_strDirectDisplay) {
        m_direct = std::make_unique<X11ShmOutput>(strDisplay);
        m_strDirectDisplay = strDisplay;
    }
    return m_direct->Usable() ? m_direct.get() : nullptr;
}

void FramePresenter::ApplyAdjust(const OverlayParameter& adjust)
{
    int* invTable = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    sws_getColorspaceDetails(m_sws, &invTable, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation);
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(m_sws, coefficients, srcRange, coefficients, dstRange, (adjust.nBrightness - 128) * 256,
                             (adjust.nContrast << 16) / 64, (adjust.nSaturation << 16) / 64);
    m_adjust = adjust;
}

void FramePresenter::Present(OverlayHost& host, const AVFrame* frame, const OverlayParameter& adjust)
{
    const OverlayHost::Target target = host.CurrentTarget();
    if (target.size.isEmpty())
        return;
    if (target.nWindow != 0) {
        X11ShmOutput* direct = DirectOutput(target.strDisplay);
        if (direct && direct->CanShowIn(target.nWindow)) {
            QImage* canvas = direct->Acquire(target.size);
            if (canvas && Render(frame, *canvas, target.sourceRect, adjust) && direct->Put(target.nWindow, *canvas)) {
                // Kept for repainting only: the window already shows it.
                host.Present(*canvas, false);
                return;
            }
        }
    }
    QImage* canvas = TakeImage(target.size);
    if (canvas && Render(frame, *canvas, target.sourceRect, adjust))
        host.Present(*canvas, true);
}

} // namespace velta
