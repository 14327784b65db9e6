// Source - one input's signal. A source is opened for a capture format and
// then hands out pictures in real time: Next() returns when the next picture
// is due by the source's own clock.
#pragma once

#include "enc/CaptureFormat.h"

#include <atomic>
#include <memory>
#include <string>

namespace velta {

inline constexpr int64_t kTimecodeStartsHere = -1;

class Source {
public:
    virtual ~Source() = default;

    // False when the source cannot deliver a signal (no device, unreadable
    // file); the source then delivers nothing.
    virtual bool Open(const CaptureFormat& format) = 0;
    // Waits for the next picture and fills frame. A source that burns in a
    // time code shows (frame index - timecodeOrigin); kTimecodeStartsHere
    // makes this picture 00:00:00;00 and is replaced by its index. False when
    // the source has failed or stop became true.
    virtual bool Next(CaptureFrame& frame, int64_t& timecodeOrigin, const std::atomic<bool>& stop) = 0;
    // A short description for diagnostics.
    virtual std::string Describe() const = 0;
    // Whether its pictures carry tape time code (CaptureFrame::tape).
    virtual bool HasTapeTimecode() const { return false; }
};

// The source a binding names: "testsignal", "tape", "file:PATH",
// "v4l2:/dev/videoN" (optionally ",alsa=DEVICE"). Null for a binding of no
// known kind.
std::unique_ptr<Source> MakeSource(const std::string& binding);

// Whether the binding gives a signal now, without keeping anything open.
bool ProbeSignal(const std::string& binding, const CaptureFormat& format);

} // namespace velta
