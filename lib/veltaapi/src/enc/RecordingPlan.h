// RecordingPlan - the encoder's settings turned into what one recording
// does: which files, which codecs with which settings, how long. Video CD
// mode imposes its own picture size, rates and sound whatever the records say.
#pragma once

#include "core/Board.h"
#include "enc/CaptureFormat.h"

#include <string>

namespace velta {

struct VideoPlan {
    int codingMode = 2; // 1 MPEG-1, 2 MPEG-2
    int width = 720, height = 480;
    AVRational frameRate{30000, 1001};
    int bitrate = 6000000;
    bool vbr = false;
    int peak = 0;             // VBR maximum
    int bufferBits = 1835008; // VBV buffer
    bool intraOnly = false;
    int gopSize = 15; // N
    int bFrames = 2;  // M - 1
    bool closedGop = false;
    bool sequenceHeaderEveryGop = false;
    int aspectRatio = 2;        // 2 = 4:3, 3 = 16:9
    int profile = 4, level = 8; // MPEG-2 profile and level indication halves
    bool interlaced = false;    // top field first when set
    int64_t startTimecode = -1; // GOP time code of the first picture in frames
                                // (non-drop at 30 or 25); -1: the board's own
};

struct AudioPlan {
    bool pcm = false; // 16-bit PCM instead of MPEG audio layer II
    int sampleRate = 48000;
    int channels = 2;
    int bitrate = 224000;
    int channelMode = 0; // 0 stereo, 1 mono, 2 dual channel, 3 joint stereo
    bool crc = false, copyright = false, original = false;
    int emphasis = 0;
};

// DvdProgram is an MPEG-2 program stream in the DVD-Video form: 2048-byte
// packs at the DVD mux rate with a navigation pack (PCI and DSI) opening every
// VOBU, which authoring tools such as dvdauthor require.
enum class Container { Elementary, Mpeg1System, Mpeg2Program, DvdProgram, VideoCd };

struct RecordingPlan {
    int captureMode = VELTA_CAPTURE_SYSTEM;
    int tvSystem = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    VideoPlan video;
    AudioPlan audio;
    Container container = Container::Elementary;
    std::string audioPath, videoPath, systemPath; // the files this mode writes
    int64_t frameLimit = 0;                       // pictures to record, 0 without a limit
    int32_t startTimecode = -1;                   // ENC_Set_Start_Timecode: the input picture to begin with
    CaptureFormat capture;                        // what the source must deliver
};

// VELTA_SUCCESS and the plan, or the error ENC_Record_Movie reports:
// VELTA_ERROR_BAD_PARAM (mode or combination), VELTA_ERROR_UNSUPPORTED (an
// audio layer the board cannot encode), errors of the encode file.
int MakeRecordingPlan(const EncoderParams& params, int captureMode, RecordingPlan& plan);

// Pictures in a record-time limit: the fewest whose duration reaches it
// (10 s at 30000/1001 fps: 300).
int64_t FramesForSeconds(int seconds, AVRational frameRate);

// Whether a program stream of these settings fits DVD-Video: MPEG-2, a DVD
// picture size, 48 kHz sound, at most 9.8 Mbit/s of video within the
// 10.08 Mbit/s mux rate, and GOPs of at most 18 (525 lines) or 15 pictures.
bool FitsDvdVideo(const RecordingPlan& plan);

} // namespace velta
