// PictureDraw - the few shapes the built-in sources burn into their
// pictures: filled luma rectangles and seven-segment time codes.
#pragma once

#include "enc/AvPtr.h"

#include <string>

namespace velta::draw {

struct DigitSize {
    int width = 20;
    int height = 36;
    int stroke = 4;
    int gap = 8; // between characters
};

// Fills a rectangle of the luma plane, clipped to the picture.
void FillLuma(AVFrame* f, int x, int y, int w, int h, uint8_t luma);
// Fills a rectangle of the whole picture with one colour, clipped.
void FillYuv(AVFrame* f, int x, int y, int w, int h, uint8_t luma, uint8_t u, uint8_t v);

// Width of a text of digits and separators (':' ';' '.') in that size.
int TextWidth(const std::string& text, const DigitSize& size);
// Draws digits and separators with their top left at (x, y).
void DrawText(AVFrame* f, int x, int y, const std::string& text, const DigitSize& size, uint8_t luma);

// A new YUV 4:2:0 picture of that size, null when out of memory.
AVFrame* AllocPicture(int width, int height);

} // namespace velta::draw
