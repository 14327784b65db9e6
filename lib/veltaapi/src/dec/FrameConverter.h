// Decoded pictures to QImage for the overlay window, with the overlay's
// brightness, contrast and saturation applied in the same pass.
#pragma once

#include "VeltaApi.h"

#include <QImage>

extern "C" {
struct AVFrame;
struct SwsContext;
}

namespace velta::dec {

class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // Brightness 0..255, contrast and saturation 0..127; 128/64/64 leave the
    // picture as it is.
    void SetAdjustment(const OverlayParameter& adjust);
    // A null image when the frame cannot be converted.
    QImage Convert(const AVFrame& frame);

private:
    SwsContext* m_pContext = nullptr;
    OverlayParameter m_adjust{128, 64, 64};
    bool m_bAdjustChanged = true;
};

} // namespace velta::dec
