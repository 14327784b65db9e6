// The level meters beside the power button and the recording-health glyphs
// of the capture display: amber LED ladders on black glass, red at the top.
#include "DotFont.h"
#include "Drawings.h"
#include "Glow.h"
#include "Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <stdexcept>

namespace {

// Geometry of one meter face (44 x 54); the widget reads the same numbers
// from the catalogue's description of bitmap 180.
constexpr int kFaceW = 44, kFaceH = 54;
constexpr int kBarX[2] = {12, 25};
constexpr int kBarW = 7;
constexpr int kBarTop = 8, kSegments = 18, kSegmentPitch = 2;
constexpr int kClipTop = 1, kClipH = 4;
constexpr int kLabelTop = 46;

enum class Face { Idle, Lit, Muted, Off };

QColor SegmentColour(int segment)
{
    // Top two segments (above -5 dBFS) red, the next three hot amber.
    if (segment >= kSegments - 2)
        return Palette::kRed;
    if (segment >= kSegments - 5)
        return Palette::kAmberHot;
    return Palette::kAmber;
}

void MeterFace(QImage& img, int top, Face face)
{
    QPainter p(&img);
    const QRect well(0, top, kFaceW, kFaceH);
    p.fillRect(well, Qt::black);
    // A thin bevel so the glass sits in the casing like the display does.
    p.setPen(Palette::kKeyRim);
    p.drawRect(well.adjusted(0, 0, -1, -1));
    p.setPen(QColor(0x4a, 0x4d, 0x52));
    p.drawLine(well.left() + 1, well.bottom(), well.right(), well.bottom());
    p.end();

    const QColor off = face == Face::Off ? QColor(0x10, 0x0b, 0x05) : Palette::kAmberOff;
    for (int side = 0; side < 2; ++side) {
        for (int s = 0; s < kSegments; ++s) {
            const int y = top + kBarTop + (kSegments - 1 - s) * kSegmentPitch;
            const QRect seg(kBarX[side], y, kBarW, kSegmentPitch - 1);
            if (face == Face::Lit) {
                QPainterPath path;
                path.addRect(seg);
                Glow::Lit(img, seg.adjusted(-1, 0, 1, 1), path, SegmentColour(s), 0.35, 1, false);
            } else {
                QPainter q(&img);
                q.fillRect(seg, face == Face::Off ? off : (s >= kSegments - 2 ? Palette::kRedDim.darker(180) : off));
            }
        }
        const QRect clip(kBarX[side], top + kClipTop, kBarW, kClipH);
        if (face == Face::Lit) {
            QPainterPath path;
            path.addRect(clip.adjusted(0, 0, 0, -1));
            Glow::Lit(img, clip, path, Palette::kRed, 0.5, 1, false);
        } else {
            QPainter q(&img);
            q.fillRect(clip.adjusted(0, 0, 0, -1), face == Face::Off ? off : Palette::kRedDim);
        }
    }
    // Scale marks at 0, -12, -24 and -36 dBFS on the left edge.
    {
        QPainter q(&img);
        const QColor mark = face == Face::Off ? QColor(0x30, 0x32, 0x36) : Palette::kPrintDim;
        for (int db : {0, 12, 24, 36}) {
            const int s = kSegments - 1 - db * kSegments / 48;
            const int y = top + kBarTop + (kSegments - 1 - s) * kSegmentPitch;
            q.fillRect(QRect(4, y, db == 0 ? 5 : 3, 1), mark);
            q.fillRect(QRect(kBarX[1] + kBarW + 2, y, db == 0 ? 5 : 3, 1), mark);
        }
    }
    const QRect label(0, top + kLabelTop, kFaceW, 7);
    if (face == Face::Muted) {
        const QString text = QStringLiteral("MUTE");
        Glow::Lit(img, label, DotFont::TextPath(text, (kFaceW - DotFont::TextWidth(text)) / 2, label.y()),
                  Palette::kAmber, 0.5, 1, false);
        return;
    }
    QPainter q(&img);
    const QColor print = face == Face::Off ? QColor(0x30, 0x32, 0x36) : Palette::kPrintDim;
    q.fillPath(DotFont::TextPath(QStringLiteral("L"), kBarX[0] + 1, label.y()), print);
    q.fillPath(DotFont::TextPath(QStringLiteral("R"), kBarX[1] + 1, label.y()), print);
}

QImage MeterFaces() // 180
{
    QImage img(kFaceW, 4 * kFaceH, QImage::Format_RGB32);
    img.fill(Qt::black);
    MeterFace(img, 0, Face::Idle);
    MeterFace(img, kFaceH, Face::Lit);
    MeterFace(img, 2 * kFaceH, Face::Muted);
    MeterFace(img, 3 * kFaceH, Face::Off);
    return img;
}

QImage HealthGlyphs() // 181
{
    QImage img(136, 22, QImage::Format_RGB32);
    img.fill(Qt::black);
    for (int row = 0; row < 2; ++row) {
        const int y = row * 11;
        auto ink = [&](const QRect& cell, const QPainterPath& path) {
            if (row == 0) {
                Glow::Lit(img, cell, path, Palette::kAmber, 0.35, 1, false);
            } else {
                QPainter p(&img);
                p.setClipRect(cell);
                p.fillPath(path, Palette::kAmberDim);
            }
        };
        ink(QRect(0, y, 24, 11), DotFont::TextPath(QStringLiteral("LOST"), 0, y + 2));
        ink(QRect(24, y, 24, 11), DotFont::TextPath(QStringLiteral("DISK"), 24, y + 2));
        for (int d = 0; d < 10; ++d) {
            const QRect cell(48 + 8 * d, y, 8, 11);
            ink(cell, DotFont::TextPath(QString::number(d), cell.x() + 1, y + 2));
        }
        QPainterPath colon;
        colon.addRect(131, y + 4, 1, 1);
        colon.addRect(131, y + 7, 1, 1);
        ink(QRect(128, y, 8, 11), colon);
    }
    return img;
}

} // namespace

namespace Drawings {

QImage MeterArt(int bitmapId)
{
    switch (bitmapId) {
    case 180:
        return MeterFaces();
    case 181:
        return HealthGlyphs();
    }
    throw std::invalid_argument("no meter bitmap with this id");
}

} // namespace Drawings
