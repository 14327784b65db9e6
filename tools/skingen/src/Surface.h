// The casing: brushed satin graphite, engraved lines, recessed wells, screws
// and printed labels.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace Surface {

// Satin graphite with fine horizontal brushing; rows vary only by texture,
// so any band of rows can be repeated vertically without a visible seam.
// The same seed gives the same grain.
QImage BrushedCase(QSize size, QColor top, QColor bottom, quint32 seed);

// A recessed opening around a control: dark inside, its lower lip catching
// the light.
void Well(QPainter& p, const QRectF& r, qreal radius);

// An engraved hairline: a dark cut with a light edge below / to the right.
void EngraveH(QPainter& p, int x0, int x1, int y);
void EngraveV(QPainter& p, int x, int y0, int y1);

void Screw(QPainter& p, QPointF centre, qreal radius, qreal slotAngleDeg);

// Silkscreen print in small capitals, centred on (cx, top).
void PrintLabel(QPainter& p, const QString& text, qreal cx, qreal top, int pixelSize, QColor colour,
                qreal letterSpacing = 1.0);
QFont LabelFont(int pixelSize, qreal letterSpacing = 1.0, bool bold = true);

QImage Crop(const QImage& from, int x, int y, int w, int h);

QColor Mix(QColor a, QColor b, qreal t);

} // namespace Surface
