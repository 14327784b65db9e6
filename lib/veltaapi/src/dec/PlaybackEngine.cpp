#include "dec/PlaybackEngine.h"

#include "dec/AudioOutput.h"
#include "dec/MediaDecoder.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

namespace velta::dec {
namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Read-ahead: enough to ride out a busy moment, little enough to seek and
// stop at once. Below kPicturesAhead the queue is filled up to
// kPicturesRefill in one go: decoding a picture per wake-up costs about half
// as much again as decoding the same pictures in runs (caches and a virtual
// machine's idle cores go cold between wake-ups).
constexpr size_t kPicturesAhead = 4;
constexpr size_t kPicturesRefill = 12;
constexpr size_t kPicturesMax = 30;
constexpr double kSoundAhead = 0.5;
constexpr double kSoundBeforeStart = 0.15;
constexpr auto kDecodeSlice = 10ms;
// The player sleeps until the next picture is due; when the picture queue ran
// empty it looks again after kIdleSleep, with sound only after kMaxSleep (the
// sound device holds far more). Control calls wake it at once.
constexpr double kIdleSleep = 0.020;
constexpr double kMaxSleep = 0.050;
// The sound clock standing still this long while playing means the sound ran
// dry (a stream shorter than the picture) or the device tells no time: the
// system clock takes over. Longer than a sound server takes to start.
constexpr double kSoundStall = 1.5;

double Seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace

// Everything the player thread owns.
struct PlaybackEngine::Player {
    MediaDecoder decoder;
    std::unique_ptr<AudioOutput> audio; // null: no sound to play or nowhere to play it
    std::deque<VideoPicture> pictures;
    bool bLoaded = false;
    bool bEof = false;
    bool bPrimed = false;       // the decoder stands at the current position
    bool bSoundStarted = false; // the device runs (playing, or paused after running)
    bool bSoundClock = false;   // the clock follows the sound
    double dDuration = 0;
    // System clock: dBase at tStart while running.
    double dBase = 0;
    SteadyClock::time_point tStart{};
    double dLastSound = 0;
    SteadyClock::time_point tSoundMoved{};
};

PlaybackEngine::PlaybackEngine(Hooks hooks) : m_hooks(std::move(hooks)), m_player(std::make_unique<Player>())
{
    m_thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "velta-player");
        Run();
    });
}

PlaybackEngine::~PlaybackEngine() { Shutdown(); }

void PlaybackEngine::Shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_bQuit = true;
    }
    m_cvWork.notify_all();
    m_cvDone.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

int PlaybackEngine::Submit(Command command)
{
    std::lock_guard submit(m_submitMutex);
    std::unique_lock lock(m_mutex);
    if (m_bQuit)
        return VELTA_ERROR_INVALID_CODEC_STATE;
    m_commands.push_back(&command);
    m_cvWork.notify_all();
    // A command the player has taken is always finished, quit or not; one
    // still queued at quit is withdrawn.
    auto queued = [&] { return std::find(m_commands.begin(), m_commands.end(), &command) != m_commands.end(); };
    m_cvDone.wait(lock, [&] { return command.bDone || (m_bQuit && queued()); });
    if (!command.bDone) {
        std::erase(m_commands, &command);
        return VELTA_ERROR_INVALID_CODEC_STATE;
    }
    return command.nResult;
}

int PlaybackEngine::Load(const std::string& strPath, const FileInfoRecord& info)
{
    Command c(Op::Load);
    c.strPath = strPath;
    c.info = info;
    return Submit(std::move(c));
}

void PlaybackEngine::Unload() { Submit(Command(Op::Unload)); }
int PlaybackEngine::Play() { return Submit(Command(Op::Play)); }
int PlaybackEngine::PlayFrom(uint32_t nMs) { return Submit(Command(Op::PlayFrom, nMs)); }
int PlaybackEngine::Pause() { return Submit(Command(Op::Pause)); }
int PlaybackEngine::Resume() { return Submit(Command(Op::Resume)); }
int PlaybackEngine::Stop() { return Submit(Command(Op::Stop)); }
int PlaybackEngine::Seek(uint32_t nMs) { return Submit(Command(Op::Seek, nMs)); }

