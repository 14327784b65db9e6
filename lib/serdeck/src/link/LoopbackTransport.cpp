/*
 * Links the deck link to a simulated deck in the same process. Write parses the controller's bytes
 * into blocks, has the responder answer each one at once, and queues the encoded replies; Read
 * hands those bytes back out. A block with a bad checksum is answered with a checksum NAK.
 */
#include "link/LoopbackTransport.h"

#include <algorithm>
#include <thread>

namespace serdeck {

using namespace ninepin;

CLoopbackTransport::CLoopbackTransport(const TapeConfig& config) : m_deck(config, Clock::now())
{
    // The virtual deck's video output is wired to the board's `tape` input.
    m_deck.EnablePublishing(tapeshare::DefaultPath());
}

bool CLoopbackTransport::Write(const uint8_t* bytes, size_t count, Clock::time_point)
{
    m_parser.Feed(bytes, count);
    Block block;
    for (;;) {
        const auto step = m_parser.Next(block);
        if (step == CBlockParser::Step::NeedMore)
            break;
        // Every whole block is answered within the same Write, so its reply is queued before the
        // link starts reading.
        const Block reply =
            step == CBlockParser::Step::Block ? m_deck.Respond(block, Clock::now()) : CDeckResponder::Nak(kNakChecksum);
        const auto encoded = reply.Encode();
        m_replies.insert(m_replies.end(), encoded.begin(), encoded.end());
    }
    return true;
}

int CLoopbackTransport::Read(uint8_t* buffer, size_t capacity, Clock::time_point deadline)
{
    if (m_replies.empty()) {
        // Nothing more will come: behave like a quiet line.
        std::this_thread::sleep_until(deadline);
        return 0;
    }
    // Hands out at most capacity bytes; the rest stays queued for the next Read.
    const size_t n = std::min(capacity, m_replies.size());
    std::copy_n(m_replies.begin(), n, buffer);
    m_replies.erase(m_replies.begin(), m_replies.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<int>(n);
}

void CLoopbackTransport::DiscardInput() { m_replies.clear(); }

} // namespace serdeck
