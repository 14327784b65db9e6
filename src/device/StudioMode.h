// The main window's mode word. Bit 0 chooses the half of the board that the
// device wrappers address; the adjust bits name the panel shown in capture mode.
#pragma once

#include <cstdint>

using StudioMode = uint32_t;

inline constexpr StudioMode ModePlayback = 0x01;
inline constexpr StudioMode ModeAdjustInput = 0x10;
inline constexpr StudioMode ModeAdjustPreview = 0x20;
inline constexpr StudioMode ModeAdjustComponent = 0x40;
inline constexpr StudioMode ModeAdjustMask = 0x70;

inline constexpr bool IsPlaybackMode(StudioMode nMode) { return (nMode & ModePlayback) != 0; }
