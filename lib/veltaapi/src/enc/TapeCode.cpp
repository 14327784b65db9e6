/*
 * Writes a frame number into a luma plane as a band of 24 black and white cells and reads it back.
 * Cells turns the number into the cell levels. Draw fills each band row with them, and Read
 * averages each cell's centre, taking a cell above the midpoint between the two marker cells as a
 * 1. Draw and Read share CellLeft, BandTop and BandBottom, which scale with the picture, so a
 * picture resized after drawing still reads.
 */
#include "enc/TapeCode.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace velta::tapecode {

void Cells(int64_t frame, uint8_t (&cells)[kCells])
{
    // Out-of-range numbers are clamped: negative values give 0, and anything above gives 2097151.
    frame = std::clamp<int64_t>(frame, 0, kMaxFrame);
    cells[0] = kWhite;
    cells[1] = kBlack;
    int ones = 0;
    for (int bit = 0; bit < kDataBits; ++bit) {
        // Most significant bit first: frame 5 makes cells 20, 21 and 22 white, black, white, and
        // its two ones make the parity cell white.
        const bool one = (frame >> (kDataBits - 1 - bit)) & 1;
        ones += one;
        cells[2 + bit] = one ? kWhite : kBlack;
    }
    cells[kCells - 1] = ones % 2 == 0 ? kWhite : kBlack;
}

void Draw(uint8_t* luma, int stride, int width, int height, int64_t frame)
{
    uint8_t cells[kCells];
    Cells(frame, cells);
    // Band rows run from H/30 up to, but not including, 4H/30: at 480 lines, rows 16 to 63.
    for (int y = BandTop(height); y < BandBottom(height); ++y) {
        uint8_t* row = luma + static_cast<ptrdiff_t>(y) * stride;
        for (int c = 0; c < kCells; ++c) {
            // Edges come from integer division, so the cells tile the row without gaps: at 720
            // wide each cell is 30 pixels.
            const int x0 = CellLeft(c, width), x1 = CellLeft(c + 1, width);
            std::memset(row + x0, cells[c], static_cast<size_t>(x1 - x0));
        }
    }
}

namespace {

// Mean luma of the middle half of a cell, away from the edges that coding
// smears.
int CellMean(const uint8_t* luma, int stride, int width, int height, int cell)
{
    const int x0 = CellLeft(cell, width), x1 = CellLeft(cell + 1, width);
    const int y0 = BandTop(height), y1 = BandBottom(height);
    // At least one pixel in each direction. A 30-pixel cell from x 0 samples x 7..22; the band
    // 16..64 samples rows 28..51.
    const int cx0 = x0 + (x1 - x0) / 4, cx1 = std::max(cx0 + 1, x1 - (x1 - x0) / 4);
    const int cy0 = y0 + (y1 - y0) / 4, cy1 = std::max(cy0 + 1, y1 - (y1 - y0) / 4);
    int64_t sum = 0, count = 0;
    for (int y = cy0; y < cy1 && y < height; ++y)
        for (int x = cx0; x < cx1 && x < width; ++x, ++count)
            sum += luma[static_cast<ptrdiff_t>(y) * stride + x];
    return count ? static_cast<int>(sum / count) : 0;
}

} // namespace

int64_t Read(const uint8_t* luma, int stride, int width, int height)
{
    // Needs at least 4 pixels a cell (96 wide) and 30 rows so that the band has height.
    if (width < kCells * 4 || height < 30)
        return -1;
    const int white = CellMean(luma, stride, width, height, 0);
    const int black = CellMean(luma, stride, width, height, 1);
    // The markers must stand clearly apart, or this is no tape picture.
    if (white - black < 100)
        return -1;
    // The midpoint of the measured markers, so that coded or rescaled levels still split into 0
    // and 1.
    const int threshold = (white + black) / 2;
    int64_t frame = 0;
    int ones = 0;
    for (int bit = 0; bit < kDataBits; ++bit) {
        const bool one = CellMean(luma, stride, width, height, 2 + bit) > threshold;
        ones += one;
        frame = (frame << 1) | (one ? 1 : 0);
    }
    const bool parity = CellMean(luma, stride, width, height, kCells - 1) > threshold;
    // The data cells and the parity cell together must hold an odd number of white cells, as Cells
    // writes them.
    if ((ones + (parity ? 1 : 0)) % 2 != 1)
        return -1;
    return frame;
}

} // namespace velta::tapecode
