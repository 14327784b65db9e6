// Seven-segment digits for the glass displays.
#pragma once

#include <QPainterPath>
#include <QRectF>

namespace Segments {

// Bit i set = segment i lit, segments a b c d e f g.
int Mask(int digit);

// Bevelled segments in box, leaning right by slant pixels at the top.
QPainterPath Digit(int mask, const QRectF& box, qreal thickness, qreal slant, qreal gap);

// One-pixel segments on the pixel grid, for glyphs a few pixels high:
// w x h pixels with the middle bar on row h / 2.
QPainterPath PixelDigit(int mask, int x, int y, int w, int h);

} // namespace Segments
