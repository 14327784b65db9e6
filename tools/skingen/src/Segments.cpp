#include "Segments.h"

#include <QPolygonF>
#include <QTransform>
#include <array>

namespace Segments {

int Mask(int digit)
{
    static constexpr std::array<int, 10> masks = {0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110,
                                                  0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111};
    return digit >= 0 && digit <= 9 ? masks[digit] : 0;
}

namespace {

// A segment between two points with pointed ends, t thick.
QPolygonF Bar(QPointF a, QPointF b, qreal t)
{
    const bool horizontal = a.y() == b.y();
    const qreal h = t / 2;
    if (horizontal)
        return QPolygonF(
            {a, {a.x() + h, a.y() - h}, {b.x() - h, b.y() - h}, b, {b.x() - h, b.y() + h}, {a.x() + h, a.y() + h}});
    return QPolygonF(
        {a, {a.x() + h, a.y() + h}, {b.x() + h, b.y() - h}, b, {b.x() - h, b.y() - h}, {a.x() - h, a.y() + h}});
}

} // namespace

QPainterPath Digit(int mask, const QRectF& box, qreal t, qreal slant, qreal gap)
{
    const qreal l = t / 2, r = box.width() - t / 2, top = t / 2, bot = box.height() - t / 2;
    const qreal mid = box.height() / 2;
    const std::array<QPolygonF, 7> segs = {Bar({l + gap, top}, {r - gap, top}, t),  // a
                                           Bar({r, top + gap}, {r, mid - gap}, t),  // b
                                           Bar({r, mid + gap}, {r, bot - gap}, t),  // c
                                           Bar({l + gap, bot}, {r - gap, bot}, t),  // d
                                           Bar({l, mid + gap}, {l, bot - gap}, t),  // e
                                           Bar({l, top + gap}, {l, mid - gap}, t),  // f
                                           Bar({l + gap, mid}, {r - gap, mid}, t)}; // g
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int i = 0; i < 7; ++i)
        if (mask & (1 << i))
            path.addPolygon(segs[i]), path.closeSubpath();
    // Lean: the top moves right by slant, the bottom stays.
    const QTransform shear = QTransform(1, 0, -slant / box.height(), 1, slant, 0);
    return QTransform::fromTranslate(box.x(), box.y()).map(shear.map(path));
}

QPainterPath PixelDigit(int mask, int x, int y, int w, int h)
{
    const int mid = h / 2;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    auto rect = [&](int rx, int ry, int rw, int rh) { path.addRect(x + rx, y + ry, rw, rh); };
    if (mask & 1)
        rect(1, 0, w - 2, 1);
    if (mask & 2)
        rect(w - 1, 1, 1, mid - 1);
    if (mask & 4)
        rect(w - 1, mid + 1, 1, h - mid - 2);
    if (mask & 8)
        rect(1, h - 1, w - 2, 1);
    if (mask & 16)
        rect(0, mid + 1, 1, h - mid - 2);
    if (mask & 32)
        rect(0, 1, 1, mid - 1);
    if (mask & 64)
        rect(1, mid, w - 2, 1);
    // One pixel wide, two bars of a side meet only through the middle row:
    // without it a 1 reads as two dots and a 0 or 7 falls apart.
    if ((mask & 2) && (mask & 4))
        rect(w - 1, mid, 1, 1);
    if ((mask & 16) && (mask & 32))
        rect(0, mid, 1, 1);
    // A right side without the bar above or below it runs the full height,
    // so that a 1 (or the side of a 4 or 7) is as tall as the other digits.
    if ((mask & 2) && !(mask & 1))
        rect(w - 1, 0, 1, 1);
    if ((mask & 4) && !(mask & 8))
        rect(w - 1, h - 1, 1, 1);
    return path;
}

} // namespace Segments
