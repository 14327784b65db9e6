// Layer2Header - edits the frame headers of an MPEG audio layer II stream in
// place. The encoder cannot write every header bit the board is asked for
// (emphasis), so the bits are set afterwards and, for frames protected by a
// CRC, the check word is computed again over the header and the side
// information it covers.
#pragma once

#include <cstdint>

namespace velta {

// Sets the emphasis bits of every whole frame in data; returns the number of
// frames changed. Stops at the first thing that is not a layer II frame.
int SetLayer2Emphasis(uint8_t* data, int size, int emphasis);

// The CRC-16 a layer II frame at data should carry (the frame must be whole
// and protected); -1 when it is not such a frame.
int Layer2FrameCrc(const uint8_t* data, int size);

// Bytes of the layer II frame at data by its header; 0 when it is not one.
int Layer2FrameSize(const uint8_t* data, int size);

} // namespace velta
