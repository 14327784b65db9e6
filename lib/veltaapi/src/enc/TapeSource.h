// TapeSource - the `tape` input: the video output of the deck, as if a cable
// ran from the deck to the board. Shows the frame of the virtual tape that is
// under the head when each picture is due (lib/serdeck publishes the tape's
// motion, see TapeShare.h): still in pause, moving in play and shuttle, plain
// blue without a tape. Each picture has the tape's time code burnt in and the
// tape frame number written as a row of cells (TapeCode.h), and is stamped
// with both (CaptureFrame::tape).
#pragma once

#include "enc/FrameClock.h"
#include "enc/Source.h"

#include "TapeShare.h"

namespace velta {

class TapeSource : public Source {
public:
    bool Open(const CaptureFormat& format) override;
    bool Next(CaptureFrame& frame, int64_t& timecodeOrigin, const std::atomic<bool>& stop) override;
    std::string Describe() const override { return "tape"; }
    bool HasTapeTimecode() const override { return true; }

    // "HH:MM:SS:FF" of a time code in frames at fps (non-drop, as decks count).
    static std::string Timecode(int64_t timecode, int fps);

private:
    // The motion that held when picture `index` was due: a change published
    // after that moment does not reach back to it.
    const serdeck::tapeshare::TapeMotion& MotionAt(int64_t dueNs);
    void DrawTape(AVFrame* f, const serdeck::tapeshare::TapeMotion& motion, int64_t frame) const;

    CaptureFormat m_format;
    FrameClock m_clock;
    serdeck::tapeshare::CTapeReader m_reader;
    serdeck::tapeshare::TapeMotion m_current;
    serdeck::tapeshare::TapeMotion m_previous;
};

} // namespace velta
