// Fader caps, the position slider's track, the image-adjust panels and
// their label columns. Panels and tracks are cut from the strip at the
// place they cover, so they are indistinguishable from it but for their
// grooves.
#include "DotFont.h"
#include "Drawings.h"
#include "Palette.h"
#include "StripLayout.h"
#include "Surface.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// A knob's left edge runs from x 0 to 141 of a 152-wide track, so its
// centre runs from 5.5 to 146.5.
constexpr qreal kTravelLeft = 5.5;
constexpr qreal kTravel = 141;

void Groove(QPainter& p, int top, int rowHeight)
{
    const qreal cy = top + rowHeight / 2.0;
    Surface::Well(p, QRectF(2.5, cy - 2, 147, 4), 2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i <= 10; ++i) {
        const int x = int(std::floor(kTravelLeft + kTravel * i / 10));
        const bool major = i % 5 == 0;
        const int len = major ? 3 : 2;
        const int y0 = int(std::floor(cy)) - 4 - len + (rowHeight < 19 ? 1 : 0);
        p.setPen(QColor(0, 0, 0, 100));
        p.drawLine(x + 1, y0, x + 1, y0 + len - 1);
        p.setPen(major ? Palette::kPrint : Palette::kPrintDim);
        p.drawLine(x, y0, x, y0 + len - 1);
    }
    p.restore();
}

struct PanelSpec {
    int id;
    int height;
    int rowHeight;
    std::vector<int> rows;
};

const PanelSpec kPanels[] = {
    {140, 77, 19, {1, 20, 39, 58}},
    {142, 58, 19, {1, 20, 39}},
    {165, 76, 15, {1, 16, 31, 46, 61}},
};

enum class Mark { Brightness, Contrast, Saturation, Hue, Cr, Cb };

struct LabelSpec {
    int id;
    int top; // strip row of the label's first row
    int height;
    std::vector<std::pair<qreal, Mark>> marks; // centre row, mark
};

// Centres follow the slider rows: panel top 13, slider row r, half a row.
const LabelSpec kLabels[] = {
    {141, 18, 67, {{5.5, Mark::Brightness}, {24.5, Mark::Contrast}, {43.5, Mark::Saturation}, {62.5, Mark::Hue}}},
    {143, 18, 67, {{5.5, Mark::Brightness}, {24.5, Mark::Contrast}, {43.5, Mark::Saturation}}},
    {167,
     15,
     72,
     {{6.5, Mark::Brightness}, {21.5, Mark::Contrast}, {36.5, Mark::Cr}, {51.5, Mark::Cb}, {66.5, Mark::Hue}}},
};

void DrawMark(QPainter& p, QPointF c, Mark m)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Palette::kPrint;
    auto shadowed = [&](const QPainterPath& path, QColor colour) {
        p.fillPath(path.translated(0, 1), QColor(0, 0, 0, 110));
        p.fillPath(path, colour);
    };
    switch (m) {
    case Mark::Brightness: {
        QPainterPath sun;
        sun.addEllipse(c, 2.1, 2.1);
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            const QPointF d(std::cos(a), std::sin(a));
            QPainterPath ray;
            ray.moveTo(c + d * 3.4);
            ray.lineTo(c + d * 4.9);
            QPainterPathStroker s;
            s.setWidth(1.1);
            s.setCapStyle(Qt::RoundCap);
            sun.addPath(s.createStroke(ray));
        }
        shadowed(sun.simplified(), ink);
        break;
    }
    case Mark::Contrast: {
        QPainterPath ring, half;
        ring.addEllipse(c, 4.3, 4.3);
        QPainterPath inner;
        inner.addEllipse(c, 3.2, 3.2);
        ring = ring.subtracted(inner);
        half.moveTo(c);
        half.arcTo(QRectF(c.x() - 3.3, c.y() - 3.3, 6.6, 6.6), 90, -180);
        half.closeSubpath();
        ring.addPath(half);
        shadowed(ring.simplified(), ink);
        break;
    }
    case Mark::Saturation: {
        QPainterPath drop;
        drop.moveTo(c.x(), c.y() - 4.8);
        drop.cubicTo(c.x() + 1.2, c.y() - 2.4, c.x() + 3.6, c.y() - 0.6, c.x() + 3.6, c.y() + 1.4);
        drop.cubicTo(c.x() + 3.6, c.y() + 3.6, c.x() + 1.9, c.y() + 4.6, c.x(), c.y() + 4.6);
        drop.cubicTo(c.x() - 1.9, c.y() + 4.6, c.x() - 3.6, c.y() + 3.6, c.x() - 3.6, c.y() + 1.4);
        drop.cubicTo(c.x() - 3.6, c.y() - 0.6, c.x() - 1.2, c.y() - 2.4, c.x(), c.y() - 4.8);
        shadowed(drop, ink);
        break;
    }
    case Mark::Hue: {
        // A colour ring in muted tones: hue is the one mark that needs colour.
        const QColor tones[6] = {QColor(0xc8, 0x5a, 0x4a), QColor(0xc8, 0xaa, 0x4a), QColor(0x6a, 0xb0, 0x5a),
                                 QColor(0x4a, 0xa8, 0xb0), QColor(0x5a, 0x6a, 0xc8), QColor(0xa8, 0x5a, 0xb8)};
        QPainterPath inner;
        inner.addEllipse(c, 2.0, 2.0);
        QPainterPath whole;
        whole.addEllipse(c, 4.5, 4.5);
        p.fillPath(whole.translated(0, 1), QColor(0, 0, 0, 110));
        for (int i = 0; i < 6; ++i) {
            QPainterPath wedge;
            wedge.moveTo(c);
            wedge.arcTo(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9), 90 + i * 60, 60);
            wedge.closeSubpath();
            p.fillPath(wedge.subtracted(inner), tones[i]);
        }
        break;
    }
    case Mark::Cr:
    case Mark::Cb: {
        const QString text = m == Mark::Cr ? QStringLiteral("Cr") : QStringLiteral("Cb");
        const int w = DotFont::TextWidth(text);
        shadowed(DotFont::TextPath(text, int(std::round(c.x() - w / 2.0)), int(std::round(c.y() - 3.5))), ink);
        break;
    }
    }
    p.restore();
}

} // namespace

