#include "Symbols.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>
#include <cmath>

namespace Symbols {

namespace {

QPainterPath Stroke(const QPainterPath &centreLine, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(cap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(centreLine).simplified();
}

QPainterPath Triangle(QPointF tip, qreal w, qreal h, bool right)
{
    QPainterPath p;
    const qreal back = right ? tip.x() - w : tip.x() + w;
    p.addPolygon(QPolygonF({tip, {back, tip.y() - h / 2}, {back, tip.y() + h / 2}, tip}));
    p.closeSubpath();
    return p;
}

QPainterPath Unit(Kind kind, qreal s)
{
    // Drawn around (0, 0) for a symbol s pixels high.
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    const qreal h = s / 2;
    switch (kind) {
    case Kind::Play:
        return Triangle({h * 0.95, 0}, s * 0.9, s, true);
    case Kind::Reverse:
        return Triangle({-h * 0.95, 0}, s * 0.9, s, false);
    case Kind::Pause:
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
        p.addPath(Triangle({0, 0}, s * 0.7, s * 0.9, true));
        p.addPath(Triangle({s * 0.7, 0}, s * 0.7, s * 0.9, true));
        return p.simplified();
    case Kind::Rewind:
        p.addPath(Triangle({0, 0}, s * 0.7, s * 0.9, false));
        p.addPath(Triangle({-s * 0.7, 0}, s * 0.7, s * 0.9, false));
        return p.simplified();
    case Kind::Shuttle: {
        QPainterPath line;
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
        // A closed loop with an arrowhead on its top run.
        const qreal w = s * 1.5, ht = s * 0.8, r = ht / 2;
        QPainterPath loop;
        loop.moveTo(w * 0.05, -ht / 2);
        loop.lineTo(w / 2 - r, -ht / 2);
        loop.arcTo(QRectF(w / 2 - 2 * r, -ht / 2, 2 * r, 2 * r), 90, -180);
        loop.lineTo(-w / 2 + r, ht / 2);
        loop.arcTo(QRectF(-w / 2, -ht / 2, 2 * r, 2 * r), 270, -180);
        loop.lineTo(-w * 0.2, -ht / 2);
        p.addPath(Stroke(loop, s * 0.17, Qt::FlatCap));
        p.addPath(Triangle({w * 0.05 + s * 0.38, -ht / 2}, s * 0.42, s * 0.52, true));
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
        flap.addRect(QRectF(-w / 2 + 1.2, -h * 0.2, w - 2.4, 0.9));
        return body.subtracted(flap);
    }
    case Kind::Sliders: {
        const qreal w = s * 1.25;
        QPainterPath lines;
        const qreal ys[3] = {-h * 0.7, 0, h * 0.7};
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
        cone.addPolygon(QPolygonF({{-h * 0.95, -h * 0.35}, {-h * 0.45, -h * 0.35}, {h * 0.05, -h * 0.9},
                                   {h * 0.05, h * 0.9}, {-h * 0.45, h * 0.35}, {-h * 0.95, h * 0.35}}));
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
        ring.arcTo(box, 120, -300);
        p.addPath(Stroke(ring, s * 0.16));
        QPainterPath bar;
        bar.moveTo(0, -h * 1.05);
        bar.lineTo(0, -h * 0.05);
        p.addPath(Stroke(bar, s * 0.16));
        return p.simplified();
    }
    }
    return p;
}

} // namespace

QPainterPath Path(Kind kind, QPointF c, qreal size)
{
    const QPainterPath unit = Unit(kind, size);
    // Centre the ink, not the construction origin.
    const QPointF off = c - unit.boundingRect().center();
    return QTransform::fromTranslate(off.x(), off.y()).map(unit);
}

} // namespace Symbols
