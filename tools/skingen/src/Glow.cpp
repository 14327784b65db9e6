#include "Glow.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace Glow {

QImage Blur(const QImage& src, int radius, int passes)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    if (radius <= 0 || w == 0 || h == 0)
        return img;
    std::vector<int> acc(4 * std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        std::vector<QRgb> buf(n);
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < n; ++i)
                buf[i] = horizontal ? reinterpret_cast<QRgb*>(img.scanLine(l))[i]
                                    : reinterpret_cast<QRgb*>(img.scanLine(i))[l];
            for (int i = 0; i < n; ++i) {
                int a = 0, r = 0, g = 0, b = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int j = i + k;
                    if (j < 0 || j >= n)
                        continue; // outside counts as transparent black
                    a += qAlpha(buf[j]);
                    r += qRed(buf[j]);
                    g += qGreen(buf[j]);
                    b += qBlue(buf[j]);
                }
                const int d = 2 * radius + 1;
                const QRgb v = qRgba(r / d, g / d, b / d, a / d);
                if (horizontal)
                    reinterpret_cast<QRgb*>(img.scanLine(l))[i] = v;
                else
                    reinterpret_cast<QRgb*>(img.scanLine(i))[l] = v;
            }
        }
    };
    for (int i = 0; i < passes; ++i) {
        pass(true);
        pass(false);
    }
    return img;
}

void Lit(QImage& img, const QRect& clip, const QPainterPath& shape, QColor core, qreal halo, int radius, bool antialias)
{
    QImage layer(clip.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing, antialias);
        lp.translate(-clip.topLeft());
        lp.fillPath(shape, core);
    }
    const QImage halo1 = Blur(layer, radius);
    QPainter p(&img);
    p.setClipRect(clip);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setOpacity(halo);
    p.drawImage(clip.topLeft(), halo1);
    p.setOpacity(1.0);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(clip.topLeft(), layer);
}

} // namespace Glow
