/*
 * Turns a decoded AVFrame into an RGB32 QImage and hands it to an OverlayHost. Present reads the
 * host's target once, tries the direct X output first (with the server scaling when it can), and
 * falls back to a pooled image that the host repaints on the GUI thread. Render crops the frame
 * with SourceRect by moving its plane pointers. It can pre-scale 4:2:0 planes with ScalePlanes
 * into m_scaled, then converts with m_sws. The swscale contexts, scaled buffer, adjustment key and
 * image pool are per-instance state reused across calls, with no locking of their own.
 */
#include "core/FramePresenter.h"

#include "core/OverlayHost.h"
#include "core/X11ShmOutput.h"

#include <algorithm>
#include <cstdlib>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace velta {

FramePresenter::FramePresenter() = default;

// av_image_alloc places all planes in one block starting at m_scaled[0], so freeing that one
// pointer releases every plane.
FramePresenter::~FramePresenter()
{
    sws_freeContext(m_sws);
    sws_freeContext(m_swsPlanes);
    av_freep(&m_scaled[0]);
}

bool FramePresenter::Render(const AVFrame* frame, QImage& target, const OverlayRect& sourceRect,
                            const OverlayParameter& adjust)
{
    const QSize size = target.size();
    // The conversion writes AV_PIX_FMT_RGB32 through bits() with a single stride, so only an RGB32
    // target of non-empty size is accepted.
    if (!frame || size.isEmpty() || frame->width <= 0 || frame->height <= 0 || target.format() != QImage::Format_RGB32)
        return false;
    const auto* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (!desc)
        return false;

    const QRect source = SourceRect(frame, sourceRect);
    const int left = source.left(), top = source.top(), width = source.width(), height = source.height();

    const uint8_t* planes[4] = {};
    int strides[4] = {};
    // Each plane pointer is moved to the crop origin; the loop stops at the first null plane. For
    // YUV420P cropped at (100,50), plane 0 starts at 50*linesize[0]+100, and planes 1 and 2 start
    // at 25*linesize+50.
    for (int i = 0; i < 4 && frame->data[i]; ++i) {
        // Planar RGB formats keep full-size planes 1 and 2, so only non-RGB formats shift the
        // offset by the chroma subsampling.
        const bool chroma = (i == 1 || i == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        const int x = chroma ? left >> desc->log2_chroma_w : left;
        const int y = chroma ? top >> desc->log2_chroma_h : top;
        int bytesPerPixel = 1;
        // The step of the first component stored in this plane gives the bytes per pixel, e.g. 3
        // for packed RGB24, so x*3 bytes are skipped.
        for (int c = 0; c < desc->nb_components; ++c) {
            if (desc->comp[c].plane == i) {
                bytesPerPixel = desc->comp[c].step;
                break;
            }
        }
        planes[i] = frame->data[i] + static_cast<ptrdiff_t>(y) * frame->linesize[i] + x * bytesPerPixel;
        strides[i] = frame->linesize[i];
    }

    // Two passes where the picture changes size (see the header).
    const bool bResize = width != size.width() || height != size.height();
    // Only YUV420P takes the two-pass route, and only when the size changes; other formats resize
    // inside the single m_sws pass.
    const bool bPlanar = bResize && frame->format == AV_PIX_FMT_YUV420P;
    const uint8_t* const* rgbPlanes = planes;
    const int* rgbStrides = strides;
    int rgbWidth = width, rgbHeight = height;
    if (bPlanar) {
        if (!ScalePlanes(planes, strides, width, height, size)) {
            // Clearing the key makes the next successful call set the adjustment again on whatever
            // context it ends up with.
            m_adjustedKey.reset();
            return false;
        }
        // After the planar step the RGB pass reads m_scaled at the target size, so m_sws only
        // converts and no longer resizes.
        rgbPlanes = m_scaled;
        rgbStrides = m_scaledStrides;
        rgbWidth = size.width();
        rgbHeight = size.height();
    }

    // A new geometry or format may give a new context (possibly at the old
    // address), so the key, not the pointer, says whether it is set up.
    const ConversionKey key{width, height, frame->format, size.width(), size.height(), bPlanar};
    // sws_getCachedContext keeps the context when the parameters match, or frees it and returns a
    // new one.
    m_sws = sws_getCachedContext(m_sws, rgbWidth, rgbHeight, static_cast<AVPixelFormat>(frame->format), size.width(),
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
    // The adjustment is re-applied when the crop size, format, target size, path or any of the
    // three values differ from the last setup.
    if (!sameAdjust) {
        ApplyAdjust(adjust);
        m_adjustedKey = key;
    }

    // Drawn while only its owner holds it, so bits() does not copy.
    uint8_t* dst[4] = {target.bits(), nullptr, nullptr, nullptr};
    int dstStrides[4] = {static_cast<int>(target.bytesPerLine()), 0, 0, 0};
    // One slice from row 0 covering rgbHeight rows converts the whole picture in a single call.
    sws_scale(m_sws, rgbPlanes, rgbStrides, 0, rgbHeight, dst, dstStrides);
    return true;
}

bool FramePresenter::ScalePlanes(const uint8_t* const planes[4], const int strides[4], int width, int height,
                                 QSize size)
{
    // The buffer is reallocated only when the target size changes. m_scaledSize is cleared first,
    // so a failed allocation leaves no size that claims the freed buffer.
    if (size != m_scaledSize) {
        av_freep(&m_scaled[0]);
        m_scaledSize = QSize();
        // Rows aligned for the SIMD code of both passes.
        if (av_image_alloc(m_scaled, m_scaledStrides, size.width(), size.height(), AV_PIX_FMT_YUV420P, 64) < 0)
            return false;
        m_scaledSize = size;
    }
    // The input size follows the crop, so this context is also rebuilt on demand through the cache
    // call.
    m_swsPlanes = sws_getCachedContext(m_swsPlanes, width, height, AV_PIX_FMT_YUV420P, size.width(), size.height(),
                                       AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_swsPlanes)
        return false;
    sws_scale(m_swsPlanes, planes, strides, 0, height, m_scaled, m_scaledStrides);
    return true;
}

// Example: a 720x576 YUV420P frame with rect {101,51,0,0} gives left 100, top 50, width min(720,
// 620) = 620, and height 526.
QRect FramePresenter::SourceRect(const AVFrame* frame, const OverlayRect& sourceRect)
{
    const auto* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (!desc || frame->width <= 0 || frame->height <= 0)
        return {};
    // Clipped to the picture and aligned to the chroma grid so that the
    // plane offsets stay exact.
    int left = std::clamp(sourceRect.nLeft, 0, frame->width - 1);
    int top = std::clamp(sourceRect.nTop, 0, frame->height - 1);
    // The alignment rounds down after clamping, so the origin stays inside the picture.
    left -= left % (1 << desc->log2_chroma_w);
    top -= top % (1 << desc->log2_chroma_h);
    int width = sourceRect.nWidth > 0 ? sourceRect.nWidth : frame->width;
    int height = sourceRect.nHeight > 0 ? sourceRect.nHeight : frame->height;
    width = std::min(width, frame->width - left);
    height = std::min(height, frame->height - top);
    return {left, top, width, height};
}

// A pool image of the requested size that only the pool references is reused. Otherwise the next
// of the three slots is overwritten in turn, dropping the pool's reference to its old image.
// Returns null when allocation fails.
QImage* FramePresenter::TakeImage(QSize size)
{
    for (QImage& image : m_images) {
        // Only this pool holds it: nobody reads it any more.
        if (image.size() == size && image.isDetached())
            return &image;
    }
    QImage& slot = m_images[m_nNextImage];
    m_nNextImage = (m_nNextImage + 1) % m_images.size();
    // With room after the last row (see kPictureSlack).
    const qsizetype nStride = static_cast<qsizetype>(size.width()) * 4;
    void* pBits = std::malloc(static_cast<size_t>(nStride) * static_cast<size_t>(size.height()) + kPictureSlack);
    slot = pBits ? QImage(static_cast<uchar*>(pBits), size.width(), size.height(), nStride, QImage::Format_RGB32,
                          std::free, pBits)
                 : QImage();
    return slot.isNull() ? nullptr : &slot;
}

X11ShmOutput* FramePresenter::DirectOutput(const std::string& strDisplay)
{
    // Only a different display name replaces the output; the same name reuses it whether or not it
    // is usable.
    if (!m_direct || strDisplay != m_strDirectDisplay) {
        m_direct = std::make_unique<X11ShmOutput>(strDisplay);
        m_strDirectDisplay = strDisplay;
    }
    return m_direct->Usable() ? m_direct.get() : nullptr;
}

// The current ranges are read back so that they are kept, and ITU-601 coefficients are set for
// both directions. Example: brightness 160 gives 32*256 = 8192, contrast 96 gives 98304 (1.5 in
// 16.16), and saturation 64 gives 65536 (1.0).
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
    // A host without a widget reports an empty size, so nothing is drawn.
    if (target.size.isEmpty())
        return;
    if (target.nWindow != 0) {
        X11ShmOutput* direct = DirectOutput(target.strDisplay);
        if (direct && direct->CanShowIn(target.nWindow)) {
            // Converted at its own size where the server can scale it.
            const QSize source = frame ? SourceRect(frame, target.sourceRect).size() : QSize();
            // Example: a 720x576 crop shown in a 360x288 window is rendered at 720x576 and handed
            // to PutScaled, when the server can scale in that window.
            const bool bServerScales = !source.isEmpty() && source != target.size && direct->CanScaleIn(target.nWindow);
            QImage* canvas = direct->Acquire(bServerScales ? source : target.size);
            if (canvas && Render(frame, *canvas, target.sourceRect, adjust)
                && (bServerScales ? direct->PutScaled(target.nWindow, *canvas, target.size)
                                  : direct->Put(target.nWindow, *canvas))) {
                // Kept for repainting only: the window already shows it.
                host.Present(*canvas, false);
                return;
            }
        }
    }
    // Reached when there is no X window, or when any step of the direct path fails. The pooled
    // image is posted for a repaint on the GUI thread.
    QImage* canvas = TakeImage(target.size);
    if (canvas && Render(frame, *canvas, target.sourceRect, adjust))
        host.Present(*canvas, true);
}

} // namespace velta
