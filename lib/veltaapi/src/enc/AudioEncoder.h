// AudioEncoder - sound of a recording as packets: MPEG audio layer II (with
// the CRC, copyright, original and emphasis bits the plan asks for) or
// 16-bit PCM, mono or stereo.
#pragma once

#include "enc/AvPtr.h"
#include "enc/RecordingPlan.h"

#include <functional>
#include <vector>

namespace velta {

class AudioEncoder {
public:
    using Sink = std::function<bool(AVPacket*)>;
    enum class PcmOrder { Little, Big }; // WAV files / program streams

    bool Open(const AudioPlan& plan, PcmOrder order);
    AVCodecContext* Context() const { return m_ctx.get(); }

    // Takes interleaved stereo samples; packets go to sink.
    bool Push(const int16_t* stereo, int samples, const Sink& sink);
    // Encodes what is left (padded to a whole frame) and drains the encoder.
    bool Drain(const Sink& sink);

private:
    bool EncodeAvailable(bool all, const Sink& sink);
    bool Receive(const Sink& sink);

    AudioPlan m_plan;
    CodecPtr m_ctx;
    AudioFifoPtr m_fifo;
    FramePtr m_frame;
    PacketPtr m_packet;
    std::vector<int16_t> m_mono;
    int m_frameSize = 1152;
    int64_t m_samplesSent = 0;
};

} // namespace velta
