/*
 * Opens a file or a capture device with libavformat, decodes one packet at a time and converts the
 * result to the capture format. Open picks the best video and audio streams, opens a decoder for
 * each and discards every other stream. ReadOne reads a packet and routes it through DecodeVideo
 * or DecodeAudio to TakeVideoFrame, which scales pictures into the m_pictures queue, or
 * TakeAudioFrame, which resamples sound into m_fifo. Callers drain those two outputs; Rewind seeks
 * back for another pass.
 */
#include "enc/MediaInput.h"

extern "C" {
#include <libavdevice/version.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
}

#include <dlfcn.h>

#include <mutex>

namespace velta {

namespace {

// libavdevice is loaded when a capture device is first opened, not with the
// library: it brings in some seventy libraries of its own (SDL, OpenAL, the
// filter graph and theirs), whose loading every start of the program paid.
// False when it cannot be loaded; the device's input format is then unknown.
bool RegisterDevices()
{
    // The outcome is decided once per process: a failed load is not retried by later opens.
    static std::once_flag once;
    static bool bRegistered = false;
    std::call_once(once, [] {
        void* pLib = dlopen("libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR), RTLD_NOW | RTLD_GLOBAL);
        if (!pLib)
            return;
        using RegisterAll = void (*)();
        if (auto pRegister = reinterpret_cast<RegisterAll>(dlsym(pLib, "avdevice_register_all"))) {
            pRegister();
            bRegistered = true;
        }
    });
    return bRegistered;
}

CodecPtr OpenDecoder(AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0)
        return nullptr;
    // Gives the decoder the stream's time base so frame timestamps come out in it.
    ctx->pkt_timebase = stream->time_base;
    ctx->thread_count = 1;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return nullptr;
    return ctx;
}

} // namespace

bool MediaInput::Open(const std::string& url, const std::string& inputFormat,
                      const std::map<std::string, std::string>& options, const CaptureFormat& format, Want video,
                      Want audio)
{
    m_format = format;
    const AVInputFormat* fmt = nullptr;
    if (!inputFormat.empty()) {
        // Files are probed by libavformat alone; devices need libavdevice.
        if (!RegisterDevices())
            return false;
        fmt = av_find_input_format(inputFormat.c_str());
        if (!fmt)
            return false;
    }
    AVDictionary* dict = nullptr;
    // avformat_open_input removes the options it used from dict; what remains is freed just after.
    for (const auto& [key, value] : options)
        av_dict_set(&dict, key.c_str(), value.c_str(), 0);
    AVFormatContext* raw = nullptr;
    const int rc = avformat_open_input(&raw, url.c_str(), fmt, &dict);
    av_dict_free(&dict);
    if (rc < 0)
        return false;
    // Owned only on success, as a failed avformat_open_input leaves raw null.
    m_input.reset(raw);
    if (avformat_find_stream_info(m_input.get(), nullptr) < 0)
        return false;

    if (video != Want::No) {
        const int index = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        // An optional stream that is absent or has no decoder leaves its index at -1.
        if (index >= 0 && (m_video = OpenDecoder(m_input->streams[index])))
            m_videoIndex = index;
    }
    if (audio != Want::No) {
        const int index = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index >= 0 && (m_audio = OpenDecoder(m_input->streams[index])))
            m_audioIndex = index;
    }
    // Discarded streams are dropped by the demuxer, so ReadOne sees only the two chosen ones.
    for (unsigned i = 0; i < m_input->nb_streams; ++i) {
        if (static_cast<int>(i) != m_videoIndex && static_cast<int>(i) != m_audioIndex)
            m_input->streams[i]->discard = AVDISCARD_ALL;
    }
    // Room for one second of stereo 16-bit samples to begin with; av_audio_fifo_write grows it as
    // needed.
    m_fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, 2, format.sampleRate));
    m_decoded = MakeFrame();
    m_packet = MakePacket();
    // An Optional stream may be missing; only a Required one fails the open.
    return (video != Want::Required || HasVideo()) && (audio != Want::Required || HasAudio());
}

double MediaInput::Seconds(int64_t pts, AVRational timeBase) const
{
    // Times are counted from the container's start. For example, pts 180000 in a 1/90000 base with
    // start_time 1000000 microseconds gives 2 - 1 = 1 second.
    int64_t start = m_input->start_time != AV_NOPTS_VALUE ? m_input->start_time : 0;
    return pts * av_q2d(timeBase) - start / double(AV_TIME_BASE);
}

