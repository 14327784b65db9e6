#include "enc/FileSource.h"

#include <vector>

namespace velta {

namespace {
// Sound decoded beyond this lead is more than any sane file interleaves.
constexpr double kMaxSoundLead = 2.0;
} // namespace

bool FileSource::Open(const CaptureFormat& format)
{
    m_format = format;
    // Sound is optional: a file without it plays silence.
    if (!m_input.Open(m_path, {}, {}, format, MediaInput::Want::Required, MediaInput::Want::Optional))
        return false;
    m_clock.Start(format);
    m_loopOffset = 0;
    m_firstIndex = -1;
    return true;
}

bool FileSource::Loop()
{
    const double length = m_input.VideoEnd();
    if (length <= 0 || !m_input.Rewind())
        return false;
    // A file whose every pass yields nothing would spin here for ever.
    if (++m_emptyLoops > 2)
        return false;
    m_loopOffset += length;
    return true;
}

bool FileSource::DecodeUntil(double seconds)
{
    // Decode until a picture later than `seconds` is known, so that the
    // latest one not later is the right one to show.
    for (;;) {
        auto& pictures = m_input.Pictures();
        while (!pictures.empty() && pictures.front().seconds + m_loopOffset <= seconds) {
            m_current = std::move(pictures.front().frame);
            pictures.pop_front();
            m_emptyLoops = 0;
        }
        if (!pictures.empty())
            return true;
        if (!m_input.ReadOne()) {
            if (!m_input.Pictures().empty())
                continue;
            if (!Loop())
                return m_current != nullptr;
        }
    }
}

bool FileSource::Next(CaptureFrame& frame, int64_t&, const std::atomic<bool>& stop)
{
    const int64_t index = m_clock.WaitNext(stop);
    if (index < 0)
        return false;
    if (m_firstIndex < 0)
        m_firstIndex = index;
    const AVRational d = m_format.FrameDuration();
    const double seconds = double(index - m_firstIndex) * d.num / d.den;
    if (!DecodeUntil(seconds) || !m_current)
        return false;

    frame.index = index;
    frame.video.reset(av_frame_clone(m_current.get()));
    if (!frame.video || av_frame_make_writable(frame.video.get()) < 0)
        return false;

    const int need = m_format.SamplesForFrame(index);
    frame.audio.assign(static_cast<size_t>(need) * 2, 0);
    if (m_input.HasAudio()) {
        AVAudioFifo* fifo = m_input.Sound();
        // Sound lags the pictures only by what the file interleaves; read a
        // little more if needed, never far ahead.
        while (av_audio_fifo_size(fifo) < need && m_input.ReadOne()) {
            if (av_audio_fifo_size(fifo) > kMaxSoundLead * m_format.sampleRate)
                break;
        }
        void* planes[1] = {frame.audio.data()};
        av_audio_fifo_read(fifo, planes, need); // a short read leaves silence
        if (av_audio_fifo_size(fifo) > kMaxSoundLead * m_format.sampleRate)
            av_audio_fifo_drain(fifo, av_audio_fifo_size(fifo) - need);
    }
    return true;
}

} // namespace velta
