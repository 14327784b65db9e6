#include "dec/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

namespace velta::dec {
namespace {

using SteadyClock = std::chrono::steady_clock;

// What the device holds ahead of the ear: short, so that pause, seek and the
// clock react at once, long enough for a loaded 2-core machine.
constexpr int kDeviceBufferMs = 120;
constexpr int kUnityGain = 256;

double Seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace

struct AudioOutput::Shared {
    mutable std::mutex mutex;
    // Under mutex.
    std::deque<int16_t> samples;
    double dFrontPts = 0;          // media time of samples.front()
    double dHandedEndPts = 0;      // media time just after the last sample the device took
    SteadyClock::time_point tHanded{};
    double dLatency = kDeviceBufferMs / 1000.0;
    bool bStarted = false;
    bool bPaused = false;
    bool bEndOfStream = false;
    SteadyClock::time_point tPaused{};
    double dPausedClock = 0;
    mutable double dLastClock = 0;
    // Set once at creation.
    int nRate = 0;
    int nChannels = 0;
    // Atomic, shared: gains in 1/256.
    std::atomic<int> nGainLeft{kUnityGain};
    std::atomic<int> nGainRight{kUnityGain};

    double ClockLocked(SteadyClock::time_point now) const
    {
        if (!bStarted)
            return dLastClock;
        if (bPaused)
            return dPausedClock;
        double dClock = dHandedEndPts - dLatency + Seconds(now - tHanded);
        dClock = std::min(dClock, dHandedEndPts);
        dLastClock = std::max(dClock, dLastClock);
        return dLastClock;
    }
};

namespace {

// The sink pulls from here on the sound thread.
class QueueDevice final : public QIODevice {
public:
    explicit QueueDevice(std::shared_ptr<AudioOutput::Shared> shared) : m_shared(std::move(shared)) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        std::lock_guard lock(m_shared->mutex);
        return static_cast<qint64>(m_shared->samples.size() * sizeof(int16_t)) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* pData, qint64 nMax) override
    {
        AudioOutput::Shared& s = *m_shared;
        const size_t nChannels = static_cast<size_t>(s.nChannels);
        const int nLeft = s.nGainLeft.load();
        const int nRight = s.nGainRight.load();
        const int nMono = (nLeft + nRight) / 2;
        std::lock_guard lock(s.mutex);
        const size_t nFrames = std::min(static_cast<size_t>(nMax) / (2 * nChannels),
                                        s.samples.size() / nChannels);
        auto* pOut = reinterpret_cast<int16_t*>(pData);
        for (size_t i = 0; i < nFrames * nChannels; ++i) {
            const int nGain = nChannels == 1 ? nMono : ((i & 1) ? nRight : nLeft);
            pOut[i] = static_cast<int16_t>(s.samples[i] * nGain / kUnityGain);
        }
        s.samples.erase(s.samples.begin(), s.samples.begin() + static_cast<long>(nFrames * nChannels));
        if (nFrames > 0) {
            s.dFrontPts += static_cast<double>(nFrames) / s.nRate;
            s.dHandedEndPts = s.dFrontPts;
            s.tHanded = SteadyClock::now();
        }
        return static_cast<qint64>(nFrames * nChannels * sizeof(int16_t));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<AudioOutput::Shared> m_shared;
};

} // namespace

// Owns the sound thread and what lives on it.
class AudioOutput::Worker {
public:
    Worker()
    {
        m_thread.setObjectName(QStringLiteral("velta-sound"));
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~Worker()
    {
        Run([this] {
            if (m_sink)
                m_sink->stop();
            m_sink.reset();
            m_device.reset();
        });
        m_thread.quit();
        m_thread.wait();
    }

    // Runs fn on the sound thread and waits for it.
    template <class F> void Run(F&& fn)
    {
        QMetaObject::invokeMethod(&m_context, std::forward<F>(fn), Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_context;
    // Sound thread only.
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QueueDevice> m_device;
};

AudioOutput::AudioOutput() : m_shared(std::make_shared<Shared>()), m_worker(std::make_unique<Worker>()) {}

AudioOutput::~AudioOutput() = default;

std::unique_ptr<AudioOutput> AudioOutput::Create(int nRate, int nChannels)
{
    if (!QCoreApplication::instance() || nRate <= 0 || nChannels <= 0)
        return nullptr;
    std::unique_ptr<AudioOutput> output(new AudioOutput);
    bool bReady = false;
    Worker& worker = *output->m_worker;
    Shared& shared = *output->m_shared;
    worker.Run([&] {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return;
        QAudioFormat format;
        format.setSampleFormat(QAudioFormat::Int16);
        format.setSampleRate(nRate);
        format.setChannelCount(std::min(nChannels, 2));
        if (!device.isFormatSupported(format)) {
            const QAudioFormat preferred = device.preferredFormat();
            format.setSampleRate(preferred.sampleRate());
            format.setChannelCount(std::clamp(preferred.channelCount(), 1, 2));
            if (!device.isFormatSupported(format))
                return;
        }
        shared.nRate = format.sampleRate();
        shared.nChannels = format.channelCount();
        worker.m_sink = std::make_unique<QAudioSink>(device, format);
        worker.m_sink->setBufferSize(format.bytesForDuration(kDeviceBufferMs * 1000));
        worker.m_device = std::make_unique<QueueDevice>(output->m_shared);
        worker.m_device->open(QIODevice::ReadOnly);
        bReady = true;
    });
    return bReady ? std::move(output) : nullptr;
}

int AudioOutput::Rate() const { return m_shared->nRate; }

int AudioOutput::Channels() const { return m_shared->nChannels; }

void AudioOutput::Queue(const std::vector<int16_t>& samples, double dPts)
{
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->samples.empty() && !m_shared->bStarted)
        m_shared->dFrontPts = dPts;
    m_shared->samples.insert(m_shared->samples.end(), samples.begin(), samples.end());
}

double AudioOutput::QueuedSeconds() const
{
    std::lock_guard lock(m_shared->mutex);
    return static_cast<double>(m_shared->samples.size()) / (m_shared->nChannels * m_shared->nRate);
}

void AudioOutput::Start(double dPts)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->dLastClock = dPts;
        m_shared->dHandedEndPts = m_shared->samples.empty() ? dPts : m_shared->dFrontPts;
        m_shared->tHanded = SteadyClock::now();
        m_shared->bStarted = true;
        m_shared->bPaused = false;
    }
    double dLatency = kDeviceBufferMs / 1000.0;
    m_worker->Run([&] {
        m_worker->m_sink->start(m_worker->m_device.get());
        const QAudioFormat format = m_worker->m_sink->format();
        const qint64 nBytes = m_worker->m_sink->bufferSize();
        if (nBytes > 0)
            dLatency = format.durationForBytes(static_cast<qint32>(nBytes)) / 1e6;
    });
    std::lock_guard lock(m_shared->mutex);
    m_shared->dLatency = dLatency;
}

void AudioOutput::Pause()
{
    {
        std::lock_guard lock(m_shared->mutex);
        const auto now = SteadyClock::now();
        m_shared->dPausedClock = m_shared->ClockLocked(now);
        m_shared->bPaused = true;
        m_shared->tPaused = now;
    }
    m_worker->Run([this] { m_worker->m_sink->suspend(); });
}

void AudioOutput::Resume()
{
    m_worker->Run([this] { m_worker->m_sink->resume(); });
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->bPaused) {
        // What the device held before the pause is still to be heard.
        m_shared->tHanded += SteadyClock::now() - m_shared->tPaused;
        m_shared->bPaused = false;
    }
}

void AudioOutput::Reset(double dPts)
{
    m_worker->Run([this] { m_worker->m_sink->stop(); });
    std::lock_guard lock(m_shared->mutex);
    m_shared->samples.clear();
    m_shared->dFrontPts = m_shared->dHandedEndPts = dPts;
    m_shared->dLastClock = dPts;
    m_shared->bStarted = m_shared->bPaused = m_shared->bEndOfStream = false;
}

void AudioOutput::SetEndOfStream()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->bEndOfStream = true;
}

bool AudioOutput::Drained() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->bEndOfStream && m_shared->samples.empty() && !m_shared->bPaused &&
           Seconds(SteadyClock::now() - m_shared->tHanded) >= m_shared->dLatency;
}

double AudioOutput::Clock() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->ClockLocked(SteadyClock::now());
}

void AudioOutput::SetLevels(const DecAudioParameter& levels)
{
    auto gain = [&](int nLevel) {
        return levels.nMute ? 0 : std::clamp(nLevel, 0, 255) * kUnityGain / 255;
    };
    m_shared->nGainLeft.store(gain(levels.nLeftLevel));
    m_shared->nGainRight.store(gain(levels.nRightLevel));
}

} // namespace velta::dec
