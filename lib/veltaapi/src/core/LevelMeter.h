// LevelMeter - the peak levels of the sound the board records or plays, in
// blocks of 50 ms (20 a second), for ENC_/DEC_Get_Audio_Levels.
//
// One thread analyses and publishes (the capture thread or the player
// thread); any thread reads. The published value is one 64-bit atomic, so a
// reader never waits and never sees the left level of one block with the
// right level of another.
#pragma once

#include "VeltaApi.h"

#include <atomic>
#include <cstdint>
#include <deque>

namespace velta {

class LevelMeter {
public:
    // Hundredths of a dBFS of a peak sample magnitude (0..32768);
    // VELTA_LEVEL_SILENCE for 0.
    static int32_t CentiDb(int peak);

    // ---- the analysing thread
    // Interleaved 16-bit samples (1 or 2 channels; mono counts as both
    // sides) whose first one sounds at dPts. Complete blocks wait for
    // PublishUpTo; with bPublishNow they are published as they complete.
    void Analyse(const int16_t* pSamples, int nFrames, int nChannels, int nRate, double dPts, bool bPublishNow);
    // Publishes the newest complete block that sounds at or before dClock.
    void PublishUpTo(double dClock);
    // Forgets pending blocks and the partial one; the published value stays.
    void Discard();
    // Publishes silence with no sound flowing (stopped, nothing loaded) and
    // forgets what was pending, unless it is only held (a pause).
    void Reset(bool bKeepPending = false);

    // ---- any thread
    void SetMuted(bool bMuted) { m_bMuted.store(bMuted); }
    void Read(VeltaAudioLevels& levels) const;

private:
    struct Block {
        double dPts;
        int nPeakLeft, nPeakRight;
    };
    void Publish(const Block& block, bool bActive);

    // The analysing thread only.
    std::deque<Block> m_pending;
    int m_nPeakLeft = 0, m_nPeakRight = 0;
    int m_nFramesInBlock = 0;
    double m_dBlockPts = 0;

    // Atomic, shared: left and right centi-dB (16 bits each), the active bit
    // and a 31-bit update count.
    std::atomic<uint64_t> m_published{0};
    std::atomic<bool> m_bMuted{false};
};

} // namespace velta
