// FrameClock - the real-time clock of a generated or played-back source:
// picture n is due at start + n picture durations. A source that falls far
// behind (the machine stalled) skips ahead rather than racing to catch up,
// as a live signal would have moved on.
#pragma once

#include "enc/CaptureFormat.h"

#include <atomic>
#include <chrono>

namespace velta {

class FrameClock {
public:
    void Start(const CaptureFormat& format);
    // Waits until the next picture is due and returns its index; -1 when
    // stop became true while waiting.
    int64_t WaitNext(const std::atomic<bool>& stop);
    // When picture 0 was due, steady_clock nanoseconds: picture n is due
    // exactly n picture durations later.
    int64_t OriginNs() const;

private:
    std::chrono::steady_clock::time_point DueTime(int64_t index) const;

    CaptureFormat m_format;
    std::chrono::steady_clock::time_point m_start;
    int64_t m_next = 0;
};

} // namespace velta