namespace Drawings {

QImage Knob(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(0x0b, 0x0c, 0x0e));
    const QRect body = img.rect().adjusted(1, 1, -1, -1);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, QColor(0xa9, 0xad, 0xb3));
    g.setColorAt(0.5, QColor(0x7c, 0x80, 0x87));
    g.setColorAt(1, QColor(0x4a, 0x4d, 0x53));
    p.fillRect(body, g);
    p.setPen(QColor(0xd6, 0xd9, 0xdd));
    p.drawLine(body.left(), body.top(), body.right(), body.top());
    p.setPen(QColor(255, 255, 255, 60));
    p.drawLine(body.left(), body.top(), body.left(), body.bottom());
    p.setPen(QColor(0, 0, 0, 90));
    p.drawLine(body.right(), body.top() + 1, body.right(), body.bottom());
    p.setPen(QColor(0x2e, 0x30, 0x34));
    p.drawLine(body.left(), body.bottom(), body.right(), body.bottom());
    // Grip ribs either side of the index line in the middle.
    const int mid = height / 2;
    for (int dy = -6; dy <= 6; dy += 2) {
        if (dy == 0 || mid + dy <= body.top() + 1 || mid + dy >= body.bottom() - 1)
            continue;
        p.setPen(QColor(0, 0, 0, 70));
        p.drawLine(2, mid + dy, width - 3, mid + dy);
        p.setPen(QColor(255, 255, 255, 45));
        p.drawLine(2, mid + dy + 1, width - 3, mid + dy + 1);
    }
    p.setPen(QColor(0x20, 0x21, 0x24));
    p.drawLine(1, mid, width - 2, mid);
    return img;
}

QImage PositionTrack(const QImage& strip)
{
    QImage img = Surface::Crop(strip, StripLayout::kAdjustPanel.x(), 71, 152, 19);
    QPainter p(&img);
    Groove(p, 0, 19);
    return img;
}

QImage AdjustPanel(int bitmapId, const QImage& strip)
{
    for (const PanelSpec& s : kPanels) {
        if (s.id != bitmapId)
            continue;
        QImage img = Surface::Crop(strip, StripLayout::kAdjustPanel.x(), StripLayout::kAdjustPanel.y(), 152, s.height);
        QPainter p(&img);
        for (int row : s.rows)
            Groove(p, row, s.rowHeight);
        return img;
    }
    throw std::invalid_argument("no adjust panel with this id");
}

QImage AdjustLabel(int bitmapId, const QImage& strip)
{
    for (const LabelSpec& s : kLabels) {
        if (s.id != bitmapId)
            continue;
        QImage img = Surface::Crop(strip, StripLayout::kAdjustLabelX, s.top, 14, s.height);
        QPainter p(&img);
        for (const auto& [row, mark] : s.marks)
            DrawMark(p, QPointF(7, row), mark);
        return img;
    }
    throw std::invalid_argument("no adjust label with this id");
}

} // namespace Drawings
