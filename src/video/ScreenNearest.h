// The monitor nearest to a rectangle in screen coordinates: the one it
// overlaps most, else the one closest to its centre.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

inline QScreen* ScreenNearest(const QRect& rect)
{
    QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    qint64 bestDistance = -1;
    const QPoint centre = rect.center();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const QRect overlap = geometry.intersected(rect);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
            continue;
        }
        if (bestArea > 0)
            continue;
        const qint64 dx = qMax(qMax(geometry.left() - centre.x(), centre.x() - geometry.right()), 0);
        const qint64 dy = qMax(qMax(geometry.top() - centre.y(), centre.y() - geometry.bottom()), 0);
        const qint64 distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            best = screen;
            bestDistance = distance;
        }
    }
    return best;
}
