// The 9-pin block codec: encoding, checksums, BCD time data, and the parser's
// handling of garbage, damaged and split blocks.
#include "protocol/NinePin.h"

#include <gtest/gtest.h>

using namespace serdeck::ninepin;

TEST(NinePinBlock, EncodesCountInCmd1AndAppendsTheChecksum)
{
    // CUE UP WITH DATA 01:02:03:04, as the protocol summaries show it.
    const auto bytes = Block::Make(kTransport, cmd::kCueUpWithData, {0x04, 0x03, 0x02, 0x01}).Encode();
    const std::vector<uint8_t> expected = {0x24, 0x31, 0x04, 0x03, 0x02, 0x01, 0x24 + 0x31 + 0x04 + 0x03 + 0x02 + 0x01};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(Block::Make(kSenseRequest, cmd::kStatusSense, {0x0A}).Encode(),
              (std::vector<uint8_t>{0x61, 0x20, 0x0A, 0x8B}));
    EXPECT_EQ(Block::Make(kSystemReturn, cmd::kAck).Encode(), (std::vector<uint8_t>{0x10, 0x01, 0x11}));
}

TEST(NinePinBlock, ChecksumKeepsTheLowEightBits)
{
    const uint8_t bytes[] = {0xF0, 0x20, 0x30};
    EXPECT_EQ(Checksum(bytes, 3), 0x40);
}

TEST(NinePinTime, BcdRoundTripsAndRejectsNonDecimalDigits)
{
    for (int v : {0, 7, 10, 29, 59, 99})
        EXPECT_EQ(FromBcd(ToBcd(v)), v);
    EXPECT_EQ(FromBcd(0x1A), -1);
    EXPECT_EQ(FromBcd(0xA1), -1);
}

TEST(NinePinTime, DecodeMasksFlagBitsAndKeepsFieldOrder)
{
    // frames (bit 6 drop frame, bit 7 colour frame), seconds (bit 7 field),
    // minutes and hours (binary group flags).
    const uint8_t data[] = {0x17 | 0xC0, 0x23 | 0x80, 0x45 | 0x80, 0x01 | 0xC0};
    int h = -1, m = -1, s = -1, f = -1;
    ASSERT_TRUE(DecodeTime(data, h, m, s, f));
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 45);
    EXPECT_EQ(s, 23);
    EXPECT_EQ(f, 17);

    const auto encoded = EncodeTime(1, 45, 23, 17);
    EXPECT_EQ(encoded, (std::array<uint8_t, 4>{0x17, 0x23, 0x45, 0x01}));

    const uint8_t bad[] = {0x1F, 0x00, 0x00, 0x00};
    EXPECT_FALSE(DecodeTime(bad, h, m, s, f));
}

namespace {

std::vector<Block> ParseAll(CBlockParser& parser, int* badChecksums = nullptr)
{
    std::vector<Block> blocks;
    Block block;
    for (CBlockParser::Step step; (step = parser.Next(block)) != CBlockParser::Step::NeedMore;) {
        if (step == CBlockParser::Step::Block)
            blocks.push_back(block);
        else if (badChecksums)
            ++*badChecksums;
    }
    return blocks;
}

} // namespace

TEST(NinePinParser, FindsARealReplyBehindGarbageThatLooksLikeABlockStart)
{
    CBlockParser parser(CBlockParser::Side::Controller);
    // 0x12 looks like a return block of two data bytes; its "checksum" is
    // wrong, so the parser slides on and finds the ACK.
    const std::vector<uint8_t> bytes = {0x55, 0x12, 0xAB, 0xCD, 0x10, 0x01, 0x11};
    parser.Feed(bytes.data(), bytes.size());
    int bad = 0;
    const auto blocks = ParseAll(parser, &bad);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].Is(kSystemReturn, cmd::kAck));
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(parser.Buffered(), 0u);
}

