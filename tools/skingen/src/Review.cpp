#include "Review.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QImage Magnified(const QImage& img, int scale)
{
    return scale == 1 ? img : img.scaled(img.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

int ScaleFor(const AssetSpec& s)
{
    const int m = std::max(s.width, s.height);
    return m <= 60 ? 4 : m <= 160 ? 2 : 1;
}

// Copies a cell of a bitmap, as the program's blitter does.
struct Blitter {
    SkinArt& art;
    QPainter& p;
    void Cell(int id, int x, int y, int w, int h, int sx, int sy)
    {
        p.drawImage(QPoint(x, y), art.Bitmap(id), QRect(sx, sy, w, h));
    }
    // Skin keys: magenta shows what lies beneath.
    void Key(int id, int x, int y, int w, int h, int face)
    {
        QImage cell = art.Bitmap(id).copy(0, face * h, w, h).convertToFormat(QImage::Format_ARGB32);
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx)
                if ((cell.pixel(xx, yy) & 0xffffff) == 0xff00ff)
                    cell.setPixel(xx, yy, 0);
        p.drawImage(x, y, cell);
    }
};

int Round(double v) { return int(std::floor(v + 0.5)); }

struct MockState {
    bool capture = true;
    bool deck = false;
    bool integrated = false;
    bool pal = false;
    bool mute = false, repeat = false, lock = false;
    int adjust = 0x10; // 0x10 input, 0x20 preview, 0x40 component
    int left = 80, right = 62;
    bool recording = false;
};

void TimeCells(Blitter& b, int x0, int y0, int h, int m, int s)
{
    const int cells[8] = {h / 10, h % 10, -1, m / 10, m % 10, -1, s / 10, s % 10};
    for (int i = 0; i < 8; ++i)
        b.Cell(132, x0 + 84 + 16 * i, y0 + 5, 16, 20, cells[i] < 0 ? 160 : 16 * cells[i], 0);
}

void BitRate(Blitter& b, int x0, int y0, long rate, bool mpeg2, bool dim)
{
    int x = x0 + 85;
    const int row = dim ? 11 : 0;
    if (mpeg2) {
        if (rate / 10000000) {
            b.Cell(135, x, y0 + 34, 7, 11, 7 * int(rate / 10000000), row);
            x += 7;
        }
        rate %= 10000000;
        b.Cell(135, x, y0 + 34, 7, 11, 7 * int(rate / 1000000), row);
        x += 7;
    } else {
        b.Cell(135, x, y0 + 34, 7, 11, 7 * int(rate / 1000000), row);
        x += 7;
        const int d = int((rate % 1000000) / 100000);
        if (d) {
            b.Cell(135, x, y0 + 34, 4, 11, 70, row);
            x += 4;
            b.Cell(135, x, y0 + 34, 7, 11, 7 * d, row);
            x += 7;
        }
    }
    b.Cell(135, x, y0 + 34, 29, 11, 77, row);
}

void Panel(Blitter& b, const MockState& st, int L)
{
    const int x0 = 237, y0 = L + 27;
    b.p.fillRect(x0, y0, 298, 48, Qt::black);
    if (st.capture) {
        b.Cell(131, x0 + 19, y0 + 9, 40, 11, 0, st.recording ? 11 : 0);
        TimeCells(b, x0, y0, 0, 12, 7);
        b.Cell(133, x0 + 237, y0 + 9, 41, 9, 0, 9);
        b.Cell(134, x0 + 19, y0 + 34, 46, 10, 0, 0);
        BitRate(b, x0, y0, 6000000, true, false);
        b.Cell(136, x0 + 158, y0 + 34, 57, 11, 0, 0);
        b.Cell(137, x0 + 232, y0 + 34, 47, 9, 0, 18);
    } else {
        b.Cell(131, x0 + 19, y0 + 9, 40, 11, 0, 22);
        TimeCells(b, x0, y0, 0, 3, 41);
        b.Cell(133, x0 + 237, y0 + 9, 41, 9, 0, 0);
        b.Cell(134, x0 + 19, y0 + 34, 46, 10, 46, 0);
        BitRate(b, x0, y0, 1800000, false, false);
        b.Cell(136, x0 + 158, y0 + 34, 57, 11, 57, 11);
        b.Cell(137, x0 + 232, y0 + 34, 47, 9, 47, 9);
    }
    if (st.mute)
        b.Cell(138, x0 + 63, y0 + 8, 14, 15, 0, 0);
    if (st.repeat)
        b.Cell(139, x0 + 217, y0 + 9, 13, 12, 0, 0);
}

void AdjustPanel(Blitter& b, int bg, int knob, int knobH, std::vector<std::pair<int, int>> rows, int L, int h)
{
    QImage panel = b.art.Bitmap(bg).copy();
    QPainter pp(&panel);
    for (auto [y, value] : rows)
        pp.drawImage(QPoint(std::clamp(Round(value * 141.0 / 99), 0, 141), y), b.art.Bitmap(knob),
                     QRect(0, 0, 11, knobH));
    pp.end();
    b.p.drawImage(QPoint(577, L + 13), panel, QRect(0, 0, 152, h));
}

void Deck(Blitter& b, int top, bool connected)
{
    const int bb = top;
    b.Cell(115, 0, bb, 744, 3, 0, 0);
    for (int k = 0; k < 4; ++k)
        b.Cell(115, 0, bb + 3 + 12 * k, 744, 12, 0, 4);
    b.Cell(115, 0, bb + 37, 744, 3, 0, 127);
    b.Cell(115, 600, bb + 5, 100, 24, 231, 21);
    b.Cell(115, 600, bb + 29, 100, 7, 231, 75);
    b.Cell(115, 700, bb + 5, 8, 24, 534, 21);
    b.Cell(115, 700, bb + 29, 8, 7, 534, 75);
    b.Cell(172, 10, bb + 16, 79, 8, 0, 0);
    const int ids[9] = {128, 126, 127, 169, 163, 170, 164, 168, 171};
    for (int k = 0; k < 9; ++k)
        b.Key(ids[k], 104 + 45 * k, bb + 8, 41, 25, connected ? (k == 1 ? 1 : 0) : 3);
    b.Key(122, 517, bb + 7, 49, 26, 0);
    const int tc[11] = {0, 1, -1, 2, 3, -1, 4, 5, -1, 1, 7};
    for (int k = 0; k < 11; ++k)
        b.Cell(174, 611 + 8 * k, bb + 15, 8, 11, tc[k] < 0 ? 80 : 8 * tc[k], 0);
}

QImage Compose(SkinArt& art, const MockState& st)
{
    const int D = st.capture && st.deck ? 40 : 0;
    const int H = (st.integrated ? (st.pal ? 712 : 616) : 130) + D;
    const int L = st.integrated ? (st.pal ? 582 : 486) : 0;
    QImage img(744, H, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    Blitter b{art, p};
    if (st.integrated) {
        b.Cell(115, 0, H - D - 130, 744, 130, 0, 0);
        b.Cell(114, 0, 0, 744, 12, 0, 0);
        const int step = st.pal ? 5 : 6;
        for (int y = 0; y < H - D - 142; y += step)
            b.Cell(114, 0, y + 12, 744, step, 0, 12);
        b.Cell(114, 0, H - D - 130, 744, 10, 0, 18);
        // Stand-in for the overlay: colour bars with a border of 2.
        const QRect video(14, 14, 720, st.pal ? 576 : 480);
        const QColor bars[7] = {QColor(191, 191, 191), QColor(191, 191, 0), QColor(0, 191, 191), QColor(0, 191, 0),
                                QColor(191, 0, 191),   QColor(191, 0, 0),   QColor(0, 0, 191)};
        for (int i = 0; i < 7; ++i)
            p.fillRect(video.x() + i * video.width() / 7, video.y(), video.width() / 7 + 1, video.height() * 2 / 3,
                       bars[i]);
        p.fillRect(video.x(), video.y() + video.height() * 2 / 3, video.width(), video.height() / 3,
                   QColor(16, 16, 16));
    } else {
        b.Cell(115, 0, 0, 744, 130, 0, 0);
    }
    // Adjust panel and its label.
    if (st.capture && st.adjust == 0x10) {
        AdjustPanel(b, 140, 119, 19, {{1, 60}, {20, 79}, {39, 74}, {58, 50}}, L, 77);
        b.Cell(141, 556, L + 18, 14, 67, 0, 0);
    } else if (st.capture && st.adjust == 0x40) {
        AdjustPanel(b, 165, 166, 15, {{1, 76}, {16, 44}, {31, 36}, {46, 28}, {61, 50}}, L, 76);
        b.Cell(167, 556, L + 15, 14, 72, 0, 0);
    } else {
        AdjustPanel(b, 142, 119, 19, {{1, 48}, {20, 48}, {39, 56}}, L, 58);
        b.Cell(143, 556, L + 18, 14, 67, 0, 0);
    }
    if (!st.capture) {
        b.Cell(144, 577, L + 71, 152, 19, 0, 0);
        b.Cell(119, 577 + 52, L + 71, 11, 19, 0, 0);
    }
    Panel(b, st, L);
    if (D)
        Deck(b, L + 130, true);
    // Keys.
    b.Cell(116, 15, L + 21, 29, 29, 0, 0);
    b.Key(120, 126, L + 90, 13, 13, st.lock ? 2 : 0);
    b.Key(121, 166, L + 22, 49, 26, st.capture ? 0 : 0);
    b.Key(122, 166, L + 55, 49, 26, st.capture ? 0 : 3);
    b.Key(123, 166, L + 88, 49, 26, st.mute ? 2 : 0);
    const int transport[7] = {124, 125, 126, 127, 128, 129, 130};
    for (int k = 0; k < 7; ++k) {
        int face = 0;
        if (k == 0 && st.repeat)
            face = 2;
        if (k == 1 || k == 5)
            face = 3;
        if (k == 3 && st.capture)
            face = 3;
        if (k == 6 && !st.capture)
            face = 3;
        if (k == 6 && st.recording)
            face = 1;
        b.Key(transport[k], 235 + 44 * k, L + 89, 41, 25, face);
    }
    b.Key(120, 557, L + 91, 13, 13, 0);
    b.Key(120, 557, L + 107, 13, 13, st.capture && st.adjust == 0x10 ? 2 : 0);
    // Volume.
    QImage vol = art.Bitmap(118).copy();
    {
        QPainter vp(&vol);
        auto k = [](int level) {
            int v = Round(level * 89.0 / 99);
            return std::clamp(v, 0, 89);
        };
        vp.drawImage(2, 89 - k(st.left), art.Bitmap(119));
        vp.drawImage(33, 89 - k(st.right), art.Bitmap(119));
    }
    p.drawImage(73, L + 15, vol);
    return img;
}

void Caption(QPainter& p, int x, int y, const QString& text)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(QColor(0xe0, 0xe0, 0xe0));
    p.drawText(x, y, text);
}

} // namespace

