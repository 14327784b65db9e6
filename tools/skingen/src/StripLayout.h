// Where things sit on the 744 x 130 control strip (strip coordinates). The
// program places its controls at these points; the casing is drawn to fit.
#pragma once

#include <QRect>

namespace StripLayout {

inline constexpr int kWidth = 744;
inline constexpr int kHeight = 130;

// The deck strip repeats rows 4 to 15 of the control strip, so those rows
// carry nothing but the casing's grain.
inline constexpr int kPlainRowsFirst = 3;
inline constexpr int kPlainRowsLast = 15;

inline constexpr QRect kPower{15, 21, 29, 29};
inline constexpr QRect kVolume{73, 15, 46, 108};
inline constexpr QRect kLock{126, 90, 13, 13};
inline constexpr QRect kFile{166, 22, 49, 26};
inline constexpr QRect kOptions{166, 55, 49, 26};
inline constexpr QRect kMute{166, 88, 49, 26};
inline constexpr int kTransportX = 235, kTransportY = 89, kTransportStep = 44;
inline constexpr QRect kDefaultPicture{557, 91, 13, 13};
inline constexpr QRect kInputMode{557, 107, 13, 13};

// The capture / playback panel and the frame around it; the deck's time
// display is cut from this frame's corners.
inline constexpr QRect kDisplay{237, 27, 298, 48};
inline constexpr QRect kDisplayFrame{231, 21, 311, 61};

inline constexpr QRect kAdjustPanel{577, 13, 152, 77};
inline constexpr int kAdjustLabelX = 556;
inline constexpr QRect kAbout{636, 102, 90, 20};

} // namespace StripLayout
