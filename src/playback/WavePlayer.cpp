#include "playback/WavePlayer.h"

#include "app/StartupTrace.h"
#include "mainframe/StudioEvent.h"
#include "res/ResourceIds.h"

#include "SoundSink.h"

#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// What the sound server holds ahead of the ear: long enough that a busy UI
// thread does not starve it (the feed runs on that thread); pause and stop
// act on the server at once, so the length costs nothing there.
constexpr int kOutputBufferMs = 300;
constexpr int kFeedIntervalMs = 25;

constexpr qint64 kMicrosPerSecond = 1000000;

bool AudioOutputListed()
{
    soundsink::IOutputs* pOutputs = soundsink::Outputs();
    return pOutputs && pOutputs->AnyOutput();
}

// The format for a file: float samples at the file's own rate and channel
// count, which the sound server converts; false when the default output
// does not take it.
bool ChooseOutput(const WaveSampleFormat& in, soundsink::SoundFormat* pFormat)
{
    soundsink::IOutputs* pOutputs = soundsink::Outputs();
    soundsink::SoundFormat format;
    format.eType = soundsink::SampleType::Float;
    format.nRate = static_cast<int>(in.nSamplesPerSec);
    format.nChannels = in.nChannels;
    if (!pOutputs || !pOutputs->DefaultTakes(format))
        return false;
    *pFormat = format;
    return true;
}

uint32_t FrameToMs(qint64 nFrame, int nRate)
{
    return static_cast<uint32_t>(std::min<qint64>(nFrame * 1000 / nRate, UINT32_MAX));
}

} // namespace

struct CWavePlayer::OpenFile {
    CWaveSampleReader reader;
    soundsink::SoundFormat format;
    std::unique_ptr<soundsink::ISink> sink;
    QIODevice* pOut = nullptr; // the sink's input while the output runs
    int nMode = MCI_MODE_STOP;
    uint32_t nStoppedPosition = 0; // ms, while stopped
    // The running output: where it began, the file's frames handed to it
    // since (silence after the end is not counted) and whether the file has
    // given its last frame.
    qint64 nStartFrame = 0;
    qint64 nFramesQueued = 0;
    bool bSourceDone = false;
    qint64 nLastPlayedUs = 0; // what the output had played at the last feed
    std::vector<float> samples;
};

CWavePlayer::CWavePlayer()
{
    m_feedTimer.setInterval(kFeedIntervalMs);
    connect(&m_feedTimer, &QTimer::timeout, this, &CWavePlayer::Feed);
}

CWavePlayer::~CWavePlayer() { CloseWave(); }

bool CWavePlayer::PcmAvailable() const
{
    if (m_nPcmAvailable < 0) {
        m_nPcmAvailable = AudioOutputListed() ? 1 : 0;
        StartupTrace::Mark("audio device query");
    }
    return m_nPcmAvailable != 0;
}

bool CWavePlayer::ReadWaveHeader(const QString& path, FileInfoRecord* pRecord) const
{
    if (!PcmAvailable())
        return false;
    WaveFileLayout layout;
    if (!ReadWaveLayout(path, &layout))
        return false;
    std::memset(pRecord, 0, sizeof(FileInfoRecord));
    pRecord->nAudioSamplingFrequency = WaveFormatSamplesPerSec(layout.format);
    pRecord->nAudioMode = WaveFormatChannels(layout.format) == 2 ? 0 : 3;
    return true;
}

int CWavePlayer::OpenWave(const QString& path)
{
    CloseWave();
    if (!PcmAvailable())
        return -1;
    auto f = std::make_unique<OpenFile>();
    if (!f->reader.Open(path) || !ChooseOutput(f->reader.Format(), &f->format))
        return -1;
    f->sink = soundsink::Outputs()->Open(f->format, kOutputBufferMs);
    if (!f->sink)
        return -1;
    m_pOpen = std::move(f);
    return 0;
}

bool CWavePlayer::CanPlayWave(const QString& path) const
{
    if (!PcmAvailable())
        return false;
    CWaveSampleReader reader;
    soundsink::SoundFormat format;
    return reader.Open(path) && ChooseOutput(reader.Format(), &format);
}

