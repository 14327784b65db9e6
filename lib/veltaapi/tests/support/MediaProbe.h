// Reading back what the board wrote, with libavformat and libavcodec: stream
// parameters, the picture types and fields of every decoded picture, and the
// MPEG headers that only the bytes tell (GOP time codes, layer II flags).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace probe {

struct Stream {
    std::string codec; // "mpeg2video", "mp2", "pcm_s16le", ...
    int width = 0, height = 0;
    int rateNum = 0, rateDen = 1;
    int darNum = 0, darDen = 1;
    int64_t bitRate = 0; // as the headers say, 0 when unknown
    int64_t maxRate = 0; // VBV maximum from the stream's CPB data, 0 when none
    int profile = -1, level = -1;
    int sampleRate = 0, channels = 0;
};

struct Media {
    std::string format; // libavformat's name of the container
    std::optional<Stream> video;
    std::optional<Stream> audio;
    double duration = 0; // seconds, container's estimate
};

std::optional<Media> Probe(const std::string& path);

struct DecodedVideo {
    std::string pictureTypes; // "IBBPBBP..." in display order
    int frames = 0;
    int interlaced = 0;            // pictures flagged interlaced
    int topFieldFirst = 0;         // of those, top field first
    int errors = 0;                // decoding errors
    std::vector<double> upperLuma; // mean luma of the colour bar area, per picture
};

// Decodes every picture of the file's video stream.
DecodedVideo DecodeVideo(const std::string& path);

// Decodes the audio stream with CRC checks on; the number of samples per
// channel decoded and of frames refused (-1 when the file cannot be read).
struct DecodedAudio {
    int64_t samples = 0;
    int errors = 0;
    int sampleRate = 0;
};
DecodedAudio DecodeAudio(const std::string& path);

std::vector<uint8_t> ReadFile(const std::string& path);
// The video stream's own bytes, packets joined: a program stream's packs may
// split a start code, which a scan of the file's bytes would miss.
std::vector<uint8_t> ReadVideoStream(const std::string& path);
int CountStartCodes(const std::vector<uint8_t>& bytes, uint8_t code);

struct GopHeader {
    bool dropFrame = false;
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    bool closed = false;
};
std::vector<GopHeader> GopHeaders(const std::vector<uint8_t>& bytes);

struct Layer2Header {
    bool crc = false;
    int bitrateKbps = 0;
    int sampleRate = 0;
    int mode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    bool copyright = false, original = false;
    int emphasis = 0;
};
// Headers of an elementary layer II file, frame by frame.
std::vector<Layer2Header> Layer2Headers(const std::vector<uint8_t>& bytes);

} // namespace probe
