#include "Checks.h"

#include "Palette.h"
#include "StripLayout.h"

#include <cstdlib>

namespace {

bool IsButtonBitmap(const AssetSpec& s)
{
    return s.kind == AssetKind::Bitmap && QByteArray(s.grid).startsWith("4 faces") && s.id != 116;
}

// A colour close to the key but not equal to it is a blend that would show
// as a fringe around the cut-out shape.
bool NearlyKey(QRgb c, QRgb key)
{
    if (c == key)
        return false;
    const int d = std::abs(qRed(c) - qRed(key)) + std::abs(qGreen(c) - qGreen(key)) + std::abs(qBlue(c) - qBlue(key));
    return d < 200;
}

// The deck strip is built by repeating rows 4..15 of the control strip: a
// mark there would repeat down the deck strip. Only the grain may vary.
void CheckPlainRows(const QImage& strip, QStringList& problems)
{
    for (int y = StripLayout::kPlainRowsFirst; y <= StripLayout::kPlainRowsLast; ++y) {
        double sum = 0;
        for (int x = 1; x + 1 < strip.width(); ++x)
            sum += qGray(strip.pixel(x, y));
        const double mean = sum / (strip.width() - 2);
        for (int x = 1; x + 1 < strip.width(); ++x)
            if (std::abs(qGray(strip.pixel(x, y)) - mean) > 12) {
                problems << QStringLiteral("a mark at (%1, %2) in the rows the deck strip repeats").arg(x).arg(y);
                return;
            }
    }
}

// The frame's side rows are tiled in steps of 6 or 5 rows, so all six must
// be the same row.
void CheckFrameSides(const QImage& frame, QStringList& problems)
{
    for (int y = 13; y <= 17; ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) != frame.pixel(x, 12)) {
                problems << QStringLiteral("side row %1 differs from row 12 at x %2").arg(y).arg(x);
                return;
            }
}

} // namespace

QStringList CheckPicture(const AssetSpec& asset, const QImage& image)
{
    QStringList problems;
    if (image.size() != asset.size()) {
        problems << QStringLiteral("size %1 x %2, the table says %3 x %4")
                        .arg(image.width())
                        .arg(image.height())
                        .arg(asset.width)
                        .arg(asset.height);
        return problems;
    }
    if (asset.cellWidth > 0 && asset.width % asset.cellWidth != 0)
        problems << QStringLiteral("width is not a whole number of cells");
    if (asset.cellHeight > 0 && asset.height % asset.cellHeight != 0)
        problems << QStringLiteral("height is not a whole number of cells");

    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb magenta = Palette::kMagenta.rgb();
    const QRgb green = Palette::kGreenKey.rgb();
    int fringe = 0, keyed = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y) | 0xff000000u;
            if (IsButtonBitmap(asset)) {
                keyed += c == magenta;
                fringe += NearlyKey(c, magenta);
            } else if (asset.kind == AssetKind::Bitmap && asset.id == 113) {
                keyed += c == green;
                fringe += NearlyKey(c, green);
            } else if (asset.kind == AssetKind::Bitmap && c == magenta) {
                problems << QStringLiteral("magenta at (%1, %2) in a picture that is not cut").arg(x).arg(y);
                return problems;
            }
        }
    if (fringe)
        problems << QStringLiteral("%1 pixels blend into the transparent colour").arg(fringe);
    if (IsButtonBitmap(asset)) {
        if (!keyed)
            problems << QStringLiteral("no magenta: the key's shape would not be cut out");
        // The window shape comes from face 0; every face must share it, or a
        // pressed key would show magenta or be clipped.
        const int h = asset.cellHeight;
        for (int f = 1; f < 4; ++f)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < asset.width; ++x)
                    if (((rgb.pixel(x, y) | 0xff000000u) == magenta)
                        != ((rgb.pixel(x, f * h + y) | 0xff000000u) == magenta)) {
                        problems << QStringLiteral("face %1 is cut differently from face 0 at (%2, %3)")
                                        .arg(f)
                                        .arg(x)
                                        .arg(y);
                        f = 4, y = h, x = asset.width;
                    }
    }
    if (asset.kind == AssetKind::Bitmap && asset.id == 115)
        CheckPlainRows(rgb, problems);
    if (asset.kind == AssetKind::Bitmap && asset.id == 114)
        CheckFrameSides(rgb, problems);
    if (asset.kind == AssetKind::Bitmap && asset.id == 113 && !keyed)
        problems << QStringLiteral("no green: the logo's corners would not be transparent");
    return problems;
}
