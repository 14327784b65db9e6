// Walks the packs and packets of an MPEG-1 system stream or an MPEG-2 program
// stream held in memory, collecting what the inspector needs: the kind of
// pack, the mux rate, presentation time stamps and the first bytes of the
// first video and the first MPEG audio stream.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velta::dec {

enum class PackKind { None, Mpeg1System, Mpeg2Program };

struct PackStream {
    int nStreamId = -1;              // 0xE0..0xEF video, 0xC0..0xDF MPEG audio
    std::vector<uint8_t> payload;    // first bytes of the elementary stream
    uint64_t nPayloadBytes = 0;      // all payload bytes seen, collected or not
    std::optional<int64_t> firstPts; // 90 kHz
    std::optional<int64_t> maxPts;
};

struct PackScan {
    PackKind kind = PackKind::None;
    uint32_t nMuxRate = 0; // bits per second, from the first pack
    PackStream video;
    PackStream audio;
    uint64_t nBytesWalked = 0;
};

// Kind of the pack header at p (which starts with 00 00 01 BA), or None.
PackKind PackHeaderKind(std::span<const uint8_t> p);

// Walks data from its first pack header. nPayloadCap bounds what is copied per
// stream. When nVideoId/nAudioId name stream ids (found in the head of the
// file), only those are followed; otherwise the first of each kind is.
PackScan WalkPacks(std::span<const uint8_t> data, size_t nPayloadCap, int nVideoId = -1, int nAudioId = -1);

} // namespace velta::dec
