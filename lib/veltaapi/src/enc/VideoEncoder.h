// VideoEncoder - libavcodec's MPEG-1/MPEG-2 video encoder set up exactly as
// a VideoPlan asks, with the GOP time code counting from 00:00:00;00 at the
// first picture.
#pragma once

#include "enc/AvPtr.h"
#include "enc/RecordingPlan.h"

#include <functional>
#include <vector>

namespace velta {

class VideoEncoder {
public:
    using Sink = std::function<bool(AVPacket*)>;

    // False when libavcodec refuses the settings.
    bool Open(const VideoPlan& plan);
    AVCodecContext* Context() const { return m_ctx.get(); }

    // Encodes a picture (pts = its number in the recording), or drains the
    // encoder when picture is null. Packets go to sink in decoding order; a
    // false from the sink stops and is returned.
    bool Encode(AVFrame* picture, const Sink& sink);

    // Moves every GOP time code by this many frames from the start time code
    // the encoder was opened with (the recording began elsewhere on the tape
    // than asked). Before the first picture.
    void ShiftGopTimecodes(int64_t frames) { m_gopShift = frames; }

private:
    void FixSequenceHeaders(AVPacket* packet);
    void ShiftGopTimecode(AVPacket* packet);

    VideoPlan m_plan;
    CodecPtr m_ctx;
    PacketPtr m_packet;
    bool m_firstKey = true;
    int64_t m_gopShift = 0;
    std::vector<uint8_t> m_sequenceHeader; // with its extensions, from the first GOP
};

} // namespace velta
