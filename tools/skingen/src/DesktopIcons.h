// The program icon for the desktop: the hicolor theme's fixed sizes as PNG
// and a scalable SVG, drawn by the same code as icon 100.
#pragma once

#include <QString>

// Writes DIR/hicolor/<n>x<n>/apps/ostrel.png and DIR/hicolor/scalable/apps/
// ostrel.svg; false with the reason in *error.
bool WriteDesktopIcons(const QString& dir, QString* error);