bool MediaInput::ReadOne()
{
    if (m_ended)
        return false;
    const int rc = av_read_frame(m_input.get(), m_packet.get());
    // A device with no data yet: nothing is decoded, but the input has not ended.
    if (rc == AVERROR(EAGAIN))
        return true;
    if (rc < 0) {
        // Drain what the decoders still hold.
        m_ended = true;
        if (m_video)
            DecodeVideo(nullptr);
        if (m_audio)
            DecodeAudio(nullptr);
        return false;
    }
    if (m_packet->stream_index == m_videoIndex)
        DecodeVideo(m_packet.get());
    else if (m_packet->stream_index == m_audioIndex)
        DecodeAudio(m_packet.get());
    // Packets of neither stream are released unread here too.
    av_packet_unref(m_packet.get());
    return true;
}

bool MediaInput::Rewind()
{
    // Flushing the decoders after the seek drops frames held from the previous pass; queued
    // pictures and the sound FIFO are kept.
    if (av_seek_frame(m_input.get(), -1, m_input->start_time != AV_NOPTS_VALUE ? m_input->start_time : 0,
                      AVSEEK_FLAG_BACKWARD)
        < 0)
        return false;
    if (m_video)
        avcodec_flush_buffers(m_video.get());
    if (m_audio)
        avcodec_flush_buffers(m_audio.get());
    m_ended = false;
    return true;
}

void MediaInput::DecodeVideo(AVPacket* packet)
{
    // A null packet drains the decoder, and its remaining frames are still received even if the
    // send fails.
    if (avcodec_send_packet(m_video.get(), packet) < 0 && packet)
        return;
    while (avcodec_receive_frame(m_video.get(), m_decoded.get()) >= 0) {
        TakeVideoFrame(m_decoded.get());
        av_frame_unref(m_decoded.get());
    }
}

void MediaInput::DecodeAudio(AVPacket* packet)
{
    if (avcodec_send_packet(m_audio.get(), packet) < 0 && packet)
        return;
    while (avcodec_receive_frame(m_audio.get(), m_decoded.get()) >= 0) {
        TakeAudioFrame(m_decoded.get());
        av_frame_unref(m_decoded.get());
    }
}

void MediaInput::TakeVideoFrame(AVFrame* decoded)
{
    const AVStream* stream = m_input->streams[m_videoIndex];
    const int64_t pts = decoded->best_effort_timestamp;
    // A picture without a timestamp is placed at the end of the previous one.
    double seconds = pts != AV_NOPTS_VALUE ? Seconds(pts, stream->time_base) : m_videoEnd;
    double duration = 0;
    // For example, no packet duration and avg_frame_rate 25/1 give 0.04 seconds; the format's
    // frame duration is the last resort.
    if (decoded->pkt_duration > 0)
        duration = decoded->pkt_duration * av_q2d(stream->time_base);
    else if (stream->avg_frame_rate.num > 0)
        duration = av_q2d(av_inv_q(stream->avg_frame_rate));
    else
        duration = av_q2d(m_format.FrameDuration());
    m_lastPictureDuration = duration;
    // Advanced before scaling, so a picture that fails to scale still counts towards the length
    // Loop uses.
    m_videoEnd = std::max(m_videoEnd, seconds + duration);

    // The cached context is released into sws_getCachedContext, which reuses it when the sizes and
    // formats are unchanged or frees it and returns a new one.
    m_sws.reset(sws_getCachedContext(m_sws.release(), decoded->width, decoded->height,
                                     static_cast<AVPixelFormat>(decoded->format), m_format.Width(), m_format.Height(),
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_sws)
        return;
    FramePtr picture = MakeFrame();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = m_format.Width();
    picture->height = m_format.Height();
    if (av_frame_get_buffer(picture.get(), 0) < 0)
        return;
    sws_scale(m_sws.get(), decoded->data, decoded->linesize, 0, decoded->height, picture->data, picture->linesize);
    m_pictures.push_back({seconds, std::move(picture)});
}

void MediaInput::TakeAudioFrame(AVFrame* decoded)
{
    // The resampler is built from the first decoded frame's layout, format and rate and kept for
    // the rest of the input.
    if (!m_swr) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* swr = nullptr;
        if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, m_format.sampleRate, &decoded->ch_layout,
                                static_cast<AVSampleFormat>(decoded->format), decoded->sample_rate, 0, nullptr)
                < 0
            || swr_init(swr) < 0) {
            swr_free(&swr);
            return;
        }
        m_swr.reset(swr);
    }
    // Upper bound of output samples per channel, including what the resampler still buffers.
    const int capacity = swr_get_out_samples(m_swr.get(), decoded->nb_samples);
    if (capacity <= 0)
        return;
    // Interleaved stereo: two int16 values per output sample.
    std::vector<int16_t> out(static_cast<size_t>(capacity) * 2);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const int n = swr_convert(m_swr.get(), planes, capacity, const_cast<const uint8_t**>(decoded->extended_data),
                              decoded->nb_samples);
    if (n > 0)
        av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(planes), n);
}

} // namespace velta
