#pragma once

#include <QImage>
#include <QString>

// A PNG from the program's resources, read by Qt's own PNG reader alone:
// letting QImage or QIcon guess the format would load and ask every image
// format plug-in first, a good part of the time before the first window.
QImage ReadResourcePng(const QString& path);