QImage ContactSheet(SkinArt& art)
{
    const int maxWidth = 1560, pad = 14, labelH = 30;
    struct Placed {
        const AssetSpec* asset;
        QImage img;
        QPoint at;
        int scale;
    };
    std::vector<Placed> placed;
    int x = pad, y = pad, rowH = 0;
    for (const AssetSpec& s : Catalogue()) {
        const int scale = ScaleFor(s);
        QImage img = art.Render(s);
        const int w = std::max(s.width * scale, 150), h = s.height * scale + labelH;
        if (x + w > maxWidth) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        placed.push_back({&s, img, QPoint(x, y), scale});
        x += w + pad;
        rowH = std::max(rowH, h);
    }
    QImage sheet(maxWidth, y + rowH + pad, QImage::Format_RGB32);
    sheet.fill(QColor(0x5e, 0x62, 0x68));
    QPainter p(&sheet);
    for (const Placed& pl : placed) {
        Caption(p, pl.at.x(), pl.at.y() + 12,
                QStringLiteral("%1  %2\u00d7%3%4")
                    .arg(pl.asset->label())
                    .arg(pl.asset->width)
                    .arg(pl.asset->height)
                    .arg(pl.scale > 1 ? QStringLiteral("  (\u00d7%1)").arg(pl.scale) : QString()));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(QColor(0xc8, 0xc8, 0xc8));
        const int room = std::max(pl.asset->width * pl.scale, 150);
        p.drawText(pl.at.x(), pl.at.y() + 25,
                   QFontMetrics(f).elidedText(QString::fromLatin1(pl.asset->description), Qt::ElideRight, room));
        const QPoint at = pl.at + QPoint(0, labelH);
        if (pl.img.hasAlphaChannel()) {
            // Checks behind pictures with alpha.
            for (int cy = 0; cy < pl.img.height() * pl.scale; cy += 8)
                for (int cx = 0; cx < pl.img.width() * pl.scale; cx += 8)
                    p.fillRect(QRect(at + QPoint(cx, cy), QSize(8, 8)).intersected(QRect(at, pl.img.size() * pl.scale)),
                               ((cx + cy) / 8) % 2 ? QColor(0xd0, 0xd0, 0xd0) : QColor(0xf0, 0xf0, 0xf0));
        }
        p.drawImage(at, Magnified(pl.img, pl.scale));
        // Cell guides.
        if (pl.asset->cellHeight > 0 || pl.asset->cellWidth > 0) {
            p.setPen(QColor(0, 200, 255, 110));
            const int cw = pl.asset->cellWidth, ch = pl.asset->cellHeight;
            if (ch > 0)
                for (int cy = ch; cy < pl.asset->height; cy += ch)
                    p.drawLine(at.x() - 4, at.y() + cy * pl.scale, at.x() - 1, at.y() + cy * pl.scale);
            if (cw > 0 && cw < pl.asset->width)
                for (int cx = cw; cx < pl.asset->width; cx += cw)
                    p.drawLine(at.x() + cx * pl.scale, at.y() - 4, at.x() + cx * pl.scale, at.y() - 1);
        }
    }
    return sheet;
}

