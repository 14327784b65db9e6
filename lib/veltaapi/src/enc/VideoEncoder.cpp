/*
 * Wraps libavcodec's MPEG-1/MPEG-2 video encoder. Open maps a VideoPlan onto the codec context and
 * private options. Encode then feeds pictures and passes each packet through two in-place edits
 * before the sink. FixSequenceHeaders keeps the sequence header of the first key packet, then adds
 * it to or strips it from later key packets as the plan asks. ShiftGopTimecode moves the time code
 * in each GOP header by m_gopShift frames. Both edits find MPEG start codes with FindStartCode and
 * touch only key packets.
 */
#include "enc/VideoEncoder.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace velta {

namespace {

// Start codes of the MPEG video syntax.
constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kGroupStart = 0xB8;

// Offset of the first start code with the given value at or after `from`.
int FindStartCode(const uint8_t* data, int size, uint8_t code, int from = 0)
{
    // Looks for 00 00 01 followed by code. A start code cut off at the end of the data is not
    // found, giving -1.
    for (int i = from; i + 3 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == code)
            return i;
    }
    return -1;
}

} // namespace

bool VideoEncoder::Open(const VideoPlan& plan)
{
    m_plan = plan;
    // codingMode 1 selects MPEG-1; every other value selects MPEG-2.
    const AVCodec* codec = avcodec_find_encoder(plan.codingMode == 1 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO);
    if (!codec)
        return false;
    m_ctx.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = m_ctx.get();
    c->width = plan.width;
    c->height = plan.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->framerate = plan.frameRate;
    c->time_base = av_inv_q(plan.frameRate);
    c->gop_size = plan.gopSize;
    c->max_b_frames = plan.bFrames;
    c->bit_rate = plan.bitrate;
    c->rc_buffer_size = plan.bufferBits;
    // Decoding starts with the buffer three quarters full.
    c->rc_initial_buffer_occupancy = plan.bufferBits * 3 / 4;
    if (plan.vbr) {
        c->rc_max_rate = plan.peak;
    } else {
        // Constant rate: minimum and maximum are both set to the bitrate.
        c->rc_max_rate = plan.bitrate;
        c->rc_min_rate = plan.bitrate;
    }
    // Display aspect 4:3 or 16:9 over the coded picture.
    const AVRational display = plan.aspectRatio == 3 ? AVRational{16, 9} : AVRational{4, 3};
    // Sample aspect = display aspect × height / width: 720×576 at 4:3 gives 4·576 / (3·720) =
    // 16/15.
    c->sample_aspect_ratio = av_mul_q(display, AVRational{plan.height, plan.width});
    // Profile and level are set for MPEG-2 only.
    if (plan.codingMode == 2) {
        c->profile = plan.profile;
        c->level = plan.level;
    }
    if (plan.closedGop)
        c->flags |= AV_CODEC_FLAG_CLOSED_GOP;
    if (plan.interlaced) {
        c->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        c->field_order = AV_FIELD_TT;
    } else {
        c->field_order = AV_FIELD_PROGRESSIVE;
    }
    c->color_range = AVCOL_RANGE_MPEG;
    // A count of zero lets libavcodec choose the number of threads; slice threading splits each
    // picture between them.
    c->thread_count = 0;
    c->thread_type = FF_THREAD_SLICE;

    AVDictionary* options = nullptr;
    // GOPs exactly as asked: no extra I pictures at scene cuts.
    av_dict_set(&options, "sc_threshold", "1000000000", 0);
    av_dict_set(&options, "mpv_flags", "+strict_gop", 0);
    // NTSC rates are recognised by the 1001 denominator, as in 30000/1001.
    const bool ntsc = plan.frameRate.den == 1001;
    if (plan.startTimecode >= 0) {
        // The deck's time code: non-drop, as decks count and the batch list
        // reckons.
        const int64_t fps = ntsc ? 30 : 25, tc = plan.startTimecode, seconds = tc / fps;
        char text[32];
        // E.g. startTimecode 90000 at 25 fps is 3600 seconds, written 01:00:00:00.
        std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60), static_cast<int>(tc % fps));
        av_dict_set(&options, "gop_timecode", text, 0);
    } else {
        // Without a deck time code, NTSC counts drop-frame from zero, marked by the ';'.
        av_dict_set(&options, "gop_timecode", ntsc ? "00:00:00;00" : "00:00:00:00", 0);
    }
    const int rc = avcodec_open2(c, codec, &options);
    // Options libavcodec did not use stay in the dictionary, so it is freed whether or not opening
    // succeeded.
    av_dict_free(&options);
    if (rc < 0)
        return false;
    // One packet is reused for every receive in Encode.
    m_packet = MakePacket();
    return true;
}

