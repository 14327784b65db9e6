#include "skin/SkinGeometry.h"

#include "device/MulDiv.h"

#include <algorithm>

namespace SkinGeometry {

namespace {

// The knob's left edge for a cursor x: the cursor holds the knob 5 pixels
// from its left side.
int KnobTravelOffset(int nCursor, int nTravel) { return std::clamp(nCursor - 5, 0, std::max(nTravel, 0)); }

} // namespace

int AdjustValueFromX(int x, int nWidth)
{
    const int nTravel = nWidth - kKnobWidth;
    if (nTravel <= 0)
        return 0;
    return MulDiv(99, KnobTravelOffset(x, nTravel), nTravel);
}

int AdjustKnobX(int nValue) { return std::clamp(MulDiv(nValue, kSliderTravel, 99), 0, kSliderTravel); }

int VolumeLevelFromY(int y, int nHeight)
{
    // The cursor holds the knob 9 pixels below its top.
    const int nTravel = nHeight - kKnobHeight;
    if (nTravel <= 0)
        return 99;
    return 99 - MulDiv(99, std::clamp(y - 9, 0, nTravel), nTravel);
}

int VolumeKnobY(int nLevel)
{
    int k = MulDiv(nLevel, 89, 99);
    if (k > 88)
        k = 89;
    if (k < 0)
        k = 0;
    return 89 - k;
}

uint32_t PositionFromX(int x, int nWidth, uint32_t nDuration)
{
    const int nTravel = nWidth - kKnobWidth;
    const int p = KnobTravelOffset(x, nTravel);
    if (nTravel <= 0)
        return nDuration;
    // Rounded to nearest, in 64 bits: a long file times 141 overflows 32.
    const uint64_t nPosition = (static_cast<uint64_t>(nDuration) * p + nTravel / 2) / nTravel;
    return static_cast<uint32_t>(std::min<uint64_t>(nPosition, nDuration));
}

int PositionThumbX(uint32_t nPosition, uint32_t nDuration)
{
    int x = -1;
    if (nDuration != 0) {
        const uint64_t scaled = (static_cast<uint64_t>(nPosition) * kSliderTravel + nDuration / 2) / nDuration;
        x = static_cast<int>(std::min<uint64_t>(scaled, 1000));
    }
    if (x > kSliderTravel - 1)
        x = kSliderTravel;
    if (x <= 0)
        x = 0;
    return x;
}

} // namespace SkinGeometry
