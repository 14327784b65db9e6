// The one table of everything skingen draws: id, size and cell grid. The
// drawing must match it exactly; the program's layout code is written
// against the same numbers.
#pragma once

#include <QSize>
#include <QString>
#include <vector>

enum class AssetKind { Bitmap, Icon, Cursor };

struct AssetSpec {
    AssetKind kind;
    int id;
    int width;
    int height;
    const char* grid; // cell grid, as the drawing code reads it
    const char* description;
    int cellWidth = 0;  // regular grids only (0: none); drawn on the
    int cellHeight = 0; // contact sheet as guides
    int variant = 0;    // icons: edge length of an extra size, 0 = base

    QSize size() const { return {width, height}; }
    // Resource file name relative to the resource root, e.g. "bitmaps/115.png".
    QString relativePath() const;
    QString label() const;
};

const std::vector<AssetSpec>& Catalogue();
