// The line to the virtual VTR: the deck's side of the protocol answers inside
// the library, over the same tape model as tools/vtrsim.
#pragma once

#include "link/Transport.h"
#include "protocol/NinePin.h"
#include "tape/DeckResponder.h"

#include <deque>

namespace serdeck {

class CLoopbackTransport final : public ITransport {
public:
    explicit CLoopbackTransport(const TapeConfig& config);

    bool Write(const uint8_t* bytes, size_t count, Clock::time_point deadline) override;
    int Read(uint8_t* buffer, size_t capacity, Clock::time_point deadline) override;
    void DiscardInput() override;

private:
    CDeckResponder m_deck;
    ninepin::CBlockParser m_parser{ninepin::CBlockParser::Side::Deck};
    std::deque<uint8_t> m_replies;
};

} // namespace serdeck
