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

// The layer II bit rates (bits per second) of MPEG-1 audio.
bool IsLayer2Bitrate(int bitsPerSecond);

}  // namespace velta