void VideoEncoder::FixSequenceHeaders(AVPacket* packet)
{
    // Sequence headers only lead key packets, so other packets pass untouched.
    if (!(packet->flags & AV_PKT_FLAG_KEY))
        return;
    // A header counts as present only when the packet starts with it.
    const bool hasHeader = FindStartCode(packet->data, packet->size, kSequenceHeader) == 0;
    const int gop = FindStartCode(packet->data, packet->size, kGroupStart);
    // The first key packet goes out as encoded. Its bytes before the GOP header, the sequence
    // header with its extensions, are kept for later GOPs.
    if (m_firstKey) {
        m_firstKey = false;
        if (hasHeader && gop > 0)
            m_sequenceHeader.assign(packet->data, packet->data + gop);
        return;
    }
    if (m_plan.sequenceHeaderEveryGop && !hasHeader && !m_sequenceHeader.empty()) {
        // GOPs for streaming: each one can be joined on its own.
        const int extra = static_cast<int>(m_sequenceHeader.size());
        if (av_grow_packet(packet, extra) < 0)
            return;
        // av_grow_packet has already raised the size by extra. The old payload of size − extra
        // bytes therefore moves up, leaving room for the header at the front.
        std::memmove(packet->data + extra, packet->data, static_cast<size_t>(packet->size - extra));
        std::memcpy(packet->data, m_sequenceHeader.data(), m_sequenceHeader.size());
    } else if (!m_plan.sequenceHeaderEveryGop && hasHeader && gop > 0) {
        // Otherwise only the first GOP starts with a sequence header.
        if (av_packet_make_writable(packet) < 0)
            return;
        // Drops everything before the GOP start code, then shrinks the size by the same amount.
        std::memmove(packet->data, packet->data + gop, static_cast<size_t>(packet->size - gop));
        av_shrink_packet(packet, packet->size - gop);
    }
}

void VideoEncoder::ShiftGopTimecode(AVPacket* packet)
{
    // Nothing to do without a shift, without a deck start time code, or on packets that carry no
    // GOP header.
    if (m_gopShift == 0 || m_plan.startTimecode < 0 || !(packet->flags & AV_PKT_FLAG_KEY))
        return;
    const int gop = FindStartCode(packet->data, packet->size, kGroupStart);
    // The four start-code bytes and the four time-code bytes after them must all lie inside the
    // packet.
    if (gop < 0 || gop + 8 > packet->size || av_packet_make_writable(packet) < 0)
        return;
    // time_code: drop(1) hours(5) minutes(6) marker(1) seconds(6) pictures(6),
    // then closed_gop and broken_link, which stay as they are.
    uint8_t* p = packet->data + gop + 4;
    const uint32_t bits = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    const int64_t fps = m_plan.frameRate.den == 1001 ? 30 : 25;
    // Frames in one day: 2 160 000 at 25 fps and 2 592 000 at 30.
    const int64_t day = 24 * 3600 * fps;
    const int64_t hours = (bits >> 26) & 0x1F, minutes = (bits >> 20) & 0x3F, seconds = (bits >> 13) & 0x3F,
                  pictures = (bits >> 7) & 0x3F;
    // Adds the shift and wraps into one day, negative shifts included. E.g. 00:00:10:00 at 25 fps
    // is 250; a shift of −300 gives −50, which wraps to day − 50 and is written 23:59:58:00.
    const int64_t tc = ((((hours * 60 + minutes) * 60 + seconds) * fps + pictures + m_gopShift) % day + day) % day;
    const int64_t s = tc / fps;
    // Rebuilds the fields with the marker bit set and the drop flag at 0. The low seven bits
    // (closed_gop, broken_link and those after) are copied from the original.
    const uint32_t moved = (static_cast<uint32_t>(s / 3600) << 26) | (static_cast<uint32_t>(s / 60 % 60) << 20)
                           | (1u << 19) | (static_cast<uint32_t>(s % 60) << 13) | (static_cast<uint32_t>(tc % fps) << 7)
                           | (bits & 0x7F);
    p[0] = static_cast<uint8_t>(moved >> 24);
    p[1] = static_cast<uint8_t>(moved >> 16);
    p[2] = static_cast<uint8_t>(moved >> 8);
    p[3] = static_cast<uint8_t>(moved);
}

bool VideoEncoder::Encode(AVFrame* picture, const Sink& sink)
{
    if (picture) {
        // Gives each picture the plan's field order and the context's sample aspect before it is
        // sent.
        picture->interlaced_frame = m_plan.interlaced ? 1 : 0;
        picture->top_field_first = m_plan.interlaced ? 1 : 0;
        picture->sample_aspect_ratio = m_ctx->sample_aspect_ratio;
    }
    // A null picture puts the encoder into drain mode, and the loop below then empties it.
    if (avcodec_send_frame(m_ctx.get(), picture) < 0)
        return false;
    for (;;) {
        const int rc = avcodec_receive_packet(m_ctx.get(), m_packet.get());
        // EAGAIN means the encoder needs more input and EOF means draining is done; both end this
        // call as success.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        // The header fix-up runs before the time-code shift on the same packet.
        FixSequenceHeaders(m_packet.get());
        ShiftGopTimecode(m_packet.get());
        const bool ok = sink(m_packet.get());
        // The sink sees the packet only during its call, because the packet is unreferenced
        // straight after so it can be reused.
        av_packet_unref(m_packet.get());
        if (!ok)
            return false;
    }
}

} // namespace velta
