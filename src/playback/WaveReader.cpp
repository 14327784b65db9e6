#include "playback/WaveReader.h"

#include "app/RegularFile.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatALaw = 6;
constexpr uint16_t kFormatMuLaw = 7;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMinFormatBytes = 8;    // tag, channels, samples per second
constexpr int kPlainFormatBytes = 16; // ... byte rate, block align, bits
constexpr int kExtensibleFormatBytes = 40;
constexpr int kMaxChannels = 32;          // what the sound server takes
constexpr int kMaxSamplesPerSec = 384000; // likewise
constexpr int kMaxChunks = 1024;          // far more than any WAVE file holds before its samples

// The rest of the KSDATAFORMAT_SUBTYPE GUIDs after their leading format tag.
constexpr std::array<unsigned char, 12> kSubtypeTail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                        0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct ChunkHeader {
    char id[4];
    uint32_t nSize;
};

bool ReadChunkHeader(QFile& file, qint64 nOffset, ChunkHeader* pHeader)
{
    unsigned char raw[8];
    if (!file.seek(nOffset) || file.read(reinterpret_cast<char*>(raw), 8) != 8)
        return false;
    std::memcpy(pHeader->id, raw, 4);
    pHeader->nSize = qFromLittleEndian<uint32_t>(raw + 4);
    return true;
}

bool IdIs(const char id[4], const char* name) { return std::memcmp(id, name, 4) == 0; }

// Where the chunk after the one at nOffset begins: chunks are word aligned.
qint64 NextChunk(qint64 nOffset, uint32_t nSize) { return nOffset + 8 + nSize + (nSize & 1); }

// Searches the chunks from nOffset up to nEnd for one with the id; its
// header offset and size on success. Every chunk moves the walk on by at
// least its 8-byte header, and a file has a handful of chunks: the walk gives
// up after kMaxChunks, so that a large file of zeros (each 8 bytes an empty
// "chunk") is judged at once instead of read through.
bool FindChunk(QFile& file, qint64 nOffset, qint64 nEnd, const char* id, qint64* pOffset, uint32_t* pSize)
{
    ChunkHeader header;
    for (int nChunks = 0; nChunks < kMaxChunks && nOffset + 8 <= nEnd && ReadChunkHeader(file, nOffset, &header);
         ++nChunks) {
        if (IdIs(header.id, id)) {
            *pOffset = nOffset;
            *pSize = header.nSize;
            return true;
        }
        nOffset = NextChunk(nOffset, header.nSize);
    }
    return false;
}

// The RIFF chunk of form "WAVE" the file begins with: the offset of its
// first subchunk and the end of its contents (within the file). A file that
// begins otherwise is no WAVE file, whatever follows.
bool FindRiffWave(QFile& file, qint64 nFileSize, qint64* pFirst, qint64* pEnd)
{
    ChunkHeader header;
    char form[4];
    if (!ReadChunkHeader(file, 0, &header) || !IdIs(header.id, "RIFF") || header.nSize < 4 || file.read(form, 4) != 4
        || !IdIs(form, "WAVE"))
        return false;
    *pFirst = 12;
    *pEnd = std::min(8 + static_cast<qint64>(header.nSize), nFileSize);
    return true;
}

uint16_t U16(const QByteArray& bytes, int nOffset)
{
    return qFromLittleEndian<uint16_t>(reinterpret_cast<const unsigned char*>(bytes.constData()) + nOffset);
}

uint32_t U32(const QByteArray& bytes, int nOffset)
{
    return qFromLittleEndian<uint32_t>(reinterpret_cast<const unsigned char*>(bytes.constData()) + nOffset);
}

// G.711 expansions to 16-bit linear.
int ALawToLinear(unsigned char a)
{
    a ^= 0x55;
    const int nExponent = (a >> 4) & 0x07;
    int nValue = (a & 0x0F) << 4;
    nValue += nExponent == 0 ? 8 : 0x108;
    if (nExponent > 1)
        nValue <<= nExponent - 1;
    return (a & 0x80) ? nValue : -nValue;
}

