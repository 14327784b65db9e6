// TestSignal - the built-in generator: colour bars, a marker moving across
// the lower band, the time code burnt in as HH:MM:SS;FF, and a 1 kHz tone on
// both channels. Cheap enough to leave the machine to the encoder.
#pragma once

#include "enc/FrameClock.h"
#include "enc/Source.h"

#include <vector>

namespace velta {

class TestSignal : public Source {
public:
    bool Open(const CaptureFormat& format) override;
    bool Next(CaptureFrame& frame, int64_t& timecodeOrigin, const std::atomic<bool>& stop) override;
    std::string Describe() const override { return "testsignal"; }

    // The burnt-in text for a picture count: drop-frame counting at the NTSC
    // rate (so that it keeps to the wall clock), plain counting at 25.
    static std::string Timecode(int64_t frames, int tvSystem);

private:
    void DrawPicture(AVFrame* frame, int64_t index, int64_t timecodeOrigin) const;
    void FillTone(std::vector<int16_t>& audio, int64_t firstSample, int count) const;

    CaptureFormat m_format;
    FrameClock m_clock;
    std::vector<uint8_t> m_bars[3]; // Y, U, V planes of the background
    std::vector<int16_t> m_tone;    // one period of the tone
};

// BlankSource - what an input without a signal shows: black and silence, on
// time like any source.
class BlankSource : public Source {
public:
    bool Open(const CaptureFormat& format) override;
    bool Next(CaptureFrame& frame, int64_t& timecodeOrigin, const std::atomic<bool>& stop) override;
    std::string Describe() const override { return "no signal"; }

private:
    CaptureFormat m_format;
    FrameClock m_clock;
};

} // namespace velta
