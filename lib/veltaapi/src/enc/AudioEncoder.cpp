/*
 * Encodes a recording's sound into packets. Open picks a 16-bit PCM encoder in the requested byte
 * order, or a layer II encoder (libtwolame if present, otherwise FFmpeg's MP2), and applies the
 * plan's header options. Push takes interleaved stereo samples, averages them to mono when the
 * plan has one channel, and queues them in a FIFO. EncodeAvailable then cuts frame-sized pieces
 * from the FIFO for the codec, and Receive hands each packet to the sink. Drain must come last: it
 * encodes the remainder and flushes the codec, and pts count samples since Open.
 */
#include "enc/AudioEncoder.h"

#include "enc/Layer2Header.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace velta {

namespace {
// PCM goes out in pieces of this many samples.
constexpr int kPcmFrameSize = 1152;
} // namespace

bool AudioEncoder::Open(const AudioPlan& plan, PcmOrder order)
{
    m_plan = plan;
    const AVCodec* codec = nullptr;
    if (plan.pcm) {
        codec = avcodec_find_encoder(order == PcmOrder::Big ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_PCM_S16LE);
    } else {
        // TwoLAME writes every header flag and joint stereo; FFmpeg's own
        // layer II encoder only plain stereo and mono.
        codec = avcodec_find_encoder_by_name("libtwolame");
        if (!codec)
            codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    }
    if (!codec)
        return false;
    m_ctx.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = m_ctx.get();
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = plan.sampleRate;
    c->time_base = AVRational{1, plan.sampleRate};
    // Any channel count other than 1 is encoded as stereo.
    if (plan.channels == 1)
        c->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    else
        c->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    AVDictionary* options = nullptr;
    if (!plan.pcm) {
        c->bit_rate = plan.bitrate;
        static const char* const kModes[] = {"stereo", "mono", "dual_channel", "joint_stereo"};
        // channelMode & 3 indexes the four names, so other values wrap; for example, 5 selects
        // "mono". Options the chosen encoder does not know stay in the dictionary and do not fail
        // the open.
        av_dict_set(&options, "mode", kModes[plan.channelMode & 3], 0);
        av_dict_set(&options, "error_protection", plan.crc ? "1" : "0", 0);
        av_dict_set(&options, "copyright", plan.copyright ? "1" : "0", 0);
        av_dict_set(&options, "original", plan.original ? "1" : "0", 0);
    }
    const int rc = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (rc < 0)
        return false;
    // When the codec sets no frame size, as PCM encoders may not, pieces of 1152 samples are used.
    m_frameSize = c->frame_size > 0 ? c->frame_size : kPcmFrameSize;
    // The FIFO starts at four frames and grows on write as needed.
    m_fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, plan.channels, m_frameSize * 4));
    m_frame = MakeFrame();
    m_packet = MakePacket();
    // A false result means an allocation failed, and Push must not be called after it.
    return m_fifo && m_frame && m_packet;
}

bool AudioEncoder::Push(const int16_t* stereo, int samples, const Sink& sink)
{
    if (samples <= 0)
        return true;
    void* planes[1] = {const_cast<int16_t*>(stereo)};
    if (m_plan.channels == 1) {
        m_mono.resize(static_cast<size_t>(samples));
        for (int i = 0; i < samples; ++i)
            m_mono[static_cast<size_t>(i)] = static_cast<int16_t>((stereo[2 * i] + stereo[2 * i + 1]) / 2);
        planes[0] = m_mono.data();
    }
    // A short write means the FIFO could not grow; those samples are lost.
    if (av_audio_fifo_write(m_fifo.get(), planes, samples) < samples)
        return false;
    return EncodeAvailable(false, sink);
}

bool AudioEncoder::EncodeAvailable(bool all, const Sink& sink)
{
    for (;;) {
        const int available = av_audio_fifo_size(m_fifo.get());
        // Without `all`, a remainder shorter than one frame waits for the next Push. With `all`,
        // the loop runs until the FIFO is empty.
        if (available == 0 || (!all && available < m_frameSize))
            return true;
        // A fresh buffer is taken for each frame, because the encoder may still reference the
        // previous one.
        av_frame_unref(m_frame.get());
        m_frame->format = AV_SAMPLE_FMT_S16;
        m_frame->sample_rate = m_plan.sampleRate;
        av_channel_layout_copy(&m_frame->ch_layout, &m_ctx->ch_layout);
        m_frame->nb_samples = m_frameSize;
        if (av_frame_get_buffer(m_frame.get(), 0) < 0)
            return false;
        const int take = std::min(available, m_frameSize);
        void* planes[1] = {m_frame->data[0]};
        av_audio_fifo_read(m_fifo.get(), planes, take);
        // Example: with 500 stereo samples left, layer II keeps a 1152-sample frame with samples
        // 500 to 1151 zeroed, while PCM sends a 500-sample frame.
        if (take < m_frameSize) {
            // The last piece: layer II frames are whole, PCM is cut to size.
            if (m_plan.pcm)
                m_frame->nb_samples = take;
            else
                std::fill(reinterpret_cast<int16_t*>(m_frame->data[0]) + take * m_plan.channels,
                          reinterpret_cast<int16_t*>(m_frame->data[0]) + m_frameSize * m_plan.channels, 0);
        }
        // pts are in samples (time base 1/sampleRate), and layer II padding counts toward them.
        m_frame->pts = m_samplesSent;
        m_samplesSent += m_frame->nb_samples;
        if (avcodec_send_frame(m_ctx.get(), m_frame.get()) < 0)
            return false;
        if (!Receive(sink))
            return false;
    }
}

bool AudioEncoder::Receive(const Sink& sink)
{
    for (;;) {
        const int rc = avcodec_receive_packet(m_ctx.get(), m_packet.get());
        // EAGAIN means the encoder wants more input; EOF comes only after Drain.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        // Emphasis is patched into each packet's header after encoding; if the packet cannot be
        // made writable, it goes out without it.
        if (!m_plan.pcm && m_plan.emphasis != 0 && av_packet_make_writable(m_packet.get()) >= 0)
            SetLayer2Emphasis(m_packet->data, m_packet->size, m_plan.emphasis);
        const bool ok = sink(m_packet.get());
        av_packet_unref(m_packet.get());
        // A sink returning false ends encoding, and Push or Drain return false.
        if (!ok)
            return false;
    }
}

bool AudioEncoder::Drain(const Sink& sink)
{
    if (!EncodeAvailable(true, sink))
        return false;
    // A null frame puts the encoder into draining, after which it takes no more frames; Receive
    // then returns on AVERROR_EOF.
    if (avcodec_send_frame(m_ctx.get(), nullptr) < 0)
        return false;
    return Receive(sink);
}

} // namespace velta
