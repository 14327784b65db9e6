/*
 * Shares one tape's motion between processes through a memory-mapped file of kFileSize bytes
 * holding a single Record. A publisher creates and sizes the file, then writes whole records under
 * an exclusive flock and a sequence number that is odd while the write runs; readers map it
 * read-only and copy the fields until the sequence is the same even value before and after. The
 * motion is an anchor frame, anchor time and speed, so FrameOfPicture computes a frame for any
 * moment without new writes.
 */
#include "TapeShare.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serdeck::tapeshare {

namespace {

constexpr uint32_t kMagic = 0x50415054; // "TPAP" read as bytes: 'T' 'P' 'A' 'P'
constexpr uint32_t kVersion = 1;
constexpr size_t kFileSize = 4096;

// The shared record. Every field is a lock-free atomic, so neither side ever
// reads a torn value; the sequence number (odd while a write is under way)
// makes the whole record consistent. Doubles travel as their IEEE bits.
struct Record {
    std::atomic<uint32_t> magic;
    std::atomic<uint32_t> version;
    std::atomic<uint32_t> sequence;
    std::atomic<uint32_t> present;
    std::atomic<uint64_t> token; // publisher: process id << 32 | serial
    std::atomic<int64_t> mode;
    std::atomic<int64_t> fps;
    std::atomic<int64_t> startTimecode;
    std::atomic<int64_t> lengthFrames;
    std::atomic<int64_t> anchorNs;
    std::atomic<uint64_t> anchorFrame;
    std::atomic<uint64_t> speed;
    std::atomic<uint64_t> lowFrame;
    std::atomic<uint64_t> highFrame;
};
// A non-lock-free atomic would rely on a lock kept outside the shared record, which other
// processes could not see.
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the record is shared between processes");
static_assert(sizeof(Record) <= 128);

std::atomic<uint32_t> g_nSerial{0};

uint64_t Bits(double d) { return std::bit_cast<uint64_t>(d); }
double Double(uint64_t n) { return std::bit_cast<double>(n); }

// Serialises writers of every process (the seqlock has one writer at a time).
class CFileLock {
public:
    // Retries only when a signal interrupts flock. The lock belongs to the open file, so separate
    // opens, even within one process, also exclude each other.
    explicit CFileLock(int fd) : m_fd(fd)
    {
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~CFileLock() { ::flock(m_fd, LOCK_UN); }

private:
    int m_fd;
};

} // namespace

// With nFps 25, a source period of 1/25 s, anchor frame 100, speed 1 and nOriginNs one second
// after nAnchorNs, origin is 25 and picture 10 lands on 100 + 25 + 10 = 135. At speed 0 the anchor
// is used without the dLowFrame/dHighFrame clamp; any rate but 25 counts 30000/1001.
int64_t TapeMotion::FrameOfPicture(int64_t nOriginNs, int64_t n, int64_t nPeriodNum, int64_t nPeriodDen) const
{
    if (nLengthFrames <= 0)
        return 0;
    long double x = dAnchorFrame;
    if (dSpeed != 0.0) {
        const int64_t nRateNum = nFps == 25 ? 25 : 30000;
        const int64_t nRateDen = nFps == 25 ? 1 : 1001;
        // Tape frames per picture: exactly 1 for a source at the tape's rate.
        const long double step = static_cast<long double>(nRateNum * nPeriodNum) / (nRateDen * nPeriodDen);
        const long double origin = static_cast<long double>(nOriginNs - nAnchorNs) * nRateNum / (nRateDen * 1e9L);
        x += static_cast<long double>(dSpeed) * (origin + step * n);
        x = std::clamp<long double>(x, dLowFrame, dHighFrame);
    }
    // A whole frame even when the position sits a rounding error below it,
    // as the deck counts.
    const auto nFrame = static_cast<int64_t>(std::floor(x + 1e-6L));
    // The result always lies in 0..nLengthFrames-1, even when the anchor itself lies outside.
    return std::clamp<int64_t>(nFrame, 0, nLengthFrames - 1);
}

// A day counts nominal frames, 30 per second for every rate but 25, and the double modulo wraps
// negatives: at 25 fps, start 0 and frame -1 give 2159999.
int64_t TapeMotion::TimecodeOfFrame(int64_t nFrame) const
{
    const int64_t nDay = int64_t{24} * 3600 * (nFps == 25 ? 25 : 30);
    return ((nStartTimecode + nFrame) % nDay + nDay) % nDay;
}

// The variable named by kPathVariable wins, then the XDG runtime directory; the /tmp fallback
// carries the user id so users do not share a file.
std::string DefaultPath()
{
    if (const char* path = std::getenv(kPathVariable); path && *path)
        return path;
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return std::string(dir) + "/pelmora-tape";
    return "/tmp/pelmora-tape-" + std::to_string(::getuid());
}

CTapePublisher::CTapePublisher(std::string strPath) : m_strPath(std::move(strPath))
{
    m_nToken = (static_cast<uint64_t>(::getpid()) << 32) | g_nSerial.fetch_add(1);
}

CTapePublisher::~CTapePublisher()
{
    if (m_pMap) {
        auto* r = static_cast<Record*>(m_pMap);
        CFileLock lock(m_fd);
        // Only the publisher whose token is in the record marks the tape gone; if another
        // publisher wrote since, its tape stays present.
        if (r->token.load() == m_nToken) {
            const uint32_t s = r->sequence.load(std::memory_order_relaxed);
            r->sequence.store(s + 1, std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_release);
            r->present.store(0, std::memory_order_relaxed);
            r->sequence.store(s + 2, std::memory_order_release);
        }
        ::munmap(m_pMap, kFileSize);
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CTapePublisher::Map()
{
    if (m_pMap)
        return true;
    if (m_bFailed)
        return false;
    // Owner-only: a tape position is nobody else's business, and nobody else
    // may move it.
    m_fd = ::open(m_strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_bFailed = true;
        return false;
    }
    // The lock makes sizing and header setup happen once even when two publishers map at the same
    // time; ftruncate only grows a short file.
    CFileLock lock(m_fd);
    if (st.st_size < static_cast<off_t>(kFileSize) && ::ftruncate(m_fd, kFileSize) != 0) {
        m_bFailed = true;
        return false;
    }
    void* p = ::mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (p == MAP_FAILED) {
        m_bFailed = true;
        return false;
    }
    m_pMap = p;
    auto* r = static_cast<Record*>(m_pMap);
    // A record with matching magic and version is kept as it is; otherwise the header is reset
    // with present 0, so readers see no tape until the first Write.
    if (r->magic.load() != kMagic || r->version.load() != kVersion) {
        r->sequence.store(0);
        r->present.store(0);
        r->version.store(kVersion);
        r->magic.store(kMagic);
    }
    return true;
}

// Needs Map to have succeeded. The sequence goes odd before any field and even after all of them,
// e.g. 4, then 5 during the write, then 6; a reader that saw 5, or 4 and then 6, retries.
void CTapePublisher::Write(const TapeMotion& m)
{
    auto* r = static_cast<Record*>(m_pMap);
    CFileLock lock(m_fd);
    constexpr auto relaxed = std::memory_order_relaxed;
    const uint32_t s = r->sequence.load(relaxed);
    r->sequence.store(s + 1, relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    r->present.store(m.bPresent ? 1 : 0, relaxed);
    r->token.store(m_nToken, relaxed);
    r->mode.store(static_cast<int64_t>(m.mode), relaxed);
    r->fps.store(m.nFps, relaxed);
    r->startTimecode.store(m.nStartTimecode, relaxed);
    r->lengthFrames.store(m.nLengthFrames, relaxed);
    r->anchorNs.store(m.nAnchorNs, relaxed);
    r->anchorFrame.store(Bits(m.dAnchorFrame), relaxed);
    r->speed.store(Bits(m.dSpeed), relaxed);
    r->lowFrame.store(Bits(m.dLowFrame), relaxed);
    r->highFrame.store(Bits(m.dHighFrame), relaxed);
    r->sequence.store(s + 2, std::memory_order_release);
}

void CTapePublisher::Publish(const TapeMotion& motion)
{
    if (m_bWritten && motion == m_last)
        return;
    if (!Map())
        return;
    Write(motion);
    m_last = motion;
    m_bWritten = true;
}

CTapeReader::CTapeReader(std::string strPath) : m_strPath(std::move(strPath)) {}

CTapeReader::~CTapeReader()
{
    if (m_pMap)
        ::munmap(const_cast<void*>(m_pMap), kFileSize);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CTapeReader::Map()
{
    if (m_pMap)
        return true;
    // Tried again at every read until a publisher has made the file.
    const int fd = ::open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    // The file must be regular, at least kFileSize bytes and owned by this effective user;
    // anything else is refused and tried again at the next Read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(kFileSize)
        || (st.st_uid != ::geteuid())) {
        ::close(fd);
        return false;
    }
    void* p = ::mmap(nullptr, kFileSize, PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_pMap = p;
    return true;
}

TapeMotion CTapeReader::Read()
{
    TapeMotion m;
    if (!Map())
        return m;
    const auto* r = static_cast<const Record*>(m_pMap);
    if (r->magic.load() != kMagic || r->version.load() != kVersion)
        return m;
    constexpr auto relaxed = std::memory_order_relaxed;
    uint64_t nToken = 0;
    // At most 1000 tries; a reader that never gets a stable copy returns a default TapeMotion as
    // if no tape were shared.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const uint32_t s1 = r->sequence.load(std::memory_order_acquire);
        if (s1 & 1) {
            ::sched_yield();
            continue;
        }
        m.bPresent = r->present.load(relaxed) != 0;
        nToken = r->token.load(relaxed);
        m.mode = static_cast<Mode>(r->mode.load(relaxed));
        m.nFps = static_cast<int32_t>(r->fps.load(relaxed));
        m.nStartTimecode = r->startTimecode.load(relaxed);
        m.nLengthFrames = r->lengthFrames.load(relaxed);
        m.nAnchorNs = r->anchorNs.load(relaxed);
        m.dAnchorFrame = Double(r->anchorFrame.load(relaxed));
        m.dSpeed = Double(r->speed.load(relaxed));
        m.dLowFrame = Double(r->lowFrame.load(relaxed));
        m.dHighFrame = Double(r->highFrame.load(relaxed));
        // The acquire fence orders the field loads before the second sequence load, so a changed
        // sequence catches any write that overlapped the copy.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (r->sequence.load(relaxed) == s1) {
            // A publisher killed without ending leaves its tape behind.
            const auto pid = static_cast<pid_t>(nToken >> 32);
            // kill with signal 0 only tests the pid; ESRCH means no such process, while EPERM
            // leaves the tape present.
            if (m.bPresent && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
                m.bPresent = false;
            if (m.bPresent && (m.nLengthFrames <= 0 || !std::isfinite(m.dAnchorFrame) || !std::isfinite(m.dSpeed)))
                m.bPresent = false;
            return m;
        }
    }
    return TapeMotion{};
}

} // namespace serdeck::tapeshare
