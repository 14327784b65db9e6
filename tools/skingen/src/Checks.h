// What every picture must satisfy before the program may use it.
#pragma once

#include "Catalogue.h"

#include <QImage>
#include <QStringList>

// Problems found in one picture; empty when it is sound.
QStringList CheckPicture(const AssetSpec& asset, const QImage& image);
