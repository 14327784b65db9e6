// Where a separate video window opens when the user has not placed it: never
// over the control strip, on the strip's monitor, for the monitors people have
// and the sizes the window takes at x1 and x2.
#include "video/VideoPlacement.h"

#include <gtest/gtest.h>

#include <QRect>

namespace {

// The strip where the program puts it by default: centred on the monitor.
QRect DefaultStrip(const QRect& monitor)
{
    return QRect(monitor.left() + (monitor.width() - 744) / 2, monitor.top() + (monitor.height() - 130) / 2, 744, 130);
}

} // namespace

TEST(VideoPlacement, VideoWindowNeverCoversTheStripWhereBothFit)
{
    const QRect monitors[] = {{0, 0, 1280, 1024}, {0, 0, 1600, 1200}, {0, 0, 1920, 1080}, {1920, 0, 1600, 1200}};
    // Outer sizes: the stored default, x1 of a 4:3 picture with a window
    // manager's frame, x2 of the same.
    const QSize videos[] = {{732, 511}, {732, 571}, {1452, 1111}, {1452, 991}};
    for (const QRect& monitor : monitors) {
        for (const QSize& video : videos) {
            const QRect strip = DefaultStrip(monitor);
            const SeparateVideoPlacement p = PlaceSeparateVideo(monitor, strip, video, true);
            const QRect videoRect(p.ptVideo, video);
            const QRect stripRect(p.ptStrip, strip.size());
            SCOPED_TRACE(testing::Message() << video.width() << "x" << video.height() << " on " << monitor.width()
                                            << "x" << monitor.height() << "+" << monitor.left());
            EXPECT_EQ(stripRect.left(), strip.left()) << "the strip only ever moves up or down";
            EXPECT_TRUE(monitor.contains(stripRect));
            // One above the other always works when the heights allow it.
            const bool bFits = video.height() + strip.height() <= monitor.height();
            EXPECT_EQ(p.bOverlap, !bFits);
            if (bFits) {
                EXPECT_FALSE(videoRect.intersects(stripRect));
                EXPECT_TRUE(monitor.contains(videoRect));
            } else {
                // Too big to keep apart: the least overlap, the video at the
                // top, the strip at the bottom (and kept in front).
                EXPECT_EQ(videoRect.top(), monitor.top());
                EXPECT_EQ(stripRect.bottom(), monitor.bottom());
            }
        }
    }
}

TEST(VideoPlacement, AboveFirstThenBesideThenTheStripMoves)
{
    const QRect monitor(0, 0, 1920, 1080);
    const QSize video(732, 511);
    const struct {
        const char* name;
        QRect strip;
        QPoint video, strip_to;
    } cases[] = {
        {"room above", {588, 700, 744, 130}, {594, 189}, {588, 700}},
        {"room to the right only", {0, 300, 744, 130}, {744, 0}, {0, 300}},
        {"room to the left only", {1176, 300, 744, 130}, {444, 0}, {1176, 300}},
    };
    for (const auto& c : cases) {
        const SeparateVideoPlacement p = PlaceSeparateVideo(monitor, c.strip, video, true);
        EXPECT_EQ(p.ptVideo, c.video) << c.name;
        EXPECT_EQ(p.ptStrip, c.strip_to) << c.name;
    }
    // 1280 x 1024, strip in the middle: neither above nor beside; the pair is
    // stacked and centred, the strip under the picture.
    const QRect square(0, 0, 1280, 1024);
    const SeparateVideoPlacement p = PlaceSeparateVideo(square, QRect(268, 447, 744, 130), video, true);
    EXPECT_EQ(p.ptVideo, QPoint(274, 191));
    EXPECT_EQ(p.ptStrip, QPoint(268, 702));
    EXPECT_FALSE(p.bOverlap);
}

// A strip the user put somewhere stays there: the video goes below it when
// that is the only room, else where it covers the least of it.
TEST(VideoPlacement, StripTheUserPlacedIsNotMoved)
{
    const QRect monitor(0, 0, 1280, 1024);
    const QSize video(732, 511);
    const struct {
        const char* name;
        QRect strip;
        QPoint video;
        bool bOverlap;
    } cases[] = {
        {"room below only", {268, 40, 744, 130}, {274, 170}, false},
        {"middle, more room above", {268, 460, 744, 130}, {274, 0}, true},
        {"middle, more room below", {268, 400, 744, 130}, {274, 513}, true},
    };
    for (const auto& c : cases) {
        const SeparateVideoPlacement p = PlaceSeparateVideo(monitor, c.strip, video, false);
        EXPECT_EQ(p.ptStrip, c.strip.topLeft()) << c.name;
        EXPECT_EQ(p.ptVideo, c.video) << c.name;
        EXPECT_EQ(p.bOverlap, c.bOverlap) << c.name;
    }
}
