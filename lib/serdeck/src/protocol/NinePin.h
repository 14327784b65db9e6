// The 9-pin (RS-422) deck protocol as both ends speak it: blocks of
// CMD-1/count, CMD-2, data and checksum, the commands this library uses and
// the bits of the replies. PROTOCOL.md describes the exchange.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace serdeck::ninepin {

// CMD-1: the upper nibble of a block's first byte.
enum Group : uint8_t {
    kSystemControl = 0x0, // controller -> deck
    kSystemReturn = 0x1,  // deck -> controller: ACK, NAK, device type
    kTransport = 0x2,     // controller -> deck
    kPresetSelect = 0x4,  // controller -> deck
    kSenseRequest = 0x6,  // controller -> deck
    kSenseReturn = 0x7,   // deck -> controller
};

constexpr size_t kMaxData = 15;
constexpr size_t kMaxBlock = 2 + kMaxData + 1;

// CMD-2 of the blocks this library sends and understands.
namespace cmd {
// group 0
constexpr uint8_t kLocalDisable = 0x0C;
constexpr uint8_t kDeviceTypeRequest = 0x11;
constexpr uint8_t kLocalEnable = 0x1D;
// group 1
constexpr uint8_t kAck = 0x01;
constexpr uint8_t kDeviceTypeReturn = 0x11;
constexpr uint8_t kNak = 0x12;
// group 2
constexpr uint8_t kStop = 0x00;
constexpr uint8_t kPlay = 0x01;
constexpr uint8_t kFastForward = 0x10;
constexpr uint8_t kJogForward = 0x11;
constexpr uint8_t kVarForward = 0x12;
constexpr uint8_t kShuttleForward = 0x13;
constexpr uint8_t kFrameStepForward = 0x14;
constexpr uint8_t kRewind = 0x20;
constexpr uint8_t kJogReverse = 0x21;
constexpr uint8_t kVarReverse = 0x22;
constexpr uint8_t kShuttleReverse = 0x23;
constexpr uint8_t kFrameStepReverse = 0x24;
constexpr uint8_t kCueUpWithData = 0x31;
// group 6
constexpr uint8_t kCurrentTimeSense = 0x0C;
constexpr uint8_t kStatusSense = 0x20;
// group 7
constexpr uint8_t kTimer1Data = 0x00;
constexpr uint8_t kTimer2Data = 0x01;
constexpr uint8_t kLtcTimeData = 0x04;
constexpr uint8_t kLtcUserBits = 0x05;
constexpr uint8_t kVitcTimeData = 0x06;
constexpr uint8_t kVitcUserBits = 0x07;
constexpr uint8_t kStatusData = 0x20;
} // namespace cmd

// Data of CURRENT TIME SENSE: which time to return.
constexpr uint8_t kTimeLtc = 0x01;
constexpr uint8_t kTimeVitc = 0x02;
constexpr uint8_t kTimeTimer1 = 0x04;
constexpr uint8_t kTimeTimer2 = 0x08;

// Bits of the NAK's data byte.
constexpr uint8_t kNakUndefined = 0x01;
constexpr uint8_t kNakChecksum = 0x04;
constexpr uint8_t kNakParity = 0x10;
constexpr uint8_t kNakOverrun = 0x20;
constexpr uint8_t kNakFraming = 0x40;
constexpr uint8_t kNakTimeout = 0x80;

// STATUS SENSE data: start byte in the upper nibble, byte count in the lower.
constexpr uint8_t StatusRequest(int start, int count) { return static_cast<uint8_t>((start << 4) | count); }
constexpr int kStatusBytes = 10; // bytes 0..9, what every deck has
constexpr int kFaultByte = 10;   // this library's extension, read only on HARD ERROR
constexpr int kStatusCapacity = 16;

