// Key and indicator symbols as filled outlines, so that one path serves the
// printed, lit and greyed faces alike.
#pragma once

#include <QPainterPath>
#include <QPointF>

namespace Symbols {

enum class Kind {
    Play, Pause, Stop, Record, Rewind, FastForward, Repeat, Reverse, Shuttle,
    FrameBack, FrameForward, Folder, Sliders, SpeakerMuted, Speaker, Power
};

// The symbol centred on c, about `size` pixels high.
QPainterPath Path(Kind kind, QPointF c, qreal size);

} // namespace Symbols
