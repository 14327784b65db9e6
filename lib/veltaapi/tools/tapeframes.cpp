// tapeframes: reads back the tape frame numbers the `tape` input writes into
// its pictures (a row of black and white cells, see the library's README),
// one line per picture in display order: the number, or -1 where the row
// cannot be read.
//
//   tapeframes FILE             decodes the file's video itself
//   tapeframes WIDTHxHEIGHT     reads 8-bit grey pictures of that size from
//                               standard input, e.g.
//     ffmpeg -v error -i FILE -f rawvideo -pix_fmt gray - | tapeframes 352x240
#include "enc/TapeCode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char* const kUsage = "usage: tapeframes FILE | tapeframes WIDTHxHEIGHT < grey-pictures\n"
                           "Prints the tape frame number of each picture (-1 when unreadable).\n";

int FromStdin(int width, int height)
{
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height);
    while (std::fread(picture.data(), 1, picture.size(), stdin) == picture.size())
        std::printf("%lld\n", static_cast<long long>(velta::tapecode::Read(picture.data(), width, width, height)));
    return 0;
}

int FromFile(const char* path)
{
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path, nullptr, nullptr) < 0) {
        std::fprintf(stderr, "tapeframes: cannot open %s\n", path);
        return 1;
    }
    const AVCodec* codec = nullptr;
    const int stream = avformat_find_stream_info(input, nullptr) < 0
                           ? -1
                           : av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        std::fprintf(stderr, "tapeframes: %s has no video\n", path);
        avformat_close_input(&input);
        return 1;
    }
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, input->streams[stream]->codecpar);
    decoder->thread_count = 1;
    int rc = avcodec_open2(decoder, codec, nullptr) < 0 ? 1 : 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            // Every format the MPEG decoders give has the luma plane first.
            std::printf("%lld\n", static_cast<long long>(velta::tapecode::Read(frame->data[0], frame->linesize[0],
                                                                               frame->width, frame->height)));
            av_frame_unref(frame);
        }
    };
    while (rc == 0 && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) == 0)
            drain();
        av_packet_unref(packet);
    }
    if (rc == 0) {
        avcodec_send_packet(decoder, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        std::fputs(kUsage, argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    int width = 0, height = 0;
    char end = 0;
    if (std::sscanf(argv[1], "%dx%d%c", &width, &height, &end) == 2) {
        if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
            std::fprintf(stderr, "tapeframes: bad size %s\n", argv[1]);
            return 2;
        }
        return FromStdin(width, height);
    }
    return FromFile(argv[1]);
}
