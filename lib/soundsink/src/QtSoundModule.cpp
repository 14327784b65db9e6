// The module itself: the sound interface over QAudioSink and QMediaDevices.
#include "SoundSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace soundsink {
namespace {

// Only sample format, rate and channel count are carried over; the rest of the format stays at
// QAudioFormat's defaults.
QAudioFormat ToQt(const SoundFormat& format)
{
    QAudioFormat qt;
    qt.setSampleFormat(format.eType == SampleType::Int16 ? QAudioFormat::Int16 : QAudioFormat::Float);
    qt.setSampleRate(format.nRate);
    qt.setChannelCount(format.nChannels);
    return qt;
}

class CQtSink final : public ISink {
public:
    CQtSink(const QAudioDevice& device, const QAudioFormat& format, int nBufferMs) : m_sink(device, format)
    {
        // bytesForDuration takes microseconds, hence nBufferMs × 1000, widened to qint64 first so
        // the product is not formed in int; e.g. 100 ms of 48 kHz stereo Int16 is 4800 frames × 4
        // bytes = 19200 bytes.
        m_sink.setBufferSize(format.bytesForDuration(static_cast<qint64>(nBufferMs) * 1000));
    }

    QIODevice* Start() override { return m_sink.start(); }
    void Stop() override { m_sink.stop(); }
    void Suspend() override { m_sink.suspend(); }
    void Resume() override { m_sink.resume(); }
    qint64 BytesFree() const override { return m_sink.bytesFree(); }
    qint64 ProcessedUSecs() const override { return m_sink.processedUSecs(); }
    bool HasError() const override { return m_sink.error() != QAudio::NoError; }
    bool Failed() const override
    {
        const QAudio::Error error = m_sink.error();
        // A sink in StoppedState counts as failed even with no error, as do open, I/O and fatal
        // errors; an underrun error alone does not.
        return m_sink.state() == QAudio::StoppedState || error == QAudio::OpenError || error == QAudio::IOError
               || error == QAudio::FatalError;
    }

private:
    QAudioSink m_sink;
};

class CQtOutputs final : public IOutputs {
public:
    bool AnyOutput() override { return !QMediaDevices::audioOutputs().isEmpty(); }

    bool DefaultTakes(const SoundFormat& format) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        return !device.isNull() && device.isFormatSupported(ToQt(format));
    }

    bool DefaultPreferred(SoundFormat* pFormat) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        // Only rate and channel count are written; the sample type already in *pFormat is left as
        // the caller set it.
        const QAudioFormat preferred = device.preferredFormat();
        pFormat->nRate = preferred.sampleRate();
        pFormat->nChannels = preferred.channelCount();
        return true;
    }

    std::unique_ptr<ISink> Open(const SoundFormat& format, int nBufferMs) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return nullptr;
        return std::make_unique<CQtSink>(device, ToQt(format), nBufferMs);
    }
};

} // namespace
} // namespace soundsink

extern "C" Q_DECL_EXPORT soundsink::IOutputs* OstrelSoundCreateOutputs()
{
    // A function-local static gives one outputs object for the life of the process, built on the
    // first call; extern "C" keeps the name unmangled so that it matches kCreateOutputsSymbol for
    // dlsym.
    static soundsink::CQtOutputs outputs;
    return &outputs;
}
