// MSB-first bit reader over untrusted bytes: reading past the end yields
// zeros and marks the reader as overrun instead of touching memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velta::dec {

class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> data) : m_data(data) {}

    uint32_t Bits(int nCount)
    {
        uint32_t nValue = 0;
        for (int i = 0; i < nCount; ++i) {
            const size_t nByte = m_nBit >> 3;
            uint32_t nBit = 0;
            if (nByte < m_data.size())
                nBit = (m_data[nByte] >> (7 - (m_nBit & 7))) & 1u;
            else
                m_bOverrun = true;
            nValue = (nValue << 1) | nBit;
            ++m_nBit;
        }
        return nValue;
    }
    bool Flag() { return Bits(1) != 0; }
    void Skip(size_t nBits)
    {
        m_nBit += nBits;
        if ((m_nBit >> 3) > m_data.size())
            m_bOverrun = true;
    }
    bool Overrun() const { return m_bOverrun; }
    size_t BytePosition() const { return (m_nBit + 7) >> 3; }

private:
    std::span<const uint8_t> m_data;
    size_t m_nBit = 0;
    bool m_bOverrun = false;
};

// Position of the next 00 00 01 prefix at or after nFrom, or data.size().
inline size_t FindStartCode(std::span<const uint8_t> data, size_t nFrom)
{
    for (size_t i = nFrom; i + 3 <= data.size(); ++i) {
        if (data[i + 2] > 1) {
            i += 2; // neither of the next two positions can start a prefix
            continue;
        }
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i;
    }
    return data.size();
}

} // namespace velta::dec
