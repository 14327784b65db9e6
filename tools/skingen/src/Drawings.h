// One drawing per picture of the catalogue. Pictures that sit on the control
// strip are cut from the finished strip first, so they join it seamlessly.
#pragma once

#include <QImage>

class QPainter;

namespace Drawings {

// Casing and frames.
QImage ControlStrip();                        // 115
QImage VideoFrame();                          // 114
QImage VolumeBackground(const QImage& strip); // 118
QImage DeckLabel(const QImage& strip);        // 172

// Keys: four faces stacked, 0 normal, 1 pressed, 2 latched, 3 disabled.
QImage KeyFaces(int bitmapId);          // 120 to 130, 163, 164, 168 to 171
QImage PowerFaces(const QImage& strip); // 116

// Faders and the image-adjust panels.
QImage Knob(int width, int height);                    // 119, 166
QImage PositionTrack(const QImage& strip);             // 144
QImage AdjustPanel(int bitmapId, const QImage& strip); // 140, 142, 165
QImage AdjustLabel(int bitmapId, const QImage& strip); // 141, 143, 167

// Glass display glyphs.
QImage DisplayGlyphs(int bitmapId); // 131 to 139, 174, 175

// Level meters (180: four faces of 44 x 54) and the capture display's
// recording-health glyphs (181).
QImage MeterArt(int bitmapId);

// Brand pictures.
QImage StartScreen();                         // 112
QImage Logo();                                // 113
QImage ProgramIcon(int size);                 // icon 100
void PaintProgramIcon(QPainter& p, int size); // the same, in vectors (scalable icon)
QImage FileIcon(int size);                    // icon 101
QImage ListMarker(bool selected);             // icons 163, 164
QImage PointerCursor();                       // cursor 144

} // namespace Drawings
