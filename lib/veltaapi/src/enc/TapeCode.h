// TapeCode - the tape frame number written into a picture in a form that
// survives MPEG coding down to Video CD: one row of large black and white
// cells near the top of the picture, read back by sampling their middles.
// Layout (lib/veltaapi/README.md, "The tape input"): 24 cells across the
// whole width, rows H/30 to 4H/30; cell 0 white and cell 1 black (markers),
// cells 2..22 the 21 bits of the frame number, most significant first
// (white = 1), cell 23 parity (white when the data cells hold an even number
// of white cells, so that cells 2..23 always hold an odd number).
#pragma once

#include <cstdint>

namespace velta::tapecode {

inline constexpr int kCells = 24;
inline constexpr int kDataBits = 21;
inline constexpr int64_t kMaxFrame = (int64_t{1} << kDataBits) - 1;

// Luma of the cells (studio range).
inline constexpr uint8_t kBlack = 16;
inline constexpr uint8_t kWhite = 235;

// Where a cell and the band lie in a picture of this size.
inline int CellLeft(int cell, int width) { return cell * width / kCells; }
inline int BandTop(int height) { return height / 30; }
inline int BandBottom(int height) { return height * 4 / 30; }

// The luma of each cell for a frame number (0 .. kMaxFrame).
void Cells(int64_t frame, uint8_t (&cells)[kCells]);

// Writes the band into a luma plane.
void Draw(uint8_t* luma, int stride, int width, int height, int64_t frame);

// Reads the band of a luma plane (any size the picture was scaled to): the
// frame number, or -1 when the markers or the parity do not hold.
int64_t Read(const uint8_t* luma, int stride, int width, int height);

} // namespace velta::tapecode
