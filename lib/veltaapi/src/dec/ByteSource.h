// Random access to the bytes of a file being inspected, with a budget on how
// much may be read, so that inspection stays bounded on any input.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velta::dec {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to nLength bytes at nOffset; fewer at the end of the data or on
    // a read error. Never reads past the budget.
    std::vector<uint8_t> Read(uint64_t nOffset, size_t nLength);
    size_t BytesRead() const { return m_nBytesRead; }

protected:
    virtual size_t ReadAt(uint64_t nOffset, uint8_t* pBuffer, size_t nLength) = 0;

private:
    // Inspection reads headers only; this is far above what a real stream
    // needs and far below what could hurt.
    static constexpr size_t kBudget = 8u << 20;
    size_t m_nBytesRead = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const uint8_t> data) : m_data(data) {}
    uint64_t Size() const override { return m_data.size(); }

protected:
    size_t ReadAt(uint64_t nOffset, uint8_t* pBuffer, size_t nLength) override;

private:
    std::span<const uint8_t> m_data;
};

class FileByteSource final : public ByteSource {
public:
    FileByteSource() = default;
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    // False when the path cannot be opened as a regular file.
    bool Open(const std::string& strPath);
    uint64_t Size() const override { return m_nSize; }

protected:
    size_t ReadAt(uint64_t nOffset, uint8_t* pBuffer, size_t nLength) override;

private:
    int m_fd = -1;
    uint64_t m_nSize = 0;
};

} // namespace velta::dec
