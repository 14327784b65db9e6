#include "skin/SkinButton.h"

#include "skin/SkinBitmap.h"

#include <QBitmap>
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
    // The top-left cell, as wide and high as the button; pixels outside the
    // bitmap count as opaque.
    QImage cell(rect.size(), QImage::Format_RGB32);
    cell.fill(Qt::black);
    for (int y = 0; y < cell.height() && y < bitmap.height(); ++y) {
        for (int x = 0; x < cell.width() && nSrcX + x < bitmap.width(); ++x)
            cell.setPixel(x, y, bitmap.pixel(nSrcX + x, y));
    }
    const QImage shape = cell.createMaskFromColor(transparent | 0xFF000000u, Qt::MaskOutColor);
    setMask(QBitmap::fromImage(shape));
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
