/*
 * Builds every key and indicator symbol as a filled QPainterPath: Unit constructs each shape
 * around the origin in units of its height, turning line work into outlines with Stroke, and Path
 * then shifts that ink so its box starts on whole pixels around the requested centre. Pixels and
 * PixelsSize serve a separate set of fixed one-pixel bitmaps built from character rows, for three
 * kinds only.
 */
#include "Symbols.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>
#include <cmath>
#include <cstring>

namespace Symbols {

namespace {

QPainterPath Stroke(const QPainterPath& centreLine, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(cap);
    s.setJoinStyle(Qt::RoundJoin);
    // The stroker returns the outline of the centre line; simplified merges self-overlaps into one
    // outline, so filling it leaves no holes where the line crosses itself.
    return s.createStroke(centreLine).simplified();
}

QPainterPath Triangle(QPointF tip, qreal w, qreal h, bool right)
{
    QPainterPath p;
    const qreal back = right ? tip.x() - w : tip.x() + w;
    // The back edge lies w behind the tip, height h centred on the tip's y. For Play with s 10:
    // tip at (4.75, 0), back at x -4.25, from y -5 to 5.
    p.addPolygon(QPolygonF({tip, {back, tip.y() - h / 2}, {back, tip.y() + h / 2}, tip}));
    p.closeSubpath();
    return p;
}

QPainterPath Unit(Kind kind, qreal s)
{
    // Drawn around (0, 0) for a symbol s pixels high.
    QPainterPath p;
    // Winding fill makes overlapping pieces added to the same path fill as their union instead of
    // cancelling.
    p.setFillRule(Qt::WindingFill);
    const qreal h = s / 2;
    switch (kind) {
    case Kind::Play:
        return Triangle({h * 0.95, 0}, s * 0.9, s, true);
    case Kind::Reverse:
        return Triangle({-h * 0.95, 0}, s * 0.9, s, false);
    case Kind::Pause:
        // Two bars 0.3 s wide set 0.8 h out from the middle: for s 10 they span x -4..-1 and 1..4,
        // leaving a gap of 2.
        p.addRect(QRectF(-h * 0.8, -h, s * 0.3, s));
        p.addRect(QRectF(h * 0.8 - s * 0.3, -h, s * 0.3, s));
        return p;
    case Kind::Stop:
        p.addRoundedRect(QRectF(-h * 0.9, -h * 0.9, s * 0.9, s * 0.9), 0.8, 0.8);
        return p;
    case Kind::Record:
        p.addEllipse(QPointF(0, 0), h, h);
        return p;
    case Kind::FastForward:
        // The second triangle's tip is one triangle width to the right, so its back edge meets the
        // first tip; the pair is centred later by Path.
        p.addPath(Triangle({0, 0}, s * 0.7, s * 0.9, true));
        p.addPath(Triangle({s * 0.7, 0}, s * 0.7, s * 0.9, true));
        return p.simplified();
    case Kind::Rewind:
        p.addPath(Triangle({0, 0}, s * 0.7, s * 0.9, false));
        p.addPath(Triangle({-s * 0.7, 0}, s * 0.7, s * 0.9, false));
        return p.simplified();
    case Kind::Shuttle: {
        QPainterPath line;
        // Two chevrons, each pointing right, stroked together with square caps.
        for (qreal x : {-s * 0.35, s * 0.2}) {
            line.moveTo(x - s * 0.1, -h * 0.85);
            line.lineTo(x + s * 0.3, 0);
            line.lineTo(x - s * 0.1, h * 0.85);
        }
        return Stroke(line, s * 0.2, Qt::SquareCap);
    }
    case Kind::FrameForward:
        p.addPath(Triangle({s * 0.25, 0}, s * 0.75, s * 0.9, true));
        p.addRect(QRectF(s * 0.32, -s * 0.45, s * 0.22, s * 0.9));
        return p.simplified();
    case Kind::FrameBack:
        p.addPath(Triangle({-s * 0.25, 0}, s * 0.75, s * 0.9, false));
        p.addRect(QRectF(-s * 0.54, -s * 0.45, s * 0.22, s * 0.9));
        return p.simplified();
    case Kind::Repeat: {
        // Two runs of a loop, each ending in an arrowhead: right along the
        // top, left along the bottom.
        const qreal w = s * 1.6, ht = s * 0.9, r = ht * 0.32, t = s * 0.16, head = s * 0.42;
        QPainterPath top;
        top.moveTo(-w / 2, ht * 0.12);
        top.lineTo(-w / 2, -ht / 2 + r);
        top.quadTo(-w / 2, -ht / 2, -w / 2 + r, -ht / 2);
        // Each run stops short of its arrowhead, which then overlaps the end so the join shows no
        // gap.
        top.lineTo(w / 2 - r - head * 0.6, -ht / 2);
        QPainterPath bottom;
        bottom.moveTo(w / 2, -ht * 0.12);
        bottom.lineTo(w / 2, ht / 2 - r);
        bottom.quadTo(w / 2, ht / 2, w / 2 - r, ht / 2);
        bottom.lineTo(-w / 2 + r + head * 0.6, ht / 2);
        p.addPath(Stroke(top, t, Qt::FlatCap));
        p.addPath(Stroke(bottom, t, Qt::FlatCap));
        p.addPath(Triangle({w / 2 - r + head * 0.35, -ht / 2}, head, head * 1.1, true));
        p.addPath(Triangle({-w / 2 + r - head * 0.35, ht / 2}, head, head * 1.1, false));
        return p.simplified();
    }
    case Kind::Folder: {
        const qreal w = s * 1.3;
        QPainterPath body;
        body.moveTo(-w / 2, -h * 0.75);
        body.lineTo(-w / 2 + w * 0.38, -h * 0.75);
        body.lineTo(-w / 2 + w * 0.48, -h * 0.45);
        body.lineTo(w / 2, -h * 0.45);
        body.lineTo(w / 2, h * 0.8);
        body.lineTo(-w / 2, h * 0.8);
        body.closeSubpath();
        QPainterPath flap;
        // A thin slit, 0.9 high and inset 1.2 from each side, is cut out of the body to mark the
        // front flap.
        flap.addRect(QRectF(-w / 2 + 1.2, -h * 0.2, w - 2.4, 0.9));
        return body.subtracted(flap);
    }
    case Kind::Sliders: {
        const qreal w = s * 1.25;
        QPainterPath lines;
        const qreal ys[3] = {-h * 0.7, 0, h * 0.7};
        // Knob positions as fractions of the rail width; knobs stay 3.2 pixels square whatever s
        // is.
        const qreal ks[3] = {0.25, -0.2, 0.1};
        for (int i = 0; i < 3; ++i) {
            lines.addRect(QRectF(-w / 2, ys[i] - 0.5, w, 1.0));
            lines.addRoundedRect(QRectF(ks[i] * w - 1.6, ys[i] - 1.6, 3.2, 3.2), 0.6, 0.6);
        }
        return lines.simplified();
    }
    case Kind::Speaker:
    case Kind::SpeakerMuted: {
        QPainterPath cone;
        cone.addPolygon(QPolygonF({{-h * 0.95, -h * 0.35},
                                   {-h * 0.45, -h * 0.35},
                                   {h * 0.05, -h * 0.9},
                                   {h * 0.05, h * 0.9},
                                   {-h * 0.45, h * 0.35},
                                   {-h * 0.95, h * 0.35}}));
        cone.closeSubpath();
        p.addPath(cone);
        if (kind == Kind::SpeakerMuted) {
            QPainterPath x;
            x.moveTo(h * 0.4, -h * 0.4);
            x.lineTo(h * 1.15, h * 0.4);
            x.moveTo(h * 0.4, h * 0.4);
            x.lineTo(h * 1.15, -h * 0.4);
            p.addPath(Stroke(x, s * 0.15, Qt::FlatCap));
        } else {
            QPainterPath wave;
            // The wave spans -45 to 45 degrees, the right-hand side of its ellipse.
            wave.arcMoveTo(QRectF(-h * 0.6, -h * 0.6, h * 1.3, h * 1.2), -45);
            wave.arcTo(QRectF(-h * 0.6, -h * 0.6, h * 1.3, h * 1.2), -45, 90);
            p.addPath(Stroke(wave, s * 0.13));
        }
        return p.simplified();
    }
    case Kind::Power: {
        QPainterPath ring;
        const QRectF box(-h, -h * 0.9, s, s);
        ring.arcMoveTo(box, 120);
        // Sweeping -300 degrees from 120 leaves a 60 degree gap at the top, through which the bar
        // is drawn.
        ring.arcTo(box, 120, -300);
        p.addPath(Stroke(ring, s * 0.16));
        QPainterPath bar;
        bar.moveTo(0, -h * 1.05);
        bar.lineTo(0, -h * 0.05);
        p.addPath(Stroke(bar, s * 0.16));
        return p.simplified();
    }
    }
    // A kind with no case reaches here and gets an empty path.
    return p;
}

} // namespace

QPainterPath Path(Kind kind, QPointF c, qreal size)
{
    const QPainterPath unit = Unit(kind, size);
    // Centre the ink, not the construction origin, on whole pixels.
    const QRectF box = unit.boundingRect();
    // The box's left and top are mapped onto whole pixels. Example: box left -4.25, width 9, c.x
    // 20.3: round(20.3 - 4.5) is 16, so the shift is 20.25 and the ink starts at x 16.
    const QPointF off(std::round(c.x() - box.width() / 2) - box.left(),
                      std::round(c.y() - box.height() / 2) - box.top());
    return QTransform::fromTranslate(off.x(), off.y()).map(unit);
}

namespace {

const char* const kFolderPixels[] = {
    "####......", "#..#######", "#........#", "#........#", "#........#", "#........#", "##########",
};
const char* const kSlidersPixels[] = {
    "..##.....", "#########", "..##.....", ".........", ".....##..", "#########", ".....##..",
};
const char* const kMutedPixels[] = {
    "...#.......", "..##..#...#", "####...#.#.", "####....#..", "####...#.#.", "..##..#...#", "...#.......",
};

// Each '#' becomes a one-unit square at (x + column, y + row); winding fill joins neighbouring
// squares into one solid area.
template <size_t N>
QPainterPath FromRows(const char* const (&rows)[N], int x, int y)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (size_t r = 0; r < N; ++r)
        for (int c = 0; rows[r][c]; ++c)
            if (rows[r][c] == '#')
                path.addRect(x + c, y + int(r), 1, 1);
    return path;
}

template <size_t N>
QSize RowsSize(const char* const (&rows)[N])
{
    // The width comes from the first row only, so every row of a table is expected to have the
    // same length.
    return QSize(int(std::strlen(rows[0])), int(N));
}

} // namespace

QPainterPath Pixels(Kind kind, int x, int y)
{
    switch (kind) {
    case Kind::Folder:
        return FromRows(kFolderPixels, x, y);
    case Kind::Sliders:
        return FromRows(kSlidersPixels, x, y);
    case Kind::SpeakerMuted:
        return FromRows(kMutedPixels, x, y);
    default:
        // Kinds without a table get an empty path.
        return {};
    }
}

QSize PixelsSize(Kind kind)
{
    switch (kind) {
    case Kind::Folder:
        return RowsSize(kFolderPixels);
    case Kind::Sliders:
        return RowsSize(kSlidersPixels);
    case Kind::SpeakerMuted:
        return RowsSize(kMutedPixels);
    default:
        // Kinds without a table get a default QSize, which is invalid (-1 by -1).
        return {};
    }
}

} // namespace Symbols
