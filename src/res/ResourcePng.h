#pragma once

#include <QImage>
#include <QString>

// A PNG of the program's art (resources), decoded by libpng alone:
// Qt's image reader first lists every image format plug-in, even for a named
// format, which took longer than decoding all of the skin's art and happened
// before the first window. Opaque images come as Format_RGB32, others as
// Format_ARGB32; a null image when the file is missing or not a PNG.
QImage ReadResourcePng(const QString& path);
