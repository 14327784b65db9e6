// The simulated deck's end of the line: a pseudo-terminal whose other end a
// controller opens as its serial port, and the faults of the line itself.
#pragma once

#include "protocol/NinePin.h"
#include "tape/DeckResponder.h"

#include <deque>
#include <string>
#include <vector>

namespace vtrsim {

using serdeck::Clock;

struct LineFaults {
    bool bSilent = false;  // neither answers nor acts (cable pulled)
    int nLatencyMs = 0;    // every reply this late
    int nGarbage = 0;      // junk bytes ahead of the next reply
    bool bCorrupt = false; // the next reply with a wrong checksum
    bool bPartial = false; // the next reply cut short
};

class CSimLine {
public:
    // Opens a pseudo-terminal in raw mode; the path of its terminal side is
    // Path(). Throws std::runtime_error when the system has none.
    CSimLine();
    ~CSimLine();

    CSimLine(const CSimLine&) = delete;
    CSimLine& operator=(const CSimLine&) = delete;

    const std::string& Path() const { return m_strPath; }
    int Fd() const { return m_master; }

    // Reads what the controller sent and answers each whole block through
    // the deck, after the line's faults.
    void Receive(serdeck::CDeckResponder& deck, LineFaults& faults);
    // Writes replies whose time has come; drops a block left incomplete for
    // longer than the protocol allows (NAK "time-out").
    void Service(const LineFaults& faults);
    // Milliseconds until Service has something to do; -1 for nothing.
    int NextDueMs() const;

private:
    struct Pending {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
    };

    void Queue(const serdeck::ninepin::Block& reply, LineFaults& faults);
    void Send(const std::vector<uint8_t>& bytes);

    int m_master = -1;
    int m_slave = -1; // held open so the terminal keeps its settings between controllers
    std::string m_strPath;
    serdeck::ninepin::CBlockParser m_parser{serdeck::ninepin::CBlockParser::Side::Deck};
    Clock::time_point m_lastByte{};
    std::deque<Pending> m_pending;
};

} // namespace vtrsim
