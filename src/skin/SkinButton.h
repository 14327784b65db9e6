// Bitmap buttons of the skin: CSkinButton takes its shape from the transparent
// colour of its bitmap's top-left cell, CRoundButton is an ellipse (the power
// button). Both are drawn by their owner.
#pragma once

#include "skin/OwnerDrawButton.h"

#include <QRect>
#include <QRgb>

class CSkinButton : public COwnerDrawButton {
    Q_OBJECT
public:
    explicit CSkinButton(QWidget* pParent = nullptr) : COwnerDrawButton(pParent) {}

    // Places the button on pParent with its id, cuts its shape from the
    // bitmap's cell at (nSrcX, 0): every pixel of the transparent colour is
    // left out, so a click there reaches the window below. Shows the button.
    // False when the bitmap does not exist.
    bool Create(const QRect& rect, QWidget* pParent, int nId, int nBitmapId, int nSrcX = 0,
                QRgb transparent = 0xFFFF00FF);

    int BitmapId() const { return m_nBitmapId; }

private:
    int m_nBitmapId = 0;
};

class CRoundButton : public COwnerDrawButton {
    Q_OBJECT
public:
    explicit CRoundButton(QWidget* pParent = nullptr) : COwnerDrawButton(pParent) {}

    // Places the button; its shape is the ellipse inscribed in the rectangle
    // grown by 2 pixels on every side.
    bool Create(const QRect& rect, QWidget* pParent, int nId);
};
