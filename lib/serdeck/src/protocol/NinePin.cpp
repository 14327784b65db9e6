#include "protocol/NinePin.h"

#include <algorithm>

namespace serdeck::ninepin {

Block Block::Make(uint8_t group, uint8_t cmd2, std::initializer_list<uint8_t> bytes)
{
    Block block;
    block.group = group & 0x0F;
    block.cmd2 = cmd2;
    block.count = static_cast<uint8_t>(std::min(bytes.size(), kMaxData));
    std::copy_n(bytes.begin(), block.count, block.data.begin());
    return block;
}

std::vector<uint8_t> Block::Encode() const
{
    std::vector<uint8_t> bytes;
    const uint8_t n = std::min<uint8_t>(count, kMaxData);
    bytes.reserve(3 + n);
    bytes.push_back(static_cast<uint8_t>((group << 4) | n));
    bytes.push_back(cmd2);
    bytes.insert(bytes.end(), data.begin(), data.begin() + n);
    bytes.push_back(Checksum(bytes.data(), bytes.size()));
    return bytes;
}

uint8_t Checksum(const uint8_t* bytes, size_t count)
{
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

uint8_t ToBcd(int value)
{
    value = std::clamp(value, 0, 99);
    return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

int FromBcd(uint8_t bcd)
{
    const int high = bcd >> 4;
    const int low = bcd & 0x0F;
    if (high > 9 || low > 9)
        return -1;
    return high * 10 + low;
}

bool DecodeTime(const uint8_t* data, int& hours, int& minutes, int& seconds, int& frames)
{
    frames = FromBcd(data[0] & 0x3F);
    seconds = FromBcd(data[1] & 0x7F);
    minutes = FromBcd(data[2] & 0x7F);
    hours = FromBcd(data[3] & 0x3F);
    return frames >= 0 && seconds >= 0 && minutes >= 0 && hours >= 0;
}

std::array<uint8_t, 4> EncodeTime(int hours, int minutes, int seconds, int frames)
{
    return {ToBcd(frames), ToBcd(seconds), ToBcd(minutes), ToBcd(hours)};
}

// ------------------------------------------------------------------ parser

bool CBlockParser::CanStart(uint8_t byte) const
{
    const uint8_t group = byte >> 4;
    if (m_side == Side::Deck)
        return group == kSystemControl || group == kTransport || group == kPresetSelect || group == kSenseRequest;
    return group == kSystemReturn || group == kSenseReturn;
}

void CBlockParser::Feed(const uint8_t* bytes, size_t count)
{
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
}

CBlockParser::Step CBlockParser::Next(Block& out)
{
    // Skip what cannot begin a block.
    auto start = std::find_if(m_buffer.begin(), m_buffer.end(), [this](uint8_t b) { return CanStart(b); });
    m_skipped += static_cast<size_t>(start - m_buffer.begin());
    m_buffer.erase(m_buffer.begin(), start);
    if (m_buffer.empty())
        return Step::NeedMore;

    const size_t n = m_buffer[0] & 0x0F;
    const size_t length = 3 + n;
    if (m_buffer.size() < length)
        return Step::NeedMore;

    if (Checksum(m_buffer.data(), length - 1) != m_buffer[length - 1]) {
        m_buffer.erase(m_buffer.begin());
        ++m_skipped;
        return Step::BadChecksum;
    }
    out = Block{};
    out.group = m_buffer[0] >> 4;
    out.count = static_cast<uint8_t>(n);
    out.cmd2 = m_buffer[1];
    std::copy_n(m_buffer.begin() + 2, n, out.data.begin());
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(length));
    return Step::Block;
}

void CBlockParser::Clear()
{
    m_buffer.clear();
    m_skipped = 0;
}

} // namespace serdeck::ninepin
