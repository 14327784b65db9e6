// Lit elements of the glass displays and indicators: a crisp core with a
// soft halo, kept inside the cell it belongs to.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRect>

namespace Glow {

// Paints the shape (in img coordinates) with a halo; nothing is drawn
// outside clip, so a glyph never bleeds into its neighbouring cell.
void Lit(QImage& img, const QRect& clip, const QPainterPath& shape, QColor core, qreal halo = 0.55, int radius = 2,
         bool antialias = true);

QImage Blur(const QImage& src, int radius, int passes = 3);

} // namespace Glow
