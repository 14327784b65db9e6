#include "Catalogue.h"

namespace {

using K = AssetKind;

// Button bitmaps: four faces stacked vertically, each the button's height:
// 0 normal, 1 pressed, 2 latched, 3 disabled.
constexpr const char* kFaces = "4 faces stacked: 0 normal, 1 pressed, 2 latched, 3 disabled";

} // namespace

const std::vector<AssetSpec>& Catalogue()
{
    static const std::vector<AssetSpec> table = {
        {K::Bitmap, 112, 400, 250, "single", "start screen", 0, 0},
        {K::Bitmap, 113, 200, 63, "single, green RGB(0,255,0) transparent", "logo (About box)", 0, 0},
        {K::Bitmap, 114, 744, 28, "rows 0-11 top edge, 12-17 side edges, 18-27 bottom edge",
         "frame around the integrated video", 744, 0},
        {K::Bitmap, 115, 744, 130, "single", "control strip", 0, 0},
        {K::Bitmap, 116, 29, 116, kFaces, "power button 1095 (round)", 29, 29},
        {K::Bitmap, 118, 46, 108, "single; knob tracks x 2-12 and 33-43, knob y 0-89", "volume control background", 0,
         0},
        {K::Bitmap, 119, 11, 19, "single", "knob (volume, position slider, adjust sliders)", 0, 0},
        {K::Bitmap, 120, 13, 52, kFaces, "small round button: Lock volume, Default picture, Input mode", 13, 13},
        {K::Bitmap, 121, 49, 104, kFaces, "File button 1098", 49, 26},
        {K::Bitmap, 122, 49, 104, kFaces, "Options button 1099, deck Option 1136", 49, 26},
        {K::Bitmap, 123, 49, 104, kFaces, "Mute button 1100", 49, 26},
        {K::Bitmap, 124, 41, 100, kFaces, "Repeat button 1101", 41, 25},
        {K::Bitmap, 125, 41, 100, kFaces, "Rewind button 1102", 41, 25},
        {K::Bitmap, 126, 41, 100, kFaces, "Play button 1103, deck Play 1128", 41, 25},
        {K::Bitmap, 127, 41, 100, kFaces, "Pause button 1104, deck Pause 1129", 41, 25},
        {K::Bitmap, 128, 41, 100, kFaces, "Stop button 1105, deck Stop 1127", 41, 25},
        {K::Bitmap, 129, 41, 100, kFaces, "Forward button 1106", 41, 25},
        {K::Bitmap, 130, 41, 100, kFaces, "Record button 1107", 41, 25},
        {K::Bitmap, 131, 40, 44, "rows of 11 at y 0, 11, 22, 33: Stop, Record, Play, Pause", "record / play state", 40,
         11},
        {K::Bitmap, 132, 176, 20, "cells of 16 x 20: digit d at x 16*d, colon at x 160", "time digits", 16, 20},
        {K::Bitmap, 133, 41, 18, "rows of 9: MPEG1 at y 0, MPEG2 at y 9", "MPEG kind", 41, 9},
        {K::Bitmap, 134, 92, 30, "bright x 0, dim x 46; rows of 10: MP@ML, MP@LL, SP@ML", "profile and level", 46, 10},
        {K::Bitmap, 135, 106, 22,
         "bright row y 0, dim row y 11; digit d 7 wide at x 7*d, point 4 wide at x 70, Mbps 29 wide at x 77",
         "bit rate glyphs", 0, 11},
        {K::Bitmap, 136, 114, 22, "bright x 0, dim x 57; rows of 11: Composite, S-Video", "video input", 57, 11},
        {K::Bitmap, 137, 94, 27, "bright x 0, dim x 47; rows of 9: 32 kHz, 44.1 kHz, 48 kHz", "sampling rate", 47, 9},
        {K::Bitmap, 138, 14, 15, "single", "mute indicator", 0, 0},
        {K::Bitmap, 139, 13, 12, "single", "repeat indicator", 0, 0},
        {K::Bitmap, 140, 152, 77, "slider rows of 19 at y 1, 20, 39, 58", "input adjust panel", 0, 0},
        {K::Bitmap, 141, 14, 67, "single", "input adjust label", 0, 0},
        {K::Bitmap, 142, 152, 58, "slider rows of 19 at y 1, 20, 39", "preview adjust panel", 0, 0},
        {K::Bitmap, 143, 14, 67, "single", "preview adjust label", 0, 0},
        {K::Bitmap, 144, 152, 19, "single; thumb x 0-141", "position slider track", 0, 0},
        {K::Bitmap, 163, 41, 100, kFaces, "deck Reverse 1131", 41, 25},
        {K::Bitmap, 164, 41, 100, kFaces, "deck Forward Frame 1133", 41, 25},
        {K::Bitmap, 165, 152, 76, "slider rows of 15 at y 1, 16, 31, 46, 61", "component adjust panel", 0, 0},
        {K::Bitmap, 166, 11, 15, "single", "component adjust knob", 0, 0},
        {K::Bitmap, 167, 14, 72, "single", "component adjust label", 0, 0},
        {K::Bitmap, 168, 41, 100, kFaces, "deck Forward 1134", 41, 25},
        {K::Bitmap, 169, 41, 100, kFaces, "deck Rewind 1130", 41, 25},
        {K::Bitmap, 170, 41, 100, kFaces, "deck Reverse Frame 1132", 41, 25},
        {K::Bitmap, 171, 41, 100, kFaces, "deck Fast Forward 1135", 41, 25},
        {K::Bitmap, 172, 79, 8, "single", "deck strip label", 0, 0},
        {K::Bitmap, 174, 88, 11, "cells of 8 x 11: digit d at x 8*d, separator at x 80", "deck time code glyphs", 8,
         11},
        {K::Bitmap, 175, 88, 11, "single", "deck display without a deck", 0, 0},
        {K::Bitmap, 180, 44, 216,
         "faces of 54 rows: 0 idle, 1 lit, 2 muted, 3 off; bars x 12 and 25, 7 wide, 18 segments of 2 rows "
         "from y 8 (top = 0 dBFS, 48 dB span); clip lamps y 1-4",
         "level meters", 44, 54},
        {K::Bitmap, 181, 136, 22,
         "bright row y 0, dim row y 11; LOST 24 wide at x 0, DISK 24 wide at x 24, digit d 8 wide at x 48+8*d, "
         "colon at x 128",
         "recording health: lost pictures and disk time left", 0, 11},
        {K::Icon, 100, 32, 32, "single, alpha", "program icon", 0, 0},
        {K::Icon, 100, 16, 16, "single, alpha", "program icon", 0, 0, 16},
        {K::Icon, 100, 48, 48, "single, alpha", "program icon", 0, 0, 48},
        {K::Icon, 100, 256, 256, "single, alpha", "program icon", 0, 0, 256},
        {K::Icon, 101, 32, 32, "single, alpha", "file icon", 0, 0},
        {K::Icon, 101, 16, 16, "single, alpha", "file icon", 0, 0, 16},
        {K::Icon, 101, 48, 48, "single, alpha", "file icon", 0, 0, 48},
        {K::Icon, 101, 256, 256, "single, alpha", "file icon", 0, 0, 256},
        {K::Icon, 163, 16, 16, "single, alpha", "batch list marker, other rows", 0, 0},
        {K::Icon, 164, 16, 16, "single, alpha", "batch list marker, selected row", 0, 0},
        {K::Cursor, 144, 32, 32, "single, alpha; hot spot (9, 1)", "pointing hand over skin controls", 0, 0},
    };
    return table;
}

QString AssetSpec::relativePath() const
{
    QString folder;
    switch (kind) {
    case AssetKind::Bitmap:
        folder = QStringLiteral("bitmaps");
        break;
    case AssetKind::Icon:
        folder = QStringLiteral("icons");
        break;
    case AssetKind::Cursor:
        folder = QStringLiteral("cursors");
        break;
    }
    QString name = QString::number(id);
    if (variant != 0)
        name += QLatin1Char('-') + QString::number(variant);
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

QString AssetSpec::label() const
{
    switch (kind) {
    case AssetKind::Bitmap:
        return QString::number(id);
    case AssetKind::Icon:
        return QStringLiteral("icon ") + QString::number(id)
               + (variant ? QStringLiteral(" (%1)").arg(variant) : QString());
    case AssetKind::Cursor:
        return QStringLiteral("cursor ") + QString::number(id);
    }
    return {};
}
