// The casing: control strip 115, video frame 114, volume plate 118 and the
// deck strip's label 172.
#include "DotFont.h"
#include "Drawings.h"
#include "Palette.h"
#include "StripLayout.h"
#include "Surface.h"

#include <QPainter>
#include <QPainterPath>
#include <vector>

using namespace StripLayout;

namespace {

constexpr quint32 kStripSeed = 0x0571e1u;
constexpr quint32 kFrameSeed = 0x0571e2u;

// Rings of a frame, outermost first, one colour per side. Each side may have
// its own depth; corners are mitred. Pixel exact, no blending, so that the
// deck strip can cut straight pieces out of it.
struct Profile {
    std::vector<QColor> top, left, bottom, right;
};

void DrawProfile(QImage& img, const QRect& outer, const Profile& pr)
{
    auto set = [&](int x, int y, QColor c) {
        if (img.rect().contains(x, y))
            img.setPixel(x, y, c.rgb());
    };
    const int L = outer.left(), T = outer.top(), R = outer.right(), B = outer.bottom();
    for (int y = T; y <= B; ++y) {
        for (int x = L; x <= R; ++x) {
            const int dt = y - T, db = B - y, dl = x - L, dr = R - x;
            // Which side owns this pixel: the nearest one, measured in rings.
            struct Cand {
                int d;
                const std::vector<QColor>* side;
            };
            const Cand cands[4] = {{dt, &pr.top}, {dl, &pr.left}, {db, &pr.bottom}, {dr, &pr.right}};
            const Cand* best = nullptr;
            for (const Cand& c : cands)
                if (c.d < int(c.side->size()) && (!best || c.d < best->d))
                    best = &c;
            if (best)
                set(x, y, (*best->side)[best->d]);
        }
    }
}

QColor Hex(unsigned v) { return QColor::fromRgb(QRgb(v)); }

void TopAndBottomEdges(QImage& img)
{
    QPainter p(&img);
    const int w = img.width(), h = img.height();
    p.setPen(QColor(255, 255, 255, 70));
    p.drawLine(0, 0, w - 1, 0);
    p.setPen(QColor(255, 255, 255, 28));
    p.drawLine(0, 1, w - 1, 1);
    p.setPen(QColor(0, 0, 0, 40));
    p.drawLine(0, 2, w - 1, 2);
    p.setPen(QColor(0, 0, 0, 60));
    p.drawLine(0, h - 3, w - 1, h - 3);
    p.setPen(QColor(0, 0, 0, 130));
    p.drawLine(0, h - 2, w - 1, h - 2);
    p.setPen(QColor(0, 0, 0, 210));
    p.drawLine(0, h - 1, w - 1, h - 1);
    // The ends of the casing.
    p.setPen(QColor(255, 255, 255, 34));
    p.drawLine(0, 0, 0, h - 1);
    p.setPen(QColor(0, 0, 0, 120));
    p.drawLine(w - 1, 0, w - 1, h - 1);
}

void DisplayFrame(QImage& img)
{
    // A smoked-glass window sunk into the casing: its upper wall in shadow,
    // its lower wall catching the light, a thin reflection on the glass edge.
    Profile pr;
    pr.top = {Hex(0x141517), Hex(0x0e0f11), Hex(0x121316), Hex(0x16171a), Hex(0x040405), Hex(0x24272c)};
    pr.left = {Hex(0x1a1b1e), Hex(0x131416), Hex(0x17181b), Hex(0x1b1c1f), Hex(0x040405), Hex(0x15171a)};
    pr.bottom = {Hex(0x6f737a), Hex(0x4c4f55), Hex(0x3a3d42), Hex(0x2f3236),
                 Hex(0x26282c), Hex(0x040405), Hex(0x0b0c0e)};
    pr.right = {Hex(0x55585e), Hex(0x3a3d41), Hex(0x2e3034), Hex(0x26282b),
                Hex(0x202226), Hex(0x040405), Hex(0x0c0d0f)};
    DrawProfile(img, kDisplayFrame, pr);
    QPainter p(&img);
    p.fillRect(kDisplay, Palette::kGlass);
}

void Wells(QImage& img)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (const QRect& r : {kFile, kOptions, kMute})
        Surface::Well(p, QRectF(r).adjusted(-1.5, -1.5, 1.5, 1.5), 4.5);
    // One channel for the transport keys.
    const QRectF channel(kTransportX - 3.5, kTransportY - 3.5, 6 * kTransportStep + 41 + 7, 25 + 7);
    Surface::Well(p, channel, 6);
    for (const QRect& r : {kLock, kDefaultPicture, kInputMode})
        Surface::Well(p, QRectF(r).adjusted(-1.5, -1.5, 1.5, 1.5), 8);
    Surface::Well(p, QRectF(kPower).adjusted(-1.0, -1.0, 1.0, 1.0), 15.5);
}

void Engravings(QImage& img)
{
    QPainter p(&img);
    for (int x : {58, 152, 223, 548})
        Surface::EngraveV(p, x, 20, 120);
}

void Screws(QImage& img)
{
    QPainter p(&img);
    Surface::Screw(p, {7.5, 22.5}, 3.1, 35);
    Surface::Screw(p, {7.5, 114.5}, 3.1, -20);
    Surface::Screw(p, {736.5, 22.5}, 3.1, 75);
    Surface::Screw(p, {736.5, 114.5}, 3.1, 10);
}

