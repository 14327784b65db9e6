#include "enc/OutputFile.h"

#include "core/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace velta {

namespace {
constexpr int kIoBufferSize = 64 * 1024;
} // namespace

bool DiskBudget::Take(int64_t bytes)
{
    if (!m_limit) {
        m_used.fetch_add(bytes);
        return true;
    }
    int64_t used = m_used.load();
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

bool OutputFile::Create()
{
    m_fd = OpenRegularFile(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (m_fd < 0)
        return false;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    m_io = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, &OutputFile::WritePacket, &OutputFile::Seek);
    if (!m_io) {
        av_free(buffer);
        return false;
    }
    return true;
}

int OutputFile::WritePacket(void* opaque, uint8_t* buf, int size)
{
    return static_cast<OutputFile*>(opaque)->Write(buf, size);
}

int OutputFile::Write(const uint8_t* buf, int size)
{
    if (m_failure != Failure::None)
        return AVERROR(ENOSPC);
    const int64_t growth = std::max<int64_t>(0, m_position + size - m_length);
    if (growth > 0 && !m_budget->Take(growth)) {
        m_failure = Failure::DiskFull;
        return AVERROR(ENOSPC);
    }
    int done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(m_fd, buf + done, static_cast<size_t>(size - done), m_position + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failure = (n < 0 && (errno == ENOSPC || errno == EDQUOT)) ? Failure::DiskFull : Failure::WriteError;
            m_length = std::max(m_length, m_position + done);
            return AVERROR(m_failure == Failure::DiskFull ? ENOSPC : EIO);
        }
        done += static_cast<int>(n);
    }
    m_position += size;
    m_length = std::max(m_length, m_position);
    return size;
}

int64_t OutputFile::Seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<OutputFile*>(opaque);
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
    avio_flush(m_io);
    return m_failure == Failure::None && !m_io->error;
}

bool OutputFile::Checkpoint()
{
    if (!Flush())
        return false;
    m_checkpoint = m_length;
    return true;
}

void OutputFile::CutTo(int64_t length)
{
    if (m_fd >= 0 && length >= 0 && m_length > length && ::ftruncate(m_fd, length) == 0) {
        m_budget->Give(m_length - length);
        m_length = length;
    }
    if (m_io) {
        m_io->buf_ptr = m_io->buffer;
        m_failure = m_failure == Failure::None ? Failure::WriteError : m_failure;
    }
}

void OutputFile::CutToCheckpoint(const uint8_t* tail, int tailSize)
{
    if (m_fd < 0)
        return;
    if (m_length > m_checkpoint) {
        if (::ftruncate(m_fd, m_checkpoint) == 0) {
            m_budget->Give(m_length - m_checkpoint);
            m_length = m_checkpoint;
        }
    }
    if (tail && tailSize > 0 && m_length == m_checkpoint && m_budget->Take(tailSize)) {
        if (::pwrite(m_fd, tail, static_cast<size_t>(tailSize), m_length) == tailSize)
            m_length += tailSize;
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
    return ::pwrite(m_fd, data, static_cast<size_t>(size), offset) == size;
}

void OutputFile::Close()
{
    if (m_io) {
        if (m_failure == Failure::None)
            avio_flush(m_io);
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace velta
