// A second, small clock on the glass displays, drawn with the deck's time
// code digits (bitmap 174): "H:MM:SS" in 7 cells, 56 x 11 pixels. The
// playback display shows a file's length with it, the capture display what
// is left of an armed capture duration.
#pragma once

#include <array>
#include <cstdint>

class QPainter;

namespace SmallClock {

constexpr int kWidth = 56;
constexpr int kHeight = 11;

// Source columns in bitmap 174 of the seven cells; a time past 9:59:59
// shows 9:59:59.
std::array<int, 7> Cells(uint32_t nSeconds);
void Draw(QPainter& dc, int x, int y, uint32_t nSeconds);

} // namespace SmallClock
