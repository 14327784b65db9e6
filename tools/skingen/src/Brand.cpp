// The product's face outside the strip: start screen, About logo, program
// and file icons, list markers and the pointing-hand cursor.
#include "Drawings.h"
#include "Glow.h"
#include "Palette.h"
#include "Segments.h"
#include "Surface.h"
#include "Symbols.h"

#include <OstrelResources.h>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

// Constant seeds handed to Surface::BrushedCase, one for the start screen and one for the logo, so
// every run passes the same value for each.
constexpr quint32 kSplashSeed = 0x0571e3u;
constexpr quint32 kLogoSeed = 0x0571e4u;

// Starts from Surface::LabelFont and forces the normal width, so the brand lettering ignores any
// stretch LabelFont may set.
QFont BrandFont(int pixelSize, qreal spacing)
{
    QFont f = Surface::LabelFont(pixelSize, spacing);
    f.setStretch(QFont::Unstretched);
    return f;
}

// Text with its left edge of ink at x and its capitals centred on cy, as a
// path so it can be lit, shadowed or cut.
QPainterPath TextPath(const QString& text, const QFont& font, qreal x, qreal cy)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QFontMetricsF fm(font);
    // addText puts the baseline at y = 0 with the ink starting at the left side bearing.
    // Subtracting that bearing moves the ink to x, and the baseline goes half a cap height below
    // cy, rounded to a whole pixel. For cy 66 and a cap height of 33, the baseline lands at
    // round(82.5) = 83.
    path.translate(x - path.boundingRect().left(), std::round(cy + fm.capHeight() / 2));
    return path;
}

// Measures the ink's bounding box rather than the advance, matching TextPath, so centre - width /
// 2 centres the visible letters.
qreal TextWidth(const QString& text, const QFont& font)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path.boundingRect().width();
}

// The dark copy one pixel lower is painted first, so only its lower edge shows beneath the
// coloured text.
void Engraved(QPainter& p, const QPainterPath& path, QColor colour)
{
    p.fillPath(path.translated(0, 1), QColor(0, 0, 0, 150));
    p.fillPath(path, colour);
}

// Reads non-premultiplied pixels, so a kept edge pixel keeps its full colour instead of being
// darkened by its alpha. Alpha below 128 becomes the key.
QImage Flatten(const QImage& argb, QColor key)
{
    // Hard cut against a transparent key colour: no pixel blends into it.
    QImage out(argb.size(), QImage::Format_RGB32);
    const QImage src = argb.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = src.pixel(x, y);
            out.setPixel(x, y, qAlpha(c) < 128 ? key.rgb() : qRgb(qRed(c), qGreen(c), qBlue(c)));
        }
    return out;
}

} // namespace

