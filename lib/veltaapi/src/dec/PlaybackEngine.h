// The player of one decoder session: a thread that demuxes, decodes and
// presents one loaded file, paced by the sound output's clock (or by the
// system clock when there is no sound to play or no device to play it on).
//
// Every control call is carried out on the player thread and returns once it
// took effect, so that Status() and Position() already tell the new state:
// 1 nothing loaded, 3 stopped, 5 paused, 7 playing.
//
// Position rules: loading, stopping and the end of the file put the position
// at 0; Seek moves it (showing the picture there) in any loaded state; Play
// starts from it. Stop and the end of the file call Hooks::ended, other
// transitions call nothing.
#pragma once

#include "VeltaApi.h"
#include "core/LevelMeter.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

extern "C" struct AVFrame;

namespace velta::dec {

class PlaybackEngine {
public:
    struct Hooks {
        // Player thread: a picture is due. Late pictures are skipped, not shown.
        std::function<void(const AVFrame&)> present;
        // Player thread: playback ended (end of file, or a Stop while playing
        // or paused). The status is already 3.
        std::function<void()> ended;
        // Player thread: the status changed to the value given.
        std::function<void(int)> statusChanged;
    };

    explicit PlaybackEngine(Hooks hooks);
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    // Loads a file the inspector accepted (info is its record); what played
    // before stops without an end call. VELTA_ERROR_SYSTEM_ERROR or
    // VELTA_ERROR_INVALID_FORMAT when the decoders cannot take it; nothing is
    // loaded then.
    int Load(const std::string& strPath, const FileInfoRecord& info);
    void Unload();

    // VELTA_ERROR_INVALID_STATE when nothing is loaded (Play, PlayFrom, Seek,
    // Stop) or the state does not fit (Pause while not playing, Resume while
    // not paused). Positions past the end are taken as the end.
    int Play();
    int PlayFrom(uint32_t nMs);
    int Pause();
    int Resume();
    int Stop();
    int Seek(uint32_t nMs);

    int Status() const { return m_nStatus.load(); }
    double Position() const { return m_dPosition.load(); }
    uint32_t DurationMs() const { return m_nDurationMs.load(); }

    // Any thread; in force from the next sample.
    void SetAudioLevels(const DecAudioParameter& levels);
    // Any thread, without waiting: the peak levels of the sound being heard.
    void ReadMeter(VeltaAudioLevels& levels) const { m_meter.Read(levels); }

    // Ends the thread; no hook is called afterwards. Also done by the destructor.
    void Shutdown();

private:
    struct Player;
    enum class Op { Load, Unload, Play, PlayFrom, Pause, Resume, Stop, Seek };
    struct Command {
        explicit Command(Op o, uint32_t ms = 0) : op(o), nMs(ms) {}
        Op op;
        uint32_t nMs = 0;
        std::string strPath;
        FileInfoRecord info{};
        int nResult = VELTA_ERROR_INTERNAL_ERROR;
        bool bDone = false;
    };

    int Submit(Command command);
    void Run();
    void SetStatus(int nStatus);

    Hooks m_hooks;
    std::unique_ptr<Player> m_player; // player thread only

    std::mutex m_mutex;
    std::condition_variable m_cvWork; // player: a command or quit
    std::condition_variable m_cvDone; // callers: a command was carried out
    // Under m_mutex.
    std::deque<Command*> m_commands;
    bool m_bQuit = false;
    DecAudioParameter m_levels{0, 255, 255};
    bool m_bLevelsChanged = true;

    // Analysed and published by the player thread, read by anyone.
    LevelMeter m_meter;
    // Atomic, shared: written by the player thread, read by anyone.
    std::atomic<int> m_nStatus{VELTA_STATUS_IDLE};
    std::atomic<double> m_dPosition{0.0};
    std::atomic<uint32_t> m_nDurationMs{0};

    std::mutex m_submitMutex; // one caller at a time
    std::thread m_thread;
};

} // namespace velta::dec
