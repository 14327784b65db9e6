// Key and indicator symbols as filled outlines, so that one path serves the
// printed, lit and greyed faces alike.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QSize>

namespace Symbols {

enum class Kind {
    Play,
    Pause,
    Stop,
    Record,
    Rewind,
    FastForward,
    Repeat,
    Reverse,
    Shuttle,
    FrameBack,
    FrameForward,
    Folder,
    Sliders,
    SpeakerMuted,
    Speaker,
    Power
};

// The symbol centred on c, about `size` pixels high. The ink's box starts
// on whole pixels, so straight edges stay sharp.
QPainterPath Path(Kind kind, QPointF c, qreal size);

// Hand-set one-pixel versions of the small key legends (folder, sliders,
// muted speaker), top-left at (x, y); null path for other kinds.
QPainterPath Pixels(Kind kind, int x, int y);
QSize PixelsSize(Kind kind);

} // namespace Symbols
