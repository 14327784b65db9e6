#include "video/VideoPlacement.h"

#include <algorithm>

namespace {

// A coordinate that keeps [pos, pos + size) inside [low, high); the low edge
// wins when it cannot fit.
int Clamp(int pos, int size, int low, int high) { return std::max(low, std::min(pos, high - size)); }

} // namespace

SeparateVideoPlacement PlaceSeparateVideo(const QRect& monitor, const QRect& strip, const QSize& video,
                                          bool bMayMoveStrip)
{
    const int monLeft = monitor.left();
    const int monTop = monitor.top();
    const int monRight = monitor.left() + monitor.width();  // exclusive
    const int monBottom = monitor.top() + monitor.height(); // exclusive
    const int stripRight = strip.left() + strip.width();
    const int stripBottom = strip.top() + strip.height();
    const int centredX = Clamp(strip.left() + (strip.width() - video.width()) / 2, video.width(), monLeft, monRight);
    // Beside the strip the picture ends level with the strip's bottom edge.
    const int besideY = Clamp(stripBottom - video.height(), video.height(), monTop, monBottom);

    SeparateVideoPlacement placement;
    placement.ptStrip = strip.topLeft();
    if (strip.top() - video.height() >= monTop) {
        placement.ptVideo = QPoint(centredX, strip.top() - video.height());
    } else if (stripRight + video.width() <= monRight) {
        placement.ptVideo = QPoint(stripRight, besideY);
    } else if (strip.left() - video.width() >= monLeft) {
        placement.ptVideo = QPoint(strip.left() - video.width(), besideY);
    } else if (stripBottom + video.height() <= monBottom) {
        placement.ptVideo = QPoint(centredX, stripBottom);
    } else if (bMayMoveStrip && video.height() + strip.height() <= monitor.height()) {
        const int top = monTop + (monitor.height() - video.height() - strip.height()) / 2;
        placement.ptVideo = QPoint(centredX, top);
        placement.ptStrip = QPoint(strip.left(), top + video.height());
    } else if (bMayMoveStrip) {
        placement.ptVideo = QPoint(centredX, monTop);
        placement.ptStrip = QPoint(strip.left(), monBottom - strip.height());
        placement.bOverlap = true;
    } else {
        // The strip stays where the user put it: the video on the side with
        // more room, covering as little of the strip as it can.
        const bool bAbove = strip.top() - monTop >= monBottom - stripBottom;
        placement.ptVideo = QPoint(centredX, bAbove ? monTop : monBottom - video.height());
        placement.bOverlap = true;
    }
    return placement;
}
