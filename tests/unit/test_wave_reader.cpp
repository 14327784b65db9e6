// The WAV reader: which files are RIFF WAVE files by its chunk rules, and the
// file information record it makes of them.
#include "test_wave_files.h"
#include "test_wave_sound_server.h"

#include "NonRegularPaths.h"
#include "StudioTestFixture.h"

#include "playback/WavePlayer.h"
#include "playback/WaveReader.h"

#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <vector>

using namespace wavefiles;

namespace {

// Builds a PCM (code 1) 16-bit format body, stereo at 44100 Hz by default. Every ChunkCase uses
// these defaults, which is why ChunkRules checks for 2 channels and 44100 Hz on each accepted
// file.
QByteArray Fmt(uint16_t nChannels = 2, uint32_t nRate = 44100) { return FormatBody(1, nChannels, nRate, 16); }

// 400 bytes of sample data, which is 100 frames at 16-bit stereo (4 bytes per frame). The expected
// data size of 400 in ChunkCases comes from this length.
const QByteArray kSamples(400, '\x20');

// "fmt " and "data" after n empty chunks.
QByteArray AfterEmptyChunks(size_t n)
{
    // An empty chunk is only its 8-byte header, so n of them move "fmt " back by 8n bytes. For
    // example, 100 chunks add the 800 seen in that case's expected offset.
    std::vector<Chunk> chunks(n, Chunk{"JUNK", {}});
    chunks.push_back({"fmt ", Fmt()});
    chunks.push_back({"data", kSamples});
    return Riff("WAVE", chunks);
}

// One input file for the chunk walk and what the reader must report. Rejected cases carry 0 for
// both sizes, and those are never compared.
struct ChunkCase {
    const char* name;
    QByteArray bytes;
    bool bAccepted;
    qint64 nDataOffset; // when accepted
    qint64 nDataSize;
};

std::vector<ChunkCase> ChunkCases()
{
    // Laid out as a 12-byte RIFF header, then "fmt " (8 + 16), then the 8-byte "data" header,
    // which puts the samples at offset 44.
    const QByteArray plain = Riff("WAVE", {{"fmt ", Fmt()}, {"data", kSamples}});
    QByteArray truncated = plain;
    // Removes the last 100 sample bytes, so the reader must report the 300 bytes that remain
    // rather than the 400 the chunk declares.
    truncated.chop(100);
    // A recording that was killed before its sizes were written back.
    QByteArray unsized = Riff("WAVE", {{"fmt ", Fmt()}, {"data", kSamples, 0xFFFFFFFF}});
    // Overwrites the RIFF size at offset 4 as well. The case still expects 400, the bytes actually
    // present.
    qToLittleEndian<uint32_t>(0xFFFFFFFF, unsized.data() + 4);
    // A "fmt " chunk claiming more bytes than the file holds.
    QByteArray longFormat = Riff("WAVE", {{"fmt ", Fmt(), 4000}});

    // Offsets are summed chunk by chunk. In "other chunks", LIST is 8+26=34, fact is 8+4=12 and
    // JUNK is 8+3 padded to 12, giving 12+34+24+12+12+8=102. The 5-byte bext pads to 6, making 14.
    // An 18-byte format makes "fmt " 26. With data both before and after fmt, the first 408 bytes
    // are skipped and only the data after fmt counts. A data chunk with no fmt before it is
    // refused.
    return {
        {"plain", plain, true, 44, 400},
        {"other chunks around and between",
         Riff("WAVE", {{"LIST", QByteArray(26, 'i')},
                       {"fmt ", Fmt()},
                       {"fact", Le32(100)},
                       {"JUNK", QByteArray(3, '\0')},
                       {"data", kSamples},
                       {"id3 ", QByteArray(10, 'x')}}),
         true, 12 + 34 + 24 + 12 + 12 + 8, 400},
        {"odd-sized chunk before fmt is padded",
         Riff("WAVE", {{"bext", QByteArray(5, 'b')}, {"fmt ", Fmt()}, {"data", kSamples}}), true, 12 + 14 + 24 + 8,
         400},
        {"18-byte format with cbSize", Riff("WAVE", {{"fmt ", Fmt() + Le16(0)}, {"data", kSamples}}), true, 12 + 26 + 8,
         400},
        {"data before fmt", Riff("WAVE", {{"data", kSamples}, {"fmt ", Fmt()}}), false, 0, 0},
        {"data before and after fmt", Riff("WAVE", {{"data", kSamples}, {"fmt ", Fmt()}, {"data", kSamples}}), true,
         12 + 408 + 24 + 8, 400},
        {"no data chunk", Riff("WAVE", {{"fmt ", Fmt()}, {"LIST", QByteArray(8, 'x')}}), false, 0, 0},
        {"no fmt chunk", Riff("WAVE", {{"data", kSamples}}), false, 0, 0},
        {"RIFF of another form", Riff("AVI ", {{"fmt ", Fmt()}, {"data", kSamples}}), false, 0, 0},
        // A file is judged by its first bytes, not searched for a RIFF chunk.
        {"RIFF WAVE after another top-level chunk",
         ChunkBytes({"JUNK", QByteArray(6, 'j')}) + Riff("WAVE", {{"fmt ", Fmt()}, {"data", kSamples}}), false, 0, 0},
        {"a hundred empty chunks before fmt", AfterEmptyChunks(100), true, 12 + 800 + 24 + 8, 400},
        {"more chunks before fmt than any WAVE file has", AfterEmptyChunks(2000), false, 0, 0},
        {"RIFX (big-endian) is not RIFF", QByteArray("RIFX") + plain.mid(4), false, 0, 0},
        {"data chunk cut short by the end of the file", truncated, true, 44, 300},
        {"sizes never written back", unsized, true, 44, 400},
        {"fmt runs past the end of the file", longFormat, false, 0, 0},
        {"fmt too short for channels and rate", Riff("WAVE", {{"fmt ", Le16(1) + Le16(2)}, {"data", kSamples}}), false,
         0, 0},
        {"empty file", QByteArray(), false, 0, 0},
        {"text", QByteArray("RIFF but not really a file"), false, 0, 0},
    };
}

// What this process has read from files so far ("rchar" of /proc/self/io).
qint64 BytesReadByProcess()
{
    // Returns 0 when the file cannot be opened or has no "rchar:" line. Callers only ever use the
    // difference between two readings.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

class WaveReaderTest : public StudioTestFixture {
protected:
    // Gives each call a fresh name (f0.wav, f1.wav, …) from the counter, so files made by earlier
    // cases in a loop are never overwritten. A failed write is recorded as a test failure, but the
    // path is still returned.
    QString MakeFile(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.wav").arg(m_nFiles++));
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }

    // The directory and every file made in it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    int m_nFiles = 0;
};

TEST_F(WaveReaderTest, ChunkRules)
{
    for (const ChunkCase& c : ChunkCases()) {
        SCOPED_TRACE(c.name);
        WaveFileLayout layout;
        const bool bAccepted = ReadWaveLayout(MakeFile(c.bytes), &layout);
        // ASSERT ends the whole test at the first misjudged file, since layout fields of a wrongly
        // accepted or refused file would mean nothing.
        ASSERT_EQ(bAccepted, c.bAccepted);
        if (!bAccepted)
            continue;
        EXPECT_EQ(layout.nDataOffset, c.nDataOffset);
        EXPECT_EQ(layout.nDataSize, c.nDataSize);
        EXPECT_EQ(WaveFormatChannels(layout.format), 2);
        EXPECT_EQ(WaveFormatSamplesPerSec(layout.format), 44100);
    }
}

TEST_F(WaveReaderTest, MissingFileIsNoWaveFile)
{
    WaveFileLayout layout;
    // A path inside the temporary directory that was never created.
    EXPECT_FALSE(ReadWaveLayout(m_dir.filePath(QStringLiteral("none.wav")), &layout));
}

// Only regular files are read: opening a FIFO waits for a writer, on the UI
// thread and for ever; a device may never end.
TEST_F(WaveReaderTest, WhatIsNoRegularFileIsNoWaveFile)
{
    // Each entry is a path that exists but is not a regular file, with a description. Both the
    // layout reader and the sample reader must refuse it, and the reader must not be left open.
    for (const NonRegularPath& c : MakeNonRegularPaths(m_dir.path(), QStringLiteral(".wav"))) {
        SCOPED_TRACE(c.what);
        WaveFileLayout layout;
        EXPECT_FALSE(ReadWaveLayout(c.path, &layout));
        CWaveSampleReader reader;
        EXPECT_FALSE(reader.Open(c.path));
        EXPECT_FALSE(reader.IsOpen());
    }
}

// Any file is judged by a few reads, however large: a sparse gigabyte reads
// as 8-byte empty "chunks" to a walk that is not bounded. Only what is read
// is measured (the process's read bytes), never the time.
TEST_F(WaveReaderTest, ALargeFileIsJudgedFromAFewReads)
{
    const qint64 nGigabyte = qint64{1} << 30;
    // A fmt chunk, then a data chunk whose declared size is 0xFFFFFFF0 but which has no bytes
    // after its header.
    const QByteArray header = Riff("WAVE", {{"fmt ", Fmt()}, {"data", {}, 0xFFFFFFF0}});
    // Only the first 12 bytes: "RIFF", the size and "WAVE".
    QByteArray endless = header.left(12); // RIFF WAVE of the largest size, then nothing
    qToLittleEndian<uint32_t>(0xFFFFFFFF, endless.data() + 4);
    // Each head is written, then the file is grown to a gigabyte of zeros. Read as chunks, zeros
    // are 8-byte headers with a zero size, so an unbounded walk would step through the whole file.
    const struct {
        const char* name;
        QByteArray head; // at the start of a sparse gigabyte
        bool bAccepted;
    } cases[] = {
        {"zeros", {}, false},
        {"a RIFF WAVE header, then zeros", endless, false},
        {"a format chunk, then zeros", endless + ChunkBytes({"fmt ", Fmt()}), false},
        {"a gigabyte of samples", header, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = MakeFile(c.head);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(nGigabyte)); // sparse: costs no disk
        file.close();
        const qint64 nBefore = BytesReadByProcess();
        WaveFileLayout layout;
        ASSERT_EQ(ReadWaveLayout(path, &layout), c.bAccepted);
        // The bound is 1 MiB of reads for a 1 GiB file.
        EXPECT_LT(BytesReadByProcess() - nBefore, 1 << 20);
        if (c.bAccepted) {
            EXPECT_EQ(layout.nDataOffset, 44);
            // The declared 0xFFFFFFF0 is clamped to what the file holds: 2^30 − 44 bytes after the
            // 44-byte header.
            EXPECT_EQ(layout.nDataSize, nGigabyte - 44);
        }
        // Each gigabyte file is deleted before the next case creates another.
        QFile::remove(path);
    }
}

TEST_F(WaveReaderTest, SampleCodingsThePlayerDecodes)
{
    using Coding = WaveSampleFormat::Coding;
    struct Case {
        const char* name;
        QByteArray format;
        bool bPlayable;
        Coding coding;
        int nBytesPerSample;
    };
    // Coding and bytes per sample are checked only for playable formats, so refused cases carry
    // placeholders. Bytes per sample rounds bits up to whole bytes, so 20 bits take 3. The
    // hand-built bodies list tag, channels, rate, bytes per second, block align and bits.
    // Extensible ones add cbSize 22, valid bits, channel mask 3 and a 16-byte subformat that
    // begins with a coding. The case whose last 12 bytes are 0x7f is refused even though its
    // coding is 1. Rates are accepted up to 384000 and refused from 384001.
    const Case cases[] = {
        {"8-bit PCM", FormatBody(1, 1, 8000, 8), true, Coding::UnsignedInt, 1},
        {"16-bit PCM", FormatBody(1, 2, 44100, 16), true, Coding::SignedInt, 2},
        {"24-bit PCM", FormatBody(1, 2, 48000, 24), true, Coding::SignedInt, 3},
        {"32-bit PCM", FormatBody(1, 2, 48000, 32), true, Coding::SignedInt, 4},
        {"20 bits in 3 bytes", FormatBody(1, 1, 48000, 20), true, Coding::SignedInt, 3},
        {"float", FormatBody(3, 2, 48000, 32), true, Coding::Float, 4},
        {"double", FormatBody(3, 2, 48000, 64), true, Coding::Float, 8},
        {"A-law", FormatBody(6, 1, 8000, 8), true, Coding::ALaw, 1},
        {"mu-law", FormatBody(7, 1, 8000, 8), true, Coding::MuLaw, 1},
        {"MS ADPCM", FormatBody(2, 1, 8000, 4), false, Coding::SignedInt, 0},
        {"MPEG layer III", FormatBody(0x55, 2, 44100, 0), false, Coding::SignedInt, 0},
        {"40-bit PCM", FormatBody(1, 1, 8000, 40), false, Coding::SignedInt, 0},
        {"16-bit float", FormatBody(3, 1, 8000, 16), false, Coding::SignedInt, 0},
        {"no channels", FormatBody(1, 0, 8000, 16), false, Coding::SignedInt, 0},
        {"no rate", FormatBody(1, 2, 0, 16), false, Coding::SignedInt, 0},
        {"only 14 bytes", FormatBody(1, 2, 8000, 16).left(14), false, Coding::SignedInt, 0},
        {"block align not a multiple of the channels", Le16(1) + Le16(2) + Le32(8000) + Le32(24000) + Le16(3) + Le16(8),
         false, Coding::SignedInt, 0},
        // Headers no sound server takes, or whose frames the samples do not fill.
        {"64 channels", FormatBody(1, 64, 8000, 16), false, Coding::SignedInt, 0},
        {"rate beyond any output", FormatBody(1, 2, 0x7FFFFFFF, 16), false, Coding::SignedInt, 0},
        {"rate just beyond any output", FormatBody(1, 2, 384001, 16), false, Coding::SignedInt, 0},
        {"highest rate", FormatBody(1, 2, 384000, 16), true, Coding::SignedInt, 2},
        {"zero block align", Le16(1) + Le16(2) + Le32(8000) + Le32(32000) + Le16(0) + Le16(16), false,
         Coding::SignedInt, 0},
        {"odd block align for 16 bits", Le16(1) + Le16(1) + Le32(8000) + Le32(24000) + Le16(3) + Le16(16), false,
         Coding::SignedInt, 0},
        {"block align too small for the bits", Le16(1) + Le16(1) + Le32(8000) + Le32(8000) + Le16(1) + Le16(16), false,
         Coding::SignedInt, 0},
        {"no bits per sample", Le16(1) + Le16(1) + Le32(8000) + Le32(16000) + Le16(2) + Le16(0), false,
         Coding::SignedInt, 0},
        {"extensible float",
         Le16(0xFFFE) + Le16(2) + Le32(48000) + Le32(384000) + Le16(8) + Le16(32) + Le16(22) + Le16(32) + Le32(3)
             + Le32(3)
             + QByteArray::fromHex("000010008000"
                                   "00aa00389b71"),
         true, Coding::Float, 4},
        {"extensible with a foreign GUID",
         Le16(0xFFFE) + Le16(2) + Le32(48000) + Le32(192000) + Le16(4) + Le16(16) + Le16(22) + Le16(16) + Le32(3)
             + Le32(1) + QByteArray(12, '\x7f'),
         false, Coding::SignedInt, 0},
        {"extensible without its extension", FormatBody(0xFFFE, 2, 48000, 16) + Le16(0), false, Coding::SignedInt, 0},
        {"extensible cut short", FormatBody(0xFFFE, 2, 48000, 16) + Le16(22) + Le16(16) + Le32(3), false,
         Coding::SignedInt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveSampleFormat format;
        ASSERT_EQ(DecodeWaveSampleFormat(c.format, &format), c.bPlayable);
        if (c.bPlayable) {
            EXPECT_EQ(format.coding, c.coding);
            EXPECT_EQ(format.nBytesPerSample, c.nBytesPerSample);
        }
    }
}

TEST_F(WaveReaderTest, DecodesSamplesToFloatFromAnyFrame)
{
    // 16-bit stereo: full scale negative, zero, half positive, and a
    // partial frame at the end that is not a frame at all.
    const QByteArray data = Le16(0x8000) + Le16(0) + Le16(0x4000) + Le16(0xC000) + Le16(0x7FFF) + Le16(1) + "\x01";
    CWaveSampleReader reader;
    ASSERT_TRUE(reader.Open(MakeFile(Riff("WAVE", {{"fmt ", FormatBody(1, 2, 1000, 16)}, {"data", data}}))));
    EXPECT_EQ(reader.FrameCount(), 3);
    EXPECT_EQ(reader.LengthMs(), 3u);
    std::vector<float> samples;
    // Asking for 10 frames yields the 3 that exist, interleaved as 6 floats.
    ASSERT_EQ(reader.ReadFrames(10, &samples), 3);
    ASSERT_EQ(samples.size(), 6u);
    // The scale is 32768 per unit: 0x8000 is −32768 → −1.0, 0x4000 → 0.5 and 0xC000 → −0.5.
    EXPECT_FLOAT_EQ(samples[0], -1.0f);
    EXPECT_FLOAT_EQ(samples[1], 0.0f);
    EXPECT_FLOAT_EQ(samples[2], 0.5f);
    EXPECT_FLOAT_EQ(samples[3], -0.5f);
    // 0x7FFF is 32767/32768, just under 1, hence the tolerance.
    EXPECT_NEAR(samples[4], 1.0f, 1e-4);
    // At the end of the data, a further read returns no frames.
    EXPECT_EQ(reader.ReadFrames(10, &samples), 0);

    // Jumps to the third frame, whose left sample is 0x7FFF.
    ASSERT_TRUE(reader.SeekFrame(2));
    samples.clear();
    ASSERT_EQ(reader.ReadFrames(1, &samples), 1);
    EXPECT_NEAR(samples[0], 1.0f, 1e-4);

    // 8-bit is unsigned around 128; 24-bit keeps its sign; mu-law and A-law
    // expand to the 16-bit scale.
    struct Case {
        const char* name;
        QByteArray format;
        QByteArray sample;
        float fExpected;
    };
    // Worked values: 8-bit 0 maps to −1 and 128 maps to 0. The 24-bit bytes 00 00 c0 form
    // 0xC00000, sign-extended to −4194304 of 8388608, which is −0.5. 32-bit 0x40000000 over 2^31
    // is 0.5. Float values beyond ±1, including infinity, clip, while NaN becomes 0.
    const Case cases[] = {
        {"8-bit low", FormatBody(1, 1, 8000, 8), QByteArray(1, '\0'), -1.0f},
        {"8-bit centre", FormatBody(1, 1, 8000, 8), QByteArray(1, '\x80'), 0.0f},
        {"24-bit negative", FormatBody(1, 1, 8000, 24), QByteArray::fromHex("0000c0"), -0.5f},
        {"32-bit positive", FormatBody(1, 1, 8000, 32), Le32(0x40000000), 0.5f},
        {"float clipped", FormatBody(3, 1, 8000, 32), QByteArray::fromHex("0000c03f"), 1.0f},
        {"float infinity clipped", FormatBody(3, 1, 8000, 32), QByteArray::fromHex("000080ff"), -1.0f},
        {"float NaN is silence", FormatBody(3, 1, 8000, 32), QByteArray::fromHex("0000c07f"), 0.0f},
        {"double NaN is silence", FormatBody(3, 1, 8000, 64), QByteArray::fromHex("000000000000f87f"), 0.0f},
        {"mu-law zero", FormatBody(7, 1, 8000, 8), QByteArray(1, '\xff'), 0.0f},
        {"mu-law most negative", FormatBody(7, 1, 8000, 8), QByteArray(1, '\0'), -32124 / 32768.0f},
        {"A-law most positive", FormatBody(6, 1, 8000, 8), QByteArray(1, '\xaa'), 32256 / 32768.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWaveSampleReader one;
        ASSERT_TRUE(one.Open(MakeFile(Riff("WAVE", {{"fmt ", c.format}, {"data", c.sample}}))));
        std::vector<float> out;
        ASSERT_EQ(one.ReadFrames(1, &out), 1);
        // Each case is a one-sample mono file read by a fresh reader, so its value is always
        // out[0].
        EXPECT_NEAR(out[0], c.fExpected, 1e-6);
    }
}

TEST_F(WaveReaderTest, FramesAtMillisecondsAndLengthTruncate)
{
    CWaveSampleReader reader;
    // 44100 Hz mono, 1001 frames: 22.69... ms.
    ASSERT_TRUE(
        reader.Open(MakeFile(Riff("WAVE", {{"fmt ", FormatBody(1, 1, 44100, 16)}, {"data", QByteArray(2002, '\0')}}))));
    // 1001 / 44100 s is 22.698 ms, and the length truncates to 22.
    EXPECT_EQ(reader.LengthMs(), 22u);
    EXPECT_EQ(reader.FrameAt(0), 0);
    // 10 ms × 44100 / 1000 = 441 frames.
    EXPECT_EQ(reader.FrameAt(10), 441);
    // 1000 ms would be frame 44100, past the last frame, so the result is the frame count.
    EXPECT_EQ(reader.FrameAt(1000), 1001) << "clamped to the end";
}

// ReadWaveHeader fills the record only when PCM playback is available, which
// the program learns from Qt Multimedia: a sound server runs for these.
class WaveHeaderTest : public WaveReaderTest {
protected:
    void SetUp() override
    {
        WaveReaderTest::SetUp();
        REQUIRE_TEST_SOUND_SERVER();
        // Every test of this fixture fails in setup unless WavePlayer reports PCM playback.
        ASSERT_TRUE(WavePlayer().PcmAvailable());
    }
};

TEST_F(WaveHeaderTest, RecordHasOnlyTheRateAndTheChannelMode)
{
    struct Case {
        uint16_t nChannels;
        uint32_t nRate;
        int32_t nMode;
    };
    // The mode is 0 for stereo and 3 for any other count. Zero channels is accepted here, although
    // DecodeWaveSampleFormat refuses it.
    const Case cases[] = {{2, 44100, 0}, {1, 22050, 3}, {4, 48000, 3}, {6, 96000, 3}, {0, 8000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nChannels << " channels at " << c.nRate);
        FileInfoRecord record;
        // Filling the record with 0xA5 makes any byte the call leaves unwritten show up in the
        // memcmp against an all-zero expected record.
        std::memset(&record, 0xA5, sizeof(record));
        ASSERT_TRUE(WavePlayer().ReadWaveHeader(
            MakeFile(Riff("WAVE", {{"fmt ", FormatBody(1, c.nChannels, c.nRate, 16)}, {"data", kSamples}})), &record));
        FileInfoRecord expected;
        std::memset(&expected, 0, sizeof(expected));
        expected.nAudioSamplingFrequency = static_cast<int32_t>(c.nRate);
        expected.nAudioMode = c.nMode;
        EXPECT_EQ(std::memcmp(&record, &expected, sizeof(record)), 0) << "every other byte is cleared";
        // The memcmp expects nStreamType to be zero, so both checks can hold only if
        // VELTA_STREAM_PCM is zero.
        EXPECT_EQ(record.nStreamType, VELTA_STREAM_PCM);
    }
}

TEST_F(WaveHeaderTest, RejectedFilesLeaveTheRecordAlone)
{
    // Only the files the chunk rules refuse are used, and ReadWaveHeader must refuse them too.
    for (const ChunkCase& c : ChunkCases()) {
        if (c.bAccepted)
            continue;
        SCOPED_TRACE(c.name);
        FileInfoRecord record;
        std::memset(&record, 0x5A, sizeof(record));
        EXPECT_FALSE(WavePlayer().ReadWaveHeader(MakeFile(c.bytes), &record));
        // Byte 100 and nStreamType serve as witnesses that the refused call wrote nothing. Four
        // 0x5A bytes read as 0x5A5A5A5A in any byte order.
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(&record)[100], 0x5A);
        EXPECT_EQ(record.nStreamType, 0x5A5A5A5A);
    }
}

} // namespace