void PlaybackEngine::SetAudioLevels(const DecAudioParameter& levels)
{
    {
        std::lock_guard lock(m_mutex);
        m_levels = levels;
        m_bLevelsChanged = true;
    }
    m_meter.SetMuted(levels.nMute == 1);
    m_cvWork.notify_all();
}

void PlaybackEngine::SetStatus(int nStatus)
{
    if (m_nStatus.exchange(nStatus) != nStatus && m_hooks.statusChanged)
        m_hooks.statusChanged(nStatus);
}

// ------------------------------------------------------------ player thread

void PlaybackEngine::Run()
{
    Player& p = *m_player;

    auto clockNow = [&]() -> double {
        const auto now = SteadyClock::now();
        if (p.bSoundClock) {
            const double dSound = p.audio->Clock();
            if (p.audio->Drained()) {
                // The sound is over; pictures that outlast it go on in time.
                p.bSoundClock = false;
                p.dBase = dSound;
                p.tStart = now;
            } else if (dSound > p.dLastSound + 1e-4) {
                p.dLastSound = dSound;
                p.tSoundMoved = now;
            } else if (Seconds(now - p.tSoundMoved) > kSoundStall) {
                p.bSoundClock = false;
                p.dBase = dSound;
                p.tStart = now;
            }
            return dSound;
        }
        return p.dBase + Seconds(now - p.tStart);
    };
    auto clampTime = [&](double d) { return p.dDuration > 0 ? std::clamp(d, 0.0, p.dDuration) : std::max(d, 0.0); };
    auto show = [&](const VideoPicture& picture) {
        if (m_hooks.present)
            m_hooks.present(*picture.frame);
    };
    // One decoded output into the queues; false at the end of the file.
    auto decodeOne = [&]() -> bool {
        VideoPicture picture;
        AudioChunk chunk;
        switch (p.decoder.Next(picture, chunk)) {
        case MediaDecoder::Output::Video:
            p.pictures.push_back(std::move(picture));
            return true;
        case MediaDecoder::Output::Audio:
            if (p.audio) {
                p.audio->Queue(chunk.samples, chunk.dPts);
                const int nChannels = p.audio->Channels();
                m_meter.Analyse(chunk.samples.data(), static_cast<int>(chunk.samples.size()) / nChannels, nChannels,
                                p.audio->Rate(), chunk.dPts, false);
            }
            return true;
        case MediaDecoder::Output::End:
            p.bEof = true;
            if (p.audio)
                p.audio->SetEndOfStream();
            return false;
        }
        return false;
    };
    auto resetPlayback = [&](double dPosition) {
        if (p.audio)
            p.audio->Reset(dPosition);
        m_meter.Reset();
        p.pictures.clear();
        p.bSoundStarted = p.bSoundClock = false;
        p.bEof = false;
    };
    auto seekTo = [&](double dTarget, bool bShowPicture) {
        resetPlayback(dTarget);
        p.decoder.Seek(dTarget);
        p.bPrimed = true;
        m_dPosition.store(dTarget);
        if (bShowPicture && p.decoder.HasVideo()) {
            while (p.pictures.empty() && decodeOne()) {
            }
            if (!p.pictures.empty())
                show(p.pictures.front());
        }
    };
    auto startClock = [&](double dFrom) {
        // Fill first so that neither sound nor picture starts starved.
        for (int n = 0; n < 2000 && !p.bEof; ++n) {
            const bool bPicture = !p.decoder.HasVideo() || !p.pictures.empty();
            const bool bSound = !p.audio || p.audio->QueuedSeconds() >= kSoundBeforeStart;
            if (bPicture && bSound)
                break;
            decodeOne();
        }
        const auto now = SteadyClock::now();
        p.dBase = dFrom;
        p.tStart = now;
        if (p.audio) {
            p.audio->Start(dFrom);
            p.bSoundStarted = p.bSoundClock = true;
            p.dLastSound = dFrom;
            p.tSoundMoved = now;
        }
    };
    auto ended = [&] {
        resetPlayback(0);
        p.bPrimed = false;
        m_dPosition.store(0);
        SetStatus(VELTA_STATUS_STOPPED);
        if (m_hooks.ended)
            m_hooks.ended();
    };
    auto unload = [&] {
        resetPlayback(0);
        p.audio.reset();
        p.decoder.Close();
        p.bLoaded = p.bPrimed = false;
        p.dDuration = 0;
        m_dPosition.store(0);
        m_nDurationMs.store(0);
        SetStatus(VELTA_STATUS_IDLE);
    };

    auto execute = [&](Command& c) -> int {
        const int nStatus = m_nStatus.load();
        if (c.op != Op::Load && c.op != Op::Unload && !p.bLoaded)
            return VELTA_ERROR_INVALID_STATE;
        const double dTarget = clampTime(c.nMs / 1000.0);
        switch (c.op) {
        case Op::Load: {
            unload();
            const int nResult = p.decoder.Open(c.strPath, c.info.nStreamType);
            if (nResult != VELTA_SUCCESS) {
                p.decoder.Close();
                return nResult;
            }
            if (p.decoder.HasAudio()) {
                p.audio = AudioOutput::Create(p.decoder.SourceSampleRate(), p.decoder.SourceChannels());
                if (p.audio && !p.decoder.EnableAudio(p.audio->Rate(), p.audio->Channels()))
                    p.audio.reset();
                std::lock_guard lock(m_mutex);
                m_bLevelsChanged = true; // the new output takes the levels
            }
            p.bLoaded = true;
            p.dDuration = c.info.nDurationMs / 1000.0;
            m_nDurationMs.store(static_cast<uint32_t>(std::max(0, c.info.nDurationMs)));
            SetStatus(VELTA_STATUS_STOPPED);
            return VELTA_SUCCESS;
        }
        case Op::Unload:
            unload();
            return VELTA_SUCCESS;
        case Op::Play:
            if (nStatus == VELTA_STATUS_RUNNING)
                return VELTA_SUCCESS;
            if (nStatus == VELTA_STATUS_PAUSED && p.bSoundStarted) {
                c.op = Op::Resume;
                break;
            }
            if (!p.bPrimed)
                seekTo(m_dPosition.load(), false);
            startClock(m_dPosition.load());
            SetStatus(VELTA_STATUS_RUNNING);
            return VELTA_SUCCESS;
        case Op::PlayFrom:
            seekTo(dTarget, false);
            startClock(dTarget);
            SetStatus(VELTA_STATUS_RUNNING);
            return VELTA_SUCCESS;
        case Op::Pause: {
            if (nStatus != VELTA_STATUS_RUNNING)
                return VELTA_ERROR_INVALID_STATE;
            const double dNow = clampTime(clockNow());
            if (p.bSoundStarted)
                p.audio->Pause();
            m_meter.Reset(true);
            p.bSoundClock = false;
            p.dBase = dNow;
            m_dPosition.store(dNow);
            SetStatus(VELTA_STATUS_PAUSED);
            return VELTA_SUCCESS;
        }
        case Op::Resume:
            break;
        case Op::Stop:
            if (nStatus == VELTA_STATUS_STOPPED)
                return VELTA_SUCCESS;
            ended();
            return VELTA_SUCCESS;
        case Op::Seek:
            seekTo(dTarget, nStatus != VELTA_STATUS_RUNNING);
            if (nStatus == VELTA_STATUS_RUNNING)
                startClock(dTarget);
            else
                p.dBase = dTarget;
            return VELTA_SUCCESS;
        }
        // Resume.
        if (m_nStatus.load() != VELTA_STATUS_PAUSED)
            return VELTA_ERROR_INVALID_STATE;
        if (p.bSoundStarted) {
            p.audio->Resume();
            p.bSoundClock = true;
            p.dLastSound = p.audio->Clock();
            p.tSoundMoved = SteadyClock::now();
        } else {
            startClock(m_dPosition.load());
        }
        p.tStart = SteadyClock::now();
        SetStatus(VELTA_STATUS_RUNNING);
        return VELTA_SUCCESS;
    };

    // One pass while playing: decode ahead, show what is due, notice the end.
    // Returns how long to sleep.
    auto step = [&]() -> double {
        // What is due is shown before decoding, so a refill does not make it late.
        double dNow = clockNow();
        m_dPosition.store(clampTime(dNow));
        while (!p.pictures.empty() && p.pictures.front().dPts <= dNow + 0.002) {
            // A picture already followed by another that is due is late: skip it.
            if (p.pictures.size() >= 2 && p.pictures[1].dPts <= dNow) {
                p.pictures.pop_front();
                continue;
            }
            show(p.pictures.front());
            p.pictures.pop_front();
            break;
        }
        const auto tSliceEnd = SteadyClock::now() + kDecodeSlice;
        const size_t nPicturesWanted = p.pictures.size() < kPicturesAhead ? kPicturesRefill : 0;
        while (!p.bEof && p.pictures.size() < kPicturesMax && SteadyClock::now() < tSliceEnd) {
            const bool bPictures = p.decoder.HasVideo() && p.pictures.size() < nPicturesWanted;
            const bool bSound = p.audio && p.audio->QueuedSeconds() < kSoundAhead;
            // With neither, reading only follows the clock so that the end is found.
            const bool bClock = !p.decoder.HasVideo() && !p.audio && p.decoder.MediaEnd() < dNow + 0.5;
            if (!bPictures && !bSound && !bClock)
                break;
            decodeOne();
        }
        if (p.bSoundStarted)
            p.audio->Feed();
        dNow = clockNow();
        if (p.bSoundStarted)
            m_meter.PublishUpTo(dNow);
        m_dPosition.store(clampTime(dNow));
        if (p.bEof && p.pictures.empty()) {
            const bool bSoundDone = !p.audio || p.audio->Drained() || !p.bSoundClock;
            if (bSoundDone && (p.bSoundClock || dNow >= p.decoder.MediaEnd() - 1e-3)) {
                ended();
                return 0;
            }
        }
        const double dNext = !p.pictures.empty()    ? p.pictures.front().dPts - dNow
                             : p.decoder.HasVideo() ? kIdleSleep
                                                    : kMaxSleep;
        return std::clamp(dNext, 0.001, kMaxSleep);
    };

    std::unique_lock lock(m_mutex);
    while (!m_bQuit) {
        if (!m_commands.empty()) {
            Command* pCommand = m_commands.front();
            m_commands.pop_front();
            lock.unlock();
            const int nResult = execute(*pCommand);
            lock.lock();
            pCommand->nResult = nResult;
            pCommand->bDone = true;
            m_cvDone.notify_all();
            continue;
        }
        if (m_bLevelsChanged) {
            m_bLevelsChanged = false;
            if (p.audio)
                p.audio->SetLevels(m_levels);
        }
        if (m_nStatus.load() != VELTA_STATUS_RUNNING) {
            m_cvWork.wait(lock);
            continue;
        }
        lock.unlock();
        const double dSleep = step();
        lock.lock();
        if (dSleep > 0 && m_commands.empty() && !m_bQuit && !m_bLevelsChanged)
            m_cvWork.wait_for(lock, std::chrono::duration<double>(dSleep));
    }
    lock.unlock();
    // The sound thread and the decoders go with the player thread.
    m_player.reset();
}

} // namespace velta::dec
