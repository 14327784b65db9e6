/*
 * Builds the shared drawing pieces of the casing: a seeded brushed-metal texture, recessed wells,
 * engraved hairlines, screws and shadowed labels. BrushedCase makes a fresh image from a private
 * random source and box blur, so the same seed and size always give the same grain. The painter
 * helpers each wrap their work in save and restore, so a caller's pen, brush, transform and hints
 * come back unchanged.
 */
#include "Surface.h"

#include "Palette.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Deterministic on every platform, unlike the standard distributions.
struct Rng {
    // Xorshift state; it must never be zero, because a zero state stays zero for ever, so a zero
    // seed is swapped for a fixed nonzero one.
    quint32 s;
    explicit Rng(quint32 seed) : s(seed ? seed : 0x9e3779b9u) {}
    float next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Keeps the low 24 bits and maps them onto -1..1: 0 gives -1.0, 0xffffff gives 1.0.
        return float(s & 0xffffff) / float(0xffffff) * 2.0f - 1.0f;
    }
};

// Moving average with wrap-around: each output is the mean of 2*radius+1 neighbours, reading past
// either end from the other end. It expects a non-empty vector with radius no larger than its
// size, so the modulo indices stay non-negative.
void BoxBlur1D(std::vector<float>& v, int radius)
{
    const int n = int(v.size());
    std::vector<float> out(n);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += v[(i + n) % n];
    for (int i = 0; i < n; ++i) {
        out[i] = sum / float(2 * radius + 1);
        // Slides the window one step: the value entering on the right is added and the one leaving
        // on the left is taken away, so each step costs the same for any radius.
        sum += v[(i + radius + 1) % n] - v[(i - radius + n) % n];
    }
    v.swap(out);
}

} // namespace

namespace Surface {

QColor Mix(QColor a, QColor b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QImage BrushedCase(QSize size, QColor top, QColor bottom, quint32 seed)
{
    QImage img(size, QImage::Format_RGB32);
    Rng rng(seed);
    const int w = size.width();
    for (int y = 0; y < size.height(); ++y) {
        // Vertical blend from top to bottom; a one-row image takes the top colour.
        const qreal t = size.height() > 1 ? qreal(y) / (size.height() - 1) : 0.0;
        const QColor base = Mix(top, bottom, t);
        // Long streaks along the brushing, a faint per-row tone, fine grain.
        std::vector<float> streak(w);
        // The random stream is read in a fixed order per row (w streak values, one row tone, then
        // w grain values), so the image depends on seed, width and height alike.
        for (float& s : streak)
            s = rng.next();
        // Two box passes give smoother, longer streaks than a single pass of the same radius.
        BoxBlur1D(streak, 9);
        BoxBlur1D(streak, 9);
        const float rowTone = rng.next() * 0.9f;
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Streaks swing up to about 9 levels, row tone and grain up to 0.9 each; blue gets a
            // tenth more, giving the metal a slightly cool cast.
            const float d = streak[x] * 9.0f + rowTone + rng.next() * 0.9f;
            line[x] = qRgb(std::clamp(int(std::lround(base.red() + d)), 0, 255),
                           std::clamp(int(std::lround(base.green() + d)), 0, 255),
                           std::clamp(int(std::lround(base.blue() + d * 1.1f)), 0, 255));
        }
    }
    return img;
}

void Well(QPainter& p, const QRectF& r, qreal radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Light catching the lower lip, outside the opening.
    QPainterPath lip;
    // The lip is one pixel larger all round and 1.2 at the bottom, so after the hole covers its
    // middle only a rim is left, widest along the lower edge where its gradient turns light.
    lip.addRoundedRect(r.adjusted(-1, -1, 1, 1.2), radius + 1, radius + 1);
    QLinearGradient lipGrad(r.topLeft(), r.bottomLeft());
    lipGrad.setColorAt(0.0, QColor(0, 0, 0, 90));
    lipGrad.setColorAt(0.55, QColor(0, 0, 0, 40));
    lipGrad.setColorAt(1.0, QColor(255, 255, 255, 60));
    p.fillPath(lip, lipGrad);
    QPainterPath hole;
    hole.addRoundedRect(r, radius, radius);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(0x0b, 0x0c, 0x0d));
    g.setColorAt(0.35, Palette::kWell);
    g.setColorAt(1.0, QColor(0x1d, 0x1e, 0x21));
    p.fillPath(hole, g);
    p.restore();
}

void EngraveH(QPainter& p, int x0, int x1, int y)
{
    p.save();
    // Without antialiasing each integer line lands on exactly one pixel row or column, so the dark
    // cut and its light edge stay one pixel each.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0, 0, 0, 110));
    p.drawLine(x0, y, x1, y);
    p.setPen(QColor(255, 255, 255, 38));
    p.drawLine(x0, y + 1, x1, y + 1);
    p.restore();
}

void EngraveV(QPainter& p, int x, int y0, int y1)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0, 0, 0, 110));
    p.drawLine(x, y0, x, y1);
    p.setPen(QColor(255, 255, 255, 30));
    p.drawLine(x + 1, y0, x + 1, y1);
    p.restore();
}

void Screw(QPainter& p, QPointF c, qreal r, qreal slotAngleDeg)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Countersink shadow, then the head lit from above.
    p.setBrush(QColor(0, 0, 0, 120));
    // Shadow sits 0.4 lower and 0.9 wider than the head, so it shows mostly below.
    p.drawEllipse(c + QPointF(0, 0.4), r + 0.9, r + 0.9);
    // The gradient's centre sits up and to the left of the head, so the bright spot faces the
    // light from above.
    QRadialGradient g(c + QPointF(-r * 0.35, -r * 0.45), r * 1.6);
    g.setColorAt(0.0, QColor(0x9a, 0x9e, 0xa5));
    g.setColorAt(0.6, QColor(0x5a, 0x5e, 0x64));
    g.setColorAt(1.0, QColor(0x2e, 0x30, 0x34));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    // Moving the origin to the centre before rotating turns the slot about the screw's middle;
    // restore undoes both.
    p.translate(c);
    p.rotate(slotAngleDeg);
    p.setBrush(QColor(0x18, 0x19, 0x1b));
    p.drawRoundedRect(QRectF(-r * 0.8, -0.55, r * 1.6, 1.1), 0.4, 0.4);
    p.restore();
}

QFont LabelFont(int pixelSize, qreal letterSpacing, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStretch(QFont::SemiCondensed);
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void PrintLabel(QPainter& p, const QString& text, qreal cx, qreal top, int pixelSize, QColor colour,
                qreal letterSpacing)
{
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = LabelFont(pixelSize, letterSpacing);
    p.setFont(f);
    const QFontMetricsF fm(f);
    // The absolute letter spacing is also added after the last letter, so it is taken off to
    // centre the ink rather than the advance.
    const qreal w = fm.horizontalAdvance(text) - letterSpacing;
    // Left edge is rounded to a whole pixel for crisp glyphs; the baseline is placed one ascent
    // below top, so top is the top of the text line.
    const QPointF at(std::round(cx - w / 2), top + fm.ascent());
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(at + QPointF(0, 1), text);
    p.setPen(colour);
    p.drawText(at, text);
    p.restore();
}

QImage Crop(const QImage& from, int x, int y, int w, int h) { return from.copy(x, y, w, h); }

} // namespace Surface