int MuLawToLinear(unsigned char u)
{
    u = static_cast<unsigned char>(~u);
    const int nExponent = (u >> 4) & 0x07;
    const int nValue = ((((u & 0x0F) << 3) + 0x84) << nExponent) - 0x84;
    return (u & 0x80) ? -nValue : nValue;
}

float SampleToFloat(const unsigned char* p, const WaveSampleFormat& format)
{
    using Coding = WaveSampleFormat::Coding;
    switch (format.coding) {
    case Coding::UnsignedInt:
        return (static_cast<int>(p[0]) - 128) / 128.0f;
    case Coding::SignedInt: {
        // Left-justified in its container: read the container as a signed
        // 32-bit value with the sample in its top bytes.
        uint32_t nBits = 0;
        for (int i = 0; i < format.nBytesPerSample; ++i)
            nBits |= static_cast<uint32_t>(p[i]) << (8 * (4 - format.nBytesPerSample + i));
        return static_cast<float>(static_cast<int32_t>(nBits) / 2147483648.0);
    }
    case Coding::Float: {
        const double dValue = format.nBytesPerSample == 8 ? qFromLittleEndian<double>(p) : qFromLittleEndian<float>(p);
        // A NaN would pass the clamp and poison the sound server's mixing.
        return std::isnan(dValue) ? 0.0f : static_cast<float>(std::clamp(dValue, -1.0, 1.0));
    }
    case Coding::ALaw:
        return ALawToLinear(p[0]) / 32768.0f;
    case Coding::MuLaw:
        return MuLawToLinear(p[0]) / 32768.0f;
    }
    return 0.0f;
}

} // namespace

