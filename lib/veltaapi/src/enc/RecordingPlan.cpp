/*
 * Turns encoder parameters and a capture mode into a RecordingPlan: which streams and files, the
 * video and audio settings, the frame limit and the container. MakeRecordingPlan resets the plan
 * and overlays the encode file's video settings when one is named. It forces the Video CD values
 * when that mode is on, checks the audio layer and bitrate, and checks that every needed path has
 * a name. FitsDvdVideo runs last, so that a matching MPEG-2 program stream becomes DvdProgram.
 * Errors return early and leave the plan partly filled.
 */
#include "enc/RecordingPlan.h"

#include "core/EncodeFile.h"
#include "core/Validate.h"

#include <algorithm>

namespace velta {

namespace {

// VBV buffer sizes by profile and level, in bits.
constexpr int kVbvMainLevel = 1835008; // MP@ML, SP@ML
constexpr int kVbvLowLevel = 475136;   // MP@LL
constexpr int kVbvVideoCd = 327680;    // constrained MPEG-1 (Video CD)

constexpr int kVideoCdBitrate = 1150000;
constexpr int kVideoCdAudioRate = 44100;
constexpr int kVideoCdAudioBitrate = 224000;

// DVD-Video limits (video maximum and the whole multiplex, bit/s).
constexpr int kDvdVideoMaxRate = 9800000;
constexpr int kDvdMuxRate = 10080000;

// tvSystem 1 gives 625-line heights and any other value 525-line ones. Type 1 gives 352×240/288,
// type 2 gives 352×480/576, and any other value gives 720 wide at full height.
void PictureSize(int tvSystem, int convertType, int& width, int& height)
{
    const bool pal = tvSystem == 1;
    switch (convertType) {
    case 1:
        width = 352;
        height = pal ? 288 : 240;
        break;
    case 2:
        width = 352;
        height = pal ? 576 : 480;
        break;
    default:
        width = 720;
        height = pal ? 576 : 480;
        break;
    }
}

// Layer II allows only some rates per channel mode.
bool Layer2RateFits(int bitrate, int channelMode)
{
    if (!IsLayer2Bitrate(bitrate))
        return false;
    // Mono caps at 192000: 224000 fits stereo but not mono.
    if (channelMode == 1)
        return bitrate <= 192000;
    return bitrate >= 64000 && bitrate != 80000;
}

} // namespace

int64_t FramesForSeconds(int seconds, AVRational frameRate)
{
    // Ceiling division: 7 s at 30000/1001 is (210000 + 1000) / 1001 = 210 pictures.
    return (static_cast<int64_t>(seconds) * frameRate.num + frameRate.den - 1) / frameRate.den;
}

bool FitsDvdVideo(const RecordingPlan& plan)
{
    const VideoPlan& v = plan.video;
    const AudioPlan& a = plan.audio;
    if (!plan.hasVideo || !plan.hasAudio || v.codingMode != 2 || a.sampleRate != 48000)
        return false;
    const bool pal = plan.tvSystem == 1;
    const int lines = pal ? 576 : 480;
    const bool sizeFits = ((v.width == 720 || v.width == 704 || v.width == 352) && v.height == lines)
                          || (v.width == 352 && v.height == lines / 2);
    if (!sizeFits || v.gopSize > (pal ? 15 : 18))
        return false;
    // VBR is judged by the larger of peak and mean rate.
    const int64_t videoRate = v.vbr ? std::max(v.peak, v.bitrate) : v.bitrate;
    // PCM at 48 kHz stereo is 48000 × 16 × 2 = 1536000 bit/s. For example, 8000000 of video plus
    // 224000 of MP2 gives 8224000 × 103 / 100 = 8470720, within the mux rate.
    const int64_t audioRate = a.pcm ? int64_t{a.sampleRate} * 16 * a.channels : a.bitrate;
    // Pack and PES headers take about 3% of the multiplex.
    return videoRate <= kDvdVideoMaxRate && (videoRate + audioRate) * 103 / 100 <= kDvdMuxRate;
}

int MakeRecordingPlan(const EncoderParams& params, int captureMode, RecordingPlan& plan)
{
    // Reset so that nothing from an earlier plan stays.
    plan = RecordingPlan{};
    switch (captureMode) {
    case VELTA_CAPTURE_AUDIO:
        plan.hasAudio = true;
        break;
    case VELTA_CAPTURE_VIDEO:
        plan.hasVideo = true;
        break;
    case VELTA_CAPTURE_AUDIO_VIDEO:
    // Both modes record both streams; they differ only in the container chosen below.
    case VELTA_CAPTURE_SYSTEM:
        plan.hasAudio = plan.hasVideo = true;
        break;
    default:
        return VELTA_ERROR_BAD_PARAM;
    }
    plan.captureMode = captureMode;
    plan.tvSystem = params.video.nTvSystem;

    // A copy, so that the encode file changes the plan and not params.
    VideoEncodeParameterEx ve = params.videoEncode;
    if (params.encodeFile[0] != '\0') {
        if (int rc = ApplyVideoEncodeFile(params.encodeFile, ve))
            return rc;
    }
    const bool videoCd = params.videoCdMode == 1;
    VideoPlan& v = plan.video;
    // tvSystem 1 runs at 25 fps; any other value at 30000/1001.
    v.frameRate = plan.tvSystem == 1 ? AVRational{25, 1} : AVRational{30000, 1001};
    if (videoCd) {
        v.codingMode = 1;
        PictureSize(plan.tvSystem, 1, v.width, v.height);
        v.bitrate = kVideoCdBitrate;
        v.vbr = false;
        v.bufferBits = kVbvVideoCd;
        v.aspectRatio = 2;
    } else {
        v.codingMode = ve.nCodingMode;
        PictureSize(plan.tvSystem, ve.nConvertType, v.width, v.height);
        v.bitrate = ve.nBitrate;
        v.vbr = ve.nEncodeType == 1;
        v.peak = std::max(ve.nVbrPeak, ve.nBitrate);
        // 74 splits below into profile 4 and level 10; every other value gets the main-level
        // buffer.
        v.bufferBits = ve.nProfileAndLevel == 74 ? kVbvLowLevel : kVbvMainLevel;
        v.aspectRatio = ve.nAspectRatio;
    }
    v.intraOnly = ve.nGopPattern == 0;
    v.gopSize = v.intraOnly ? 1 : ve.nPicturePerGop;
    if (videoCd)
        v.gopSize = std::min(v.gopSize, plan.tvSystem == 1 ? 15 : 18);
    // A picture interval M gives M − 1 B pictures, held to 0..2: interval 3 gives 2, and interval
    // 5 also gives 2.
    v.bFrames = v.intraOnly ? 0 : std::clamp(ve.nPictureInterval - 1, 0, 2);
    // Simple profile has no B pictures.
    if (v.codingMode == 2 && ve.nProfileAndLevel == 88)
        v.bFrames = 0;
    // A GOP must hold an anchor picture: GOP size 2 allows at most one B picture.
    v.bFrames = std::min(v.bFrames, std::max(0, v.gopSize - 1));
    v.closedGop = ve.nClosedGop == 1;
    v.sequenceHeaderEveryGop = ve.nGopComplete == 1;
    // The high nibble without bit 7 gives the profile, and the low nibble the level.
    v.profile = (ve.nProfileAndLevel >> 4) & 7;
    v.level = ve.nProfileAndLevel & 15;
    // Analogue pictures are interlaced; MPEG-2 keeps the fields of full
    // height pictures, MPEG-1 and half-height pictures are progressive.
    v.interlaced = v.codingMode == 2 && (v.height == 480 || v.height == 576);

    AudioPlan& a = plan.audio;
    const AudioEncodeParameter& ae = params.audioEncode;
    a.sampleRate = params.audio.nSamplingFrequency;
    a.channelMode = ae.nChannelNum;
    a.bitrate = ae.nBitrate;
    a.crc = ae.nProtection == 1;
    a.copyright = ae.nCopyright == 1;
    a.original = ae.nOriginal == 1;
    a.emphasis = ae.nEmphasis;
    a.pcm = params.audioFormat != 0;
    if (videoCd) {
        a.pcm = false;
        a.sampleRate = kVideoCdAudioRate;
        a.bitrate = kVideoCdAudioBitrate;
        // Video CD audio has no mono mode; mono becomes mode 0, stereo.
        if (a.channelMode == 1)
            a.channelMode = 0;
    }
    if (a.pcm) {
        // audioFormat 1 is mono PCM; any other nonzero value is stereo.
        a.channels = params.audioFormat == 1 ? 1 : 2;
    } else {
        a.channels = a.channelMode == 1 ? 1 : 2;
        // Checked only when audio is recorded; Video CD is exempt from the layer check because it
        // always uses its own rate.
        if (plan.hasAudio) {
            if (ae.nLayer != 2 && !videoCd)
                return VELTA_ERROR_UNSUPPORTED;
            if (!Layer2RateFits(a.bitrate, a.channelMode))
                return VELTA_ERROR_BAD_PARAM;
        }
    }

    if (captureMode == VELTA_CAPTURE_SYSTEM) {
        plan.container =
            videoCd ? Container::VideoCd : (v.codingMode == 1 ? Container::Mpeg1System : Container::Mpeg2Program);
        plan.systemPath = params.systemFile;
    } else {
        plan.container = Container::Elementary;
        if (plan.hasAudio)
            plan.audioPath = params.audioFile;
        if (plan.hasVideo)
            plan.videoPath = params.videoFile;
    }
    // A file the mode needs but that has no name cannot be made.
    if (captureMode == VELTA_CAPTURE_SYSTEM
            ? plan.systemPath.empty()
            : (plan.hasAudio && plan.audioPath.empty()) || (plan.hasVideo && plan.videoPath.empty()))
        return VELTA_ERROR_SYSTEM_ERROR;

    if (params.startTimecode != -1) {
        // Set for one TV system, then the system changed under it.
        if (!IsPackedTimecode(params.startTimecode, plan.tvSystem))
            return VELTA_ERROR_BAD_PARAM;
        plan.startTimecode = params.startTimecode;
        // Kept both packed, as given, and as a frame count for the GOP time code.
        v.startTimecode = FramesOfPackedTimecode(params.startTimecode, plan.tvSystem);
    }
    if (!params.recordEnabled)
        plan.frameLimit = 0;
    else if (plan.startTimecode != -1)
        // Counted in deck time code: whole time-code seconds of 30 (or 25)
        // pictures, as the tape counts them, not seconds of 29.97 pictures.
        plan.frameLimit = static_cast<int64_t>(params.recordSeconds) * (plan.tvSystem == 1 ? 25 : 30);
    else
        plan.frameLimit = FramesForSeconds(params.recordSeconds, v.frameRate);
    // Only a plain MPEG-2 program stream is moved up; Video CD and MPEG-1 system streams keep
    // their container.
    if (plan.container == Container::Mpeg2Program && FitsDvdVideo(plan))
        plan.container = Container::DvdProgram;
    plan.capture.tvSystem = plan.tvSystem;
    // Uses the rate after the Video CD override, so such a capture is asked for 44100 Hz.
    plan.capture.sampleRate = a.sampleRate;
    return VELTA_SUCCESS;
}

} // namespace velta
