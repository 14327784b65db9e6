// Glyphs of the glass displays: amber on black, with faint unlit segments
// behind the seven-segment digits. Every cell's background is pure black,
// the colour the panels clear to, so cells join their surroundings.
#include "DotFont.h"
#include "Drawings.h"
#include "Glow.h"
#include "Palette.h"
#include "Segments.h"
#include "Symbols.h"

#include <QPainter>
#include <stdexcept>

namespace {

enum class Tone { Bright, Dim };

QImage Black(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

void Ink(QImage& img, const QRect& cell, const QPainterPath& shape, Tone tone, bool antialias = false,
         QColor bright = Palette::kAmber, qreal halo = 0.6)
{
    if (tone == Tone::Bright) {
        Glow::Lit(img, cell, shape, bright, halo, 1, antialias);
        return;
    }
    QPainter p(&img);
    p.setClipRect(cell);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.fillPath(shape, Palette::kAmberDim);
}

void Ghost(QImage& img, const QRect& cell, const QPainterPath& shape, bool antialias,
           QColor colour = Palette::kAmberGhost)
{
    QPainter p(&img);
    p.setClipRect(cell);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.fillPath(shape, colour);
}

// One-pixel segments: unlit ones barely there, or an 8 shows through
// every digit at this size.
const QColor kSmallGhost(0x0e, 0x09, 0x03);
constexpr qreal kSmallHalo = 0.35;

// Text centred in its cell, capitals starting `top` rows down.
void Text(QImage& img, const QRect& cell, const QString& text, Tone tone, int top = 2, QColor bright = Palette::kAmber)
{
    const int x = cell.x() + (cell.width() - DotFont::TextWidth(text)) / 2;
    Ink(img, cell, DotFont::TextPath(text, x, cell.y() + top), tone, false, bright);
}

QImage StateRows() // 131
{
    QImage img = Black(40, 44);
    struct Row {
        const char* icon[7];
        const char* text;
        bool red;
    };
    const Row rows[4] = {
        {{".....", "#####", "#####", "#####", "#####", "#####", "....."}, "STOP", false},
        {{".....", ".###.", "#####", "#####", "#####", ".###.", "....."}, "REC", true},
        {{"#....", "##...", "###..", "####.", "###..", "##...", "#...."}, "PLAY", false},
        {{"##.##", "##.##", "##.##", "##.##", "##.##", "##.##", "##.##"}, "PAUSE", false},
    };
    for (int i = 0; i < 4; ++i) {
        const QRect cell(0, 11 * i, 40, 11);
        QPainterPath shape;
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if (rows[i].icon[r][c] == '#')
                    shape.addRect(1 + c, cell.y() + 2 + r, 1, 1);
        shape.addPath(DotFont::TextPath(QString::fromLatin1(rows[i].text), 9, cell.y() + 2));
        Ink(img, cell, shape, Tone::Bright, false, rows[i].red ? Palette::kRed : Palette::kAmber);
    }
    return img;
}

QImage TimeDigits() // 132
{
    QImage img = Black(176, 20);
    const QRectF box(3, 2, 10, 16);
    const qreal t = 2.3, slant = 1.6, gap = 0.45;
    for (int d = 0; d <= 10; ++d) {
        const QRect cell(16 * d, 0, 16, 20);
        if (d < 10) {
            const QRectF b = box.translated(cell.x(), 0);
            Ghost(img, cell, Segments::Digit(0x7f, b, t, slant, gap), true);
            Ink(img, cell, Segments::Digit(Segments::Mask(d), b, t, slant, gap), Tone::Bright, true);
        } else {
            QPainterPath dots;
            dots.addRect(QRectF(cell.x() + 7.4, 5.6, 2.2, 2.2));
            dots.addRect(QRectF(cell.x() + 6.6, 12.2, 2.2, 2.2));
            Ink(img, cell, dots, Tone::Bright, true);
        }
    }
    return img;
}

QImage MpegKind() // 133
{
    QImage img = Black(41, 18);
    Text(img, QRect(0, 0, 41, 9), QStringLiteral("MPEG1"), Tone::Bright);
    Text(img, QRect(0, 9, 41, 9), QStringLiteral("MPEG2"), Tone::Bright);
    return img;
}

QImage BrightDimGrid(int cellW, int cellH, const QStringList& rows)
{
    QImage img = Black(2 * cellW, cellH * int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        Text(img, QRect(0, r * cellH, cellW, cellH), rows[r], Tone::Bright);
        Text(img, QRect(cellW, r * cellH, cellW, cellH), rows[r], Tone::Dim);
    }
    return img;
}

QImage BitRateGlyphs() // 135
{
    QImage img = Black(106, 22);
    for (Tone tone : {Tone::Bright, Tone::Dim}) {
        const int y = tone == Tone::Bright ? 0 : 11;
        for (int d = 0; d < 10; ++d) {
            const QRect cell(7 * d, y, 7, 11);
            Ghost(img, cell, Segments::PixelDigit(0x7f, cell.x() + 1, y + 2, 5, 7), false, kSmallGhost);
            Ink(img, cell, Segments::PixelDigit(Segments::Mask(d), cell.x() + 1, y + 2, 5, 7), tone, false,
                Palette::kAmber, kSmallHalo);
        }
        QPainterPath point;
        point.addRect(71, y + 8, 1, 1);
        Ink(img, QRect(70, y, 4, 11), point, tone);
        Ink(img, QRect(77, y, 29, 11), DotFont::TextPath(QStringLiteral("Mbps"), 79, y + 2), tone);
    }
    return img;
}

QImage Indicator(int w, int h, Symbols::Kind kind, qreal size) // 138, 139
{
    QImage img = Black(w, h);
    Ink(img, img.rect(), Symbols::Path(kind, QPointF(w / 2.0, h / 2.0), size), Tone::Bright, true);
    return img;
}

QImage DeckDigits() // 174
{
    QImage img = Black(88, 11);
    for (int d = 0; d < 10; ++d) {
        const QRect cell(8 * d, 0, 8, 11);
        Ghost(img, cell, Segments::PixelDigit(0x7f, cell.x() + 1, 1, 6, 9), false, kSmallGhost);
        Ink(img, cell, Segments::PixelDigit(Segments::Mask(d), cell.x() + 1, 1, 6, 9), Tone::Bright, false,
            Palette::kAmber, kSmallHalo);
    }
    QPainterPath colon;
    colon.addRect(83, 3, 1, 1);
    colon.addRect(83, 7, 1, 1);
    Ink(img, QRect(80, 0, 8, 11), colon, Tone::Bright);
    return img;
}

// What the deck display reads while no deck is connected: in place of the
// eleven time code cells, the unlit digits behind "NO DECK", so the glass
// looks the same and says plainly that nothing answers.
QImage NoDeck() // 175
{
    QImage img = Black(88, 11);
    for (int k = 0; k < 11; ++k) {
        if (k % 3 == 2)
            continue;
        const QRect cell(8 * k, 0, 8, 11);
        Ghost(img, cell, Segments::PixelDigit(0x7f, cell.x() + 1, 1, 6, 9), false, kSmallGhost);
    }
    Text(img, img.rect(), QStringLiteral("NO DECK"), Tone::Bright, 2);
    return img;
}

} // namespace

namespace Drawings {

QImage DisplayGlyphs(int bitmapId)
{
    switch (bitmapId) {
    case 131:
        return StateRows();
    case 132:
        return TimeDigits();
    case 133:
        return MpegKind();
    case 134:
        return BrightDimGrid(46, 10, {QStringLiteral("MP@ML"), QStringLiteral("MP@LL"), QStringLiteral("SP@ML")});
    case 135:
        return BitRateGlyphs();
    case 136:
        return BrightDimGrid(57, 11, {QStringLiteral("COMPOSITE"), QStringLiteral("S-VIDEO")});
    case 137:
        return BrightDimGrid(47, 9, {QStringLiteral("32kHz"), QStringLiteral("44.1kHz"), QStringLiteral("48kHz")});
    case 138:
        return Indicator(14, 15, Symbols::Kind::SpeakerMuted, 9);
    case 139:
        return Indicator(13, 12, Symbols::Kind::Repeat, 5.5);
    case 174:
        return DeckDigits();
    case 175:
        return NoDeck();
    }
    throw std::invalid_argument("no display glyph bitmap with this id");
}

} // namespace Drawings
