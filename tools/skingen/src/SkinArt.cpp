#include "SkinArt.h"

#include "Drawings.h"

#include <stdexcept>

const QImage &SkinArt::Strip()
{
    if (m_strip.isNull())
        m_strip = Drawings::ControlStrip();
    return m_strip;
}

const QImage &SkinArt::Bitmap(int id)
{
    auto it = m_bitmaps.find(id);
    if (it != m_bitmaps.end())
        return it->second;
    for (const AssetSpec &spec : Catalogue())
        if (spec.kind == AssetKind::Bitmap && spec.id == id)
            return m_bitmaps[id] = Render(spec);
    throw std::invalid_argument("no bitmap with this id");
}

QImage SkinArt::Render(const AssetSpec &spec)
{
    using namespace Drawings;
    switch (spec.kind) {
    case AssetKind::Icon: {
        const int size = spec.variant ? spec.variant : spec.width;
        if (spec.id == 100) return ProgramIcon(size);
        if (spec.id == 101) return FileIcon(size);
        if (spec.id == 163 || spec.id == 164) return ListMarker(spec.id == 164);
        break;
    }
    case AssetKind::Cursor:
        if (spec.id == 144) return PointerCursor();
        break;
    case AssetKind::Bitmap:
        switch (spec.id) {
        case 112: return StartScreen();
        case 113: return Logo();
        case 114: return VideoFrame();
        case 115: return Strip();
        case 116: return PowerFaces(Strip());
        case 118: return VolumeBackground(Strip());
        case 119: return Knob(11, 19);
        case 166: return Knob(11, 15);
        case 144: return PositionTrack(Strip());
        case 140: case 142: case 165: return AdjustPanel(spec.id, Strip());
        case 141: case 143: case 167: return AdjustLabel(spec.id, Strip());
        case 172: return DeckLabel(Strip());
        case 131: case 132: case 133: case 134: case 135: case 136: case 137: case 138: case 139: case 174:
            return DisplayGlyphs(spec.id);
        default:
            return KeyFaces(spec.id);
        }
    }
    throw std::invalid_argument("nothing draws this picture");
}
