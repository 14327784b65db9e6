// libavcodec and libavformat are opened the first time a codec or a container
// is used, not linked: with the libraries they bring (the external encoders
// and decoders, TLS, the image formats) they were two thirds of the loading
// that every start of the program paid before its first line ran, while the
// live picture needs neither. These are the functions this library calls;
// each resolves its counterpart once. Their declarations come from FFmpeg's
// headers, so a signature that differs does not compile.
//
// Nothing here is exported (the library's symbols are hidden), so a program
// that loads FFmpeg itself keeps its own bindings.
#include <cerrno>
#include <dlfcn.h>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

struct CodecLibraries {
    void* hCodec = nullptr;
    void* hFormat = nullptr;
};

const CodecLibraries& Libraries()
{
    static const CodecLibraries libraries = [] {
        CodecLibraries l;
        l.hCodec = dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        l.hFormat = dlopen("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        return l;
    }();
    return libraries;
}

template <typename Fn>
Fn Resolve(void* hLibrary, const char* pszName)
{
    return hLibrary ? reinterpret_cast<Fn>(dlsym(hLibrary, pszName)) : nullptr;
}

} // namespace

// Without the library a call fails as FFmpeg's own failures do: an error
// code, a null object, or nothing done.
#define VELTA_FORWARD(library, name, failed, ...)                                                                      \
    static const auto pfn = Resolve<decltype(&::name)>(Libraries().library, #name);                                    \
    return pfn ? pfn(__VA_ARGS__) : failed

#define VELTA_CODEC(name, failed, ...) VELTA_FORWARD(hCodec, name, failed, __VA_ARGS__)
#define VELTA_FORMAT(name, failed, ...) VELTA_FORWARD(hFormat, name, failed, __VA_ARGS__)

extern "C" {

// ----- libavcodec
int av_grow_packet(AVPacket* pkt, int grow_by) { VELTA_CODEC(av_grow_packet, AVERROR(ENOSYS), pkt, grow_by); }
AVPacket* av_packet_alloc(void) { VELTA_CODEC(av_packet_alloc, nullptr); }
void av_packet_free(AVPacket** pkt) { VELTA_CODEC(av_packet_free, void(), pkt); }
int av_packet_make_writable(AVPacket* pkt) { VELTA_CODEC(av_packet_make_writable, AVERROR(ENOSYS), pkt); }
void av_packet_rescale_ts(AVPacket* pkt, AVRational tb_src, AVRational tb_dst)
{
    VELTA_CODEC(av_packet_rescale_ts, void(), pkt, tb_src, tb_dst);
}
void av_packet_unref(AVPacket* pkt) { VELTA_CODEC(av_packet_unref, void(), pkt); }
void av_shrink_packet(AVPacket* pkt, int size) { VELTA_CODEC(av_shrink_packet, void(), pkt, size); }
AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) { VELTA_CODEC(avcodec_alloc_context3, nullptr, codec); }
const AVCodec* avcodec_find_decoder(enum AVCodecID id) { VELTA_CODEC(avcodec_find_decoder, nullptr, id); }
const AVCodec* avcodec_find_encoder(enum AVCodecID id) { VELTA_CODEC(avcodec_find_encoder, nullptr, id); }
const AVCodec* avcodec_find_encoder_by_name(const char* name)
{
    VELTA_CODEC(avcodec_find_encoder_by_name, nullptr, name);
}
void avcodec_flush_buffers(AVCodecContext* avctx) { VELTA_CODEC(avcodec_flush_buffers, void(), avctx); }
void avcodec_free_context(AVCodecContext** avctx) { VELTA_CODEC(avcodec_free_context, void(), avctx); }
int avcodec_open2(AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options)
{
    VELTA_CODEC(avcodec_open2, AVERROR(ENOSYS), avctx, codec, options);
}
int avcodec_parameters_from_context(AVCodecParameters* par, const AVCodecContext* codec)
{
    VELTA_CODEC(avcodec_parameters_from_context, AVERROR(ENOSYS), par, codec);
}
int avcodec_parameters_to_context(AVCodecContext* codec, const AVCodecParameters* par)
{
    VELTA_CODEC(avcodec_parameters_to_context, AVERROR(ENOSYS), codec, par);
}
int avcodec_receive_frame(AVCodecContext* avctx, AVFrame* frame)
{
    VELTA_CODEC(avcodec_receive_frame, AVERROR(ENOSYS), avctx, frame);
}
int avcodec_receive_packet(AVCodecContext* avctx, AVPacket* avpkt)
{
    VELTA_CODEC(avcodec_receive_packet, AVERROR(ENOSYS), avctx, avpkt);
}
int avcodec_send_frame(AVCodecContext* avctx, const AVFrame* frame)
{
    VELTA_CODEC(avcodec_send_frame, AVERROR(ENOSYS), avctx, frame);
}
int avcodec_send_packet(AVCodecContext* avctx, const AVPacket* avpkt)
{
    VELTA_CODEC(avcodec_send_packet, AVERROR(ENOSYS), avctx, avpkt);
}

// ----- libavformat
int av_find_best_stream(AVFormatContext* ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,
                        const AVCodec** decoder_ret, int flags)
{
    VELTA_FORMAT(av_find_best_stream, AVERROR_STREAM_NOT_FOUND, ic, type, wanted_stream_nb, related_stream, decoder_ret,
                 flags);
}
const AVInputFormat* av_find_input_format(const char* short_name)
{
    VELTA_FORMAT(av_find_input_format, nullptr, short_name);
}
int av_interleaved_write_frame(AVFormatContext* s, AVPacket* pkt)
{
    VELTA_FORMAT(av_interleaved_write_frame, AVERROR(ENOSYS), s, pkt);
}
int av_read_frame(AVFormatContext* s, AVPacket* pkt) { VELTA_FORMAT(av_read_frame, AVERROR(ENOSYS), s, pkt); }
int av_seek_frame(AVFormatContext* s, int stream_index, int64_t timestamp, int flags)
{
    VELTA_FORMAT(av_seek_frame, AVERROR(ENOSYS), s, stream_index, timestamp, flags);
}
int av_stream_add_side_data(AVStream* st, enum AVPacketSideDataType type, uint8_t* data, size_t size)
{
    VELTA_FORMAT(av_stream_add_side_data, AVERROR(ENOSYS), st, type, data, size);
}
int av_write_trailer(AVFormatContext* s) { VELTA_FORMAT(av_write_trailer, AVERROR(ENOSYS), s); }
int avformat_alloc_output_context2(AVFormatContext** ctx, const AVOutputFormat* oformat, const char* format_name,
                                   const char* filename)
{
    VELTA_FORMAT(avformat_alloc_output_context2, AVERROR(ENOSYS), ctx, oformat, format_name, filename);
}
void avformat_close_input(AVFormatContext** s) { VELTA_FORMAT(avformat_close_input, void(), s); }
int avformat_find_stream_info(AVFormatContext* ic, AVDictionary** options)
{
    VELTA_FORMAT(avformat_find_stream_info, AVERROR(ENOSYS), ic, options);
}
void avformat_free_context(AVFormatContext* s) { VELTA_FORMAT(avformat_free_context, void(), s); }
AVStream* avformat_new_stream(AVFormatContext* s, const AVCodec* c)
{
    VELTA_FORMAT(avformat_new_stream, nullptr, s, c);
}
int avformat_open_input(AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options)
{
    VELTA_FORMAT(avformat_open_input, AVERROR(ENOSYS), ps, url, fmt, options);
}
int avformat_seek_file(AVFormatContext* s, int stream_index, int64_t min_ts, int64_t ts, int64_t max_ts, int flags)
{
    VELTA_FORMAT(avformat_seek_file, AVERROR(ENOSYS), s, stream_index, min_ts, ts, max_ts, flags);
}
int avformat_write_header(AVFormatContext* s, AVDictionary** options)
{
    VELTA_FORMAT(avformat_write_header, AVERROR(ENOSYS), s, options);
}
AVIOContext* avio_alloc_context(unsigned char* buffer, int buffer_size, int write_flag, void* opaque,
                                int (*read_packet)(void* opaque, uint8_t* buf, int buf_size),
                                int (*write_packet)(void* opaque, uint8_t* buf, int buf_size),
                                int64_t (*seek)(void* opaque, int64_t offset, int whence))
{
    VELTA_FORMAT(avio_alloc_context, nullptr, buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek);
}
void avio_context_free(AVIOContext** s) { VELTA_FORMAT(avio_context_free, void(), s); }
void avio_flush(AVIOContext* s) { VELTA_FORMAT(avio_flush, void(), s); }
void avio_write(AVIOContext* s, const unsigned char* buf, int size) { VELTA_FORMAT(avio_write, void(), s, buf, size); }

} // extern "C"