void CWavePlayer::CloseWave()
{
    if (!m_pOpen)
        return;
    m_feedTimer.stop();
    // Forgotten before it is taken apart: the sink's destructor runs the
    // event loop, and whatever runs there must find no file open.
    std::unique_ptr<OpenFile> f = std::move(m_pOpen);
    f->pOut = nullptr;
    f->sink->Stop();
    f.reset();
}

void CWavePlayer::StartOutput(OpenFile& f, qint64 nFrame)
{
    f.reader.SeekFrame(nFrame);
    f.nStartFrame = f.reader.NextFrame();
    f.nFramesQueued = 0;
    f.bSourceDone = false;
    f.nLastPlayedUs = 0;
    f.pOut = f.sink->Start();
    if (f.pOut && f.sink->HasError())
        f.pOut = nullptr;
}

void CWavePlayer::HaltOutput(OpenFile& f)
{
    m_feedTimer.stop();
    f.pOut = nullptr;
    f.sink->Stop();
}

uint32_t CWavePlayer::PlayedPosition(const OpenFile& f) const
{
    const int nRate = f.reader.Format().nSamplesPerSec;
    const qint64 nQueuedUs = f.nFramesQueued * kMicrosPerSecond / nRate;
    const qint64 nPlayedUs = std::clamp<qint64>(f.sink->ProcessedUSecs(), 0, nQueuedUs);
    const qint64 nMs = (f.nStartFrame * kMicrosPerSecond / nRate + nPlayedUs) / 1000;
    return static_cast<uint32_t>(std::min<qint64>(nMs, f.reader.LengthMs()));
}

void CWavePlayer::PlayFrom(uint32_t nPosition)
{
    OpenFile* f = m_pOpen.get();
    if (!f)
        return;
    const int nWasMode = f->nMode;
    if (nWasMode != MCI_MODE_STOP)
        HaltOutput(*f);
    StartOutput(*f, f->reader.FrameAt(nPosition));
    if (!f->pOut) {
        // The output refused to start: report the stop, so that whoever
        // started playback does not wait for an end that never comes.
        f->sink->Stop();
        f->nStoppedPosition = FrameToMs(f->nStartFrame, f->reader.Format().nSamplesPerSec);
        f->nMode = MCI_MODE_STOP;
        ReportMode(MCI_MODE_STOP);
        return;
    }
    f->nMode = MCI_MODE_PLAY;
    // The first fill now; the end is looked for only by the timer, so this
    // call reports nothing but the start.
    WriteAhead(*f);
    m_feedTimer.start();
    if (nWasMode != MCI_MODE_PLAY)
        ReportMode(MCI_MODE_PLAY);
}

void CWavePlayer::StopWave()
{
    OpenFile* f = m_pOpen.get();
    if (!f || f->nMode == MCI_MODE_STOP)
        return;
    f->nStoppedPosition = PlayedPosition(*f);
    HaltOutput(*f);
    f->nMode = MCI_MODE_STOP;
    ReportMode(MCI_MODE_STOP);
}

void CWavePlayer::PauseWave()
{
    OpenFile* f = m_pOpen.get();
    if (!f || f->nMode != MCI_MODE_PLAY)
        return;
    m_feedTimer.stop();
    f->sink->Suspend();
    f->nMode = MCI_MODE_PAUSE;
    ReportMode(MCI_MODE_PAUSE);
}

void CWavePlayer::ResumeWave()
{
    OpenFile* f = m_pOpen.get();
    if (!f || f->nMode != MCI_MODE_PAUSE)
        return;
    f->sink->Resume();
    f->nMode = MCI_MODE_PLAY;
    m_feedTimer.start();
    ReportMode(MCI_MODE_PLAY);
}

void CWavePlayer::SeekWave(uint32_t nPosition)
{
    OpenFile* f = m_pOpen.get();
    if (!f)
        return;
    const bool bWasRunning = f->nMode != MCI_MODE_STOP;
    if (bWasRunning)
        HaltOutput(*f);
    f->nStoppedPosition = std::min(nPosition, f->reader.LengthMs());
    f->nMode = MCI_MODE_STOP;
    if (bWasRunning)
        ReportMode(MCI_MODE_STOP);
}

