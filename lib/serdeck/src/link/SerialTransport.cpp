#include "link/SerialTransport.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace serdeck {

namespace {

// What is left of the time to the deadline, for ppoll.
timespec Remaining(Clock::time_point deadline)
{
    const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

bool Configure(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | PARENB | PARODD | CLOCAL | CREAD;
    // A byte with a parity or framing error is dropped; the block it belonged
    // to then fails its length or checksum.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | PARMRK);
    tio.c_iflag |= INPCK | IGNPAR | IGNBRK;
    // With O_NONBLOCK, VMIN 1 makes an empty line read as EAGAIN, so that a
    // read of 0 bytes means the line hung up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B38400);
    cfsetospeed(&tio, B38400);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        // A pseudo-terminal (vtrsim) carries bytes, not bits, and may refuse
        // parity; what it carries is the same without.
        if (errno != EINVAL)
            return false;
        tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
        tio.c_iflag &= ~static_cast<tcflag_t>(INPCK);
        if (tcsetattr(fd, TCSANOW, &tio) != 0)
            return false;
    }
    tcflush(fd, TCIOFLUSH);
    return true;
}

} // namespace

std::string OpenErrorText(const std::string& strPath, int nError)
{
    if (nError != EACCES && nError != EPERM)
        return std::string(std::strerror(nError)) + ".";
    std::string strGroup;
    struct stat st {};
    if (::stat(strPath.c_str(), &st) == 0) {
        std::vector<char> buffer(4096);
        group entry{};
        group* pFound = nullptr;
        if (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &pFound) == 0 && pFound)
            strGroup = pFound->gr_name;
        else
            strGroup = std::to_string(st.st_gid);
    }
    if (strGroup.empty() || strGroup == "root")
        return "permission denied. You may not use this device; ask the administrator for access to it.";
    return "permission denied. Only members of the group \"" + strGroup
           + "\" may use this device: add your user to it (sudo usermod -aG " + strGroup
           + " $USER), then log out and in again.";
}

namespace {

// USB adapters hold received bytes until their latency timer runs out (16 ms
// by default on FTDI chips); the low-latency flag asks the driver to hand
// them over at once. Ports that do not know it are used as they are.
void AskForLowLatency(int fd)
{
    serial_struct serial{};
    if (ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &serial);
}

} // namespace

std::unique_ptr<CSerialTransport> CSerialTransport::Open(const std::string& strPath, std::string& strError)
{
    const int fd = ::open(strPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        strError = OpenErrorText(strPath, errno);
        return nullptr;
    }
    std::unique_ptr<CSerialTransport> port(new CSerialTransport(fd));
    if (!isatty(fd)) {
        strError = "not a serial port.";
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        strError = errno == EWOULDBLOCK ? "in use by another program." : std::string(std::strerror(errno)) + ".";
        return nullptr;
    }
    port->m_bExclusive = ioctl(fd, TIOCEXCL) == 0;
    if (!Configure(fd)) {
        strError = std::string(std::strerror(errno)) + ".";
        return nullptr;
    }
    AskForLowLatency(fd);
    return port;
}

CSerialTransport::~CSerialTransport()
{
    if (m_fd >= 0) {
        if (m_bExclusive)
            ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
    }
}

bool CSerialTransport::Write(const uint8_t* bytes, size_t count, Clock::time_point deadline)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd pfd{m_fd, POLLOUT, 0};
        const timespec left = Remaining(deadline);
        if (left.tv_sec == 0 && left.tv_nsec == 0)
            return false;
        if (ppoll(&pfd, 1, &left, nullptr) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

int CSerialTransport::Read(uint8_t* buffer, size_t capacity, Clock::time_point deadline)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, capacity);
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return -1; // hang-up (EOF, EIO)
        pollfd pfd{m_fd, POLLIN, 0};
        const timespec left = Remaining(deadline);
        if (left.tv_sec == 0 && left.tv_nsec == 0)
            return 0;
        const int rc = ppoll(&pfd, 1, &left, nullptr);
        if (rc == 0)
            return 0;
        if (rc < 0 && errno != EINTR)
            return -1;
        if (rc > 0 && !(pfd.revents & POLLIN) && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return -1;
    }
}

void CSerialTransport::DiscardInput() { tcflush(m_fd, TCIFLUSH); }

} // namespace serdeck
