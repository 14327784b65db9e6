// FramePresenter - turns decoded or captured pictures into what the overlay
// shows: the overlay's source rectangle of the picture, scaled to the
// overlay's size, with the overlay adjustment (brightness, contrast,
// saturation) applied on the way. One per producing thread.
//
// On an X display the picture goes straight into the overlay's window from
// this thread (see X11ShmOutput); elsewhere, or when that cannot be done, the
// overlay widget paints it on the GUI thread.
#pragma once

#include "VeltaApi.h"

#include <QImage>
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

    struct ConversionKey {
        int srcWidth, srcHeight, srcFormat, dstWidth, dstHeight;
        bool operator==(const ConversionKey&) const = default;
    };

    SwsContext* m_sws = nullptr;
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
