// The deck's side of the 9-pin protocol over the tape model: one command
// block in, one reply block out. Serves the virtual VTR inside the library
// and tools/vtrsim, so both behave alike. Faults a test can ask for are
// switched in DeckFaults; faults of the line itself (silence, latency,
// damaged replies) belong to whoever carries the bytes.
#pragma once

#include "protocol/NinePin.h"
#include "tape/TapeModel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace serdeck {

struct DeckFaults {
    bool bLocal = false;    // the deck's REMOTE/LOCAL switch is at LOCAL
    bool bNoTape = false;   // no cassette
    bool bNotFound = false; // cue-ups cannot find their time code
    bool bNoLtc = false;    // no LTC reader: LTC requests are NAKed "undefined"
    uint8_t nFaultBits = 0; // ninepin::status::kFault* bits
    // A deck of another make: answers DEVICE TYPE REQUEST with these two
    // bytes ((high << 8) | low; -1: this library's own family and rate).
    int nDeviceType = -1;
    // Sends the user bits of the time asked for (74 05 / 74 07) ahead of
    // every time-data reply, as some decks do unasked.
    bool bUserBits = false;
    // A deck whose tape is unthreaded: a motion command given while it
    // stands stopped shows STOP for this long before the tape moves.
    double dThreadingSeconds = 0.0;
    // NAK the next blocks with these bits instead of answering them: how many
    // (-1: every one) and which command only ((group << 8) | cmd2, -1: any).
    uint8_t nNakBits = 0;
    int nNakCount = 0;
    int nNakCommand = -1;
};

class CDeckResponder {
public:
    CDeckResponder(const TapeConfig& config, Clock::time_point now);

    // The reply to a command block received whole at `now`.
    ninepin::Block Respond(const ninepin::Block& command, Clock::time_point now);
    // Blocks a deck sends unasked ahead of that reply (user bits).
    std::vector<ninepin::Block> Preamble(const ninepin::Block& command) const;
    // The status bytes (0..15) the deck shows at `now`.
    std::array<uint8_t, ninepin::kStatusCapacity> Status(Clock::time_point now);

    static ninepin::Block Ack();
    static ninepin::Block Nak(uint8_t nBits);
    // Shuttle speed of a 9-pin speed byte: 10^(N/32 - 2) times play speed, 0 still.
    static double SpeedOfData(uint8_t nData);

    CTapeModel& Tape() { return m_tape; }
    DeckFaults& Faults() { return m_faults; }

    // From now on the tape's motion goes to the shared tape file at a path
    // (tapeshare::DefaultPath() for the one the board reads), after every
    // command and status request and whenever Publish is called. The tape is
    // marked as gone when the responder ends.
    void EnablePublishing(const std::string& strPath);
    // Brings the tape up to `now` and publishes its motion if it changed.
    void Publish(Clock::time_point now);

private:
    ninepin::Block Answer(const ninepin::Block& command, Clock::time_point now);
    ninepin::Block Transport(const ninepin::Block& command, Clock::time_point now);
    ninepin::Block TimeData(uint8_t nWhich);

    void PublishNow();
    // Carries out a command that waited for the tape to thread once its time
    // has come.
    void Settle(Clock::time_point now);

    // A motion command waiting for the tape to thread: applied at m_threaded.
    std::function<void(Clock::time_point)> m_pendingMotion;
    Clock::time_point m_threaded{};

    CTapeModel m_tape;
    DeckFaults m_faults;
    std::unique_ptr<tapeshare::CTapePublisher> m_pPublisher;
};

} // namespace serdeck
