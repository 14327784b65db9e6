#include "skin/SkinButton.h"

#include <vector>

#include "skin/SkinBitmap.h"

#include <QRegion>

bool CSkinButton::Create(const QRect& rect, QWidget* pParent, int nId, int nBitmapId, int nSrcX, QRgb transparent)
{
    setParent(pParent);
    setGeometry(rect);
    SetControlId(nId);
    m_nBitmapId = nBitmapId;
    const QImage bitmap = SkinBitmap().Bitmap(nBitmapId);
    if (bitmap.isNull())
        return false;
    // Every pixel of the top-left cell that has the transparent colour is
    // taken out of the button's shape; pixels outside the bitmap stay in.
    // The shape is built from its rows' runs in one go: cutting runs out one
    // by one rebuilt the region each time.
    const QRgb cut = transparent | 0xFF000000u;
    const QImage cell = bitmap.convertToFormat(QImage::Format_RGB32);
    const int nWidth = rect.width();
    std::vector<QRect> runs;
    for (int y = 0; y < rect.height(); ++y) {
        const auto* line = y < cell.height() ? reinterpret_cast<const QRgb*>(cell.constScanLine(y)) : nullptr;
        const auto isCut = [&](int x) {
            return line && nSrcX + x >= 0 && nSrcX + x < cell.width() && (line[nSrcX + x] | 0xFF000000u) == cut;
        };
        int x = 0;
        while (x < nWidth) {
            const int start = x;
            while (x < nWidth && !isCut(x))
                ++x;
            if (x > start)
                runs.emplace_back(start, y, x - start, 1);
            while (x < nWidth && isCut(x))
                ++x;
        }
    }
    QRegion shape;
    shape.setRects(runs.data(), static_cast<int>(runs.size()));
    setMask(shape);
    show();
    return true;
}

bool CRoundButton::Create(const QRect& rect, QWidget* pParent, int nId)
{
    setParent(pParent);
    setGeometry(rect);
    SetControlId(nId);
    setMask(QRegion(-2, -2, rect.width() + 4, rect.height() + 4, QRegion::Ellipse));
    show();
    return true;
}