QImage MainWindowMock(SkinArt& art)
{
    MockState capture;
    capture.deck = true;
    capture.mute = true;
    capture.lock = true;
    capture.recording = true;
    MockState playback;
    playback.capture = false;
    playback.repeat = true;
    playback.adjust = 0x20;
    MockState component;
    component.adjust = 0x40;
    MockState integrated;
    integrated.integrated = true;
    integrated.deck = true;
    const QImage shots[4] = {Compose(art, capture), Compose(art, playback), Compose(art, component),
                             Compose(art, integrated)};
    const char* titles[4] = {"capture, recording, deck strip, mute and lock latched, input panel",
                             "playback, repeat latched, preview panel and position slider", "capture, component panel",
                             "integrated video (NTSC) with deck strip"};
    int h = 0;
    for (const QImage& s : shots)
        h += s.height() + 40;
    QImage out(744 + 40, h + 20, QImage::Format_RGB32);
    out.fill(QColor(0x5e, 0x62, 0x68));
    QPainter p(&out);
    int y = 20;
    for (int i = 0; i < 4; ++i) {
        Caption(p, 20, y + 10, QString::fromLatin1(titles[i]));
        p.drawImage(20, y + 20, shots[i]);
        y += shots[i].height() + 40;
    }
    return out;
}