namespace Drawings {

QImage StartScreen()
{
    QImage img = Surface::BrushedCase({400, 250}, QColor(0x40, 0x43, 0x48), QColor(0x24, 0x26, 0x29), kSplashSeed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A soft pool of light towards the top, bevelled edges.
    QRadialGradient light(QPointF(200, 40), 260);
    light.setColorAt(0, QColor(255, 255, 255, 22));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), light);
    // Light top and left edges and dark bottom and right edges make the bevel. The half-pixel
    // coordinates put each 1 px line on a single pixel row or column.
    p.setPen(QColor(255, 255, 255, 60));
    p.drawLine(QPointF(0.5, 0.5), QPointF(399.5, 0.5));
    p.setPen(QColor(0, 0, 0, 200));
    p.drawLine(QPointF(0.5, 249.5), QPointF(399.5, 249.5));
    p.drawLine(QPointF(399.5, 0.5), QPointF(399.5, 249.5));
    p.setPen(QColor(255, 255, 255, 30));
    p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, 249.5));
    // The screws sit 12 px in from each corner. The last argument differs per corner, for instance
    // 20.4 at the top left and 283.6 at the top right.
    for (QPointF c : {QPointF(12, 12), QPointF(388, 12), QPointF(12, 238), QPointF(388, 238)})
        Surface::Screw(p, c, 4, c.x() * 0.7 + c.y());

    const QFont title = BrandFont(46, 9);
    const QString name = QStringLiteral("OSTREL");
    const qreal tw = TextWidth(name, title);
    // The title's ink starts 10 px right of centred and the red dot sits 20 px left of that start,
    // so the dot and the word together sit roughly centred.
    Engraved(p, TextPath(name, title, 200 - tw / 2 + 10, 66), QColor(0xdc, 0xdf, 0xe3));
    QPainterPath dot;
    dot.addEllipse(QPointF(200 - tw / 2 - 10, 66), 7, 7);
    // Glow::Lit works on the image itself, so the painter is closed before it and reopened
    // afterwards. Antialiasing is set again because begin() resets the painter's settings.
    p.end();
    Glow::Lit(img, img.rect(), dot, Palette::kRed, 0.5, 3);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont sub = BrandFont(11, 3.2);
    const QString tag = QStringLiteral("MPEG CAPTURE  \u00b7  PLAYBACK STUDIO");
    Engraved(p, TextPath(tag, sub, 200 - TextWidth(tag, sub) / 2, 103), Palette::kPrint);

    // A glass display, showing the machine ready to record.
    const QRectF glass(70, 130, 260, 62);
    Surface::Well(p, glass.adjusted(-4, -4, 4, 4), 6);
    p.fillRect(glass, Qt::black);
    p.end();
    const qreal dw = 22, step = 27, colon = 12;
    QPainterPath ghost, lit;
    const int digits[6] = {0, 0, 0, 0, 0, 0};
    // Six 22 px digits 27 px apart, minus the last 5 px gap, plus two 12 px colons span 6 * 27 - 5
    // + 24 = 181 px. The first digit therefore starts at round(200 - 90.5) = 110.
    qreal x = std::round(glass.center().x() - (6 * step - (step - dw) + 2 * colon) / 2);
    for (int i = 0; i < 6; ++i) {
        const QRectF box(x, 143, dw, 36);
        // ghost gathers mask 0x7f at every position and is filled dim underneath; lit gathers the
        // digits actually shown, here all zeros, plus the colon dots.
        ghost.addPath(Segments::Digit(0x7f, box, 4.6, 3, 0.9));
        lit.addPath(Segments::Digit(Segments::Mask(digits[i]), box, 4.6, 3, 0.9));
        x += step;
        // Colons follow the second and fourth digits only, grouping the six digits in pairs.
        if (i % 2 == 1 && i < 5) {
            lit.addRect(QRectF(x + 1.4, 152, 4.2, 4.2));
            lit.addRect(QRectF(x - 0.2, 166, 4.2, 4.2));
            x += colon;
        }
    }
    {
        // A scoped painter, finished before Glow::Lit touches the image.
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        g.fillPath(ghost, Palette::kAmberGhost);
    }
    Glow::Lit(img, glass.toRect(), lit, Palette::kAmber, 0.7, 3);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Reflection across the upper half of the glass.
    QLinearGradient sheen(glass.topLeft(), glass.bottomLeft());
    sheen.setColorAt(0, QColor(255, 255, 255, 26));
    sheen.setColorAt(0.45, QColor(255, 255, 255, 8));
    sheen.setColorAt(0.46, QColor(255, 255, 255, 0));
    p.fillRect(glass, sheen);

    const QFont small = BrandFont(9, 2.5);
    const QString maker = QStringLiteral("PELMORA");
    Engraved(p, TextPath(maker, small, 200 - TextWidth(maker, small) / 2, 222), Palette::kPrintDim);
    p.setPen(QPen(Palette::kAmber, 1));
    // A 100 px amber rule centred on the 200 px midline, above the maker's name. The .5 keeps it
    // one pixel tall.
    p.drawLine(QPointF(150, 210.5), QPointF(250, 210.5));
    return img;
}

// Draws a 200 x 63 nameplate with transparency, then flattens it so everything outside its rounded
// corners becomes the key colour.
QImage Logo()
{
    // A nameplate: it reads on the light About box and on a dark one.
    QImage plate(200, 63, QImage::Format_ARGB32_Premultiplied);
    plate.fill(Qt::transparent);
    const QImage grain = Surface::BrushedCase({200, 63}, QColor(0x46, 0x49, 0x4e), QColor(0x2a, 0x2c, 0x30), kLogoSeed);
    {
        QPainter p(&plate);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        // The dark rounded rectangle fills the whole plate. The brushed face is clipped 1 px
        // inside it, which leaves a dark 1 px border, and is then lined with a faint highlight.
        outline.addRoundedRect(QRectF(0, 0, 200, 63), 7, 7);
        p.fillPath(outline, QColor(0x0e, 0x0f, 0x11));
        QPainterPath face;
        face.addRoundedRect(QRectF(1, 1, 198, 61), 6, 6);
        p.setClipPath(face);
        p.drawImage(0, 0, grain);
        p.setClipping(false);
        p.strokePath(QPainterPath().united(face), QPen(QColor(255, 255, 255, 50), 1));
        const QFont title = BrandFont(30, 5.5);
        const QString name = QStringLiteral("OSTREL");
        const qreal tw = TextWidth(name, title);
        // The name is shifted 9 px right of centre to make room for the red dot, which sits 14 px
        // left of the name's ink.
        const qreal x = 100 - tw / 2 + 9;
        Engraved(p, TextPath(name, title, x, 26), QColor(0xe2, 0xe4, 0xe8));
        const QFont sub = BrandFont(8, 2.6);
        const QString tag = QStringLiteral("MPEG STUDIO");
        Engraved(p, TextPath(tag, sub, 100 - TextWidth(tag, sub) / 2 + 9, 48), Palette::kAmber);
        p.end();
        QPainterPath dot;
        dot.addEllipse(QPointF(x - 14, 26), 5, 5);
        // The glow is given the plate minus a 2 px margin.
        Glow::Lit(plate, QRect(2, 2, 196, 59), dot, Palette::kRed, 0.5, 2);
    }
    // Any pixel under half opaque, including the corners outside the outline, becomes the key
    // colour; every other pixel loses its alpha.
    return Flatten(plate, Palette::kGreenKey);
}

