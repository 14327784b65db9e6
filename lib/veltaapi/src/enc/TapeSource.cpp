#include "enc/TapeSource.h"

#include "enc/PictureDraw.h"
#include "enc/TapeCode.h"

namespace velta {

using serdeck::tapeshare::TapeMotion;

namespace {

// A plain blue screen, as decks show without a tape (studio range).
constexpr uint8_t kBlueY = 41, kBlueU = 240, kBlueV = 110;
// The tape picture: a dark slate field, the time code large in the middle,
// a marker that moves with the tape.
constexpr uint8_t kFieldY = 60, kFieldU = 136, kFieldV = 120;
constexpr uint8_t kTextY = 235;
constexpr draw::DigitSize kDigits{40, 80, 8, 16};
constexpr int kMarkerSize = 40;

} // namespace

int32_t TapeStamp::Packed() const
{
    if (timecode < 0 || fps <= 0)
        return -1;
    const int64_t seconds = timecode / fps;
    const uint32_t h = static_cast<uint32_t>(seconds / 3600 % 24), m = static_cast<uint32_t>(seconds / 60 % 60),
                   s = static_cast<uint32_t>(seconds % 60), f = static_cast<uint32_t>(timecode % fps);
    return static_cast<int32_t>(h | (m << 8) | (s << 16) | (f << 24));
}

std::string TapeSource::Timecode(int64_t timecode, int fps)
{
    const int64_t seconds = timecode / fps;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600 % 24),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                  static_cast<long long>(timecode % fps));
    return text;
}

bool TapeSource::Open(const CaptureFormat& format)
{
    m_format = format;
    m_clock.Start(format);
    m_current = m_previous = TapeMotion{};
    return true;
}

const TapeMotion& TapeSource::MotionAt(int64_t dueNs)
{
    TapeMotion now = m_reader.Read();
    if (!(now == m_current)) {
        m_previous = m_current;
        m_current = now;
    }
    // A picture due before the latest change (this thread woke late) shows
    // the tape as it was then.
    if (m_current.bPresent && dueNs < m_current.nAnchorNs && m_previous.bPresent && m_previous.nAnchorNs <= dueNs)
        return m_previous;
    return m_current;
}

void TapeSource::DrawTape(AVFrame* f, const TapeMotion& motion, int64_t frame) const
{
    const int w = f->width, h = f->height;
    draw::FillYuv(f, 0, 0, w, h, kFieldY, kFieldU, kFieldV);
    // The cells in plain black and white.
    const int top = tapecode::BandTop(h) & ~1, bottom = (tapecode::BandBottom(h) + 1) & ~1;
    draw::FillYuv(f, 0, top, w, bottom - top, kFieldY, 128, 128);
    tapecode::Draw(f->data[0], f->linesize[0], w, h, frame);

    const std::string tc = Timecode(motion.TimecodeOfFrame(frame), motion.nFps);
    draw::DrawText(f, (w - draw::TextWidth(tc, kDigits)) / 2, (h - kDigits.height) / 2, tc, kDigits, kTextY);

    // The marker runs along the bottom with the tape, 6 pixels a frame.
    const int travel = w - kMarkerSize;
    const int64_t step = (frame * 6) % (2 * travel);
    const int x = static_cast<int>(step < travel ? step : 2 * travel - step);
    draw::FillLuma(f, x, h - kMarkerSize - 32, kMarkerSize, kMarkerSize, kTextY);
}

bool TapeSource::Next(CaptureFrame& frame, int64_t& timecodeOrigin, const std::atomic<bool>& stop)
{
    const int64_t index = m_clock.WaitNext(stop);
    if (index < 0)
        return false;
    if (timecodeOrigin == kTimecodeStartsHere)
        timecodeOrigin = index;
    frame.index = index;
    frame.tape = TapeStamp{};
    frame.video.reset(draw::AllocPicture(m_format.Width(), m_format.Height()));
    if (!frame.video)
        return false;
    // The picture shows the tape at the moment it was due on this source's
    // clock, not when this thread got round to it.
    const AVRational d = m_format.FrameDuration();
    const int64_t originNs = m_clock.OriginNs();
    const int64_t dueNs = originNs + index * int64_t{1000000000} * d.num / d.den;
    const TapeMotion& motion = MotionAt(dueNs);
    AVFrame* f = frame.video.get();
    if (!motion.bPresent) {
        draw::FillYuv(f, 0, 0, f->width, f->height, kBlueY, kBlueU, kBlueV);
    } else {
        const int64_t tapeFrame = motion.FrameOfPicture(originNs, index, d.num, d.den);
        frame.tape.frame = tapeFrame;
        frame.tape.fps = motion.nFps == 25 ? 25 : 30;
        frame.tape.timecode = motion.TimecodeOfFrame(tapeFrame);
        frame.tape.speed = motion.dSpeed;
        DrawTape(f, motion, tapeFrame);
    }
    frame.audio.assign(static_cast<size_t>(m_format.SamplesForFrame(index)) * 2, 0);
    return true;
}

} // namespace velta