int CWavePlayer::GetWaveMode() const { return m_pOpen ? m_pOpen->nMode : 0; }

void CWavePlayer::GetWavePosition(uint32_t* pnPosition) const
{
    if (const OpenFile* f = m_pOpen.get())
        *pnPosition = f->nMode == MCI_MODE_STOP ? f->nStoppedPosition : PlayedPosition(*f);
}

void CWavePlayer::GetWaveLength(uint32_t* pnLength) const
{
    if (const OpenFile* f = m_pOpen.get())
        *pnLength = f->reader.LengthMs();
}

int CWavePlayer::QueryWaveLength(const QString& path, uint32_t* pnLength) const
{
    if (!PcmAvailable())
        return 0;
    CWaveSampleReader reader;
    soundsink::SoundFormat format;
    if (reader.Open(path) && ChooseOutput(reader.Format(), &format))
        *pnLength = reader.LengthMs();
    return 0;
}

bool CWavePlayer::OutputFailed(const OpenFile& f) { return f.sink->Failed(); }

void CWavePlayer::WriteAhead(OpenFile& f)
{
    const int nFrameBytes = f.format.BytesPerFrame();
    const qint64 nRoom = f.sink->BytesFree() / nFrameBytes;
    if (nRoom <= 0)
        return;
    f.samples.clear();
    const qint64 nGot = f.bSourceDone ? 0 : f.reader.ReadFrames(nRoom, &f.samples);
    f.nFramesQueued += nGot;
    if (nGot < nRoom)
        f.bSourceDone = true;
    // Silence after the last frame keeps the server playing until the last
    // frame has been heard, however short the file.
    f.samples.resize(static_cast<size_t>(nRoom * f.format.nChannels), 0.0f);
    f.pOut->write(reinterpret_cast<const char*>(f.samples.data()), nRoom * nFrameBytes);
}

void CWavePlayer::Feed()
{
    OpenFile* f = m_pOpen.get();
    if (!f || f->nMode != MCI_MODE_PLAY || !f->pOut) {
        m_feedTimer.stop();
        return;
    }
    const bool bFailed = OutputFailed(*f);
    if (!bFailed)
        WriteAhead(*f);

    // A failed output no longer says what it played: the last answer stands.
    const qint64 nPlayedUs = bFailed ? f->nLastPlayedUs : f->sink->ProcessedUSecs();
    f->nLastPlayedUs = nPlayedUs;
    const int nRate = f->reader.Format().nSamplesPerSec;
    const qint64 nQueuedUs = f->nFramesQueued * kMicrosPerSecond / nRate;
    const bool bEnded = f->bSourceDone && nPlayedUs >= nQueuedUs;
    if (!bEnded && !bFailed)
        return;

    if (bEnded) {
        f->nStoppedPosition = FrameToMs(f->nStartFrame + f->nFramesQueued, nRate);
    } else {
        const qint64 nHeardUs = f->nStartFrame * kMicrosPerSecond / nRate + std::clamp<qint64>(nPlayedUs, 0, nQueuedUs);
        f->nStoppedPosition = static_cast<uint32_t>(std::min<qint64>(nHeardUs / 1000, f->reader.LengthMs()));
    }
    HaltOutput(*f);
    f->nMode = MCI_MODE_STOP;
    // Last: the receiver may play again or close the file from here.
    ReportMode(MCI_MODE_STOP);
}

void CWavePlayer::ReportMode(int nMode)
{
    QObject* pTarget = m_pNotifyTarget.data();
    if (!pTarget)
        return;
    CStudioEvent event(MCIWNDM_NOTIFYMODE, 0, nMode);
    QCoreApplication::sendEvent(pTarget, &event);
}

namespace {

std::unique_ptr<CWavePlayer>& PlayerInstance()
{
    static std::unique_ptr<CWavePlayer> pPlayer;
    return pPlayer;
}

} // namespace

CWavePlayer& WavePlayer()
{
    std::unique_ptr<CWavePlayer>& pPlayer = PlayerInstance();
    if (!pPlayer) {
        pPlayer = std::make_unique<CWavePlayer>();
        // Gone before the application object, while the sound system still
        // stands.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { PlayerInstance().reset(); });
    }
    return *pPlayer;
}
