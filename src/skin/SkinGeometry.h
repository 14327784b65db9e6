// The value rules of the skin controls: where a knob or thumb is drawn for a
// value, and which value a mouse position gives. Pure arithmetic, shared by
// the controls, the main window's drawing and the tests.
#pragma once

#include <cstdint>

namespace SkinGeometry {

// A slider 152 pixels wide keeps 5 pixels on each side of an 11-pixel knob:
// the knob's left edge runs from 0 to width - 11.
inline constexpr int kKnobWidth = 11;
inline constexpr int kKnobHeight = 19;
inline constexpr int kSliderWidth = 152;
inline constexpr int kSliderTravel = kSliderWidth - kKnobWidth; // 141

// Image-adjust slider: the value 0..99 under the cursor's x in a slider
// nWidth wide (x 5 or less gives 0, width - 6 or more gives 99).
int AdjustValueFromX(int x, int nWidth);
// Image-adjust slider: the knob's x for a value (0 -> 0, 50 -> 71, 99 -> 141).
int AdjustKnobX(int nValue);

// Volume control: the level 0..99 under the cursor's y in a control nHeight
// high (top of the track 99, bottom 0).
int VolumeLevelFromY(int y, int nHeight);
// Volume control: the knob's y for a level (99 -> 0, 0 -> 89).
int VolumeKnobY(int nLevel);

// Position slider: the position (ms) under the cursor's x, never beyond the
// duration.
uint32_t PositionFromX(int x, int nWidth, uint32_t nDuration);
// Position slider: the thumb's x for a position (zero duration -> 0).
int PositionThumbX(uint32_t nPosition, uint32_t nDuration);

} // namespace SkinGeometry
