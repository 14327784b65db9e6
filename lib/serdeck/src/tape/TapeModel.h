// The tape of the virtual VTR (deck type 2) and of tools/vtrsim: a two-hour
// tape whose position is counted in frames, moved by the transport modes at
// realistic speeds as time passes. Pure model: the caller passes the time, so
// tests can drive it without waiting.
#pragma once

#include "TapeShare.h"

#include <chrono>
#include <cstdint>

namespace serdeck {

using Clock = std::chrono::steady_clock;

struct TapeConfig {
    int nFps = 30;              // time code rate: 30 (played at 30000/1001 a second) or 25
    int64_t nLengthFrames = 0;  // 0: two hours at nFps
    int64_t nStartTimecode = 0; // time code of the first frame, in frames at nFps
};

class CTapeModel {
public:
    enum class Mode { Stop, Play, Still, FastForward, Rewind, Shuttle, Cue };

    // Speeds in multiples of play speed.
    static constexpr double kWindSpeed = 40.0; // fast forward, rewind and cue-up
    static constexpr double kMaxShuttleSpeed = 24.0;
    // Play locks (the play bit rises) this many frames after the tape starts moving.
    static constexpr int kPlayLockFrames = 5;
    // A cue-up winds to its frame, then settles there before it reports
    // completion; a time code it cannot find is searched for this long
    // before the deck gives up and stops.
    static constexpr double kCueSettleSeconds = 0.25;
    static constexpr double kSearchSeconds = 0.5;

    CTapeModel(const TapeConfig& config, Clock::time_point now);

    // Brings the tape up to `now`: moves it, stops it at either end, ends a
    // cue-up. Every command below does this first.
    void Advance(Clock::time_point now);

    void Stop(Clock::time_point now);
    void Play(Clock::time_point now);
    void Still(Clock::time_point now);
    void FastForward(Clock::time_point now);
    void Rewind(Clock::time_point now);
    // Signed multiple of play speed; 0 holds the tape still.
    void Shuttle(Clock::time_point now, double dSpeed);
    void StepForward(Clock::time_point now);
    void StepReverse(Clock::time_point now);
    // Cues up to a time code (frames at the tape's rate). With bFindable false
    // the deck winds there but cannot read the code, and stops.
    void CueUp(Clock::time_point now, int64_t nTimecode, bool bFindable);
    // Puts the tape, stopped, at a frame (set-up of a test or a session).
    void Locate(int64_t nFrame);

    Mode GetMode() const { return m_mode; }
    // The whole frame under the head, 0 .. Length() - 1.
    int64_t Frame() const;
    // Its time code in frames at Fps(), wrapping at 24 hours.
    int64_t Timecode() const;
    // The tape frame a time code lies on; -1 when it is not on the tape.
    int64_t FrameOfTimecode(int64_t nTimecode) const;
    bool PlayLocked() const;
    bool CueComplete() const { return m_bCueComplete; }
    // The tape moves backwards now (or winds backwards in a cue-up).
    bool Reverse() const;
    // The current signed speed in multiples of play speed.
    double Speed() const;

    // The motion as it stands since the last change, for the board (a tape
    // that is present; the caller says when it is not).
    tapeshare::TapeMotion Motion() const;

    int Fps() const { return m_config.nFps; }
    double FrameRate() const { return m_dRate; }
    int64_t Length() const { return m_config.nLengthFrames; }
    static int64_t FramesPerDay(int nFps) { return int64_t{24} * 3600 * nFps; }

private:
    enum class CuePhase { Wind, Settle, Search };

    void Move(Mode mode, double dSpeed);
    void SetAnchor(Clock::time_point t);

    TapeConfig m_config;
    double m_dRate;              // frames a second at play speed
    Clock::time_point m_t;       // the time the state below holds for
    double m_dPosition = 0.0;    // frames from the start of the tape
    double m_dAnchor = 0.0;      // the position when the motion last changed ...
    Clock::time_point m_anchorT; // ... and that moment
    Mode m_mode = Mode::Stop;
    double m_dSpeed = 0.0; // multiples of play speed, signed
    Clock::time_point m_playStart;
    bool m_bCueComplete = false;
    CuePhase m_cuePhase = CuePhase::Wind;
    int64_t m_nCueFrame = 0;  // where a cue-up lands
    int64_t m_nWindFrame = 0; // where it winds to
    bool m_bCueFindable = true;
    Clock::time_point m_phaseEnd;
};

} // namespace serdeck
