// What a source delivers: full-size pictures at the TV system's rate and
// 16-bit stereo sound at the sampling frequency, cut into one piece per
// picture so that sound and picture share one clock.
#pragma once

#include "enc/AvPtr.h"

#include <cstdint>
#include <vector>

namespace velta {

struct CaptureFormat {
    int tvSystem = 0; // 0 NTSC, 1 PAL
    int sampleRate = 48000;

    int Width() const { return 720; }
    int Height() const { return tvSystem == 1 ? 576 : 480; }
    AVRational FrameRate() const { return tvSystem == 1 ? AVRational{25, 1} : AVRational{30000, 1001}; }
    AVRational FrameDuration() const { return av_inv_q(FrameRate()); }
    // Samples that belong to picture `index` (counted from the source's
    // start): the sound of pictures 0..n-1 is exactly n picture durations.
    int SamplesForFrame(int64_t index) const { return int(SampleAt(index + 1) - SampleAt(index)); }
    int64_t SampleAt(int64_t frameIndex) const
    {
        const AVRational d = FrameDuration();
        return frameIndex * sampleRate * d.num / d.den;
    }

    bool operator==(const CaptureFormat&) const = default;
};

// What a picture of an input with tape time code (the `tape` input) shows.
struct TapeStamp {
    int64_t frame = -1;    // tape frame from the tape's start; -1: no tape
    int64_t timecode = -1; // its time code, in frames at fps
    int fps = 0;           // 30 or 25
    double speed = 0.0;    // the tape's speed then, a signed multiple of play speed

    // Packed as the deck library packs a time code (hours in the least
    // significant byte, frames in the most significant), -1 without tape.
    int32_t Packed() const;
};

struct CaptureFrame {
    int64_t index = 0;          // picture number since the source started
    FramePtr video;             // YUV 4:2:0, Width() x Height()
    std::vector<int16_t> audio; // interleaved stereo, SamplesForFrame(index) pairs
    TapeStamp tape;             // only from an input with tape time code
};

} // namespace velta
