/*
 * Analyse folds samples into per-channel peaks over blocks of rate/20 frames, each block stamped
 * with the time of its first frame. A finished block is either published at once or queued, at
 * most 60 deep, until PublishUpTo sees the playback clock reach it. Publish packs two centi-dB
 * levels, an active bit and a running count into one atomic word, which Read unpacks and reports
 * as silence when the active bit is clear.
 */
#include "core/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velta {

namespace {

constexpr int kBlocksPerSecond = 20;
// Blocks kept for a clock that lags the decoder (about as much sound as
// the player decodes ahead).
constexpr size_t kMaxPending = 60;

// Each level keeps its low 16 bits in two's complement, so -602 is stored as 0xFDA6. The count
// keeps 31 bits and wraps.
uint64_t Pack(int32_t left, int32_t right, bool active, uint32_t count)
{
    return (uint64_t{static_cast<uint16_t>(static_cast<int16_t>(left))})
           | (uint64_t{static_cast<uint16_t>(static_cast<int16_t>(right))} << 16) | (uint64_t{active ? 1u : 0u} << 32)
           | (uint64_t{count & 0x7FFFFFFFu} << 33);
}

} // namespace

int32_t LevelMeter::CentiDb(int peak)
{
    if (peak <= 0)
        return VELTA_LEVEL_SILENCE;
    // Example: a peak of 16384 gives 20*log10(0.5), about -6.02 dB, stored as -602. The max keeps
    // any non-zero peak above the silence value.
    const double db = 20.0 * std::log10(std::min(peak, 32768) / 32768.0);
    return std::max(VELTA_LEVEL_SILENCE + 1, static_cast<int32_t>(std::lround(db * 100.0)));
}

void LevelMeter::Analyse(const int16_t* pSamples, int nFrames, int nChannels, int nRate, double dPts, bool bPublishNow)
{
    if (nChannels < 1 || nRate <= 0)
        return;
    // At 48000 Hz a block is 2400 frames; rates below 20 still give blocks of one frame.
    const int blockFrames = std::max(1, nRate / kBlocksPerSecond);
    for (int i = 0; i < nFrames; ++i) {
        // A partial block carries over into the next call, keeping the time of its first frame.
        if (m_nFramesInBlock == 0)
            m_dBlockPts = dPts + double(i) / nRate;
        const int left = std::abs(int{pSamples[i * nChannels]});
        const int right = nChannels > 1 ? std::abs(int{pSamples[i * nChannels + 1]}) : left;
        m_nPeakLeft = std::max(m_nPeakLeft, left);
        m_nPeakRight = std::max(m_nPeakRight, right);
        if (++m_nFramesInBlock < blockFrames)
            continue;
        const Block block{m_dBlockPts, m_nPeakLeft, m_nPeakRight};
        m_nPeakLeft = m_nPeakRight = m_nFramesInBlock = 0;
        if (bPublishNow) {
            Publish(block, true);
        } else {
            m_pending.push_back(block);
            // When the queue is full, the oldest block is dropped.
            if (m_pending.size() > kMaxPending)
                m_pending.pop_front();
        }
    }
}

void LevelMeter::PublishUpTo(double dClock)
{
    const Block* newest = nullptr;
    size_t heard = 0;
    for (const Block& block : m_pending) {
        if (block.dPts > dClock)
            break;
        newest = &block;
        ++heard;
    }
    if (!newest)
        return;
    // Older blocks that are already due are dropped unpublished; only the newest one is shown.
    const Block block = *newest;
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(heard));
    Publish(block, true);
}

void LevelMeter::Discard()
{
    m_pending.clear();
    m_nPeakLeft = m_nPeakRight = m_nFramesInBlock = 0;
}

void LevelMeter::Reset(bool bKeepPending)
{
    if (!bKeepPending)
        Discard();
    // Zero peaks with the active bit clear make Read report silence while the count still
    // advances.
    Publish(Block{0, 0, 0}, false);
}

void LevelMeter::Publish(const Block& block, bool bActive)
{
    // The count is taken from the previous word and incremented, so a reader can tell a new
    // publication from a repeat of the same levels.
    const uint32_t count = static_cast<uint32_t>(m_published.load() >> 33) + 1;
    m_published.store(Pack(CentiDb(block.nPeakLeft), CentiDb(block.nPeakRight), bActive, count));
}

void LevelMeter::Read(VeltaAudioLevels& levels) const
{
    const uint64_t v = m_published.load();
    // The int16_t cast restores the sign of each 16-bit level.
    levels.nPeakLeft = static_cast<int16_t>(v & 0xFFFF);
    levels.nPeakRight = static_cast<int16_t>((v >> 16) & 0xFFFF);
    levels.nUpdate = static_cast<uint32_t>(v >> 33);
    levels.nFlags = ((v >> 32) & 1 ? VELTA_LEVELS_SOUND : 0) | (m_bMuted.load() ? VELTA_LEVELS_MUTED : 0);
    if (!(levels.nFlags & VELTA_LEVELS_SOUND))
        levels.nPeakLeft = levels.nPeakRight = VELTA_LEVEL_SILENCE;
}

} // namespace velta
