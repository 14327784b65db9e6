// A deck on a serial port: 38400 bit/s, 8 data bits, odd parity, 1 stop bit,
// raw, no flow control. The port is held exclusively (TIOCEXCL and flock), so
// no other program or instance talks over the same line.
#pragma once

#include "link/Transport.h"

#include <memory>
#include <string>

namespace serdeck {

// Why a device cannot be opened (errno nError), as the end of a sentence for
// the user. A device the user may not use names the usual remedy: joining
// the group that owns it.
std::string OpenErrorText(const std::string& strPath, int nError);

class CSerialTransport final : public ITransport {
public:
    // Opens and configures the device; nullptr with strError saying why.
    static std::unique_ptr<CSerialTransport> Open(const std::string& strPath, std::string& strError);
    ~CSerialTransport() override;

    CSerialTransport(const CSerialTransport&) = delete;
    CSerialTransport& operator=(const CSerialTransport&) = delete;

    bool Write(const uint8_t* bytes, size_t count, Clock::time_point deadline) override;
    int Read(uint8_t* buffer, size_t capacity, Clock::time_point deadline) override;
    void DiscardInput() override;

private:
    explicit CSerialTransport(int fd) : m_fd(fd) {}

    int m_fd;
    bool m_bExclusive = false; // this open set TIOCEXCL, so it clears it
};

} // namespace serdeck
