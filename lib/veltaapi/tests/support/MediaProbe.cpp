/*
 * Test helpers that inspect files with libavformat and libavcodec. Probe reports the container and
 * the first video and audio streams. DecodeVideo and DecodeAudio decode the best stream of their
 * kind with error detection on and count what comes out. The other functions read raw bytes and
 * parse MPEG video start codes, GOP headers and Layer II audio frame headers. Input and Decoder
 * own their contexts and leave ctx null when opening fails, which every caller checks before use.
 */
#include "MediaProbe.h"

#include <fstream>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace probe {

namespace {

struct Input {
    AVFormatContext* ctx = nullptr;
    explicit Input(const std::string& path)
    {
        // A failed stream-info search closes the input again, which sets ctx to null. Callers
        // therefore see one sign of failure.
        if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0)
            ctx = nullptr;
        else if (avformat_find_stream_info(ctx, nullptr) < 0)
            avformat_close_input(&ctx);
    }
    ~Input() { avformat_close_input(&ctx); }
};

struct Decoder {
    AVCodecContext* ctx = nullptr;
    Decoder(const AVStream* st, int errDetect)
    {
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec)
            return;
        ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, st->codecpar);
        // Error detection is set by the caller. With AV_EF_EXPLODE, damaged data makes
        // avcodec_send_packet fail instead of being concealed.
        ctx->err_recognition = errDetect;
        ctx->thread_count = 1;
        // On failure the context is freed and ctx set to null, which is what callers test.
        if (avcodec_open2(ctx, codec, nullptr) < 0)
            avcodec_free_context(&ctx);
    }
    ~Decoder() { avcodec_free_context(&ctx); }
};

Stream Describe(const AVStream* st)
{
    Stream s;
    const AVCodecParameters* p = st->codecpar;
    s.codec = avcodec_get_name(p->codec_id);
    s.width = p->width;
    s.height = p->height;
    // Uses avg_frame_rate when it is known (non-zero numerator), else r_frame_rate.
    s.rateNum = st->avg_frame_rate.num ? st->avg_frame_rate.num : st->r_frame_rate.num;
    s.rateDen = st->avg_frame_rate.num ? st->avg_frame_rate.den : st->r_frame_rate.den;
    s.bitRate = p->bit_rate;
    s.profile = p->profile;
    s.level = p->level;
    s.sampleRate = p->sample_rate;
    s.channels = p->ch_layout.nb_channels;
    if (p->sample_aspect_ratio.num > 0) {
        AVRational dar;
        // Display aspect = width·sar / height, reduced: 720×576 with 16/15 gives 11520/8640 = 4/3.
        av_reduce(&dar.num, &dar.den, int64_t(p->width) * p->sample_aspect_ratio.num,
                  int64_t(p->height) * p->sample_aspect_ratio.den, 1024 * 1024);
        s.darNum = dar.num;
        s.darDen = dar.den;
    }
    size_t size = 0;
    // The maximum rate comes from the stream's CPB side data when present; otherwise maxRate keeps
    // its default.
    if (auto* cpb =
            reinterpret_cast<const AVCPBProperties*>(av_stream_get_side_data(st, AV_PKT_DATA_CPB_PROPERTIES, &size)))
        s.maxRate = cpb->max_bitrate;
    return s;
}

} // namespace

std::optional<Media> Probe(const std::string& path)
{
    Input in(path);
    if (!in.ctx)
        return std::nullopt;
    Media m;
    m.format = in.ctx->iformat->name;
    // Duration in seconds, 0 when the container does not know it.
    m.duration = in.ctx->duration > 0 ? in.ctx->duration / double(AV_TIME_BASE) : 0;
    for (unsigned i = 0; i < in.ctx->nb_streams; ++i) {
        const AVStream* st = in.ctx->streams[i];
        // Only the first stream of each kind is described.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !m.video)
            m.video = Describe(st);
        else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !m.audio)
            m.audio = Describe(st);
    }
    return m;
}

DecodedVideo DecodeVideo(const std::string& path)
{
    DecodedVideo out;
    Input in(path);
    if (!in.ctx) {
        // errors = 1 marks a file that could not be opened, has no video stream, or has no usable
        // decoder.
        out.errors = 1;
        return out;
    }
    const int index = av_find_best_stream(in.ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        out.errors = 1;
        return out;
    }
    Decoder dec(in.ctx->streams[index], AV_EF_EXPLODE);
    if (!dec.ctx) {
        out.errors = 1;
        return out;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(dec.ctx, frame) >= 0) {
            ++out.frames;
            // Appends the type letter of each decoded picture, in output order.
            out.pictureTypes += av_get_picture_type_char(frame->pict_type);
            if (frame->interlaced_frame) {
                ++out.interlaced;
                if (frame->top_field_first)
                    ++out.topFieldFirst;
            }
            // Mean luma of the upper half of each picture, read row by row through linesize.
            double sum = 0;
            const int rows = frame->height / 2;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < frame->width; ++x)
                    sum += frame->data[0][y * frame->linesize[0] + x];
            out.upperLuma.push_back(sum / (double(rows) * frame->width));
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(in.ctx, pkt) >= 0) {
        // A failed packet is counted and reading goes on; packets of other streams are skipped.
        if (pkt->stream_index == index && avcodec_send_packet(dec.ctx, pkt) < 0)
            ++out.errors;
        av_packet_unref(pkt);
        drain();
    }
    // A null packet flushes the decoder so that pictures it still holds come out.
    avcodec_send_packet(dec.ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    return out;
}