void Nameplate(QImage& img)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(kAbout).adjusted(0.5, 0.5, -0.5, -0.5);
    Surface::Well(p, plate, 3);
    QFont f = Surface::LabelFont(11, 2.4);
    f.setStretch(QFont::Unstretched);
    p.setFont(f);
    const QString name = QStringLiteral("OSTREL");
    const QFontMetricsF fm(f);
    const qreal w = fm.horizontalAdvance(name) - 2.4;
    const qreal x = plate.center().x() - w / 2 + 4;
    const qreal base = plate.center().y() + fm.capHeight() / 2;
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(QPointF(x, base + 1), name);
    p.setPen(Palette::kPrint);
    p.drawText(QPointF(x, base), name);
    // The amber mark of the brand.
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::kAmber);
    p.drawEllipse(QPointF(x - 7, plate.center().y()), 2.2, 2.2);
}

void Labels(QImage& img)
{
    QPainter p(&img);
    const int s = 7;
    Surface::PrintLabel(p, QStringLiteral("POWER"), kPower.center().x() + 0.5, 55, s, Palette::kPrint);
    Surface::PrintLabel(p, QStringLiteral("LOCK"), kLock.center().x() + 0.5, 107, s, Palette::kPrint);
    p.setFont(Surface::LabelFont(s, 1.0));
    const QFontMetricsF fm(p.font());
    auto left = [&](const QString& text, int x, const QRect& button) {
        const qreal base = button.center().y() + 0.5 + fm.capHeight() / 2;
        p.setPen(QColor(0, 0, 0, 120));
        p.drawText(QPointF(x, base + 1), text);
        p.setPen(Palette::kPrint);
        p.drawText(QPointF(x, base), text);
    };
    left(QStringLiteral("DEFAULT"), 576, kDefaultPicture);
    left(QStringLiteral("INPUT"), 576, kInputMode);
}

} // namespace

namespace Drawings {

QImage ControlStrip()
{
    QImage img = Surface::BrushedCase({kWidth, kHeight}, Palette::kCaseTop, Palette::kCaseBottom, kStripSeed);
    TopAndBottomEdges(img);
    Engravings(img);
    Wells(img);
    DisplayFrame(img);
    Screws(img);
    Nameplate(img);
    Labels(img);
    return img;
}

QImage VideoFrame()
{
    // Sides are one texture row repeated, so any number of side rows tiles
    // without a seam (the window repeats them in steps of 6 or 5 rows).
    const QImage grain = Surface::BrushedCase({kWidth, 12}, Palette::kCaseTop, Palette::kCaseTop, kFrameSeed);
    QImage img(kWidth, 28, QImage::Format_RGB32);
    {
        QPainter p(&img);
        p.drawImage(0, 0, grain);
        for (int y = 12; y < 28; ++y)
            p.drawImage(QPoint(0, y), grain, QRect(0, 6, kWidth, 1));
    }
    // The opening, 12..735 across, from row 12 down through the bottom edge
    // (which lies over the strip's first rows, under the video).
    Profile pr;
    pr.top = {Hex(0x7a7e85), Hex(0x50545a)};
    pr.left = {Hex(0x62666c)};
    pr.right = {Hex(0x141517)};
    DrawProfile(img, QRect(0, 0, kWidth, 40), pr);
    Profile hole;
    hole.top = {Hex(0x2a2c30), Hex(0x15161a), Hex(0x050506)};
    hole.left = {Hex(0x2a2c30), Hex(0x15161a), Hex(0x050506)};
    hole.right = {Hex(0x2e3034), Hex(0x1a1b1e), Hex(0x050506)};
    DrawProfile(img, QRect(9, 9, 738 - 9 + 1, 40), hole);
    QPainter p(&img);
    p.fillRect(QRect(12, 12, 724, 16), Qt::black);
    return img;
}

QImage VolumeBackground(const QImage& strip)
{
    QImage img = Surface::Crop(strip, kVolume.x(), kVolume.y(), kVolume.width(), kVolume.height());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Two fader slots; a knob's centre runs from y 9.5 (99) to 98.5 (0).
    for (qreal cx : {7.5, 38.5})
        Surface::Well(p, QRectF(cx - 2, 5, 4, 98), 2);
    // Level ticks between the slots, long ones every quarter.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i <= 10; ++i) {
        const int y = 98 - (i * 89 + 5) / 10;
        const bool major = i % 5 == 0;
        p.setPen(QColor(0, 0, 0, 110));
        p.drawLine(15, y + 1, major ? 19 : 17, y + 1);
        p.drawLine(major ? 26 : 28, y + 1, 30, y + 1);
        p.setPen(major ? Palette::kPrint : Palette::kPrintDim);
        p.drawLine(15, y, major ? 19 : 17, y);
        p.drawLine(major ? 26 : 28, y, 30, y);
    }
    Surface::PrintLabel(p, QStringLiteral("L"), 18.5, 0, 7, Palette::kPrint, 0);
    Surface::PrintLabel(p, QStringLiteral("R"), 27.5, 0, 7, Palette::kPrint, 0);
    Surface::PrintLabel(p, QStringLiteral("VOL"), 23, 100, 7, Palette::kPrint, 0);
    return img;
}

QImage DeckLabel(const QImage& strip)
{
    // Sits at (10, 16) of the deck strip, whose rows 16..23 repeat the
    // control strip's rows 5..12.
    QImage img = Surface::Crop(strip, 10, 5, 79, 8);
    QPainter p(&img);
    Surface::PrintLabel(p, QStringLiteral("DECK CONTROL"), 39.5, 0, 7, Palette::kPrint, 1.0);
    return img;
}

} // namespace Drawings
