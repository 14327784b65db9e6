/*
 * Writes a libavformat output through a custom AVIO context into a file that has no name, or a
 * hidden one, until Commit renames it over the target. Write overwrites bytes already on disk in
 * place and keeps the rest in m_pending; Checkpoint flushes the AVIO buffer, writes the pending
 * bytes and records that length, so CutTo and CutToCheckpoint can truncate back to a known point.
 * Every growth of the logical length is charged to a DiskBudget shared between outputs and given
 * back when bytes are dropped. Close releases the context and removes a hidden file that was never
 * committed.
 */
#include "enc/OutputFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velta {

namespace {
constexpr int kIoBufferSize = 64 * 1024;
// Process-wide counter, so hidden names made for the same target by different objects differ.
std::atomic<unsigned> g_hiddenNames{0};

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

bool DiskBudget::Take(int64_t bytes)
{
    // Without a limit bytes are counted but never refused.
    if (!m_limit) {
        m_used.fetch_add(bytes);
        return true;
    }
    int64_t used = m_used.load();
    // On a lost race compare_exchange_weak reloads used and the limit is checked again. For
    // example, limit 100, used 90 and a take of 20 is refused.
    do {
        if (used + bytes > *m_limit)
            return false;
    } while (!m_used.compare_exchange_weak(used, used + bytes));
    return true;
}

void DiskBudget::Give(int64_t bytes) { m_used.fetch_sub(bytes); }

OutputFile::OutputFile(std::string path, std::shared_ptr<DiskBudget> budget)
    : m_path(std::move(path)), m_budget(std::move(budget))
{}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Refused(const std::string& path) const
{
    struct stat st {};
    // A path that does not exist is not refused.
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string OutputFile::HiddenName() const
{
    const auto slash = m_target.find_last_of('/');
    const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    // For example, target /v/a.ts in process 42 with counter 0 gives /v/.a.ts.42-0.part.
    return FolderOf(m_target) + "/." + base + "." + std::to_string(::getpid()) + "-"
           + std::to_string(g_hiddenNames.fetch_add(1)) + ".part";
}

bool OutputFile::Create()
{
    m_target = m_path;
    struct stat st {};
    // A symlink is resolved so that Commit replaces the file it points to rather than the link.
    if (::lstat(m_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(m_path.c_str(), nullptr)) {
            m_target = real;
            std::free(real);
        }
    }
    // A FIFO would make open(2) wait; a device or a folder is nobody's intent.
    // A file its owner may not write is not replaced either, as open(2)
    // would not have truncated it.
    if (Refused(m_target) || (::access(m_target.c_str(), W_OK) != 0 && errno != ENOENT))
        return false;
    // Unnamed, a file left by a killed process before its first GOP is
    // nothing at all; a file system without unnamed files gets a hidden name.
    m_fd = ::open(FolderOf(m_target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // Only a name clash is retried; any other error ends the attempts.
    for (int attempt = 0; m_fd < 0 && attempt < 16; ++attempt) {
        m_hiddenName = HiddenName();
        m_fd = ::open(m_hiddenName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_hiddenName.clear();
        return false;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    // The write flag is set and this is the opaque pointer WritePacket and Seek cast back.
    m_io = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, &OutputFile::WritePacket, &OutputFile::Seek);
    if (!m_io) {
        av_free(buffer);
        return false;
    }
    return true;
}

bool OutputFile::Commit()
{
    if (m_committed)
        return true;
    if (m_fd < 0)
        return false;
    // Keeps the first failure recorded and classifies it from errno.
    auto fail = [this] {
        if (m_failure == Failure::None)
            m_failure = (errno == ENOSPC || errno == EDQUOT) ? Failure::DiskFull : Failure::WriteError;
        return false;
    };
    if (m_hiddenName.empty()) {
        // rename(2) needs a name: the unnamed file gets a hidden one first.
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        for (int attempt = 0; m_hiddenName.empty() && attempt < 16; ++attempt) {
            const std::string name = HiddenName();
            // The /proc path links the open file under a name; without /proc (ENOENT)
            // AT_EMPTY_PATH links the descriptor directly.
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                || (errno == ENOENT && ::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0))
                m_hiddenName = name;
            else if (errno != EEXIST)
                return fail();
        }
        if (m_hiddenName.empty())
            return fail();
    }
    // Checked again because the target may have become a non-regular file since Create.
    if (Refused(m_target)) {
        errno = EEXIST;
        return fail();
    }
    // rename replaces the target in one step; the bytes still in m_io or m_pending reach the file
    // later, through Checkpoint or Close.
    if (::rename(m_hiddenName.c_str(), m_target.c_str()) != 0)
        return fail();
    m_hiddenName.clear();
    m_committed = true;
    return true;
}

int OutputFile::WritePacket(void* opaque, uint8_t* buf, int size)
{
    return static_cast<OutputFile*>(opaque)->Write(buf, size);
}

int OutputFile::Write(const uint8_t* buf, int size)
{
    // Once any failure is recorded every later write fails, so libavformat stops adding to the
    // file.
    if (m_failure != Failure::None)
        return AVERROR(ENOSPC);
    // Only bytes past the current logical length are charged. For example, length 1000, position
    // 900 and size 300 charge 200.
    const int64_t growth = std::max<int64_t>(0, m_position + size - m_length);
    if (growth > 0 && !m_budget->Take(growth)) {
        m_failure = Failure::DiskFull;
        return AVERROR(ENOSPC);
    }
    // What is on disk already is overwritten in place; the rest waits in
    // memory for the next checkpoint.
    int64_t at = m_position;
    int done = 0;
    // For example, m_onDisk 600, position 500 and size 300: 100 bytes go to disk at 500, 200 go
    // into m_pending at offset 0.
    if (at < m_onDisk) {
        done = static_cast<int>(std::min<int64_t>(size, m_onDisk - at));
        if (!WriteAt(buf, done, at))
            return AVERROR(m_failure == Failure::DiskFull ? ENOSPC : EIO);
        at += done;
    }
    if (done < size) {
        const size_t offset = static_cast<size_t>(at - m_onDisk);
        if (m_pending.size() < offset + static_cast<size_t>(size - done))
            m_pending.resize(offset + static_cast<size_t>(size - done));
        std::memcpy(m_pending.data() + offset, buf + done, static_cast<size_t>(size - done));
    }
    m_position += size;
    m_length = std::max(m_length, m_position);
    return size;
}

bool OutputFile::WriteAt(const uint8_t* data, int64_t size, int64_t offset)
{
    int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(m_fd, data + done, static_cast<size_t>(size - done), offset + done);
        // Interrupted writes are retried and short writes continued; a zero-byte write counts as a
        // write error.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failure = (n < 0 && (errno == ENOSPC || errno == EDQUOT)) ? Failure::DiskFull : Failure::WriteError;
            // A partial write is on disk all the same, for the cut back.
            m_onDisk = std::max(m_onDisk, offset + done);
            return false;
        }
        done += n;
    }
    m_onDisk = std::max(m_onDisk, offset + size);
    return true;
}

bool OutputFile::WritePending()
{
    if (m_pending.empty())
        return true;
    // Pending bytes always start at m_onDisk, so they extend the file contiguously; on failure
    // they are dropped and their budget returned.
    const bool ok = WriteAt(m_pending.data(), static_cast<int64_t>(m_pending.size()), m_onDisk);
    m_pending.clear();
    if (!ok)
        DropPending();
    return ok;
}

void OutputFile::DropPending()
{
    m_pending.clear();
    // Bytes that never reached the disk give their room back.
    if (m_length > m_onDisk) {
        m_budget->Give(m_length - m_onDisk);
        m_length = m_onDisk;
    }
}

int64_t OutputFile::Seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<OutputFile*>(opaque);
    // Seeking only moves the logical position; AVSEEK_SIZE reports the logical length, pending
    // bytes included.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return self->m_length;
    case SEEK_SET:
        self->m_position = offset;
        break;
    case SEEK_CUR:
        self->m_position += offset;
        break;
    case SEEK_END:
        self->m_position = self->m_length + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    return self->m_position;
}

bool OutputFile::Flush()
{
    if (!m_io)
        return false;
    // Pushes libavformat's buffered bytes through WritePacket; true only when no failure is
    // recorded.
    avio_flush(m_io);
    return m_failure == Failure::None && !m_io->error;
}

bool OutputFile::Checkpoint()
{
    if (!Flush() || !WritePending())
        return false;
    // The length a later CutToCheckpoint truncates back to.
    m_checkpoint = m_onDisk;
    return true;
}

void OutputFile::CutTo(int64_t length)
{
    DropPending();
    // Truncates only when the file is longer than length and ftruncate succeeds.
    if (m_fd >= 0 && length >= 0 && m_length > length && ::ftruncate(m_fd, length) == 0) {
        m_budget->Give(m_length - length);
        m_length = m_onDisk = length;
    }
    if (m_io) {
        // Drops what libavformat still buffers and marks a failure so no further bytes are
        // accepted.
        m_io->buf_ptr = m_io->buffer;
        m_failure = m_failure == Failure::None ? Failure::WriteError : m_failure;
    }
}

void OutputFile::CutToCheckpoint(const uint8_t* tail, int tailSize)
{
    if (m_fd < 0)
        return;
    DropPending();
    if (m_length > m_checkpoint) {
        if (::ftruncate(m_fd, m_checkpoint) == 0) {
            m_budget->Give(m_length - m_checkpoint);
            m_length = m_onDisk = m_checkpoint;
        }
    }
    // The tail is written only when truncation reached the checkpoint exactly and the budget has
    // room; a failed tail write is truncated away and its bytes given back.
    if (tail && tailSize > 0 && m_length == m_checkpoint && m_budget->Take(tailSize)) {
        if (::pwrite(m_fd, tail, static_cast<size_t>(tailSize), m_length) == tailSize)
            m_length = m_onDisk = m_length + tailSize;
        else if (::ftruncate(m_fd, m_checkpoint) == 0)
            m_budget->Give(tailSize);
    }
    // Whatever libavformat still holds must not reach the file.
    if (m_io) {
        m_io->buf_ptr = m_io->buffer;
        m_failure = m_failure == Failure::None ? Failure::WriteError : m_failure;
    }
}

bool OutputFile::Patch(int64_t offset, const void* data, int size)
{
    if (m_fd < 0 || offset < 0 || offset + size > m_length)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Bytes below m_onDisk are rewritten on disk; the rest land in m_pending at their offset from
    // m_onDisk.
    const int onDisk = static_cast<int>(std::clamp<int64_t>(m_onDisk - offset, 0, size));
    if (onDisk > 0 && ::pwrite(m_fd, bytes, static_cast<size_t>(onDisk), offset) != onDisk)
        return false;
    if (onDisk < size)
        std::memcpy(m_pending.data() + (offset + onDisk - m_onDisk), bytes + onDisk,
                    static_cast<size_t>(size - onDisk));
    return true;
}

void OutputFile::Close()
{
    if (m_io) {
        // Data still buffered is written only when nothing has failed.
        if (m_failure == Failure::None) {
            avio_flush(m_io);
            WritePending();
        }
        // The buffer is freed separately because avio_context_free leaves it; libavformat may have
        // replaced the one Create allocated.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // A hidden name is still set only when Commit did not rename the file, so the partial output
    // is removed.
    if (!m_hiddenName.empty()) {
        ::unlink(m_hiddenName.c_str());
        m_hiddenName.clear();
    }
}

} // namespace velta
