/*
 * Models tape transport as piecewise-linear motion. Each change of motion records an anchor (a
 * position and a time), and a later position is the anchor plus speed times rate times the time
 * elapsed. Every command first calls Advance, which plays out any events up to the command's time,
 * such as reaching a tape end or a cue phase ending. It then calls Move, which anchors at m_t with
 * the new mode and speed. Cue-ups go through Wind and then Settle or Search, and each phase ends
 * at a computed time. Motion exports the anchor, speed and limits so another process can reproduce
 * the position.
 */
#include "tape/TapeModel.h"

#include <algorithm>
#include <cmath>

namespace serdeck {

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

Clock::duration FromSeconds(double seconds)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

CTapeModel::CTapeModel(const TapeConfig& config, Clock::time_point now) : m_config(config), m_t(now)
{
    // Any rate other than 25 becomes 30. A length of 0 or less becomes two hours, which is 216000
    // frames at 30 fps. The start code is wrapped into one day: -1 at 30 fps becomes 2591999.
    if (m_config.nFps != 25)
        m_config.nFps = 30;
    if (m_config.nLengthFrames <= 0)
        m_config.nLengthFrames = int64_t{2} * 3600 * m_config.nFps;
    m_config.nStartTimecode = ((m_config.nStartTimecode % FramesPerDay(m_config.nFps)) + FramesPerDay(m_config.nFps))
                              % FramesPerDay(m_config.nFps);
    m_dRate = m_config.nFps == 30 ? 30000.0 / 1001.0 : 25.0;
    m_playStart = now;
    m_phaseEnd = now;
    m_anchorT = now;
}

void CTapeModel::Advance(Clock::time_point now)
{
    // Positions are computed from the anchor (where and when the motion last
    // changed), not summed step by step, so any observer that knows the
    // anchor (the board, through the published motion) finds the same frame
    // at the same moment however often the deck was asked.
    const double dLast = static_cast<double>(m_config.nLengthFrames - 1);
    Clock::time_point t = m_t;
    // The loop continues after an event mid-interval. For example, one call can end a wind, finish
    // the settle and leave the tape in Still.
    while (t < now) {
        switch (m_mode) {
        case Mode::Stop:
        case Mode::Still:
            t = now;
            break;
        case Mode::Play:
        case Mode::FastForward:
        case Mode::Rewind:
        case Mode::Shuttle: {
            const double v = m_dSpeed * m_dRate;
            if (v == 0.0) {
                t = now;
                break;
            }
            // At 30 fps, fast forward covers about 1198.8 frames a second, so winding from frame 0
            // to frame 215999 reaches the end after about 180.2 s.
            const double dBoundary = v > 0 ? dLast : 0.0;
            // max(0, …) keeps the moment of reaching the end from falling before the anchor when
            // the tape already sits at or past it.
            const Clock::time_point reach = m_anchorT + FromSeconds(std::max(0.0, (dBoundary - m_dAnchor) / v));
            if (now < reach) {
                m_dPosition = m_dAnchor + v * Seconds(now - m_anchorT);
                t = now;
            } else {
                // The deck stops by itself at either end of the tape.
                m_dPosition = dBoundary;
                // Later events are timed from the moment the end was reached, not from now.
                t = std::max(t, reach);
                m_mode = Mode::Stop;
                m_dSpeed = 0.0;
                SetAnchor(t);
            }
            break;
        }
        case Mode::Cue:
            if (m_cuePhase == CuePhase::Wind) {
                const double dTarget = static_cast<double>(m_nWindFrame);
                const double dDirection = dTarget >= m_dAnchor ? 1.0 : -1.0;
                const double dWind = kWindSpeed * m_dRate;
                const Clock::time_point reach = m_anchorT + FromSeconds(std::abs(dTarget - m_dAnchor) / dWind);
                if (now < reach) {
                    m_dPosition = m_dAnchor + dDirection * dWind * Seconds(now - m_anchorT);
                    t = now;
                } else {
                    m_dPosition = dTarget;
                    t = std::max(t, reach);
                    SetAnchor(t);
                    // A findable code settles for 0.25 s; an unfindable one is searched for 0.5 s
                    // before the deck stops.
                    m_cuePhase = m_bCueFindable ? CuePhase::Settle : CuePhase::Search;
                    m_phaseEnd = t + FromSeconds(m_bCueFindable ? kCueSettleSeconds : kSearchSeconds);
                }
            } else if (now < m_phaseEnd) {
                t = now;
            } else {
                t = m_phaseEnd;
                m_dSpeed = 0.0;
                if (m_cuePhase == CuePhase::Settle) {
                    m_dPosition = static_cast<double>(m_nCueFrame);
                    m_mode = Mode::Still;
                    m_bCueComplete = true;
                } else {
                    m_mode = Mode::Stop;
                }
                SetAnchor(t);
            }
            break;
        }
    }
    m_t = std::max(m_t, now);
}

void CTapeModel::SetAnchor(Clock::time_point t)
{
    m_dAnchor = m_dPosition;
    m_anchorT = t;
}

void CTapeModel::Move(Mode mode, double dSpeed)
{
    // Move anchors at m_t, not at the command's time, so callers must call Advance first. Any move
    // also clears the cue-complete flag.
    SetAnchor(m_t);
    m_mode = mode;
    m_dSpeed = dSpeed;
    m_bCueComplete = false;
}

void CTapeModel::Stop(Clock::time_point now)
{
    Advance(now);
    Move(Mode::Stop, 0.0);
}

void CTapeModel::Play(Clock::time_point now)
{
    Advance(now);
    // A repeated Play keeps the anchor and m_playStart, so the servo lock does not restart.
    if (m_mode == Mode::Play)
        return;
    Move(Mode::Play, 1.0);
    m_playStart = now;
}

void CTapeModel::Still(Clock::time_point now)
{
    Advance(now);
    if (m_mode == Mode::Still)
        return;
    // Still snaps the tape to the whole frame under the head.
    m_dPosition = static_cast<double>(Frame());
    Move(Mode::Still, 0.0);
}

void CTapeModel::FastForward(Clock::time_point now)
{
    Advance(now);
    Move(Mode::FastForward, kWindSpeed);
}

void CTapeModel::Rewind(Clock::time_point now)
{
    Advance(now);
    Move(Mode::Rewind, -kWindSpeed);
}

void CTapeModel::Shuttle(Clock::time_point now, double dSpeed)
{
    if (dSpeed == 0.0) {
        Still(now);
        return;
    }
    Advance(now);
    // Speeds beyond ±24 are held at the limit.
    Move(Mode::Shuttle, std::clamp(dSpeed, -kMaxShuttleSpeed, kMaxShuttleSpeed));
}

void CTapeModel::StepForward(Clock::time_point now)
{
    Advance(now);
    // Stepping starts from the whole frame, so a step from 10.7 lands on 11, and the step stops at
    // the last frame.
    m_dPosition = static_cast<double>(std::min(Frame() + 1, m_config.nLengthFrames - 1));
    Move(Mode::Still, 0.0);
}

void CTapeModel::StepReverse(Clock::time_point now)
{
    Advance(now);
    m_dPosition = static_cast<double>(std::max<int64_t>(Frame() - 1, 0));
    Move(Mode::Still, 0.0);
}

void CTapeModel::CueUp(Clock::time_point now, int64_t nTimecode, bool bFindable)
{
    Advance(now);
    const int64_t nFrame = FrameOfTimecode(nTimecode);
    // The stored speed is 0 in Cue; Speed and Motion work out the wind speed from the target.
    Move(Mode::Cue, 0.0);
    m_cuePhase = CuePhase::Wind;
    if (nFrame < 0) {
        // Not on this tape: the deck searches towards the end the code would
        // lie beyond and gives up there.
        m_bCueFindable = false;
        // For a code off the tape, the deck winds to frame 0 if the code lies before the start
        // code, else to the last frame.
        m_nWindFrame = nTimecode < m_config.nStartTimecode ? 0 : m_config.nLengthFrames - 1;
    } else {
        m_bCueFindable = bFindable;
        m_nWindFrame = nFrame;
    }
    m_nCueFrame = m_nWindFrame;
}

void CTapeModel::Locate(int64_t nFrame)
{
    // Locate does not call Advance, so the tape is anchored at the time the model last reached.
    m_dPosition = static_cast<double>(std::clamp<int64_t>(nFrame, 0, m_config.nLengthFrames - 1));
    Move(Mode::Stop, 0.0);
}

int64_t CTapeModel::Frame() const
{
    // A whole frame even when the position sits a rounding error below it.
    const auto nFrame = static_cast<int64_t>(std::floor(m_dPosition + 1e-6));
    return std::clamp<int64_t>(nFrame, 0, m_config.nLengthFrames - 1);
}

int64_t CTapeModel::Timecode() const { return (m_config.nStartTimecode + Frame()) % FramesPerDay(m_config.nFps); }

int64_t CTapeModel::FrameOfTimecode(int64_t nTimecode) const
{
    const int64_t nDay = FramesPerDay(m_config.nFps);
    if (nTimecode < 0 || nTimecode >= nDay)
        return -1;
    // Example: with a start of 108000, code 108030 is frame 30. With a start of 2591000, code 100
    // wraps past midnight to frame 1100.
    const int64_t nFrame = ((nTimecode - m_config.nStartTimecode) % nDay + nDay) % nDay;
    return nFrame < m_config.nLengthFrames ? nFrame : -1;
}

bool CTapeModel::PlayLocked() const
{
    // The tape locks five frames after play starts, about 0.167 s at 29.97 frames a second. The
    // check uses m_t, so the model must have been advanced.
    return m_mode == Mode::Play && Seconds(m_t - m_playStart) * m_dRate >= kPlayLockFrames - 1e-9;
}

bool CTapeModel::Reverse() const
{
    // In a cue-up, the tape moves in reverse only during the wind, and only when the target lies
    // behind the head.
    if (m_mode == Mode::Cue)
        return m_cuePhase == CuePhase::Wind && static_cast<double>(m_nWindFrame) < m_dPosition;
    return m_dSpeed < 0.0;
}

tapeshare::TapeMotion CTapeModel::Motion() const
{
    tapeshare::TapeMotion m;
    m.bPresent = true;
    // The cast relies on both enums listing their modes in the same order.
    m.mode = static_cast<tapeshare::Mode>(m_mode);
    m.nFps = m_config.nFps;
    m.nStartTimecode = m_config.nStartTimecode;
    m.nLengthFrames = m_config.nLengthFrames;
    m.nAnchorNs = std::chrono::duration_cast<std::chrono::nanoseconds>(m_anchorT.time_since_epoch()).count();
    m.dAnchorFrame = m_dAnchor;
    const double dLast = static_cast<double>(m_config.nLengthFrames - 1);
    switch (m_mode) {
    case Mode::Play:
    case Mode::FastForward:
    case Mode::Rewind:
    case Mode::Shuttle:
        m.dSpeed = m_dSpeed;
        m.dLowFrame = 0.0;
        m.dHighFrame = dLast;
        break;
    case Mode::Cue:
        if (m_cuePhase == CuePhase::Wind) {
            const double dTarget = static_cast<double>(m_nWindFrame);
            // During a wind, the limits span from the anchor to the target, so a reader holds at
            // the target.
            m.dSpeed = dTarget >= m_dAnchor ? kWindSpeed : -kWindSpeed;
            m.dLowFrame = std::min(dTarget, m_dAnchor);
            m.dHighFrame = std::max(dTarget, m_dAnchor);
            break;
        }
        [[fallthrough]];
    default:
        // Every other case is held: speed 0 and both limits at the anchor. In Settle and Search,
        // that anchor is the wind target.
        m.dLowFrame = m.dHighFrame = m_dAnchor;
        break;
    }
    return m;
}

double CTapeModel::Speed() const
{
    if (m_mode == Mode::Cue && m_cuePhase == CuePhase::Wind)
        return Reverse() ? -kWindSpeed : kWindSpeed;
    return m_dSpeed;
}

} // namespace serdeck
