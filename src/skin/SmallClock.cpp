#include "skin/SmallClock.h"

#include "res/ResourceIds.h"
#include "skin/SkinBitmap.h"

#include <algorithm>

namespace SmallClock {

namespace {

constexpr int kCellWidth = 8;
constexpr int kSeparator = 80;
constexpr uint32_t kMaxSeconds = 9 * 3600 + 59 * 60 + 59;

} // namespace

std::array<int, 7> Cells(uint32_t nSeconds)
{
    const uint32_t t = std::min(nSeconds, kMaxSeconds);
    const int h = static_cast<int>(t / 3600), m = static_cast<int>(t % 3600 / 60), s = static_cast<int>(t % 60);
    const auto digit = [](int d) { return kCellWidth * d; };
    return {digit(h), kSeparator, digit(m / 10), digit(m % 10), kSeparator, digit(s / 10), digit(s % 10)};
}

void Draw(QPainter& dc, int x, int y, uint32_t nSeconds)
{
    const std::array<int, 7> cells = Cells(nSeconds);
    for (size_t i = 0; i < cells.size(); ++i)
        SkinBitmap().DrawCell(IDB_DECK_TIMECODE_DIGITS, dc, x + kCellWidth * static_cast<int>(i), y, kCellWidth,
                              kHeight, cells[i], 0);
}

} // namespace SmallClock
