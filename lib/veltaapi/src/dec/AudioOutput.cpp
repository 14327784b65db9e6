#include "dec/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

namespace velta::dec {
namespace {

using SteadyClock = std::chrono::steady_clock;

// What the device holds ahead of the ear: short, so that pause, seek and the
// clock react at once, long enough for a loaded 2-core machine.
constexpr int kDeviceBufferMs = 400;
constexpr int kFeedIntervalMs = 100;
constexpr int kUnityGain = 256;

double Seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

// Samples waiting for the device: appended at the back, taken in blocks from
// the front, storage reused.
class SampleQueue {
public:
    size_t size() const { return m_data.size() - m_nHead; }
    bool empty() const { return size() == 0; }
    const int16_t* data() const { return m_data.data() + m_nHead; }
    void clear()
    {
        m_data.clear();
        m_nHead = 0;
    }
    void append(const std::vector<int16_t>& samples)
    {
        if (m_nHead > 0 && m_nHead >= m_data.size() / 2) {
            m_data.erase(m_data.begin(), m_data.begin() + static_cast<long>(m_nHead));
            m_nHead = 0;
        }
        m_data.insert(m_data.end(), samples.begin(), samples.end());
    }
    void pop(size_t n) { m_nHead = std::min(m_data.size(), m_nHead + n); }

private:
    std::vector<int16_t> m_data;
    size_t m_nHead = 0;
};

} // namespace

struct AudioOutput::Shared {
    mutable std::mutex mutex;
    // Under mutex.
    SampleQueue samples;
    double dFrontPts = 0;          // media time of samples.front()
    double dHandedEndPts = 0;      // media time just after the last sample the device took
    // What the device reports as played since Start (its own clock), sampled
    // on the sound thread at tPlayed; a sample of 0 means it tells nothing yet.
    double dStartPts = 0;
    double dPlayed = 0;
    SteadyClock::time_point tPlayed{};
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
        // The device's own account of what it played, carried forward since it
        // was sampled; until it tells anything, nothing has been heard yet.
        double dClock = dPlayed > 0 ? dStartPts + dPlayed + Seconds(now - tPlayed) : dStartPts;
        dClock = std::min(dClock, dHandedEndPts);
        dLastClock = std::max(dClock, dLastClock);
        return dLastClock;
    }
};

// Owns the sound thread and what lives on it. The sink is fed in push mode
// from a short timer: the queue may run dry for a moment (a slow disk, the
// end of the file) without the sink giving up on its source.
class AudioOutput::Worker {
public:
    explicit Worker(std::shared_ptr<Shared> shared) : m_shared(std::move(shared))
    {
        m_thread.setObjectName(QStringLiteral("velta-sound"));
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~Worker()
    {
        Run([this] {
            StopSink();
            m_timer.reset();
        });
        m_thread.quit();
        m_thread.wait();
    }

    // Runs fn on the sound thread and waits for it. The wait is a standard
    // future rather than a blocking queued call, so that what fn wrote is
    // ordered before the caller reads it for every tool that checks threads.
    template <class F> void Run(F&& fn)
    {
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                fn();
                done.set_value();
            },
            Qt::QueuedConnection);
        finished.wait();
    }

    // Sound thread from here on.
    bool Open(int nRate, int nChannels)
    {
        m_device = QMediaDevices::defaultAudioOutput();
        if (m_device.isNull())
            return false;
        m_format.setSampleFormat(QAudioFormat::Int16);
        m_format.setSampleRate(nRate);
        m_format.setChannelCount(std::min(nChannels, 2));
        if (!m_device.isFormatSupported(m_format)) {
            const QAudioFormat preferred = m_device.preferredFormat();
            m_format.setSampleRate(preferred.sampleRate());
            m_format.setChannelCount(std::clamp(preferred.channelCount(), 1, 2));
            if (!m_device.isFormatSupported(m_format))
                return false;
        }
        m_timer = std::make_unique<QTimer>();
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer.get(), &QTimer::timeout, &m_context, [this] { Feed(); });
        return true;
    }

    const QAudioFormat& Format() const { return m_format; }

    void StartSink()
    {
        StopSink();
        m_sink = std::make_unique<QAudioSink>(m_device, m_format);
        m_sink->setBufferSize(m_format.bytesForDuration(kDeviceBufferMs * 1000));
        m_out = m_sink->start();
        Feed();
        m_timer->start(kFeedIntervalMs);
    }

    void StopSink()
    {
        if (m_timer)
            m_timer->stop();
        if (m_sink)
            m_sink->stop();
        m_out = nullptr;
        m_sink.reset();
    }

    void Suspend() { if (m_sink) m_sink->suspend(); }
    void Resume() { if (m_sink) m_sink->resume(); }

