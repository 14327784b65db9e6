// Where a separate video window opens when the user has not placed it: on the
// monitor of the control strip, above the strip or beside it, never over it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

struct SeparateVideoPlacement {
    QPoint ptVideo; // top-left of the video window's outer rectangle
    QPoint ptStrip; // top-left of the main window (moved only when needed)
    // Even with the strip moved the two do not fit the monitor side by side
    // or one above the other: the strip is to be kept in front.
    bool bOverlap = false;
};

// monitor: the usable area of the strip's monitor; strip: the main window's
// rectangle; video: the video window's outer size; bMayMoveStrip: the strip
// stands where the program put it, not where the user did. Tried in this
// order: above the strip, to its right, to its left, below it; then, when the
// strip may move, the pair one above the other, centred; failing that the
// video takes the top of the monitor and the strip its bottom (or, with the
// strip kept where it is, the video goes where it covers the least of it).
SeparateVideoPlacement PlaceSeparateVideo(const QRect& monitor, const QRect& strip, const QSize& video,
                                          bool bMayMoveStrip);
