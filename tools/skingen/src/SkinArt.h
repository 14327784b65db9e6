// Draws any picture of the catalogue. The control strip is drawn once and
// kept, since many pictures are cut from it.
#pragma once

#include "Catalogue.h"

#include <QImage>
#include <map>
#include <utility>

class SkinArt {
public:
    QImage Render(const AssetSpec& asset);
    // The rendered bitmap of an id (drawn on first use).
    const QImage& Bitmap(int id);

private:
    const QImage& Strip();

    QImage m_strip;
    std::map<int, QImage> m_bitmaps;
};
