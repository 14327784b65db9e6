#include "skin/SkinButton.h"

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
    const QRgb cut = transparent | 0xFF000000u;
    QRegion shape(0, 0, rect.width(), rect.height());
    for (int y = 0; y < rect.height() && y < bitmap.height(); ++y) {
        int x = 0;
        while (x < rect.width() && nSrcX + x < bitmap.width()) {
            if ((bitmap.pixel(nSrcX + x, y) | 0xFF000000u) != cut) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < rect.width() && nSrcX + x < bitmap.width() && (bitmap.pixel(nSrcX + x, y) | 0xFF000000u) == cut)
                ++x;
            shape -= QRegion(start, y, x - start, 1);
        }
    }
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
