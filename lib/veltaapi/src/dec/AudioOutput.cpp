#include "dec/AudioOutput.h"

#include "SoundSink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>

#include <algorithm>
#include <chrono>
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

struct AudioOutput::State {
    soundsink::IOutputs* pOutputs = nullptr;
    soundsink::SoundFormat format;
    std::unique_ptr<soundsink::ISink> sink;
    QIODevice* pOut = nullptr; // the sink's, valid while it runs
    // Gives this thread the event dispatcher the sink's timers need; the
    // sink's events are handled when it is fed.
    QEventLoop loop;
    SteadyClock::time_point tFed{};
    std::vector<int16_t> scratch;

    SampleQueue samples;
    double dFrontPts = 0;     // media time of samples.front()
    double dHandedEndPts = 0; // media time just after the last sample the device took
    // What the device reports as played since Start (its own clock), sampled
    // when fed at tPlayed; a sample of 0 means it tells nothing yet.
    double dStartPts = 0;
    double dPlayed = 0;
    SteadyClock::time_point tPlayed{};
    bool bStarted = false;
    bool bPaused = false;
    bool bEndOfStream = false;
    SteadyClock::time_point tPaused{};
    double dPausedClock = 0;
    double dLastClock = 0;
    int nRate = 0;
    int nChannels = 0;
    // Gains in 1/256.
    int nGainLeft = kUnityGain;
    int nGainRight = kUnityGain;

    bool Open(int nSourceRate, int nSourceChannels)
    {
        pOutputs = soundsink::Outputs();
        if (!pOutputs)
            return false;
        format.eType = soundsink::SampleType::Int16;
        format.nRate = nSourceRate;
        format.nChannels = std::min(nSourceChannels, 2);
        if (!pOutputs->DefaultTakes(format)) {
            soundsink::SoundFormat preferred;
            if (!pOutputs->DefaultPreferred(&preferred))
                return false;
            format.nRate = preferred.nRate;
            format.nChannels = std::clamp(preferred.nChannels, 1, 2);
            if (!pOutputs->DefaultTakes(format))
                return false;
        }
        nRate = format.nRate;
        nChannels = format.nChannels;
        return true;
    }

    double Clock(SteadyClock::time_point now)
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

    void StartSink()
    {
        StopSink();
        // Pushed, not pulled: the queue may run dry for a moment (a slow
        // disk, the end of the file) without the sink giving up on it.
        sink = pOutputs->Open(format, kDeviceBufferMs);
        pOut = sink ? sink->Start() : nullptr;
        Feed(true);
    }

    void StopSink()
    {
        if (sink)
            sink->Stop();
        pOut = nullptr;
        sink.reset();
    }

    void Feed(bool bNow)
    {
        const auto now = SteadyClock::now();
        if (!sink || !pOut || (!bNow && now - tFed < std::chrono::milliseconds(kFeedIntervalMs)))
            return;
        tFed = now;
        loop.processEvents();
        const double dDevicePlayed = sink->ProcessedUSecs() / 1e6;
        if (dDevicePlayed > 0 && !bPaused) {
            dPlayed = dDevicePlayed;
            tPlayed = now;
        }
        const size_t nPerFrame = static_cast<size_t>(nChannels);
        const size_t nRoom = static_cast<size_t>(std::max<qint64>(0, sink->BytesFree())) / (2 * nPerFrame);
        const size_t nFrames = std::min(nRoom, samples.size() / nPerFrame);
        if (nFrames == 0)
            return;
        scratch.assign(samples.data(), samples.data() + nFrames * nPerFrame);
        samples.pop(scratch.size());
        if (nGainLeft != kUnityGain || nGainRight != kUnityGain) {
            const int nMono = (nGainLeft + nGainRight) / 2;
            for (size_t i = 0; i < scratch.size(); ++i) {
                const int nGain = nPerFrame == 1 ? nMono : ((i & 1) ? nGainRight : nGainLeft);
                scratch[i] = static_cast<int16_t>(scratch[i] * nGain / kUnityGain);
            }
        }
        dFrontPts += static_cast<double>(nFrames) / nRate;
        dHandedEndPts = dFrontPts;
        pOut->write(reinterpret_cast<const char*>(scratch.data()),
                    static_cast<qint64>(scratch.size() * sizeof(int16_t)));
    }
};

AudioOutput::AudioOutput() : m_state(std::make_unique<State>()) {}

AudioOutput::~AudioOutput() { m_state->StopSink(); }

std::unique_ptr<AudioOutput> AudioOutput::Create(int nRate, int nChannels)
{
    if (!QCoreApplication::instance() || nRate <= 0 || nChannels <= 0)
        return nullptr;
    std::unique_ptr<AudioOutput> output(new AudioOutput);
    if (!output->m_state->Open(nRate, nChannels))
        return nullptr;
    return output;
}

int AudioOutput::Rate() const { return m_state->nRate; }

int AudioOutput::Channels() const { return m_state->nChannels; }

void AudioOutput::Queue(const std::vector<int16_t>& samples, double dPts)
{
    if (m_state->samples.empty() && !m_state->bStarted)
        m_state->dFrontPts = dPts;
    m_state->samples.append(samples);
}

double AudioOutput::QueuedSeconds() const
{
    return static_cast<double>(m_state->samples.size()) / (m_state->nChannels * m_state->nRate);
}

void AudioOutput::Start(double dPts)
{
    State& s = *m_state;
    s.dLastClock = dPts;
    s.dHandedEndPts = s.samples.empty() ? dPts : s.dFrontPts;
    s.dStartPts = s.dHandedEndPts;
    s.dPlayed = 0;
    s.bStarted = true;
    s.bPaused = false;
    s.StartSink();
}

void AudioOutput::Feed() { m_state->Feed(false); }

void AudioOutput::Pause()
{
    State& s = *m_state;
    const auto now = SteadyClock::now();
    s.dPausedClock = s.Clock(now);
    s.bPaused = true;
    s.tPaused = now;
    if (s.sink)
        s.sink->Suspend();
}

void AudioOutput::Resume()
{
    State& s = *m_state;
    if (s.sink)
        s.sink->Resume();
    if (s.bPaused) {
        // What the device held before the pause is still to be heard.
        s.tPlayed += SteadyClock::now() - s.tPaused;
        s.bPaused = false;
    }
}

void AudioOutput::Reset(double dPts)
{
    State& s = *m_state;
    s.StopSink();
    s.samples.clear();
    s.dFrontPts = s.dHandedEndPts = dPts;
    s.dLastClock = dPts;
    s.dPlayed = 0;
    s.bStarted = s.bPaused = s.bEndOfStream = false;
}

void AudioOutput::SetEndOfStream() { m_state->bEndOfStream = true; }

bool AudioOutput::Drained() const
{
    State& s = *m_state;
    return s.bEndOfStream && s.samples.empty() && !s.bPaused && s.Clock(SteadyClock::now()) >= s.dHandedEndPts - 1e-3;
}

double AudioOutput::Clock() const { return m_state->Clock(SteadyClock::now()); }

void AudioOutput::SetLevels(const DecAudioParameter& levels)
{
    auto gain = [&](int nLevel) { return levels.nMute ? 0 : std::clamp(nLevel, 0, 255) * kUnityGain / 255; };
    m_state->nGainLeft = gain(levels.nLeftLevel);
    m_state->nGainRight = gain(levels.nRightLevel);
}

} // namespace velta::dec
