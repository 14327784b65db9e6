// FFmpeg's libraries are opened the first time one of their functions is
// called, not linked. libavcodec and libavformat, with the libraries they bring
// (the external encoders and decoders, TLS, the image formats), were two
// thirds of the loading that every start of the program paid before its first
// line ran, while the live picture needs neither. libavutil, libswscale and
// libswresample (with the hardware video libraries under libavutil) are first
// called by the capture thread for the live picture, so it, not the UI
// thread, loads them while the window is being made. These are the functions
// this library calls; each resolves its counterpart once. Their declarations
// come from FFmpeg's headers, so a signature that differs does not compile.
//
// Nothing here is exported (the library's symbols are hidden), so a program
// that loads FFmpeg itself keeps its own bindings.
#include <cerrno>
#include <dlfcn.h>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// The handles of the two libraries loaded together. A null handle comes from a failed dlopen and
// stays null for the process, because the struct is built only once.
struct CodecLibraries {
    void* hCodec = nullptr;
    void* hFormat = nullptr;
};

// The first call to any libavcodec or libavformat wrapper opens both libraries in one step. A
// function-local static is initialised thread-safely, so concurrent first calls load once and all
// see the same handles.
const CodecLibraries& Libraries()
{
    static const CodecLibraries libraries = [] {
        CodecLibraries l;
        // AV_STRINGIFY expands the header's major version before quoting it, and the adjacent
        // literals join. With a major version of 61 the name is libavcodec.so.61, so the library
        // loaded matches the declarations compiled here. RTLD_NOW resolves its symbols at load,
        // and RTLD_LOCAL keeps them out of the global symbol lookup.
        l.hCodec = dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        // Opened even when the codec library failed. Each wrapper checks only the handle of its
        // own library.
        l.hFormat = dlopen("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        return l;
    }();
    return libraries;
}

// One library each, opened by the first of its functions called.
void* UtilLibrary()
{
    // The result of dlopen is kept, null included. If loading fails once, every libavutil wrapper
    // fails for the rest of the process without trying again.
    static void* const h = dlopen("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    return h;
}

void* ScaleLibrary()
{
    // Follows the same once-only, no-retry pattern for libswscale, independent of whether
    // libavutil loaded.
    static void* const h = dlopen("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    return h;
}

void* ResampleLibrary()
{
    static void* const h = dlopen("libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    return h;
}

// Looking the name up through the library's own handle finds FFmpeg's definition, not the
// same-named wrapper defined below in this file. dlsym's void* is cast to the exact pointer type
// of FFmpeg's declaration. A null handle yields a null function, so the wrapper takes its failure
// branch.
template <typename Fn>
Fn Resolve(void* hLibrary, const char* pszName)
{
    return hLibrary ? reinterpret_cast<Fn>(dlsym(hLibrary, pszName)) : nullptr;
}

} // namespace

// Without the library a call fails as FFmpeg's own failures do: an error
// code, a null object, or nothing done.
#define VELTA_FORWARD(handle, name, failed, ...)                                                                       \
    static const auto pfn = Resolve<decltype(&::name)>(handle, #name);                                                 \
    return pfn ? pfn(__VA_ARGS__) : failed

// Each wrapper's pfn is a function-local static, so the symbol is looked up once per function, on
// its first call, and the handle accessor is evaluated only then. The failure value shares the
// conditional with the call, so for a void function it must itself be void().
#define VELTA_CODEC(name, failed, ...) VELTA_FORWARD(Libraries().hCodec, name, failed, __VA_ARGS__)
#define VELTA_FORMAT(name, failed, ...) VELTA_FORWARD(Libraries().hFormat, name, failed, __VA_ARGS__)
#define VELTA_UTIL(name, failed, ...) VELTA_FORWARD(UtilLibrary(), name, failed, __VA_ARGS__)
#define VELTA_SCALE(name, failed, ...) VELTA_FORWARD(ScaleLibrary(), name, failed, __VA_ARGS__)
#define VELTA_RESAMPLE(name, failed, ...) VELTA_FORWARD(ResampleLibrary(), name, failed, __VA_ARGS__)

extern "C" {

// ----- libavcodec
int av_grow_packet(AVPacket* pkt, int grow_by) { VELTA_CODEC(av_grow_packet, AVERROR(ENOSYS), pkt, grow_by); }
// With no arguments the macro's variadic part is empty. A null packet is what callers already test
// for after a failed allocation.
AVPacket* av_packet_alloc(void) { VELTA_CODEC(av_packet_alloc, nullptr); }
// void() makes both sides of the conditional void, so without libavcodec the wrapper just returns,
// leaving *pkt as it was.
void av_packet_free(AVPacket** pkt) { VELTA_CODEC(av_packet_free, void(), pkt); }
// AVERROR(ENOSYS) is negative, so a caller that treats any result below zero as an error stops
// here.
int av_packet_make_writable(AVPacket* pkt) { VELTA_CODEC(av_packet_make_writable, AVERROR(ENOSYS), pkt); }
void av_packet_rescale_ts(AVPacket* pkt, AVRational tb_src, AVRational tb_dst)
{
    VELTA_CODEC(av_packet_rescale_ts, void(), pkt, tb_src, tb_dst);
}
void av_packet_unref(AVPacket* pkt) { VELTA_CODEC(av_packet_unref, void(), pkt); }
void av_shrink_packet(AVPacket* pkt, int size) { VELTA_CODEC(av_shrink_packet, void(), pkt, size); }
AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) { VELTA_CODEC(avcodec_alloc_context3, nullptr, codec); }
// A null codec lets the caller's not-found path cover a missing library the same way as a missing
// decoder.
const AVCodec* avcodec_find_decoder(enum AVCodecID id) { VELTA_CODEC(avcodec_find_decoder, nullptr, id); }
const AVCodec* avcodec_find_encoder(enum AVCodecID id) { VELTA_CODEC(avcodec_find_encoder, nullptr, id); }
const AVCodec* avcodec_find_encoder_by_name(const char* name)
{
    VELTA_CODEC(avcodec_find_encoder_by_name, nullptr, name);
}
void avcodec_flush_buffers(AVCodecContext* avctx) { VELTA_CODEC(avcodec_flush_buffers, void(), avctx); }
void avcodec_free_context(AVCodecContext** avctx) { VELTA_CODEC(avcodec_free_context, void(), avctx); }
// The options dictionary is passed through untouched. Without the library nothing consumes its
// entries.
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
    // Returns AVERROR_STREAM_NOT_FOUND rather than ENOSYS, so a caller sees the same result as for
    // a file without such a stream.
    VELTA_FORMAT(av_find_best_stream, AVERROR_STREAM_NOT_FOUND, ic, type, wanted_stream_nb, related_stream, decoder_ret,
                 flags);
}
// Returns null, as for a format name FFmpeg does not know.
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
// Without libavformat nothing is closed and *s keeps its value.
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
    // The three callbacks and opaque are forwarded unchanged. Without the library nothing takes
    // the buffer, which stays with the caller.
    VELTA_FORMAT(avio_alloc_context, nullptr, buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek);
}
void avio_context_free(AVIOContext** s) { VELTA_FORMAT(avio_context_free, void(), s); }
void avio_flush(AVIOContext* s) { VELTA_FORMAT(avio_flush, void(), s); }
void avio_write(AVIOContext* s, const unsigned char* buf, int size) { VELTA_FORMAT(avio_write, void(), s, buf, size); }

// ----- libavutil
AVAudioFifo* av_audio_fifo_alloc(enum AVSampleFormat sample_fmt, int channels, int nb_samples)
{
    VELTA_UTIL(av_audio_fifo_alloc, nullptr, sample_fmt, channels, nb_samples);
}
int av_audio_fifo_drain(AVAudioFifo* af, int nb_samples)
{
    VELTA_UTIL(av_audio_fifo_drain, AVERROR(ENOSYS), af, nb_samples);
}
void av_audio_fifo_free(AVAudioFifo* af) { VELTA_UTIL(av_audio_fifo_free, void(), af); }
int av_audio_fifo_read(AVAudioFifo* af, void** data, int nb_samples)
{
    VELTA_UTIL(av_audio_fifo_read, AVERROR(ENOSYS), af, data, nb_samples);
}
// A size of 0 reads as an empty FIFO, so a loop that runs while the size is positive ends at once.
int av_audio_fifo_size(AVAudioFifo* af) { VELTA_UTIL(av_audio_fifo_size, 0, af); }
int av_audio_fifo_write(AVAudioFifo* af, void** data, int nb_samples)
{
    VELTA_UTIL(av_audio_fifo_write, AVERROR(ENOSYS), af, data, nb_samples);
}
int av_channel_layout_copy(AVChannelLayout* dst, const AVChannelLayout* src)
{
    VELTA_UTIL(av_channel_layout_copy, AVERROR(ENOSYS), dst, src);
}
void av_channel_layout_default(AVChannelLayout* ch_layout, int nb_channels)
{
    VELTA_UTIL(av_channel_layout_default, void(), ch_layout, nb_channels);
}
void av_channel_layout_uninit(AVChannelLayout* channel_layout)
{
    VELTA_UTIL(av_channel_layout_uninit, void(), channel_layout);
}
void av_dict_free(AVDictionary** m) { VELTA_UTIL(av_dict_free, void(), m); }
int av_dict_set(AVDictionary** pm, const char* key, const char* value, int flags)
{
    VELTA_UTIL(av_dict_set, AVERROR(ENOSYS), pm, key, value, flags);
}
AVFrame* av_frame_alloc(void) { VELTA_UTIL(av_frame_alloc, nullptr); }
AVFrame* av_frame_clone(const AVFrame* src) { VELTA_UTIL(av_frame_clone, nullptr, src); }
void av_frame_free(AVFrame** frame) { VELTA_UTIL(av_frame_free, void(), frame); }
int av_frame_get_buffer(AVFrame* frame, int align) { VELTA_UTIL(av_frame_get_buffer, AVERROR(ENOSYS), frame, align); }
int av_frame_make_writable(AVFrame* frame) { VELTA_UTIL(av_frame_make_writable, AVERROR(ENOSYS), frame); }
void av_frame_move_ref(AVFrame* dst, AVFrame* src) { VELTA_UTIL(av_frame_move_ref, void(), dst, src); }
void av_frame_unref(AVFrame* frame) { VELTA_UTIL(av_frame_unref, void(), frame); }
void av_free(void* ptr) { VELTA_UTIL(av_free, void(), ptr); }
// The address of the pointer arrives as void*, as FFmpeg declares it. Without libavutil the
// pointer keeps its value.
void av_freep(void* ptr) { VELTA_UTIL(av_freep, void(), ptr); }
int av_image_alloc(uint8_t* pointers[4], int linesizes[4], int w, int h, enum AVPixelFormat pix_fmt, int align)
{
    VELTA_UTIL(av_image_alloc, AVERROR(ENOSYS), pointers, linesizes, w, h, pix_fmt, align);
}
// AV_LOG_QUIET is the lowest log level, so a caller comparing levels sees logging as off.
int av_log_get_level(void) { VELTA_UTIL(av_log_get_level, AV_LOG_QUIET); }
void av_log_set_level(int level) { VELTA_UTIL(av_log_set_level, void(), level); }
void* av_malloc(size_t size) { VELTA_UTIL(av_malloc, nullptr, size); }
void* av_memdup(const void* p, size_t size) { VELTA_UTIL(av_memdup, nullptr, p, size); }
// libavutil comes with every FFmpeg library: without it nothing above works
// either, so the arithmetic's stand-ins are never seen.
AVRational av_mul_q(AVRational b, AVRational c) { VELTA_UTIL(av_mul_q, (AVRational{0, 1}), b, c); }
// Returns null, as FFmpeg does for a pixel format it has no descriptor for.
const AVPixFmtDescriptor* av_pix_fmt_desc_get(enum AVPixelFormat pix_fmt)
{
    VELTA_UTIL(av_pix_fmt_desc_get, nullptr, pix_fmt);
}
// Returns 0 for any a, b and c.
int64_t av_rescale(int64_t a, int64_t b, int64_t c) { VELTA_UTIL(av_rescale, 0, a, b, c); }
int64_t av_rescale_rnd(int64_t a, int64_t b, int64_t c, enum AVRounding rnd)
{
    VELTA_UTIL(av_rescale_rnd, 0, a, b, c, rnd);
}

// ----- libswresample
int swr_alloc_set_opts2(struct SwrContext** ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt,
                        int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt,
                        int in_sample_rate, int log_offset, void* log_ctx)
{
    // Without libswresample the result is negative and *ps is left as the caller set it.
    VELTA_RESAMPLE(swr_alloc_set_opts2, AVERROR(ENOSYS), ps, out_ch_layout, out_sample_fmt, out_sample_rate,
                   in_ch_layout, in_sample_fmt, in_sample_rate, log_offset, log_ctx);
}
int swr_convert(struct SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count)
{
    VELTA_RESAMPLE(swr_convert, AVERROR(ENOSYS), s, out, out_count, in, in_count);
}
void swr_free(struct SwrContext** s) { VELTA_RESAMPLE(swr_free, void(), s); }
// Returns a negative count, which a caller sizing its output buffer must check before using.
int swr_get_out_samples(struct SwrContext* s, int in_samples)
{
    VELTA_RESAMPLE(swr_get_out_samples, AVERROR(ENOSYS), s, in_samples);
}
int swr_init(struct SwrContext* s) { VELTA_RESAMPLE(swr_init, AVERROR(ENOSYS), s); }

// ----- libswscale
void sws_freeContext(struct SwsContext* swsContext) { VELTA_SCALE(sws_freeContext, void(), swsContext); }
// Returns null. The context passed in is neither reused nor freed when libswscale is missing.
struct SwsContext* sws_getCachedContext(struct SwsContext* context, int srcW, int srcH, enum AVPixelFormat srcFormat,
                                        int dstW, int dstH, enum AVPixelFormat dstFormat, int flags,
                                        SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param)
{
    VELTA_SCALE(sws_getCachedContext, nullptr, context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter,
                dstFilter, param);
}
// Returns null, as for a colorspace without a coefficient table.
const int* sws_getCoefficients(int colorspace) { VELTA_SCALE(sws_getCoefficients, nullptr, colorspace); }
int sws_getColorspaceDetails(struct SwsContext* c, int** inv_table, int* srcRange, int** table, int* dstRange,
                             int* brightness, int* contrast, int* saturation)
{
    // A negative -1 rather than an AVERROR code, so a caller testing the sign sees failure and the
    // out-parameters stay unset.
    VELTA_SCALE(sws_getColorspaceDetails, -1, c, inv_table, srcRange, table, dstRange, brightness, contrast,
                saturation);
}
int sws_scale(struct SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
              int srcSliceH, uint8_t* const dst[], const int dstStride[])
{
    // sws_scale reports success with the output slice height, so the negative ENOSYS code cannot
    // be mistaken for a height.
    VELTA_SCALE(sws_scale, AVERROR(ENOSYS), c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride);
}
int sws_setColorspaceDetails(struct SwsContext* c, const int inv_table[4], int srcRange, const int table[4],
                             int dstRange, int brightness, int contrast, int saturation)
{
    // -1 leaves the context's colorspace settings as they were.
    VELTA_SCALE(sws_setColorspaceDetails, -1, c, inv_table, srcRange, table, dstRange, brightness, contrast,
                saturation);
}

} // extern "C"