// Every measure is a fraction of the size, so one drawing serves every icon size. At 32 px the
// tile is inset 1.28 px with corners of radius 5.76.
void PaintProgramIcon(QPainter& p, int size)
{
    const qreal s = size;
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(0, 0, s, s).adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04);
    QPainterPath shape;
    shape.addRoundedRect(tile, s * 0.18, s * 0.18);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, QColor(0x55, 0x59, 0x60));
    g.setColorAt(1, QColor(0x25, 0x27, 0x2b));
    p.fillPath(shape, QColor(0x0c, 0x0d, 0x0f));
    QPainterPath face;
    face.addRoundedRect(tile.adjusted(s * 0.025, s * 0.025, -s * 0.025, -s * 0.025), s * 0.16, s * 0.16);
    p.fillPath(face, g);
    // The face highlight is drawn only from 32 px up, with a pen of s / 64 but at least 1, so it
    // is 4 px wide at 256.
    if (size >= 32)
        p.strokePath(face, QPen(QColor(255, 255, 255, 50), std::max(1.0, s / 64)));
    // A record key in its ring, above an amber display line.
    const QPointF c(s * 0.5, s * 0.43);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0c, 0x0d, 0x0f));
    // A dark ring of radius 0.27 s around a grey key of 0.235 s lit from above, with a red centre
    // of 0.12 s.
    p.drawEllipse(c, s * 0.27, s * 0.27);
    QRadialGradient key(c - QPointF(0, s * 0.08), s * 0.3);
    key.setColorAt(0, QColor(0x62, 0x66, 0x6d));
    key.setColorAt(1, QColor(0x30, 0x32, 0x36));
    p.setBrush(key);
    p.drawEllipse(c, s * 0.235, s * 0.235);
    QRadialGradient red(c - QPointF(s * 0.03, s * 0.04), s * 0.14);
    red.setColorAt(0, Palette::kRedHot);
    red.setColorAt(1, Palette::kRed);
    p.setBrush(red);
    p.drawEllipse(c, s * 0.12, s * 0.12);
    const QRectF display(s * 0.2, s * 0.76, s * 0.6, s * 0.1);
    p.setBrush(Qt::black);
    p.drawRoundedRect(display, s * 0.02, s * 0.02);
    p.setBrush(Palette::kAmber);
    const int bars = size >= 32 ? 5 : 3;
    // Bars 0.6 bar-widths apart, with a 0.6 margin at each end, fill bars * 1.6 + 0.6 widths. At
    // 32 px the 19.2 px display holds five bars of 19.2 / 8.6, about 2.23 px, each at least 1 px
    // tall.
    const qreal bw = display.width() / (bars * 1.6 + 0.6);
    for (int i = 0; i < bars; ++i)
        p.drawRect(QRectF(display.left() + bw * (0.6 + i * 1.6), display.center().y() - s * 0.018, bw,
                          std::max(1.0, s * 0.036)));
}

// Unlike Logo, the icon keeps its alpha channel.
QImage ProgramIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    PaintProgramIcon(p, size);
    return img;
}