DecodedAudio DecodeAudio(const std::string& path)
{
    DecodedAudio out;
    Input in(path);
    const int index = in.ctx ? av_find_best_stream(in.ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    if (index < 0) {
        // Here −1, unlike the 1 used for video, marks a file or stream that could not be opened,
        // kept apart from counted decode errors.
        out.errors = -1;
        return out;
    }
    // CRC checking is on, so frames with a bad CRC count as errors.
    Decoder dec(in.ctx->streams[index], AV_EF_CRCCHECK | AV_EF_EXPLODE);
    if (!dec.ctx) {
        out.errors = -1;
        return out;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(dec.ctx, frame) >= 0) {
            out.samples += frame->nb_samples;
            // Holds the rate of the last decoded frame.
            out.sampleRate = frame->sample_rate;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(in.ctx, pkt) >= 0) {
        if (pkt->stream_index == index && avcodec_send_packet(dec.ctx, pkt) < 0)
            ++out.errors;
        av_packet_unref(pkt);
        drain();
    }
    avcodec_send_packet(dec.ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    return out;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Returns the whole file, or nothing if it cannot be opened.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ReadVideoStream(const std::string& path)
{
    std::vector<uint8_t> out;
    Input in(path);
    if (!in.ctx)
        return out;
    const int index = av_find_best_stream(in.ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return out;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(in.ctx, pkt) >= 0) {
        // Concatenates the payloads of the best video stream, giving the elementary stream for
        // start-code scanning.
        if (pkt->stream_index == index)
            out.insert(out.end(), pkt->data, pkt->data + pkt->size);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    return out;
}

int CountStartCodes(const std::vector<uint8_t>& b, uint8_t code)
{
    int n = 0;
    // Every position is tested, so each occurrence of 00 00 01 followed by code counts.
    for (size_t i = 0; i + 3 < b.size(); ++i)
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && b[i + 3] == code)
            ++n;
    return n;
}

std::vector<GopHeader> GopHeaders(const std::vector<uint8_t>& b)
{
    std::vector<GopHeader> out;
    for (size_t i = 0; i + 8 < b.size(); ++i) {
        if (b[i] || b[i + 1] || b[i + 2] != 1 || b[i + 3] != 0xB8)
            continue;
        // Reads the four bytes after each GOP start code, in the layout ShiftGopTimecode writes.
        const uint32_t v = uint32_t(b[i + 4]) << 24 | uint32_t(b[i + 5]) << 16 | uint32_t(b[i + 6]) << 8 | b[i + 7];
        GopHeader g;
        g.dropFrame = (v >> 31) & 1;
        g.hours = (v >> 26) & 31;
        g.minutes = (v >> 20) & 63;
        g.seconds = (v >> 13) & 63;
        g.frames = (v >> 7) & 63;
        // Bit 6 is closed_gop; broken_link below it is not read.
        g.closed = (v >> 6) & 1;
        out.push_back(g);
    }
    return out;
}

std::vector<Layer2Header> Layer2Headers(const std::vector<uint8_t>& b)
{
    static const int kKbps[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    std::vector<Layer2Header> out;
    size_t i = 0;
    // Walks frame headers back to back from offset 0. The walk stops at the first bytes that are
    // not a header, so anything between frames ends the list.
    while (i + 4 <= b.size()) {
        // Sync check: 0xFF then 0xFC or 0xFD. The low bit is the protection bit, and 0 means a CRC
        // follows.
        if (b[i] != 0xFF || (b[i + 1] & 0xFE) != 0xFC)
            break;
        Layer2Header h;
        h.crc = (b[i + 1] & 1) == 0;
        h.bitrateKbps = kKbps[b[i + 2] >> 4];
        h.sampleRate = kRates[(b[i + 2] >> 2) & 3];
        const bool padding = (b[i + 2] >> 1) & 1;
        h.mode = b[i + 3] >> 6;
        h.copyright = (b[i + 3] >> 3) & 1;
        h.original = (b[i + 3] >> 2) & 1;
        h.emphasis = b[i + 3] & 3;
        // A zero table entry stops the walk, since the frame length cannot be computed from it.
        if (!h.bitrateKbps || !h.sampleRate)
            break;
        out.push_back(h);
        // Frame length in bytes is 144000·kbps / rate, plus one if padded: 192 kbps at 48000 Hz
        // gives 576.
        i += 144000 * h.bitrateKbps / h.sampleRate + (padding ? 1 : 0);
    }
    return out;
}

} // namespace probe