private:
    void Feed()
    {
        if (!m_sink || !m_out)
            return;
        Shared& s = *m_shared;
        const double dPlayed = m_sink->processedUSecs() / 1e6;
        const size_t nChannels = static_cast<size_t>(s.nChannels);
        const size_t nRoom = static_cast<size_t>(std::max<qint64>(0, m_sink->bytesFree())) / (2 * nChannels);
        const int nLeft = s.nGainLeft.load();
        const int nRight = s.nGainRight.load();
        const int nMono = (nLeft + nRight) / 2;
        {
            std::lock_guard lock(s.mutex);
            if (dPlayed > 0 && !s.bPaused) {
                s.dPlayed = dPlayed;
                s.tPlayed = SteadyClock::now();
            }
            const size_t nFrames = std::min(nRoom, s.samples.size() / nChannels);
            m_scratch.assign(s.samples.data(), s.samples.data() + nFrames * nChannels);
            s.samples.pop(m_scratch.size());
            if (nLeft != kUnityGain || nRight != kUnityGain) {
                for (size_t i = 0; i < m_scratch.size(); ++i) {
                    const int nGain = nChannels == 1 ? nMono : ((i & 1) ? nRight : nLeft);
                    m_scratch[i] = static_cast<int16_t>(m_scratch[i] * nGain / kUnityGain);
                }
            }
            s.dFrontPts += static_cast<double>(nFrames) / s.nRate;
            if (nFrames > 0)
                s.dHandedEndPts = s.dFrontPts;
        }
        if (!m_scratch.empty())
            m_out->write(reinterpret_cast<const char*>(m_scratch.data()),
                         static_cast<qint64>(m_scratch.size() * sizeof(int16_t)));
    }

    std::shared_ptr<Shared> m_shared;
    QThread m_thread;
    QObject m_context;
    // Sound thread only.
    QAudioDevice m_device;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_out = nullptr;            // the sink's, valid while it runs
    std::unique_ptr<QTimer> m_timer;
    std::vector<int16_t> m_scratch;
};

AudioOutput::AudioOutput()
    : m_shared(std::make_shared<Shared>()), m_worker(std::make_unique<Worker>(m_shared))
{
}

AudioOutput::~AudioOutput() = default;

std::unique_ptr<AudioOutput> AudioOutput::Create(int nRate, int nChannels)
{
    if (!QCoreApplication::instance() || nRate <= 0 || nChannels <= 0)
        return nullptr;
    std::unique_ptr<AudioOutput> output(new AudioOutput);
    bool bReady = false;
    output->m_worker->Run([&] { bReady = output->m_worker->Open(nRate, nChannels); });
    if (!bReady)
        return nullptr;
    output->m_shared->nRate = output->m_worker->Format().sampleRate();
    output->m_shared->nChannels = output->m_worker->Format().channelCount();
    return output;
}

int AudioOutput::Rate() const { return m_shared->nRate; }

int AudioOutput::Channels() const { return m_shared->nChannels; }

void AudioOutput::Queue(const std::vector<int16_t>& samples, double dPts)
{
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->samples.empty() && !m_shared->bStarted)
        m_shared->dFrontPts = dPts;
    m_shared->samples.append(samples);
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
        m_shared->dStartPts = m_shared->dHandedEndPts;
        m_shared->dPlayed = 0;
        m_shared->bStarted = true;
        m_shared->bPaused = false;
    }
    m_worker->Run([this] { m_worker->StartSink(); });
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
    m_worker->Run([this] { m_worker->Suspend(); });
}

void AudioOutput::Resume()
{
    m_worker->Run([this] { m_worker->Resume(); });
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->bPaused) {
        // What the device held before the pause is still to be heard.
        m_shared->tPlayed += SteadyClock::now() - m_shared->tPaused;
        m_shared->bPaused = false;
    }
}

void AudioOutput::Reset(double dPts)
{
    m_worker->Run([this] { m_worker->StopSink(); });
    std::lock_guard lock(m_shared->mutex);
    m_shared->samples.clear();
    m_shared->dFrontPts = m_shared->dHandedEndPts = dPts;
    m_shared->dLastClock = dPts;
    m_shared->dPlayed = 0;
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
           m_shared->ClockLocked(SteadyClock::now()) >= m_shared->dHandedEndPts - 1e-3;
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
