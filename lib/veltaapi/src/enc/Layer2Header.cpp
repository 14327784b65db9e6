/*
 * Parses MPEG audio layer II frame headers to measure frames, recomputes their CRC-16 check words
 * and rewrites the emphasis bits of a run of frames in place. SetLayer2Emphasis walks the buffer
 * frame by frame with Layer2FrameSize, edits each header and, for protected frames, calls
 * Layer2FrameCrc. That function uses AllocationTable and BitReader to find where the bit
 * allocation and scale factor selection end, then feeds those bits to CrcBits.
 */
#include "enc/Layer2Header.h"

namespace velta {

namespace {

// Indexed by the top four bits of the third header byte; a zero entry makes ParseHeader reject the
// frame.
constexpr int kBitrates[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr int kRates[4] = {44100, 48000, 32000, 0};

struct Header {
    int bitrateKbps = 0;
    int sampleRate = 0;
    bool padding = false;
    bool protectedByCrc = false;
    int mode = 0;
    int modeExtension = 0;
};

// MPEG-1 layer II headers only: the board writes nothing else.
bool ParseHeader(const uint8_t* d, int size, Header& h)
{
    // Needs four bytes; checks the first byte, the high bits of the second and its layer field.
    if (size < 4 || d[0] != 0xFF || (d[1] & 0xF8) != 0xF8 || ((d[1] >> 1) & 3) != 2)
        return false;
    h.protectedByCrc = (d[1] & 1) == 0;
    h.bitrateKbps = kBitrates[d[2] >> 4];
    h.sampleRate = kRates[(d[2] >> 2) & 3];
    h.padding = (d[2] >> 1) & 1;
    h.mode = d[3] >> 6;
    h.modeExtension = (d[3] >> 4) & 3;
    return h.bitrateKbps > 0 && h.sampleRate > 0;
}

// The allocation table of ISO 11172-3 annex B.2 a frame uses.
void AllocationTable(const Header& h, int& sblimit, const int*& nbal)
{
    static constexpr int kTableA[30] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3,
                                        3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2};
    static constexpr int kTableC[12] = {4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    // Mode 3 is single channel; the per-channel rate picks the table. For example, 192 kbps stereo
    // at 48000 gives 96 per channel and the first branch (27 subbands, table A); 64 kbps stereo at
    // 44100 gives 32 and the third (8 subbands, table C).
    const int channels = h.mode == 3 ? 1 : 2;
    const int perChannel = h.bitrateKbps / channels;
    if ((h.sampleRate == 48000 && perChannel >= 56) || (perChannel >= 56 && perChannel <= 80)) {
        sblimit = 27;
        nbal = kTableA;
    } else if (h.sampleRate != 48000 && perChannel >= 96) {
        sblimit = 30;
        nbal = kTableA;
    } else if (h.sampleRate != 32000 && perChannel <= 48) {
        sblimit = 8;
        nbal = kTableC;
    } else {
        sblimit = 12;
        nbal = kTableC;
    }
}

// Reads bits most significant first; a read that would pass the end fails without moving the
// position.
class BitReader {
public:
    BitReader(const uint8_t* data, int size, int bitOffset) : m_data(data), m_bits(size * 8), m_pos(bitOffset) {}
    bool Read(int count, int& value)
    {
        if (m_pos + count > m_bits)
            return false;
        value = 0;
        for (int i = 0; i < count; ++i, ++m_pos)
            value = (value << 1) | ((m_data[m_pos >> 3] >> (7 - (m_pos & 7))) & 1);
        return true;
    }
    int Position() const { return m_pos; }

private:
    const uint8_t* m_data;
    int m_bits;
    int m_pos;
};

void CrcBits(int& crc, const uint8_t* data, int fromBit, int toBit)
{
    for (int pos = fromBit; pos < toBit; ++pos) {
        const int bit = (data[pos >> 3] >> (7 - (pos & 7))) & 1;
        const int top = (crc >> 15) & 1;
        crc = (crc << 1) & 0xFFFF;
        if (top ^ bit)
            crc ^= 0x8005;
    }
}

} // namespace

int Layer2FrameSize(const uint8_t* data, int size)
{
    Header h;
    if (!ParseHeader(data, size, h))
        return 0;
    // For example, 128 kbps at 48000 Hz gives 144000 * 128 / 48000 = 384 bytes, plus one when
    // padded.
    return 144000 * h.bitrateKbps / h.sampleRate + (h.padding ? 1 : 0);
}

int Layer2FrameCrc(const uint8_t* data, int size)
{
    Header h;
    if (!ParseHeader(data, size, h) || !h.protectedByCrc)
        return -1;
    const int frame = Layer2FrameSize(data, size);
    // The frame must lie wholly in the buffer and hold the header and the check word.
    if (frame > size || frame < 6)
        return -1;
    int sblimit = 0;
    const int* nbal = nullptr;
    AllocationTable(h, sblimit, nbal);
    const int channels = h.mode == 3 ? 1 : 2;
    // In mode 1 only subbands below the bound carry a second allocation; modeExtension 1 gives a
    // bound of 8.
    int bound = h.mode == 1 ? 4 * (h.modeExtension + 1) : sblimit;
    if (bound > sblimit)
        bound = sblimit;

    // Side information after the header and the check word: the bit
    // allocation, then the scale factor selection of allocated subbands.
    BitReader reader(data, frame, 48);
    int allocation[2][32] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            // Above the bound channel 1 reads no bits of its own and shares channel 0's
            // allocation.
            if (sb >= bound && ch == 1) {
                allocation[1][sb] = allocation[0][sb];
                continue;
            }
            if (!reader.Read(nbal[sb], allocation[ch][sb]))
                return -1;
        }
    }
    for (int sb = 0; sb < sblimit; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            int scfsi = 0;
            if (allocation[ch][sb] && !reader.Read(2, scfsi))
                return -1;
        }
    }
    // Covers the third and fourth header bytes, skips the check word itself (bits 32 to 47), then
    // the side information up to where the reader stopped.
    int crc = 0xFFFF;
    CrcBits(crc, data, 16, 32);
    CrcBits(crc, data, 48, reader.Position());
    return crc;
}

int SetLayer2Emphasis(uint8_t* data, int size, int emphasis)
{
    int changed = 0;
    int offset = 0;
    while (offset < size) {
        uint8_t* frame = data + offset;
        const int length = Layer2FrameSize(frame, size - offset);
        if (length <= 0 || length > size - offset)
            break;
        // The emphasis bits lie inside the CRC's span, so they are set before the check word is
        // computed.
        frame[3] = static_cast<uint8_t>((frame[3] & ~3) | (emphasis & 3));
        if ((frame[1] & 1) == 0) {
            const int crc = Layer2FrameCrc(frame, length);
            // Frames before a bad one keep their edits and are counted.
            if (crc < 0)
                break;
            frame[4] = static_cast<uint8_t>(crc >> 8);
            frame[5] = static_cast<uint8_t>(crc & 0xFF);
        }
        ++changed;
        offset += length;
    }
    return changed;
}

} // namespace velta
