#include "SimLine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace vtrsim {

using namespace serdeck;
using namespace serdeck::ninepin;

namespace {

// The protocol's longest gap between the bytes of one block.
constexpr auto kInterByteTimeout = std::chrono::milliseconds(10);

// Junk that can never begin a reply (CMD-1 of neither 1 nor 7).
constexpr uint8_t kJunk[] = {0x00, 0x55, 0xAA, 0xFF, 0xC3, 0x3C, 0x99, 0x66};

} // namespace

CSimLine::CSimLine()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error(std::string("no pseudo-terminal: ") + std::strerror(errno));
    char name[256] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0)
        throw std::runtime_error(std::string("no pseudo-terminal name: ") + std::strerror(errno));
    m_strPath = name;
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        throw std::runtime_error(std::string("cannot open ") + name + ": " + std::strerror(errno));
    // Raw from the start: no echo, no line editing, before any controller opens it.
    termios tio{};
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, B38400);
    cfsetospeed(&tio, B38400);
    tcsetattr(m_slave, TCSANOW, &tio);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

CSimLine::~CSimLine()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void CSimLine::Receive(CDeckResponder& deck, LineFaults& faults)
{
    uint8_t buffer[256];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        const auto now = Clock::now();
        if (m_parser.Buffered() > 0 && now - m_lastByte > kInterByteTimeout) {
            m_parser.Clear();
            if (!faults.bSilent)
                Queue(CDeckResponder::Nak(kNakTimeout), faults);
        }
        m_lastByte = now;
        m_parser.Feed(buffer, static_cast<size_t>(n));
    }
    Block block;
    for (CBlockParser::Step step; (step = m_parser.Next(block)) != CBlockParser::Step::NeedMore;) {
        if (faults.bSilent)
            continue;
        if (step == CBlockParser::Step::BadChecksum) {
            // The deck throws away the rest of what it holds.
            m_parser.Clear();
            Queue(CDeckResponder::Nak(kNakChecksum), faults);
            break;
        }
        for (const Block& unasked : deck.Preamble(block))
            Queue(unasked, faults);
        Queue(deck.Respond(block, Clock::now()), faults);
    }
}

void CSimLine::Queue(const Block& reply, LineFaults& faults)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < faults.nGarbage; ++i)
        bytes.push_back(kJunk[i % std::size(kJunk)]);
    faults.nGarbage = 0;
    auto encoded = reply.Encode();
    if (faults.bCorrupt) {
        encoded.back() ^= 0x5A;
        faults.bCorrupt = false;
    }
    if (faults.bPartial) {
        encoded.resize(std::max<size_t>(1, encoded.size() / 2));
        faults.bPartial = false;
    }
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    m_pending.push_back(Pending{Clock::now() + std::chrono::milliseconds(faults.nLatencyMs), std::move(bytes)});
}

void CSimLine::Service(const LineFaults& faults)
{
    const auto now = Clock::now();
    while (!m_pending.empty() && m_pending.front().due <= now) {
        Send(m_pending.front().bytes);
        m_pending.pop_front();
    }
    if (m_parser.Buffered() > 0 && now - m_lastByte > kInterByteTimeout) {
        m_parser.Clear();
        if (!faults.bSilent) {
            LineFaults none;
            Queue(CDeckResponder::Nak(kNakTimeout), none);
        }
    }
}

int CSimLine::NextDueMs() const
{
    const auto now = Clock::now();
    Clock::time_point next = Clock::time_point::max();
    if (!m_pending.empty())
        next = m_pending.front().due;
    if (m_parser.Buffered() > 0)
        next = std::min(next, m_lastByte + kInterByteTimeout + std::chrono::milliseconds(1));
    if (next == Clock::time_point::max())
        return -1;
    if (next <= now)
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

void CSimLine::Send(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            usleep(1000);
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

} // namespace vtrsim
