// The skin art embedded by ostrel_resources: where each picture lives in the
// Qt resource system and the facts about it that a picture alone cannot say.
//
// The resources register themselves when the program starts (they are linked
// as object files, not through an archive), so no Q_INIT_RESOURCE is needed.
//
//   :/bitmaps/<id>.png        skin bitmaps, unscaled; magenta RGB(255,0,255)
//                             marks cut-out pixels of skin buttons, green
//                             RGB(0,255,0) the transparent pixels of logo 113
//   :/icons/<id>.png          icons 100 (program) and 101 (file) at 32 x 32,
//                             with :/icons/<id>-16.png, -48.png and -256.png;
//                             list markers 163 and 164 at 16 x 16 only
//   :/cursors/<id>.png        cursor 144 (32 x 32, with alpha), hot spot below
#pragma once

namespace OstrelResources {

inline constexpr const char* kBitmapPrefix = ":/bitmaps/";
inline constexpr const char* kIconPrefix = ":/icons/";
inline constexpr const char* kCursorPrefix = ":/cursors/";

// Cursor 144, the pointing hand shown over the skin's controls: the hot spot
// is the tip of the index finger.
inline constexpr int kSkinCursorId = 144;
inline constexpr int kSkinCursorHotX = 9;
inline constexpr int kSkinCursorHotY = 1;

// Icon sizes besides the 32 x 32 base picture of icons 100 and 101.
inline constexpr int kIconExtraSizes[] = {16, 48, 256};

// Transparent colours of the bitmaps, as 0xRRGGBB.
inline constexpr unsigned kButtonTransparent = 0xFF00FF;
inline constexpr unsigned kLogoTransparent = 0x00FF00;

} // namespace OstrelResources
