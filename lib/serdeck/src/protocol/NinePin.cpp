/*
 * Encodes and parses 9-pin blocks: a first byte with the group in its upper nibble and the data
 * count in its lower, then CMD-2, the data and a checksum of everything before it. Make and Encode
 * build outgoing bytes; CBlockParser collects incoming bytes through Feed and hands out one block
 * per Next call. The rest converts BCD time fields and names a deck from its device type.
 */
#include "protocol/NinePin.h"

#include <algorithm>

namespace serdeck::ninepin {

// The group is cut to four bits to fit its nibble, and bytes past kMaxData are dropped, so count
// never exceeds 15.
Block Block::Make(uint8_t group, uint8_t cmd2, std::initializer_list<uint8_t> bytes)
{
    Block block;
    block.group = group & 0x0F;
    block.cmd2 = cmd2;
    block.count = static_cast<uint8_t>(std::min(bytes.size(), kMaxData));
    std::copy_n(bytes.begin(), block.count, block.data.begin());
    return block;
}

// For group 2, CMD-2 0x01 and no data this yields 20 01 21, the last byte being 0x20 + 0x01.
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

// The sum is kept in an unsigned int and only its low byte returned: 0x80 + 0x90 gives 0x10.
uint8_t Checksum(const uint8_t* bytes, size_t count)
{
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

// Values outside 0..99 are clamped first: 59 gives 0x59, 123 gives 0x99, -4 gives 0x00.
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

// Needs four readable bytes. Bytes 0x24 0x59 0x59 0x23 decode to 23:59:59:24; all four outputs are
// written even when the result is false.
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

void CBlockParser::Feed(const uint8_t* bytes, size_t count) { m_buffer.insert(m_buffer.end(), bytes, bytes + count); }

CBlockParser::Step CBlockParser::Next(Block& out)
{
    // Skip what cannot begin a block.
    auto start = std::find_if(m_buffer.begin(), m_buffer.end(), [this](uint8_t b) { return CanStart(b); });
    m_skipped += static_cast<size_t>(start - m_buffer.begin());
    m_buffer.erase(m_buffer.begin(), start);
    if (m_buffer.empty())
        return Step::NeedMore;

    // The count nibble fixes the length: a first byte 0x74 means 4 data bytes and 7 bytes in all.
    const size_t n = m_buffer[0] & 0x0F;
    const size_t length = 3 + n;
    if (m_buffer.size() < length)
        return Step::NeedMore;

    if (Checksum(m_buffer.data(), length - 1) != m_buffer[length - 1]) {
        // Only the first byte goes, so the next call rescans from the second byte and can find a
        // block that started inside the rejected one.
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

namespace serdeck::ninepin {

// Time returns carry 4 data bytes, or 8 when user bits follow; any other count is rejected even
// with a matching CMD-2.
bool IsTimeData(const Block& block)
{
    if (block.group != kSenseReturn || (block.count != 4 && block.count != 8))
        return false;
    switch (block.cmd2) {
    case cmd::kTimer1Data:
    case cmd::kTimer2Data:
    case cmd::kLtcTimeData:
    case cmd::kVitcTimeData:
        return true;
    default:
        return false;
    }
}

bool HasFaultByte(const DeviceType& type)
{
    // The high byte must match exactly, line-standard bit included, unlike the table lookup in
    // FamilyName.
    return type.nHigh == kOwnDeckFamily && (type.nLow == 0x30 || type.nLow == 0x25);
}

namespace {

struct KnownModel {
    uint8_t nHigh; // the line-standard bit (0x01) masked off
    uint8_t nLow;
    const char* pszName;
};

// Public facts: the device types Sony's broadcast decks answer with. The low
// bit of the first byte tells 625-line (PAL) from 525-line (NTSC) machines.
constexpr KnownModel kKnownModels[] = {
    {0x10, 0x00, "Sony BVU-800"},  {0x20, 0x10, "Sony BVW-35"},   {0x20, 0x21, "Sony BVW-65"},
    {0x20, 0x22, "Sony BVW-95"},   {0x20, 0x23, "Sony BVW-96"},   {0x20, 0x24, "Sony BVW-70"},
    {0x20, 0x25, "Sony BVW-75"},   {0x20, 0x46, "Sony BVW-D75"},  {0x20, 0x47, "Sony BVW-9000"},
    {0x20, 0x40, "Sony PVW-2600"}, {0x20, 0x41, "Sony PVW-2800"}, {0x30, 0x10, "Sony DVR-2000"},
    {0x30, 0x11, "Sony DVR-2100"},
};

// Two uppercase hex digits per byte with a space between: {0xAB, 0x05} gives "AB 05".
std::string Hex(const DeviceType& type)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : {type.nHigh, type.nLow}) {
        if (!text.empty())
            text += ' ';
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

} // namespace

std::string FamilyName(const DeviceType& type)
{
    if (HasFaultByte(type))
        return std::string("Pelmora simulated VTR (") + (type.nLow == 0x25 ? "625" : "525") + " lines)";
    // The table is searched with bit 0 of the high byte cleared, and that bit then picks the line
    // count: {0x21, 0x25} matches the entry {0x20, 0x25} and gets " (625 lines)".
    for (const KnownModel& model : kKnownModels) {
        if (model.nHigh == (type.nHigh & 0xFE) && model.nLow == type.nLow) {
            const bool b625 = (type.nHigh & 0x01) != 0;
            return std::string(model.pszName) + (b625 ? " (625 lines)" : " (525 lines)");
        }
    }
    return "unknown deck (device type " + Hex(type) + ")";
}

} // namespace serdeck::ninepin
