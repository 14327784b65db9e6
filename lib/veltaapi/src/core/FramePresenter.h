// FramePresenter - turns decoded or captured pictures into what the overlay
// shows: the overlay's source rectangle of the picture, scaled to the
// overlay's size, with the overlay adjustment (brightness, contrast,
// saturation) applied on the way. One per producing thread.
//
// On an X display whose server can scale (RENDER), the picture is converted
// at its own size and the server scales it into the window. Elsewhere a
// 4:2:0 picture that must change size is scaled in its own planes first
// (bilinear) and then turned into RGB at its final size: swscale has SIMD
// code for both steps, but its one-pass scaled path to packed RGB is plain
// C per pixel and costs about twice the two passes together.
//
// On an X display the picture goes straight into the overlay's window from
// this thread (see X11ShmOutput); elsewhere, or when that cannot be done, the
// overlay widget paints it on the GUI thread.
#pragma once

#include "VeltaApi.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <array>
#include <memory>
#include <optional>
#include <string>

struct AVFrame;
struct SwsContext;

namespace velta {

class OverlayHost;
class X11ShmOutput;

class FramePresenter {
public:
    FramePresenter();
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // Converts the frame into target, whose size is the overlay's; false
    // when the frame cannot be converted.
    bool Render(const AVFrame* frame, QImage& target, const OverlayRect& sourceRect, const OverlayParameter& adjust);

    // Render for the host's current size and source rectangle and show it;
    // does nothing when the host has no window.
    void Present(OverlayHost& host, const AVFrame* frame, const OverlayParameter& adjust);

private:
    void ApplyAdjust(const OverlayParameter& adjust);
    QImage* TakeImage(QSize size);
    X11ShmOutput* DirectOutput(const std::string& strDisplay);
    // The part of the frame shown: the source rectangle clipped to the
    // picture, on its chroma grid; empty for a frame of no known format.
    static QRect SourceRect(const AVFrame* frame, const OverlayRect& sourceRect);
    bool ScalePlanes(const uint8_t* const planes[4], const int strides[4], int width, int height, QSize size);

    struct ConversionKey {
        int srcWidth, srcHeight, srcFormat, dstWidth, dstHeight;
        bool bPlanar;
        bool operator==(const ConversionKey&) const = default;
    };

    // The conversion into RGB at the overlay's size (scaling too when there
    // is no planar step); the adjustment is set on it.
    SwsContext* m_sws = nullptr;
    // The planar step: the picture's 4:2:0 planes scaled to the overlay's
    // size, into m_scaled.
    SwsContext* m_swsPlanes = nullptr;
    uint8_t* m_scaled[4] = {};
    int m_scaledStrides[4] = {};
    QSize m_scaledSize;
    // The conversion and values the colour adjustment was last set up for.
    std::optional<ConversionKey> m_adjustedKey;
    OverlayParameter m_adjust{};
    // Pictures handed out before: one the overlay has let go of is drawn
    // into again, so that a new frame costs no fresh megabytes (and the page
    // faults that come with them).
    std::array<QImage, 3> m_images;
    size_t m_nNextImage = 0;
    // The display the direct output was made for; kept when unusable, so
    // that a failed connection is not tried again for every frame.
    std::unique_ptr<X11ShmOutput> m_direct;
    std::string m_strDirectDisplay;
};

} // namespace velta
