/*
 * Implements the budgeted read over two back ends. Read clamps each request to the data's end and
 * to what is left of the budget, then calls the virtual ReadAt, which may return fewer bytes.
 */
#include "dec/ByteSource.h"

#include "core/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velta::dec {

std::vector<uint8_t> ByteSource::Read(uint64_t nOffset, size_t nLength)
{
    std::vector<uint8_t> data;
    const uint64_t nSize = Size();
    if (nOffset >= nSize || m_nBytesRead >= kBudget)
        return data;
    nLength = static_cast<size_t>(std::min<uint64_t>(nLength, nSize - nOffset));
    // Only the bytes actually returned are charged to the budget, so a short read leaves the rest
    // of it available.
    nLength = std::min(nLength, kBudget - m_nBytesRead);
    data.resize(nLength);
    const size_t nGot = ReadAt(nOffset, data.data(), nLength);
    data.resize(nGot);
    m_nBytesRead += nGot;
    return data;
}

size_t MemoryByteSource::ReadAt(uint64_t nOffset, uint8_t* pBuffer, size_t nLength)
{
    // There is no bounds check here: Read has already clamped nOffset and nLength to Size().
    std::memcpy(pBuffer, m_data.data() + nOffset, nLength);
    return nLength;
}

FileByteSource::~FileByteSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileByteSource::Open(const std::string& strPath)
{
    m_fd = OpenRegularFile(strPath.c_str(), O_RDONLY);
    if (m_fd < 0)
        return false;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_nSize = static_cast<uint64_t>(st.st_size);
    return true;
}

size_t FileByteSource::ReadAt(uint64_t nOffset, uint8_t* pBuffer, size_t nLength)
{
    size_t nDone = 0;
    while (nDone < nLength) {
        // pread is retried after a signal interruption; end of file or an error ends the loop with
        // a short count.
        const ssize_t n = ::pread(m_fd, pBuffer + nDone, nLength - nDone, static_cast<off_t>(nOffset + nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        nDone += static_cast<size_t>(n);
    }
    return nDone;
}

} // namespace velta::dec