QImage FileIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const qreal s = size;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet 0.68 s wide whose top right corner is folded down by 0.24 s. The fold is then filled
    // darker as a separate triangle.
    const qreal l = s * 0.16, r = s * 0.84, t = s * 0.04, b = s * 0.96, fold = s * 0.24;
    QPainterPath sheet;
    sheet.moveTo(l, t);
    sheet.lineTo(r - fold, t);
    sheet.lineTo(r, t + fold);
    sheet.lineTo(r, b);
    sheet.lineTo(l, b);
    sheet.closeSubpath();
    QLinearGradient paper(0, t, 0, b);
    paper.setColorAt(0, QColor(0xf4, 0xf5, 0xf7));
    paper.setColorAt(1, QColor(0xd8, 0xdb, 0xdf));
    p.fillPath(sheet, paper);
    p.strokePath(sheet, QPen(QColor(0x4a, 0x4d, 0x53), std::max(1.0, s / 32)));
    QPainterPath corner;
    corner.moveTo(r - fold, t);
    corner.lineTo(r - fold, t + fold);
    corner.lineTo(r, t + fold);
    corner.closeSubpath();
    p.fillPath(corner, QColor(0xb8, 0xbc, 0xc2));
    p.strokePath(corner, QPen(QColor(0x4a, 0x4d, 0x53), std::max(1.0, s / 32)));
    // A film frame with the play mark.
    const QRectF film(s * 0.26, s * 0.46, s * 0.48, s * 0.36);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2a, 0x2c, 0x30));
    p.drawRoundedRect(film, s * 0.04, s * 0.04);
    // Sprocket holes appear only from 32 px up: four pairs at 14, 38, 62 and 86 % of the film's
    // width, one row along each edge.
    if (size >= 32) {
        p.setBrush(QColor(0xc8, 0xcb, 0xd0));
        const int holes = 4;
        for (int i = 0; i < holes; ++i) {
            const qreal x = film.left() + film.width() * (0.14 + 0.24 * i);
            p.drawRect(QRectF(x, film.top() + s * 0.03, s * 0.05, s * 0.035));
            p.drawRect(QRectF(x, film.bottom() - s * 0.065, s * 0.05, s * 0.035));
        }
    }
    // The play mark is 0.42 of the film's height, centred on the frame.
    p.fillPath(Symbols::Path(Symbols::Kind::Play, film.center(), film.height() * 0.42), Palette::kAmber);
    return img;
}

QImage ListMarker(bool selected)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The arrow is stroked before it is filled, so the fill covers the inner half of the 1.2 px
    // outline and only the outer half shows.
    if (selected) {
        QPainterPath arrow = Symbols::Path(Symbols::Kind::Play, QPointF(8.5, 8), 9);
        p.strokePath(arrow, QPen(QColor(0x5a, 0x38, 0x08), 1.2));
        p.fillPath(arrow, Palette::kAmber);
    } else {
        p.setPen(QPen(QColor(0x6a, 0x6e, 0x75), 1));
        p.setBrush(QColor(0xb4, 0xb8, 0xbe));
        p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
    }
    return img;
}

// A 32 x 32 pointing hand built from rounded rectangles placed around the hot spot given in
// OstrelResources.
QImage PointerCursor()
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The index fingertip's top centre is the hot spot.
    const qreal tipX = OstrelResources::kSkinCursorHotX + 0.5;
    const qreal tipY = OstrelResources::kSkinCursorHotY;
    QPainterPath hand;
    // Winding fill keeps the overlapping fingers, palm and cuff filled together. simplified() then
    // merges them into one outline, so the stroke draws no seams between the parts.
    hand.setFillRule(Qt::WindingFill);
    auto finger = [&](qreal x, qreal top, qreal w, qreal bottom) {
        hand.addRoundedRect(QRectF(x, top, w, bottom - top), w / 2, w / 2);
    };
    finger(tipX - 2, tipY, 4, 17);                                        // index
    finger(tipX + 2, tipY + 9, 3.6, 18);                                  // middle
    finger(tipX + 5.6, tipY + 10, 3.4, 19);                               // ring
    finger(tipX + 9, tipY + 11.5, 3.2, 19);                               // little
    hand.addRoundedRect(QRectF(tipX - 2, tipY + 13, 14.2, 11), 3.5, 3.5); // palm
    QPainterPath thumbLine;
    thumbLine.moveTo(tipX - 0.5, tipY + 19.5);
    thumbLine.lineTo(tipX - 5.2, tipY + 13.2);
    // The thumb is a stroked line turned into an area 4.2 px wide with round ends, so it can join
    // the hand path.
    QPainterPathStroker thumb;
    thumb.setWidth(4.2);
    thumb.setCapStyle(Qt::RoundCap);
    hand.addPath(thumb.createStroke(thumbLine));
    hand.addRect(QRectF(tipX - 0.5, tipY + 23, 11.5, 5)); // cuff
    hand = hand.simplified();
    // Stroking before filling leaves the outer half of the 2 px black pen as a 1 px outline.
    p.strokePath(hand, QPen(QColor(0, 0, 0, 230), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(hand, QColor(0xf6, 0xf7, 0xf8));
    p.setPen(QPen(QColor(0x6a, 0x6e, 0x75), 0.9));
    // Short grey lines on the palm mark the gaps between the fingers.
    for (qreal x : {tipX + 2, tipX + 5.6, tipX + 9})
        p.drawLine(QPointF(x, tipY + 13.5), QPointF(x, tipY + 17));
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::kAmber);
    // An amber band across the cuff.
    p.drawRect(QRectF(tipX - 0.5, tipY + 24.5, 11.5, 2));
    return img;
}

} // namespace Drawings