TEST(NinePinParser, WaitsForTheRestOfASplitBlock)
{
    CBlockParser parser(CBlockParser::Side::Controller);
    const auto bytes = Block::Make(kSenseReturn, cmd::kLtcTimeData, {0x01, 0x02, 0x03, 0x04}).Encode();
    parser.Feed(bytes.data(), 3);
    EXPECT_TRUE(ParseAll(parser).empty());
    EXPECT_EQ(parser.Buffered(), 3u);
    parser.Feed(bytes.data() + 3, bytes.size() - 3);
    const auto blocks = ParseAll(parser);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].count, 4);
    EXPECT_EQ(blocks[0].data[3], 0x04);
}

TEST(NinePinParser, EachSideAcceptsOnlyTheOtherSidesGroups)
{
    const auto play = Block::Make(kTransport, cmd::kPlay).Encode();
    const auto ack = Block::Make(kSystemReturn, cmd::kAck).Encode();

    CBlockParser deck(CBlockParser::Side::Deck);
    deck.Feed(ack.data(), ack.size());
    deck.Feed(play.data(), play.size());
    auto blocks = ParseAll(deck);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].Is(kTransport, cmd::kPlay));

    CBlockParser controller(CBlockParser::Side::Controller);
    controller.Feed(play.data(), play.size());
    controller.Feed(ack.data(), ack.size());
    blocks = ParseAll(controller);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].Is(kSystemReturn, cmd::kAck));
}

TEST(NinePinParser, RandomBytesNeverCrashOrYieldAnOverlongBlock)
{
    CBlockParser parser(CBlockParser::Side::Controller);
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        uint8_t chunk[7];
        for (auto& b : chunk) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }
        parser.Feed(chunk, sizeof chunk);
        for (const auto& block : ParseAll(parser))
            EXPECT_LE(block.count, kMaxData);
        EXPECT_LE(parser.Buffered(), kMaxBlock);
    }
}

TEST(NinePinTime, OnlyTimeDataRepliesCountAsTimeCode)
{
    struct Case {
        uint8_t cmd2;
        uint8_t count;
        bool time;
    };
    // 74 xx: four bytes; 78 xx: the time followed by its user bits.
    for (const Case c :
         {Case{cmd::kTimer1Data, 4, true}, Case{cmd::kTimer2Data, 4, true}, Case{cmd::kLtcTimeData, 4, true},
          Case{cmd::kVitcTimeData, 4, true}, Case{cmd::kLtcTimeData, 8, true}, Case{cmd::kVitcTimeData, 8, true},
          Case{cmd::kTimer1Data, 8, true}, Case{cmd::kLtcUserBits, 4, false}, Case{cmd::kVitcUserBits, 4, false},
          Case{cmd::kLtcUserBits, 8, false}, Case{cmd::kStatusData, 4, false}, Case{cmd::kLtcTimeData, 3, false}}) {
        Block block;
        block.group = kSenseReturn;
        block.cmd2 = c.cmd2;
        block.count = c.count;
        EXPECT_EQ(IsTimeData(block), c.time) << std::hex << int(c.cmd2) << " count " << int(c.count);
    }
    Block ack = Block::Make(kSystemReturn, cmd::kLtcTimeData, {1, 2, 3, 4});
    EXPECT_FALSE(IsTimeData(ack)) << "group 1 is no sense return";
}

TEST(NinePinDeviceType, NamesKnownFamiliesAndOnlyOwnDecksHaveTheFaultByte)
{
    struct Case {
        uint8_t high, low;
        const char* family;
        bool faultByte;
    };
    for (const Case c :
         {Case{0x20, 0x25, "Sony BVW-75 (525 lines)", false}, Case{0x21, 0x25, "Sony BVW-75 (625 lines)", false},
          Case{0x10, 0x00, "Sony BVU-800 (525 lines)", false}, Case{0x31, 0x11, "Sony DVR-2100 (625 lines)", false},
          Case{0xF0, 0x30, "Pelmora simulated VTR (525 lines)", true},
          Case{0xF0, 0x25, "Pelmora simulated VTR (625 lines)", true},
          Case{0xF0, 0x1A, "unknown deck (device type F0 1A)", false},
          Case{0x12, 0x34, "unknown deck (device type 12 34)", false}}) {
        const DeviceType type{c.high, c.low};
        EXPECT_EQ(FamilyName(type), c.family);
        EXPECT_EQ(HasFaultByte(type), c.faultByte) << c.family;
    }
}
