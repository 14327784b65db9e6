/*
 * Walks the bytes of an MPEG-1 system stream or MPEG-2 program stream from one start code to the
 * next. It records the kind and mux rate of the first valid pack header. For one video and one
 * audio stream id, it gathers the payload up to a cap, the total payload size, and the first and
 * largest time stamps. Pack headers are checked by PackHeaderKind and skipped by their length, and
 * packets are skipped by their length field. Anything else resynchronises on the next start code.
 * Every read goes through spans bounded by the data.
 */
#include "dec/PackWalker.h"

#include "dec/BitReader.h"

#include <algorithm>

namespace velta::dec {
namespace {

constexpr uint8_t kPackStart = 0xBA;
constexpr uint8_t kProgramEnd = 0xB9;
// Codes below this, other than pack start and program end, cannot begin a packet, so the walk
// resynchronises past them.
constexpr uint8_t kFirstPacketId = 0xBB; // system header and every packet after it

bool IsVideoId(int nId) { return nId >= 0xE0 && nId <= 0xEF; }
bool IsAudioId(int nId) { return nId >= 0xC0 && nId <= 0xDF; }

// Builds the 33-bit stamp from five bytes, 3 + 8 + 7 + 8 + 7 bits, skipping the low marker bit of
// bytes 0, 2 and 4. The caller must supply all five bytes.
int64_t ReadTimeStamp(std::span<const uint8_t> p)
{
    return (static_cast<int64_t>((p[0] >> 1) & 7) << 30) | (static_cast<int64_t>(p[1]) << 22)
           | (static_cast<int64_t>(p[2] >> 1) << 15) | (static_cast<int64_t>(p[3]) << 7)
           | static_cast<int64_t>(p[4] >> 1);
}

// An MPEG-1 pack header is a fixed 12 bytes; an MPEG-2 one is 14 bytes plus a stuffing count in
// the low three bits of byte 13, so at most 21.
size_t PackHeaderLength(std::span<const uint8_t> p, PackKind kind)
{
    if (kind == PackKind::Mpeg1System)
        return 12;
    return p.size() >= 14 ? 14 + (p[13] & 7) : 14;
}

// Reads the 22-bit rate field; callers have already passed PackHeaderKind, which guarantees the
// bytes read here. Example: a field of 3528 gives 3528 × 400 = 1,411,200.
uint32_t PackMuxRate(std::span<const uint8_t> p, PackKind kind)
{
    uint32_t nRate = 0;
    if (kind == PackKind::Mpeg1System)
        nRate = (static_cast<uint32_t>(p[9] & 0x7F) << 15) | (p[10] << 7) | (p[11] >> 1);
    else
        nRate = (static_cast<uint32_t>(p[10]) << 14) | (p[11] << 6) | (p[12] >> 2);
    return nRate * 400; // units of 50 bytes per second
}

// Header of one packet (starting with its 6-byte prefix); returns the offset
// of its payload within the packet and its time stamp, or false when the
// header is damaged.
bool ParsePacketHeader(std::span<const uint8_t> pkt, size_t& nPayload, std::optional<int64_t>& pts)
{
    // The header starts after the 6-byte prefix made of start code, stream id and length.
    size_t i = 6;
    if (pkt.size() > i && (pkt[i] & 0xC0) == 0x80) {
        // MPEG-2 packet header.
        if (pkt.size() < 9)
            return false;
        const int nPtsDts = pkt[7] >> 6;
        const size_t nHeaderData = pkt[8];
        nPayload = 9 + nHeaderData;
        // A PTS is read only when the flags announce one and the header data and packet are long
        // enough for its five bytes.
        if (nPtsDts >= 2 && nHeaderData >= 5 && pkt.size() >= 14)
            pts = ReadTimeStamp(pkt.subspan(9, 5));
        // A header-data length that runs past the packet marks the header as damaged.
        return nPayload <= pkt.size();
    }
    // MPEG-1 packet header: stuffing, STD buffer size, time stamps.
    for (int n = 0; i < pkt.size() && pkt[i] == 0xFF && n < 16; ++n)
        ++i;
    // The two-byte STD buffer field, when present, is skipped.
    if (i < pkt.size() && (pkt[i] & 0xC0) == 0x40)
        i += 2;
    if (i >= pkt.size())
        return false;
    // 0x2 introduces a PTS alone (5 bytes) and 0x3 a PTS followed by a DTS (10 bytes); in both
    // cases only the PTS is kept. 0x0F means no stamps.
    if ((pkt[i] & 0xF0) == 0x20 || (pkt[i] & 0xF0) == 0x30) {
        const size_t nLength = (pkt[i] & 0xF0) == 0x20 ? 5 : 10;
        if (i + nLength > pkt.size())
            return false;
        pts = ReadTimeStamp(pkt.subspan(i, 5));
        i += nLength;
    } else if (pkt[i] == 0x0F) {
        ++i;
    } else {
        return false;
    }
    nPayload = i;
    return true;
}

// Every payload byte is counted, but only up to nCap are kept. firstPts keeps the first stamp seen
// and maxPts the largest.
void Collect(PackStream& stream, std::span<const uint8_t> payload, std::optional<int64_t> pts, size_t nCap)
{
    stream.nPayloadBytes += payload.size();
    // nRoom is zero once the buffer is full; the min keeps the subtraction from wrapping.
    const size_t nRoom = nCap - std::min(nCap, stream.payload.size());
    const size_t nTake = std::min(nRoom, payload.size());
    stream.payload.insert(stream.payload.end(), payload.begin(), payload.begin() + nTake);
    if (pts) {
        if (!stream.firstPts)
            stream.firstPts = pts;
        stream.maxPts = stream.maxPts ? std::max(*stream.maxPts, *pts) : *pts;
    }
}

} // namespace

PackKind PackHeaderKind(std::span<const uint8_t> p)
{
    if (p.size() < 12 || p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != kPackStart)
        return PackKind::None;
    // The fixed bits of each header layout are checked, MPEG-1 first on 12 bytes; MPEG-2 needs 14.
    if ((p[4] & 0xF1) == 0x21 && (p[6] & 1) && (p[8] & 1) && (p[9] & 0x80) && (p[11] & 1))
        return PackKind::Mpeg1System;
    if (p.size() >= 14 && (p[4] & 0xC4) == 0x44 && (p[6] & 4) && (p[8] & 4) && (p[9] & 1) && (p[12] & 3) == 3)
        return PackKind::Mpeg2Program;
    return PackKind::None;
}

PackScan WalkPacks(std::span<const uint8_t> data, size_t nPayloadCap, int nVideoId, int nAudioId)
{
    PackScan scan;
    scan.video.nStreamId = nVideoId;
    scan.audio.nStreamId = nAudioId;
    size_t nPos = FindStartCode(data, 0);
    // A start code needs 4 bytes, so a trailing fragment ends the walk.
    while (nPos + 4 <= data.size()) {
        const std::span<const uint8_t> here = data.subspan(nPos);
        const uint8_t nCode = here[3];
        if (nCode == kPackStart) {
            const PackKind kind = PackHeaderKind(here);
            // An invalid pack header is treated as noise: the search for the next prefix begins
            // just past this one.
            if (kind == PackKind::None) {
                nPos = FindStartCode(data, nPos + 3);
                continue;
            }
            // Kind and mux rate come from the first valid pack only.
            if (scan.kind == PackKind::None) {
                scan.kind = kind;
                scan.nMuxRate = PackMuxRate(here, kind);
            }
            nPos += PackHeaderLength(here, kind);
            continue;
        }
        if (nCode == kProgramEnd) {
            nPos += 4;
            continue;
        }
        if (nCode < kFirstPacketId || here.size() < 6) {
            // Not where a packet may start: resynchronise on the next prefix.
            nPos = FindStartCode(data, nPos + 3);
            continue;
        }
        // The 16-bit length field plus the 6-byte prefix, cut short at the end of the data.
        // Example: a field of 2028 gives a packet of 2034 bytes.
        const size_t nLength = 6 + ((static_cast<size_t>(here[4]) << 8) | here[5]);
        const std::span<const uint8_t> pkt = here.first(std::min(nLength, here.size()));
        PackStream* pStream = nullptr;
        // A negative id from the caller means the first id of that kind seen is adopted; packets
        // with any other id of that kind are skipped without collecting.
        if (IsVideoId(nCode)) {
            if (scan.video.nStreamId < 0)
                scan.video.nStreamId = nCode;
            if (scan.video.nStreamId == nCode)
                pStream = &scan.video;
        } else if (IsAudioId(nCode)) {
            if (scan.audio.nStreamId < 0)
                scan.audio.nStreamId = nCode;
            if (scan.audio.nStreamId == nCode)
                pStream = &scan.audio;
        }
        if (pStream) {
            size_t nPayload = 0;
            std::optional<int64_t> pts;
            // When the header is damaged, no payload is gathered, but the walk still moves on by
            // the packet length.
            if (ParsePacketHeader(pkt, nPayload, pts))
                Collect(*pStream, pkt.subspan(nPayload), pts, nPayloadCap);
        }
        nPos += nLength;
    }
    // nPos can step past the end on a cut-short packet, so the count is clamped to the data size.
    scan.nBytesWalked = std::min<uint64_t>(nPos, data.size());
    return scan;
}

} // namespace velta::dec
