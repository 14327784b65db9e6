// Small RIFF files made byte by byte for the WAV tests: any chunks in any
// order, and plain PCM WAVE files with a tone in them.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace wavefiles {

inline QByteArray Le16(uint16_t v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray Le32(uint32_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

struct Chunk {
    std::string id; // four characters
    QByteArray body;
    // The size written in the header; the body's size when negative.
    int64_t nDeclaredSize = -1;
};

// A chunk header and body, padded to an even length.
inline QByteArray ChunkBytes(const Chunk& chunk)
{
    QByteArray bytes = QByteArray::fromStdString(chunk.id);
    bytes += Le32(static_cast<uint32_t>(chunk.nDeclaredSize < 0 ? chunk.body.size() : chunk.nDeclaredSize));
    bytes += chunk.body;
    if (chunk.body.size() % 2)
        bytes += '\0';
    return bytes;
}

// "RIFF", its size, the form type and the chunks.
inline QByteArray Riff(const std::string& form, const std::vector<Chunk>& chunks)
{
    QByteArray body = QByteArray::fromStdString(form);
    for (const Chunk& chunk : chunks)
        body += ChunkBytes(chunk);
    return ChunkBytes({"RIFF", body});
}

// The 16-byte "fmt " body of a plain format.
inline QByteArray FormatBody(uint16_t nTag, uint16_t nChannels, uint32_t nRate, uint16_t nBits)
{
    const uint16_t nBlockAlign = static_cast<uint16_t>(nChannels * ((nBits + 7) / 8));
    return Le16(nTag) + Le16(nChannels) + Le32(nRate) + Le32(nRate * nBlockAlign) + Le16(nBlockAlign) + Le16(nBits);
}

// Interleaved little-endian 16-bit samples of a 440 Hz tone at half scale.
inline QByteArray Tone16(uint32_t nRate, uint16_t nChannels, uint32_t nFrames)
{
    QByteArray data;
    data.reserve(static_cast<qsizetype>(nFrames * nChannels * 2));
    for (uint32_t i = 0; i < nFrames; ++i) {
        const auto v = static_cast<int16_t>(16384 * std::sin(2 * M_PI * 440.0 * i / nRate));
        for (uint16_t c = 0; c < nChannels; ++c)
            data += Le16(static_cast<uint16_t>(v));
    }
    return data;
}

// A 16-bit PCM WAVE file of nMs milliseconds.
inline QByteArray PcmWave(uint32_t nRate, uint16_t nChannels, uint32_t nMs)
{
    const uint32_t nFrames = static_cast<uint32_t>(static_cast<uint64_t>(nRate) * nMs / 1000);
    return Riff("WAVE", {{"fmt ", FormatBody(1, nChannels, nRate, 16)}, {"data", Tone16(nRate, nChannels, nFrames)}});
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace wavefiles
