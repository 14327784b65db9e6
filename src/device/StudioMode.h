// The main window's mode word. Bit 0 chooses the half of the board that the
// device wrappers address; the adjust bits name the panel shown in capture mode.
// The word is persisted as its number, so the values never change.
#pragma once

#include <cstdint>

enum StudioMode : uint32_t {
    ModeCapture = 0x00,
    ModePlayback = 0x01,
    ModeAdjustInput = 0x10,
    ModeAdjustPreview = 0x20,
    ModeAdjustComponent = 0x40,
    ModeAdjustMask = 0x70,
};

// A mode word is a set of the bits above: combining them stays a mode word.
constexpr StudioMode operator|(StudioMode a, StudioMode b)
{
    return static_cast<StudioMode>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr StudioMode operator&(StudioMode a, StudioMode b)
{
    return static_cast<StudioMode>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr StudioMode operator~(StudioMode a) { return static_cast<StudioMode>(~static_cast<uint32_t>(a)); }
constexpr StudioMode& operator|=(StudioMode& a, StudioMode b) { return a = a | b; }
constexpr StudioMode& operator&=(StudioMode& a, StudioMode b) { return a = a & b; }

inline constexpr bool IsPlaybackMode(StudioMode nMode) { return (nMode & ModePlayback) != 0; }
