// A scripted stand-in for the codec device library, linked into the unit
// tests in place of libveltaapi. Every call is logged as text
// ("ENC_Initialize(3)") and answers with a scripted result, so call orders and
// failure paths can be driven and observed. Sessions are as strict as on the
// real board: an open session, or a half of a board that another session has
// open, refuses *_Initialize with VELTA_ERROR_BUSY, and *_Terminate refuses a
// session that is not open as that half. Thread-safe: the program calls the
// library from its watch thread and callbacks too.
#pragma once

#include "VeltaApi.h"

#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class FakeVelta {
public:
    using ResultFn = std::function<int(const std::vector<long long>& args)>;

    static FakeVelta& Instance();

    // Back to a fresh board: log, scripts and records cleared.
    void Reset();

    // Log of calls since the last Reset/ClearCalls, optionally only those whose
    // name starts with one of the prefixes.
    std::vector<std::string> Calls(const std::vector<std::string>& prefixes = {}) const;
    void ClearCalls();
    // Calls to leave out of the log (e.g. status polls of a watch thread).
    void Ignore(const std::string& name);

    // Next results of one function, consumed in order before the rule/default.
    void Script(const std::string& name, std::vector<int> results);
    // A rule deciding the result from the arguments when no script is queued.
    void SetRule(const std::string& name, ResultFn rule);

    // Records and values the board holds (Get returns the last Set).
    struct Board {
        AudioParameter encAudio{48000, 0, 0, 255, 255, 0, 0};
        DecAudioParameter decAudio{0, 255, 255};
        VideoParameter encVideo{0, 1, 128, 0, 0, 0, 1};
        DecVideoParameter decVideo{0};
        OverlayParameter encOverlay{128, 64, 64};
        OverlayParameter decOverlay{128, 64, 64};
        VideoEncodeParameterEx encodeEx{2, 72, 0, 0, 0, 720, 480, 6000000, 0, 1, 3, 15, 8000000, 0, 0, 2, 0, 0x5A};
        AudioEncodeParameter audioEncode{2, 0, 224000, 0, 0, 0, 0, 0};
        DecodeParameter decode{};
        int videoCdMode = 0;
        int audioFormat = 0;
        int recordSeconds = 0;
        int recordEnabled = 0;
        int detectedSource = 0;
        int encStatus = 1;
        int decStatus = 3;
        int encMonitor = 0;
        int decMonitor = 0;
        double encTime = 0.0;
        double decTime = 0.0;
        uint32_t frameCount = 0;
        uint32_t lostFrames = 0;
        // Board extensions; read without a log entry, as the program polls
        // them continually.
        VeltaLostFrames lost{};
        VeltaAudioLevels encLevels{VELTA_LEVEL_SILENCE, VELTA_LEVEL_SILENCE, 0, 0};
        VeltaAudioLevels decLevels{VELTA_LEVEL_SILENCE, VELTA_LEVEL_SILENCE, 0, 0};
        // Deck time codes, packed (hours in the low byte); -1 none.
        int32_t startTimecode = -1;
        int32_t firstTimecode = -1;
        uint32_t playbackMs = 0;
        int32_t streamType = 6;
        int32_t typeRestart = 0;
        int imageWidth = 720;
        int imageHeight = 480;
        FileInfoRecord fileInfo{};
        std::map<int, std::string> movieFiles;

        // Sessions as the board holds them, indexed by session number: the half
        // each has open (0 none, 1 encoder, 2 decoder) and on which board, and
        // the board chosen for each half's next initialisation.
        int sessionHalf[VELTA_SESSION_MAX + 1] = {};
        int sessionCodec[VELTA_SESSION_MAX + 1] = {};
        int pendingCodec[VELTA_SESSION_MAX + 1][2] = {};

        // Callbacks as registered by the program.
        VeltaCallback encEvent = nullptr;
        VeltaCallback encError = nullptr;
        VeltaCallback decEvent = nullptr;
        VeltaCallback decError = nullptr;

        // The overlay window made by *_Create_Overlay_Window (a plain child widget).
        QPointer<QWidget> overlay;
    };
    Board board;

    // Changes the board under the lock, for values other threads poll.
    template <class F>
    void With(F f)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        f(board);
    }

    // The picture the encoder reports: its size and MPEG aspect ratio code.
    void SetEncoderPicture(int nWidth, int nHeight, int nAspectCode = 2)
    {
        With([&](Board& b) {
            b.encodeEx.nImageWidth = static_cast<int16_t>(nWidth);
            b.encodeEx.nImageHeight = static_cast<int16_t>(nHeight);
            b.encodeEx.nAspectRatio = static_cast<int16_t>(nAspectCode);
        });
    }

    // Used by the C entry points.
    int Call(const char* name, std::vector<long long> args, const std::string& text = {});
    std::recursive_mutex& Mutex() { return m_mutex; }

private:
    FakeVelta() = default;
    mutable std::recursive_mutex m_mutex;
    std::vector<std::string> m_calls;
    std::map<std::string, std::deque<int>> m_scripts;
    std::map<std::string, ResultFn> m_rules;
    std::vector<std::string> m_ignored;
};

FakeVelta& Velta();
