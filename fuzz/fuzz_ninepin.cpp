// libFuzzer target: the 9-pin line as a byte stream. The first byte picks the
// side (bit 0: the deck's replies as the library's link reads them, else the
// controller's blocks as the virtual VTR and vtrsim read them) and the size of
// the pieces the bytes arrive in (bits 1..4), as a serial port delivers them.
// Every block the parser yields goes on to what the receiving side does with
// it: the reply decoders, or the virtual deck's answer.
#include "link/DeckLink.h"
#include "protocol/NinePin.h"
#include "tape/DeckResponder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace serdeck;
using namespace serdeck::ninepin;

namespace {

// What the link does with a reply it accepted.
void DecodeReply(const Block& block)
{
    if (block.Is(kSystemReturn, cmd::kDeviceTypeReturn) && block.count >= 2) {
        const DeviceType type{block.data[0], block.data[1]};
        if (FamilyName(type).empty())
            std::abort();
        HasFaultByte(type);
    }
    if (block.group == kSenseReturn && block.cmd2 == cmd::kStatusData) {
        std::array<uint8_t, kStatusCapacity> status{};
        std::copy_n(block.data.begin(), std::min<size_t>(block.count, status.size()), status.begin());
        StatusOfBytes(status, false);
        StatusOfBytes(status, true);
    }
    if (IsTimeData(block)) {
        int h = 0;
        int m = 0;
        int s = 0;
        int f = 0;
        // Masked BCD: hours and frames up to 39, minutes and seconds up to 79.
        if (DecodeTime(block.data.data(), h, m, s, f)
            && (h < 0 || h > 39 || m < 0 || m > 79 || s < 0 || s > 79 || f < 0 || f > 39 || TimeKey(h, m, s, f) < 0))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool bReplies = (data[0] & 1) != 0;
    const size_t nPiece = 1 + ((data[0] >> 1) & 0x0F);
    CBlockParser parser(bReplies ? CBlockParser::Side::Controller : CBlockParser::Side::Deck);
    // A fixed clock: the same input gives the same answers.
    Clock::time_point now{};
    CDeckResponder deck(TapeConfig{}, now);

    for (size_t nAt = 1; nAt < size; nAt += nPiece) {
        parser.Feed(data + nAt, std::min(nPiece, size - nAt));
        Block block;
        for (CBlockParser::Step step; (step = parser.Next(block)) != CBlockParser::Step::NeedMore;) {
            if (step == CBlockParser::Step::BadChecksum)
                continue;
            if (block.count > kMaxData || block.group > 0x0F)
                std::abort();
            if (bReplies) {
                DecodeReply(block);
                continue;
            }
            now += std::chrono::milliseconds(10);
            for (const Block& unasked : deck.Preamble(block))
                unasked.Encode();
            const Block reply = deck.Respond(block, now);
            if (reply.Encode().size() != 3u + reply.count)
                std::abort();
        }
        // Nothing is held beyond one block's worth plus the piece just fed.
        if (parser.Buffered() > kMaxBlock + nPiece)
            std::abort();
    }
    return 0;
}