namespace status {
// byte 0
constexpr uint8_t kLocal = 0x01;
constexpr uint8_t kHardError = 0x04;
constexpr uint8_t kCassetteOut = 0x20;
// byte 1
constexpr uint8_t kPlay = 0x01;
constexpr uint8_t kRecord = 0x02;
constexpr uint8_t kFastForward = 0x04;
constexpr uint8_t kRewind = 0x08;
constexpr uint8_t kEject = 0x10;
constexpr uint8_t kStop = 0x20;
constexpr uint8_t kStandby = 0x80;
// byte 2
constexpr uint8_t kCueUpComplete = 0x01;
constexpr uint8_t kStill = 0x02;
constexpr uint8_t kDirectionReverse = 0x04;
constexpr uint8_t kVar = 0x08;
constexpr uint8_t kJog = 0x10;
constexpr uint8_t kShuttle = 0x20;
constexpr uint8_t kServoLock = 0x80;
// byte 10 (kFaultByte): one bit per mechanical fault, in the order of the
// library's codes 13..19.
constexpr uint8_t kFaultFrontLoading = 0x01;
constexpr uint8_t kFaultLoading = 0x02;
constexpr uint8_t kFaultDrumCapstan = 0x04;
constexpr uint8_t kFaultReel = 0x08;
constexpr uint8_t kFaultTension = 0x10;
constexpr uint8_t kFaultFanMotor = 0x20;
constexpr uint8_t kFaultDew = 0x40;
} // namespace status

struct Block {
    uint8_t group = 0; // CMD-1
    uint8_t cmd2 = 0;
    uint8_t count = 0; // data bytes, 0..15
    std::array<uint8_t, kMaxData> data{};

    static Block Make(uint8_t group, uint8_t cmd2, std::initializer_list<uint8_t> bytes = {});
    bool Is(uint8_t g, uint8_t c) const { return group == g && cmd2 == c; }
    std::vector<uint8_t> Encode() const;
};

// The lower eight bits of the sum of the bytes.
uint8_t Checksum(const uint8_t* bytes, size_t count);

// Two decimal digits in one byte; FromBcd yields -1 for a nibble above 9.
uint8_t ToBcd(int value);
int FromBcd(uint8_t bcd);

// Time data of the sense returns: frames, seconds, minutes, hours, BCD, with
// the flag bits (drop frame, colour frame, field, binary groups) masked off.
// False when a digit is not decimal.
bool DecodeTime(const uint8_t* data, int& hours, int& minutes, int& seconds, int& frames);
std::array<uint8_t, 4> EncodeTime(int hours, int minutes, int seconds, int frames);

// Whether a sense return carries time data: 74 00 (timer 1), 74 01 (timer 2),
// 74 04 (LTC), 74 06 (VITC), and their 78 forms (the same time followed by
// its user bits). User bits alone (74 05, 74 07) are no time code, however
// much they look like one.
bool IsTimeData(const Block& block);

// The deck's answer to DEVICE TYPE REQUEST (12 11 + two bytes), and what it
// tells about the deck.
struct DeviceType {
    uint8_t nHigh = 0;
    uint8_t nLow = 0;
};
// The family byte this library's own decks (vtrsim, the virtual VTR) answer
// with; only they have the mechanical fault byte (status byte 10).
constexpr uint8_t kOwnDeckFamily = 0xF0;
bool HasFaultByte(const DeviceType& type);
// The model family of a device type for people: "Sony BVW-75 (525 lines)", or
// "unknown deck (device type 12 34)".
std::string FamilyName(const DeviceType& type);

// Splits a byte stream into blocks. Bytes that cannot start a block from the
// other side are skipped; a block whose checksum does not add up is reported
// and its first byte dropped, so that a real block hidden behind garbage is
// still found.
class CBlockParser {
public:
    enum class Side {
        Deck,       // parses what a controller sends (groups 0, 2, 4, 6)
        Controller, // parses what a deck sends (groups 1, 7)
    };
    enum class Step { NeedMore, Block, BadChecksum };

    explicit CBlockParser(Side side) : m_side(side) {}

    void Feed(const uint8_t* bytes, size_t count);
    Step Next(Block& out);
    // Bytes held towards a block not complete yet.
    size_t Buffered() const { return m_buffer.size(); }
    // Bytes skipped as garbage since the last Clear.
    size_t Skipped() const { return m_skipped; }
    void Clear();

private:
    bool CanStart(uint8_t byte) const;

    Side m_side;
    std::vector<uint8_t> m_buffer;
    size_t m_skipped = 0;
};

} // namespace serdeck::ninepin