bool ReadWaveLayout(const QString& path, WaveFileLayout* pLayout)
{
    // Unbuffered: the walk reads 8 bytes at a time at scattered places.
    QFile file;
    if (!OpenRegularFile(&file, path, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const qint64 nFileSize = file.size();
    qint64 nFirst = 0;
    qint64 nRiffEnd = 0;
    if (!FindRiffWave(file, nFileSize, &nFirst, &nRiffEnd))
        return false;

    qint64 nFormat = 0;
    uint32_t nFormatSize = 0;
    if (!FindChunk(file, nFirst, nRiffEnd, "fmt ", &nFormat, &nFormatSize))
        return false;
    // A chunk that claims more than the file holds is a short read; checked
    // before anything is allocated for it.
    if (nFormatSize < kMinFormatBytes || nFormat + 8 + static_cast<qint64>(nFormatSize) > nFileSize)
        return false;
    QByteArray format(static_cast<qsizetype>(nFormatSize), '\0');
    if (!file.seek(nFormat + 8) || file.read(format.data(), format.size()) != format.size())
        return false;

    qint64 nData = 0;
    uint32_t nDataSize = 0;
    if (!FindChunk(file, NextChunk(nFormat, nFormatSize), nRiffEnd, "data", &nData, &nDataSize))
        return false;

    pLayout->format = format;
    pLayout->nDataOffset = nData + 8;
    pLayout->nDataSize = std::clamp<qint64>(nFileSize - pLayout->nDataOffset, 0, nDataSize);
    return true;
}

int WaveFormatChannels(const QByteArray& format) { return format.size() >= 4 ? U16(format, 2) : 0; }

int WaveFormatSamplesPerSec(const QByteArray& format)
{
    return format.size() >= 8 ? static_cast<int32_t>(U32(format, 4)) : 0;
}

bool DecodeWaveSampleFormat(const QByteArray& format, WaveSampleFormat* pFormat)
{
    if (format.size() < kPlainFormatBytes)
        return false;
    uint32_t nTag = U16(format, 0);
    if (nTag == kFormatExtensible) {
        if (format.size() < kExtensibleFormatBytes || U16(format, 16) < 22)
            return false;
        if (std::memcmp(format.constData() + 28, kSubtypeTail.data(), kSubtypeTail.size()) != 0)
            return false;
        nTag = U32(format, 24);
    }
    WaveSampleFormat f;
    f.nChannels = U16(format, 2);
    f.nSamplesPerSec = static_cast<int32_t>(U32(format, 4));
    f.nBlockAlign = U16(format, 12);
    const int nBits = U16(format, 14);
    if (f.nChannels < 1 || f.nChannels > kMaxChannels || f.nSamplesPerSec <= 0 || f.nSamplesPerSec > kMaxSamplesPerSec)
        return false;
    if (f.nBlockAlign <= 0 || f.nBlockAlign % f.nChannels != 0)
        return false;
    f.nBytesPerSample = f.nBlockAlign / f.nChannels;
    // A block align that disagrees with the bits per sample leaves no way to
    // tell which bytes hold the samples.
    if (nBits < 1 || (nBits + 7) / 8 != f.nBytesPerSample)
        return false;
    using Coding = WaveSampleFormat::Coding;
    switch (nTag) {
    case kFormatPcm:
        if (f.nBytesPerSample > 4)
            return false;
        f.coding = f.nBytesPerSample == 1 ? Coding::UnsignedInt : Coding::SignedInt;
        break;
    case kFormatFloat:
        if (f.nBytesPerSample != 4 && f.nBytesPerSample != 8)
            return false;
        f.coding = Coding::Float;
        break;
    case kFormatALaw:
    case kFormatMuLaw:
        if (f.nBytesPerSample != 1)
            return false;
        f.coding = nTag == kFormatALaw ? Coding::ALaw : Coding::MuLaw;
        break;
    default:
        return false;
    }
    *pFormat = f;
    return true;
}

bool CWaveSampleReader::Open(const QString& path)
{
    m_file.close();
    WaveFileLayout layout;
    WaveSampleFormat format;
    if (!ReadWaveLayout(path, &layout) || !DecodeWaveSampleFormat(layout.format, &format))
        return false;
    if (!OpenRegularFile(&m_file, path))
        return false;
    m_format = format;
    m_nDataOffset = layout.nDataOffset;
    m_nFrames = layout.nDataSize / format.nBlockAlign;
    return SeekFrame(0);
}

uint32_t CWaveSampleReader::LengthMs() const
{
    if (m_format.nSamplesPerSec <= 0)
        return 0;
    return static_cast<uint32_t>(std::min<qint64>(m_nFrames * 1000 / m_format.nSamplesPerSec, UINT32_MAX));
}

qint64 CWaveSampleReader::FrameAt(uint32_t nMs) const
{
    return std::min<qint64>(static_cast<qint64>(nMs) * m_format.nSamplesPerSec / 1000, m_nFrames);
}

bool CWaveSampleReader::SeekFrame(qint64 nFrame)
{
    m_nNextFrame = std::clamp<qint64>(nFrame, 0, m_nFrames);
    return m_file.seek(m_nDataOffset + m_nNextFrame * m_format.nBlockAlign);
}

qint64 CWaveSampleReader::ReadFrames(qint64 nFrames, std::vector<float>* pOut)
{
    nFrames = std::min(nFrames, m_nFrames - m_nNextFrame);
    if (nFrames <= 0 || !m_file.isOpen())
        return 0;
    m_raw.resize(static_cast<qsizetype>(nFrames * m_format.nBlockAlign));
    const qint64 nRead = m_file.read(m_raw.data(), m_raw.size());
    const qint64 nGot = std::max<qint64>(nRead, 0) / m_format.nBlockAlign;
    const auto* p = reinterpret_cast<const unsigned char*>(m_raw.constData());
    const size_t nSamples = static_cast<size_t>(nGot * m_format.nChannels);
    pOut->reserve(pOut->size() + nSamples);
    for (size_t i = 0; i < nSamples; ++i)
        pOut->push_back(SampleToFloat(p + i * m_format.nBytesPerSample, m_format));
    m_nNextFrame += nGot;
    // A partial frame at a read error would shift every later sample.
    if (nRead != nGot * m_format.nBlockAlign)
        m_file.seek(m_nDataOffset + m_nNextFrame * m_format.nBlockAlign);
    return nGot;
}
