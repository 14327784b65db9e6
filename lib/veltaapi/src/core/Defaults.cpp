// What a fresh board reports: the values the capture settings start from.
#include "core/Board.h"

#include <cstring>

namespace velta {

namespace {

// The device field of the video encode record: the board's firmware revision.
constexpr int32_t kDeviceField = 0x00010000;

// strncpy writes no terminator when from fills all VELTA_MAX_PATH - 1 bytes, so the last byte is
// set to '\0' and a longer name is cut short.
void CopyPath(char (&to)[VELTA_MAX_PATH], const char* from)
{
    std::strncpy(to, from, VELTA_MAX_PATH - 1);
    to[VELTA_MAX_PATH - 1] = '\0';
}

} // namespace

EncoderParams FreshEncoderParams()
{
    // Value-initialised first, so a field not set below starts at zero. For example, nImageLeft
    // and nImageTop stay 0 through the value-initialised record at the next step.
    EncoderParams p{};
    // NTSC, S-video input, neutral picture, video output off.
    p.video = VideoParameter{0, 1, 128, 0, 0, 0, 0};
    p.audio = AudioParameter{48000, 0, 0, 255, 255, 0, 0};
    p.overlay = OverlayParameter{128, 64, 64};
    p.overlayRect = OverlayRect{0, 0, 720, 480};
    p.videoEncode = VideoEncodeParameterEx{};
    p.videoEncode.nCodingMode = 2;
    p.videoEncode.nProfileAndLevel = 72;
    p.videoEncode.nConvertType = 0;
    p.videoEncode.nImageWidth = 720;
    p.videoEncode.nImageHeight = 480;
    p.videoEncode.nBitrate = 6000000;
    p.videoEncode.nEncodeType = 0;
    p.videoEncode.nGopPattern = 1;
    p.videoEncode.nPictureInterval = 3;
    p.videoEncode.nPicturePerGop = 15;
    p.videoEncode.nVbrPeak = 8000000;
    p.videoEncode.nClosedGop = 0;
    p.videoEncode.nGopComplete = 0;
    p.videoEncode.nAspectRatio = 2;
    p.videoEncode.nDeviceField = kDeviceField;
    p.audioEncode = AudioEncodeParameter{2, 0, 224000, 0, 0, 0, 0, 0};
    p.videoCdMode = 0;
    p.audioFormat = 0;
    p.recordSeconds = 180;
    p.recordEnabled = 0;
    p.startTimecode = -1;
    // The names carry no directory part.
    CopyPath(p.audioFile, "capture.m2a");
    CopyPath(p.videoFile, "capture.m2v");
    CopyPath(p.systemFile, "capture.m2p");
    p.encodeFile[0] = '\0';
    return p;
}

DecoderParams FreshDecoderParams()
{
    // Each decoder record is given in full by a braced list. Any member the list does not reach
    // keeps the zero from this initialisation.
    DecoderParams p{};
    p.video = DecVideoParameter{0};
    p.audio = DecAudioParameter{0, 255, 255};
    p.overlay = OverlayParameter{128, 64, 64};
    p.overlayRect = OverlayRect{0, 0, 720, 480};
    p.decode = DecodeParameter{1, 1, 1, 0, 0};
    return p;
}

} // namespace velta
