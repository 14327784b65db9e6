#include "enc/FrameClock.h"

#include <thread>

namespace velta {

namespace {
// Lateness after which pictures are given up for lost (a capture device
// buffers about as much).
constexpr auto kMaxLateness = std::chrono::milliseconds(1000);
// Granularity of waiting, so that a stop is noticed quickly.
constexpr auto kMaxSleep = std::chrono::milliseconds(20);
} // namespace

void FrameClock::Start(const CaptureFormat& format)
{
    m_format = format;
    m_start = std::chrono::steady_clock::now();
    m_next = 0;
}

std::chrono::steady_clock::time_point FrameClock::DueTime(int64_t index) const
{
    const AVRational d = m_format.FrameDuration();
    const auto micros = std::chrono::microseconds(index * 1000000LL * d.num / d.den);
    return m_start + micros;
}

int64_t FrameClock::OriginNs() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(m_start.time_since_epoch()).count();
}

int64_t FrameClock::WaitNext(const std::atomic<bool>& stop)
{
    for (;;) {
        if (stop.load())
            return -1;
        const auto now = std::chrono::steady_clock::now();
        const auto due = DueTime(m_next);
        if (now >= due) {
            if (now - due > kMaxLateness) {
                // Skip to the picture that is due now.
                const AVRational d = m_format.FrameDuration();
                const auto late = std::chrono::duration_cast<std::chrono::microseconds>(now - m_start).count();
                m_next = late * d.den / (1000000LL * d.num);
            }
            return m_next++;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(due - now, kMaxSleep));
    }
}

} // namespace velta
