// A small proportional pixel font (capitals 5 x 7, a few lower-case letters
// with descenders) for the amber display glyphs, where text a few pixels
// high must stay sharp.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QString>

namespace DotFont {

// Width in pixels of the text as TextPath sets it (no trailing spacing).
int TextWidth(const QString& text, int spacing = 1);

// Filled squares for every pixel of the text, top-left of the capitals at
// (x, y). Lower-case descenders reach two rows below the capitals.
QPainterPath TextPath(const QString& text, int x, int y, int spacing = 1);

} // namespace DotFont
