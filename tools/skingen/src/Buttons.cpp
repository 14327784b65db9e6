// Key faces: four faces stacked vertically, 0 normal, 1 pressed, 2 latched
// (lit amber), 3 disabled. The shape is cut out with magenta, hard-edged:
// a pixel is either fully the key or exactly RGB(255, 0, 255).
#include "Drawings.h"
#include "Glow.h"
#include "Palette.h"
#include "StripLayout.h"
#include "Surface.h"
#include "Symbols.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <stdexcept>

namespace {

using Symbols::Kind;

// Each value is also the face's row in the sheet that KeyFaces builds.
enum class Face { Normal = 0, Pressed = 1, Latched = 2, Disabled = 3 };
constexpr Face kFaces[] = {Face::Normal, Face::Pressed, Face::Latched, Face::Disabled};

// One key bitmap: its size in pixels, whether it is the round lamp key, its symbol, and the size
// handed to Symbols::Path.
struct KeySpec {
    int id;
    int width, height;
    bool round;
    Kind symbol;
    qreal symbolSize;
    // With a caption, the symbol comes from Symbols::Pixels at its own size, so symbolSize is not
    // used for that key.
    const char* caption; // printed beside the symbol, or nullptr
    bool red;            // the record key
};

// Looked up by id. The round key takes Lamp instead of a symbol, so its symbol and size are
// unused. If two entries shared an id, KeyFor would return the first.
const KeySpec kKeys[] = {
    {120, 13, 13, true, Kind::Record, 0, nullptr, false}, // a lamp, no symbol
    {121, 49, 26, false, Kind::Folder, 8, "FILE", false},
    {122, 49, 26, false, Kind::Sliders, 8, "OPTION", false},
    {123, 49, 26, false, Kind::SpeakerMuted, 8, "MUTE", false},
    {124, 41, 25, false, Kind::Repeat, 8, nullptr, false},
    {125, 41, 25, false, Kind::Rewind, 9, nullptr, false},
    {126, 41, 25, false, Kind::Play, 10, nullptr, false},
    {127, 41, 25, false, Kind::Pause, 10, nullptr, false},
    {128, 41, 25, false, Kind::Stop, 10, nullptr, false},
    {129, 41, 25, false, Kind::FastForward, 9, nullptr, false},
    {130, 41, 25, false, Kind::Record, 10, nullptr, true},
    {163, 41, 25, false, Kind::Reverse, 10, nullptr, false},
    {164, 41, 25, false, Kind::FrameForward, 10, nullptr, false},
    {168, 41, 25, false, Kind::Shuttle, 9, nullptr, false},
    {169, 41, 25, false, Kind::Rewind, 9, nullptr, false},
    {170, 41, 25, false, Kind::FrameBack, 10, nullptr, false},
    {171, 41, 25, false, Kind::FastForward, 9, nullptr, false},
};

const KeySpec& KeyFor(int id)
{
    for (const KeySpec& k : kKeys)
        if (k.id == id)
            return k;
    // An unknown id throws, so KeyFaces throws as well.
    throw std::invalid_argument("no key bitmap with this id");
}

QPainterPath Outline(const KeySpec& k, qreal inset)
{
    QPainterPath path;
    const QRectF r = QRectF(0, 0, k.width, k.height).adjusted(inset, inset, -inset, -inset);
    if (k.round)
        path.addEllipse(r);
    else
        path.addRoundedRect(r, 4 - inset, 4 - inset);
    return path;
}

void Body(QPainter& p, const KeySpec& k, Face face)
{
    const QPainterPath rim = Outline(k, 0);
    // The rim fills the full outline and the body is inset 1 px, leaving a 1 px rim around every
    // face.
    p.fillPath(rim, Palette::kKeyRim);
    const QPainterPath body = Outline(k, 1);
    const QRectF br = body.boundingRect();
    QLinearGradient g(br.topLeft(), br.bottomLeft());
    switch (face) {
    case Face::Normal:
        g.setColorAt(0, Palette::kKeyTop);
        g.setColorAt(1, Palette::kKeyBottom);
        break;
    case Face::Latched:
        // Latched mixes the normal and pressed colours with weight 0.55, so it sits between the
        // two.
        g.setColorAt(0, Surface::Mix(Palette::kKeyTop, Palette::kKeyPressedTop, 0.55));
        g.setColorAt(1, Surface::Mix(Palette::kKeyBottom, Palette::kKeyPressedBottom, 0.55));
        break;
    case Face::Pressed:
        g.setColorAt(0, Palette::kKeyPressedTop);
        g.setColorAt(1, Palette::kKeyPressedBottom);
        break;
    case Face::Disabled:
        g.setColorAt(0, Palette::kKeyDisabledTop);
        g.setColorAt(1, Palette::kKeyDisabledBottom);
        break;
    }
    p.fillPath(body, g);
    p.save();
    // Clipped to the body so the highlights and shadows stay off the rim.
    p.setClipPath(body);
    if (face == Face::Normal || face == Face::Latched) {
        // Satin sheen and a lit upper edge: the key stands proud.
        QRadialGradient sheen(QPointF(br.center().x(), br.top()), br.width() * 0.7);
        sheen.setColorAt(0, QColor(255, 255, 255, face == Face::Normal ? 26 : 14));
        sheen.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillPath(body, sheen);
        p.strokePath(Outline(k, 1.5), QPen(QColor(255, 255, 255, face == Face::Normal ? 70 : 40), 1));
        // The 1.5-inset outline minus itself moved up 1.5 px leaves a crescent along the lower
        // edge, which is darkened as the key's underside.
        QPainterPath lower = Outline(k, 1.5).subtracted(Outline(k, 1.5).translated(0, -1.5));
        p.fillPath(lower, QColor(0, 0, 0, 70));
    } else if (face == Face::Pressed) {
        // Pushed in: the upper inner wall casts a shadow on the face.
        for (int i = 0; i < 3; ++i)
            p.strokePath(Outline(k, 1.5 + i).translated(0, 0.6 * i), QPen(QColor(0, 0, 0, 110 - 35 * i), 1));
    } else {
        p.strokePath(Outline(k, 1.5), QPen(QColor(255, 255, 255, 22), 1));
    }
    p.restore();
}

// Latched faces never ask for ink, because DrawFace lights them with Glow::Lit. The red key keeps
// red shades, and pressed faces darken toward black.
QColor InkFor(const KeySpec& k, Face face)
{
    if (face == Face::Disabled)
        return k.red ? Palette::kRedDim : Palette::kKeySymbolDisabled;
    if (k.red)
        return face == Face::Pressed ? Surface::Mix(Palette::kRed, Qt::black, 0.2) : Palette::kRed;
    return face == Face::Pressed ? Surface::Mix(Palette::kKeySymbol, Qt::black, 0.18) : Palette::kKeySymbol;
}

// The symbol and caption of a key as one path, centred on the key.
QPainterPath Legend(const KeySpec& k, QPointF centre)
{
    if (!k.caption)
        return Symbols::Path(k.symbol, centre, k.symbolSize);
    const QFont font = Surface::LabelFont(7, 0.4);
    QPainterPath text;
    text.addText(0, 0, font, QString::fromLatin1(k.caption));
    const QSize sym = Symbols::PixelsSize(k.symbol);
    const int gap = 3;
    const qreal total = sym.width() + gap + text.boundingRect().width();
    // The left edge and top are rounded so the pixel symbol lands on whole pixels. The caption's
    // ink starts 3 px after the symbol.
    const int x0 = int(std::round(centre.x() - total / 2));
    const int y0 = int(std::round(centre.y() - sym.height() / 2.0));
    QPainterPath out = Symbols::Pixels(k.symbol, x0, y0);
    // Capitals as tall as the legend, bottoms level.
    text.translate(x0 + sym.width() + gap - text.boundingRect().left(), y0 + sym.height());
    out.addPath(text);
    return out;
}

// The small round keys carry an indicator lamp instead of a symbol.
void Lamp(QImage& img, QPointF centre, Face face)
{
    // A lamp of radius 2.3 on the 13 x 13 round key, centred at 6.5.
    QPainterPath lamp;
    lamp.addEllipse(centre, 2.3, 2.3);
    if (face == Face::Latched) {
        // Latched: an amber glow, with a small hot spot up and to the left drawn over it.
        Glow::Lit(img, img.rect().adjusted(1, 1, -1, -1), lamp, Palette::kAmber, 0.9, 2);
        QPainterPath hot;
        hot.addEllipse(centre - QPointF(0.5, 0.6), 1.0, 1.0);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(hot, Palette::kAmberHot);
        return;
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Unlit: a faint white copy 0.6 px lower shows as a lit lip under the lamp.
    p.fillPath(lamp.translated(0, 0.6), QColor(255, 255, 255, 30));
    p.fillPath(lamp, face == Face::Disabled ? QColor(0x30, 0x31, 0x34) : Palette::kAmberOff);
}

QImage DrawFace(const KeySpec& k, Face face)
{
    QImage img(k.width, k.height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // A scoped painter, finished before Lamp or Glow::Lit work on the image.
        Body(p, k, face);
    }
    // Pressed faces draw their legend or lamp 1 px lower, as if pushed in.
    const QPointF centre(k.width / 2.0, k.height / 2.0 + (face == Face::Pressed ? 1.0 : 0.0));
    if (k.round) {
        Lamp(img, centre, face);
        return img;
    }
    const QPainterPath legend = Legend(k, centre);
    if (face == Face::Latched) {
        const QColor lit = k.red ? Palette::kRed : Palette::kAmber;
        const QRect inner = img.rect().adjusted(2, 2, -2, -2);
        // Latched legends glow instead of being painted. The record key uses 1.2 where the others
        // use 0.8.
        Glow::Lit(img, inner, legend, lit, k.red ? 1.2 : 0.8, 2);
        return img;
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A black copy 1 px lower gives every face except the disabled one an engraved shadow.
    if (face != Face::Disabled)
        p.fillPath(legend.translated(0, 1), QColor(0, 0, 0, 130));
    p.fillPath(legend, InkFor(k, face));
    return img;
}

// How much of each pixel the key's outline covers (0..255).
QImage Coverage(const KeySpec& k)
{
    // An antialiased black fill of the outline, so each pixel's alpha is its coverage.
    QImage img(k.width, k.height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(Outline(k, 0), Qt::black);
    return img;
}

// Hard cut by the outline alone, so every face has exactly the same shape:
// a pixel under half covered becomes the transparent colour, the rest is
// flattened onto the key's dark rim colour, so nothing blends into magenta
// (nor does a halo spill past the outline).
QImage Cut(const QImage& face, const QImage& cover)
{
    QImage out(face.size(), QImage::Format_RGB32);
    const QImage src = face.convertToFormat(QImage::Format_ARGB32);
    const QColor rim = Palette::kKeyRim;
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        const auto* cv = reinterpret_cast<const QRgb*>(cover.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            // Coverage of 127 becomes magenta and 128 is kept, using the same outline for every
            // face.
            if (qAlpha(cv[x]) < 128) {
                o[x] = Palette::kMagenta.rgb();
                continue;
            }
            // Blends the face pixel over the rim colour by its alpha. For a channel of 200 over a
            // rim of 20 at alpha 128, (200 * 128 + 20 * 127) / 255 = 110. Fully opaque pixels keep
            // their colour, and fully transparent ones become the rim.
            const int a = qAlpha(in[x]);
            auto ch = [&](int c, int r) { return (c * a + r * (255 - a)) / 255; };
            o[x] = qRgb(ch(qRed(in[x]), rim.red()), ch(qGreen(in[x]), rim.green()), ch(qBlue(in[x]), rim.blue()));
        }
    }
    return out;
}

} // namespace

namespace Drawings {

QImage KeyFaces(int bitmapId)
{
    const KeySpec& k = KeyFor(bitmapId);
    // Each face is a k.width x k.height block at row f * height, and the four blocks cover the
    // whole sheet.
    QImage sheet(k.width, 4 * k.height, QImage::Format_RGB32);
    QPainter p(&sheet);
    // One coverage map for all four faces keeps their cut-outs identical.
    const QImage cover = Coverage(k);
    for (Face f : kFaces)
        p.drawImage(0, int(f) * k.height, Cut(DrawFace(k, f), cover));
    return sheet;
}

QImage PowerFaces(const QImage& strip)
{
    using namespace StripLayout;
    // The power key is drawn on its own patch of the strip instead of a magenta cut, so the pixels
    // around the round key are the strip's own.
    const QImage ground = Surface::Crop(strip, kPower.x(), kPower.y(), kPower.width(), kPower.height());
    QImage sheet(kPower.width(), 4 * kPower.height(), QImage::Format_RGB32);
    const QPointF c(kPower.width() / 2.0, kPower.height() / 2.0);
    for (Face f : kFaces) {
        // Each face starts from a fresh copy of the patch, so the faces do not draw over one
        // another.
        QImage face = ground.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&face);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Palette::kKeyRim);
            // A rim of radius 13.2 around a body of 12.2 leaves a 1 px rim. The gradient runs over
            // the fixed rows 2 to 27.
            p.drawEllipse(c, 13.2, 13.2);
            QLinearGradient g(0, 2, 0, 27);
            const bool down = f == Face::Pressed;
            g.setColorAt(0, down                  ? Palette::kKeyPressedTop
                            : f == Face::Disabled ? Palette::kKeyDisabledTop
                                                  : Palette::kKeyTop);
            g.setColorAt(1, down                  ? Palette::kKeyPressedBottom
                            : f == Face::Disabled ? Palette::kKeyDisabledBottom
                                                  : Palette::kKeyBottom);
            p.setBrush(g);
            p.drawEllipse(c, 12.2, 12.2);
            if (f == Face::Normal || f == Face::Latched) {
                QRadialGradient sheen(c + QPointF(-3, -6), 12);
                sheen.setColorAt(0, QColor(255, 255, 255, 40));
                sheen.setColorAt(1, QColor(255, 255, 255, 0));
                p.setBrush(sheen);
                p.drawEllipse(c, 12.2, 12.2);
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(QColor(255, 255, 255, 60), 1));
                // drawArc counts in sixteenths of a degree, so this highlight runs from 30 to 150
                // degrees across the top. The pressed shadow below runs from 20 to 160.
                p.drawArc(QRectF(c.x() - 11.6, c.y() - 11.6, 23.2, 23.2), 30 * 16, 120 * 16);
            } else if (down) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(QColor(0, 0, 0, 120), 1.5));
                p.drawArc(QRectF(c.x() - 11.2, c.y() - 11.2, 22.4, 22.4), 20 * 16, 140 * 16);
            }
        }
        const QPointF sc = c + QPointF(0, f == Face::Pressed ? 1 : 0);
        const QPainterPath sym = Symbols::Path(Kind::Power, sc, 11);
        // Latched keeps the normal body colours and only lights the symbol, unlike Body, which
        // also tints latched keys.
        if (f == Face::Latched) {
            Glow::Lit(face, face.rect(), sym, Palette::kAmber, 0.8, 2);
        } else {
            QPainter p(&face);
            p.setRenderHint(QPainter::Antialiasing);
            if (f != Face::Disabled)
                p.fillPath(sym.translated(0, 1), QColor(0, 0, 0, 130));
            p.fillPath(sym, f == Face::Disabled  ? Palette::kKeySymbolDisabled
                            : f == Face::Pressed ? Surface::Mix(Palette::kKeySymbol, Qt::black, 0.18)
                                                 : Palette::kKeySymbol);
        }
        // sheet is RGB32 and is never filled; each face fully covers its own block of rows.
        QPainter s(&sheet);
        s.drawImage(0, int(f) * kPower.height(), face);
    }
    return sheet;
}

} // namespace Drawings
