// Ranges the board accepts for each record; a Set outside them is refused
// with VELTA_ERROR_BAD_PARAM and changes nothing.
#pragma once

#include "VeltaApi.h"

namespace velta {

int ValidateVideoParameter(const VideoParameter& p);
int ValidateAudioParameter(const AudioParameter& p);
int ValidateOverlayParameter(const OverlayParameter& p);
int ValidateOverlayRect(const OverlayRect& r);
int ValidateVideoEncode(const VideoEncodeParameterEx& p);
int ValidateAudioEncode(const AudioEncodeParameter& p);
int ValidateDecAudioParameter(const DecAudioParameter& p);
int ValidateDecVideoParameter(const DecVideoParameter& p);

// A time code packed as the deck library packs it (hours in the low byte,
// then minutes, seconds, frames), within 0..23:59:59 and with fewer frames
// than the TV system has a second (30 for 525 lines, 25 for 625).
bool IsPackedTimecode(int32_t packed, int tvSystem);
// Frames since 00:00:00:00 at the TV system's time code rate.
int64_t FramesOfPackedTimecode(int32_t packed, int tvSystem);

// The layer II bit rates (bits per second) of MPEG-1 audio.
bool IsLayer2Bitrate(int bitsPerSecond);

} // namespace velta
