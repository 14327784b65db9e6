#include "SkinArt.h"

#include "Drawings.h"

#include <stdexcept>

const QImage& SkinArt::Strip()
{
    if (m_strip.isNull())
        m_strip = Drawings::ControlStrip();
    return m_strip;
}

const QImage& SkinArt::Bitmap(int id)
{
    auto it = m_bitmaps.find(id);
    if (it != m_bitmaps.end())
        return it->second;
    for (const AssetSpec& asset : Catalogue())
        if (asset.kind == AssetKind::Bitmap && asset.id == id)
            return m_bitmaps[id] = Render(asset);
    throw std::invalid_argument("no bitmap with this id");
}

QImage SkinArt::Render(const AssetSpec& asset)
{
    using namespace Drawings;
    switch (asset.kind) {
    case AssetKind::Icon: {
        const int size = asset.variant ? asset.variant : asset.width;
        if (asset.id == 100)
            return ProgramIcon(size);
        if (asset.id == 101)
            return FileIcon(size);
        if (asset.id == 163 || asset.id == 164)
            return ListMarker(asset.id == 164);
        break;
    }
    case AssetKind::Cursor:
        if (asset.id == 144)
            return PointerCursor();
        break;
    case AssetKind::Bitmap:
        switch (asset.id) {
        case 112:
            return StartScreen();
        case 113:
            return Logo();
        case 114:
            return VideoFrame();
        case 115:
            return Strip();
        case 116:
            return PowerFaces(Strip());
        case 118:
            return VolumeBackground(Strip());
        case 119:
            return Knob(11, 19);
        case 166:
            return Knob(11, 15);
        case 144:
            return PositionTrack(Strip());
        case 140:
        case 142:
        case 165:
            return AdjustPanel(asset.id, Strip());
        case 141:
        case 143:
        case 167:
            return AdjustLabel(asset.id, Strip());
        case 172:
            return DeckLabel(Strip());
        case 180:
        case 181:
            return MeterArt(asset.id);
        case 131:
        case 132:
        case 133:
        case 134:
        case 135:
        case 136:
        case 137:
        case 138:
        case 139:
        case 174:
        case 175:
            return DisplayGlyphs(asset.id);
        default:
            return KeyFaces(asset.id);
        }
    }
    throw std::invalid_argument("nothing draws this picture");
}
