// FramePresenter - turns decoded or captured pictures into what the overlay
// shows: the overlay's source rectangle of the picture, scaled to the
// overlay's size, with the overlay adjustment (brightness, contrast,
// saturation) applied on the way. One per producing thread.
#pragma once

#include "VeltaApi.h"

#include <QImage>
#include <QSize>

#include <optional>

struct AVFrame;
struct SwsContext;

namespace velta {

class OverlayHost;

class FramePresenter {
public:
    FramePresenter() = default;
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // The picture for an overlay of the given size; null when size is empty
    // or the frame cannot be converted.
    QImage Render(const AVFrame* frame, QSize size, const OverlayRect& sourceRect,
                  const OverlayParameter& adjust);

    // Render for the host's current size and source rectangle and hand it
    // over; does nothing when the host has no window.
    void Present(OverlayHost& host, const AVFrame* frame, const OverlayParameter& adjust);

private:
    void ApplyAdjust(const OverlayParameter& adjust);

    struct ConversionKey {
        int srcWidth, srcHeight, srcFormat, dstWidth, dstHeight;
        bool operator==(const ConversionKey&) const = default;
    };

    SwsContext* m_sws = nullptr;
    // The conversion and values the colour adjustment was last set up for.
    std::optional<ConversionKey> m_adjustedKey;
    OverlayParameter m_adjust{};
};

}  // namespace velta
