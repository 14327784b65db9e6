// libFuzzer target: a WAV file the PCM player is asked to play. The bytes are
// a file in memory (memfd), opened by name like any file the user picks, so
// the chunk walk, the format check and the sample reading run as they do on
// a real file.
#include "playback/WaveReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int MemoryFile()
{
    static const int fd = memfd_create("fuzz.wav", MFD_CLOEXEC);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = MemoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);

    WaveFileLayout layout;
    if (!ReadWaveLayout(path, &layout))
        return 0;
    if (layout.format.size() < 8 || layout.nDataOffset < 12 || layout.nDataSize < 0
        || layout.nDataOffset + layout.nDataSize > static_cast<qint64>(size))
        std::abort();
    WaveFormatChannels(layout.format);
    WaveFormatSamplesPerSec(layout.format);

    CWaveSampleReader reader;
    if (!reader.Open(path))
        return 0;
    const WaveSampleFormat& format = reader.Format();
    if (format.nChannels < 1 || format.nBlockAlign != format.nChannels * format.nBytesPerSample
        || reader.FrameCount() * format.nBlockAlign > layout.nDataSize)
        std::abort();
    if (reader.FrameAt(reader.LengthMs()) > reader.FrameCount())
        std::abort();

    std::vector<float> samples;
    qint64 nFrames = 0;
    for (qint64 n; (n = reader.ReadFrames(1024, &samples)) > 0;)
        nFrames += n;
    if (nFrames != reader.FrameCount() || samples.size() != static_cast<size_t>(nFrames * format.nChannels))
        std::abort();
    for (const float v : samples)
        if (!(v >= -1.0f && v <= 1.0f))
            std::abort();
    // Back to the middle, as a seek does.
    if (!reader.SeekFrame(reader.FrameCount() / 2) || reader.NextFrame() != reader.FrameCount() / 2)
        std::abort();
    return 0;
}
