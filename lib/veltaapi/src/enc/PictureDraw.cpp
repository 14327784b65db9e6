/*
 * Draws clipped filled rectangles and seven-segment digits with dot separators into 4:2:0 frames,
 * and allocates such frames. DrawText steps characters by width plus gap, the same pitch TextWidth
 * counts, so a caller can place a time code before drawing it.
 */
#include "enc/PictureDraw.h"

#include <algorithm>
#include <cstring>

namespace velta::draw {

namespace {

// Segments a..g of a seven-segment digit.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void DrawDigit(AVFrame* f, int x, int y, int digit, const DigitSize& d, uint8_t luma)
{
    const uint8_t s = kSegments[digit];
    // With the default 20 by 36 size and stroke 4, half is 18: upper verticals cover rows 0 to 17,
    // lower ones 18 to 35, and the middle bar starts at row 16.
    const int w = d.width, h = d.height, t = d.stroke, half = h / 2;
    if (s & 0x01)
        FillLuma(f, x, y, w, t, luma); // a
    if (s & 0x02)
        FillLuma(f, x + w - t, y, t, half, luma); // b
    if (s & 0x04)
        FillLuma(f, x + w - t, y + half, t, h - half, luma); // c
    if (s & 0x08)
        FillLuma(f, x, y + h - t, w, t, luma); // d
    if (s & 0x10)
        FillLuma(f, x, y + half, t, h - half, luma); // e
    if (s & 0x20)
        FillLuma(f, x, y, t, half, luma); // f
    if (s & 0x40)
        FillLuma(f, x, y + half - t / 2, w, t, luma); // g
}

} // namespace

void FillLuma(AVFrame* f, int x, int y, int w, int h, uint8_t luma)
{
    // A rectangle wholly outside the picture leaves x1 <= x0 or y1 <= y0 and writes nothing.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(f->width, x + w), y1 = std::min(f->height, y + h);
    for (int row = y0; row < y1; ++row)
        if (x1 > x0)
            std::memset(f->data[0] + static_cast<ptrdiff_t>(row) * f->linesize[0] + x0, luma,
                        static_cast<size_t>(x1 - x0));
}

void FillYuv(AVFrame* f, int x, int y, int w, int h, uint8_t luma, uint8_t u, uint8_t v)
{
    FillLuma(f, x, y, w, h, luma);
    // Chroma bounds are the luma bounds halved: x 3, w 4 covers luma columns 3 to 6 and chroma
    // columns 1 and 2.
    const int x0 = std::max(0, x) / 2, y0 = std::max(0, y) / 2;
    const int x1 = std::min(f->width, x + w) / 2, y1 = std::min(f->height, y + h) / 2;
    for (int row = y0; row < y1; ++row) {
        if (x1 <= x0)
            break;
        std::memset(f->data[1] + static_cast<ptrdiff_t>(row) * f->linesize[1] + x0, u, static_cast<size_t>(x1 - x0));
        std::memset(f->data[2] + static_cast<ptrdiff_t>(row) * f->linesize[2] + x0, v, static_cast<size_t>(x1 - x0));
    }
}

int TextWidth(const std::string& text, const DigitSize& size)
{
    // Default size, "12:34": 5 * 28 - 8 = 132 pixels, since no gap follows the last character.
    return static_cast<int>(text.size()) * (size.width + size.gap) - size.gap;
}

void DrawText(AVFrame* f, int x, int y, const std::string& text, const DigitSize& d, uint8_t luma)
{
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            DrawDigit(f, x, y, c - '0', d, luma);
        } else {
            // Any non-digit is drawn as a colon; with defaults, 5-pixel dots at x + 7, rows y + 9
            // and y + 22, and ';' adds a tail under the lower dot.
            const int dot = d.stroke + 1;
            const int dx = x + (d.width - dot) / 2;
            FillLuma(f, dx, y + d.height / 4, dot, dot, luma);
            FillLuma(f, dx, y + d.height * 3 / 4 - dot, dot, dot, luma);
            if (c == ';')
                FillLuma(f, dx - 2, y + d.height * 3 / 4, 3, d.height / 6, luma);
        }
        x += d.width + d.gap;
    }
}

AVFrame* AllocPicture(int width, int height)
{
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return nullptr;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    // av_frame_free sets frame to null, so a failed buffer returns null.
    if (av_frame_get_buffer(frame, 0) < 0)
        av_frame_free(&frame);
    return frame;
}

} // namespace velta::draw
