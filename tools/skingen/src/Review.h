// Review images: every picture on one labelled sheet, and the main window
// put together from the bitmaps the way the program composes it.
#pragma once

#include "SkinArt.h"

#include <QImage>

QImage ContactSheet(SkinArt& art);
QImage MainWindowMock(SkinArt& art);
