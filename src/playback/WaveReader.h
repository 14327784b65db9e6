// RIFF WAVE files: where the format and the samples are, and the samples
// themselves as float frames for the PCM player.
//
// The chunk rules are those of the multimedia file reader the program was
// designed around: chunks are word aligned, a descent searches forward at its
// level, the "fmt " chunk is searched for from the start of the RIFF WAVE
// chunk and the "data" chunk only after the end of "fmt ". So a file whose
// "data" comes before its "fmt " is not a WAVE file here. Unlike that reader,
// the RIFF WAVE chunk must begin the file and a search gives up after a
// bounded number of chunks: any file, however large, is judged in a few reads.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

struct WaveFileLayout {
    QByteArray format;      // the contents of the "fmt " chunk, as stored
    qint64 nDataOffset = 0; // file offset of the first sample byte
    qint64 nDataSize = 0;   // sample bytes present: the declared size, cut at the end of the file
};

// False when the file is not a regular file or cannot be opened, does not
// begin with a RIFF chunk of form "WAVE", or that chunk lacks a "fmt " chunk
// or a "data" chunk after it. A "fmt " chunk that runs past the end of the
// file (a short read) or is too short to give the channel count and the
// sampling rate (8 bytes) fails too.
bool ReadWaveLayout(const QString& path, WaveFileLayout* pLayout);

// Channel count and sampling rate from a "fmt " chunk (at least 8 bytes).
int WaveFormatChannels(const QByteArray& format);
int WaveFormatSamplesPerSec(const QByteArray& format);

// A sample coding the PCM player can play.
struct WaveSampleFormat {
    enum class Coding { UnsignedInt, SignedInt, Float, ALaw, MuLaw };
    Coding coding = Coding::SignedInt;
    int nBytesPerSample = 2; // container size: 1..4 for integers, 4 or 8 for float, 1 for G.711
    int nChannels = 0;
    int nSamplesPerSec = 0;
    int nBlockAlign = 0; // bytes per frame
};

// Integer PCM (8-bit unsigned, 16/24/32-bit signed), IEEE float (32/64-bit),
// A-law and mu-law, plain or as WAVE_FORMAT_EXTENSIBLE; false for anything
// else (compressed codings) and for inconsistent sizes.
bool DecodeWaveSampleFormat(const QByteArray& format, WaveSampleFormat* pFormat);

// One open WAVE file read frame by frame as interleaved float samples in
// [-1, 1]. Not copyable; owns its file handle.
class CWaveSampleReader {
public:
    // False when the file is not a WAVE file by the chunk rules or its coding
    // cannot be played.
    bool Open(const QString& path);
    bool IsOpen() const { return m_file.isOpen(); }

    const WaveSampleFormat& Format() const { return m_format; }
    qint64 FrameCount() const { return m_nFrames; }
    // Whole milliseconds of sound (truncated).
    uint32_t LengthMs() const;
    // The frame heard at a millisecond, at most FrameCount().
    qint64 FrameAt(uint32_t nMs) const;

    // The next Read starts at this frame (clamped to the end).
    bool SeekFrame(qint64 nFrame);
    qint64 NextFrame() const { return m_nNextFrame; }
    // Up to nFrames frames appended to pOut; the number read, 0 at the end
    // or when the file can no longer be read.
    qint64 ReadFrames(qint64 nFrames, std::vector<float>* pOut);

private:
    QFile m_file;
    WaveSampleFormat m_format;
    qint64 m_nDataOffset = 0;
    qint64 m_nFrames = 0;
    qint64 m_nNextFrame = 0;
    QByteArray m_raw;
};
