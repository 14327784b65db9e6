/*
 * Answers 9-pin command blocks for the simulated deck, one reply per block, by driving a
 * CTapeModel and reading its state back. Respond, Status and Publish each run Settle and then
 * Advance first, so a motion held back while the tape threads starts at its own moment before the
 * tape is brought up to the present. After answering, the motion is written out when a publisher
 * has been enabled. DeckFaults is checked along the way to NAK blocks, ignore transport commands,
 * report another device type or show the cassette as out.
 */
#include "tape/DeckResponder.h"

#include <cmath>

namespace serdeck {

using namespace ninepin;

namespace {

// Splits a frame count into hours, minutes, seconds and frames at nFps, with hours wrapping at 24.
// Example: 108030 frames at 30 fps is 3601 seconds and 0 frames, which encodes as 01:00:01:00.
std::array<uint8_t, 4> TimeOfFrames(int64_t nFrames, int nFps)
{
    const int64_t nSeconds = nFrames / nFps;
    return EncodeTime(static_cast<int>(nSeconds / 3600 % 24), static_cast<int>(nSeconds / 60 % 60),
                      static_cast<int>(nSeconds % 60), static_cast<int>(nFrames % nFps));
}

} // namespace

CDeckResponder::CDeckResponder(const TapeConfig& config, Clock::time_point now) : m_tape(config, now) {}

Block CDeckResponder::Ack() { return Block::Make(kSystemReturn, cmd::kAck); }

Block CDeckResponder::Nak(uint8_t nBits) { return Block::Make(kSystemReturn, cmd::kNak, {nBits}); }

double CDeckResponder::SpeedOfData(uint8_t nData)
{
    if (nData == 0)
        return 0.0;
    // N = 32 gives 0.1, N = 64 gives play speed (1.0) and N = 96 gives 10. Without the zero case,
    // N = 0 would give 0.01 instead of holding the tape still.
    return std::pow(10.0, nData / 32.0 - 2.0);
}

void CDeckResponder::EnablePublishing(const std::string& strPath)
{
    // Replaces any earlier publisher, then publishes at once so the board sees the tape before any
    // command arrives.
    m_pPublisher = std::make_unique<tapeshare::CTapePublisher>(strPath);
    PublishNow();
}

void CDeckResponder::Publish(Clock::time_point now)
{
    // Settle has to come before Advance so that a threaded motion starts at m_threaded and not at
    // now.
    Settle(now);
    m_tape.Advance(now);
    PublishNow();
}

void CDeckResponder::Settle(Clock::time_point now)
{
    if (!m_pendingMotion || now < m_threaded)
        return;
    // The tape stood still until then: the motion starts at that moment.
    m_tape.Advance(m_threaded);
    // std::function leaves a moved-from object in an unspecified state, so it is set to null
    // explicitly. The member is cleared before the call, so the stored action runs at most once.
    auto motion = std::move(m_pendingMotion);
    m_pendingMotion = nullptr;
    motion(m_threaded);
}

std::vector<Block> CDeckResponder::Preamble(const Block& command) const
{
    if (!m_faults.bUserBits || command.group != kSenseRequest || command.cmd2 != cmd::kCurrentTimeSense)
        return {};
    // A request without a data byte counts as an LTC request.
    const uint8_t nWhich = command.count >= 1 ? command.data[0] : kTimeLtc;
    // Binary groups that read as a plausible time code (12:34:56:07), so that
    // taking them for one would show.
    return {Block::Make(kSenseReturn, (nWhich & kTimeVitc) ? cmd::kVitcUserBits : cmd::kLtcUserBits,
                        {0x07, 0x56, 0x34, 0x12})};
}

void CDeckResponder::PublishNow()
{
    if (!m_pPublisher)
        return;
    tapeshare::TapeMotion motion = m_tape.Motion();
    // Without a cassette the board's input shows no picture at all.
    if (m_faults.bNoTape)
        motion = tapeshare::TapeMotion{};
    m_pPublisher->Publish(motion);
}

Block CDeckResponder::Respond(const Block& command, Clock::time_point now)
{
    Block reply = Answer(command, now);
    // Publishing after the answer makes the shared file carry the command's effect.
    PublishNow();
    return reply;
}

Block CDeckResponder::Answer(const Block& command, Clock::time_point now)
{
    Settle(now);
    m_tape.Advance(now);

    // Time still passes for a NAKed block, because Settle and Advance have already run. Only a
    // positive count goes down, so -1 NAKs forever; a count of 2 NAKs two matching blocks and then
    // answers normally. A command is matched as (group << 8) | cmd2.
    if (m_faults.nNakCount != 0
        && (m_faults.nNakCommand < 0 || m_faults.nNakCommand == ((command.group << 8) | command.cmd2))) {
        if (m_faults.nNakCount > 0)
            --m_faults.nNakCount;
        return Nak(m_faults.nNakBits);
    }

    switch (command.group) {
    case kSystemControl:
        if (command.cmd2 == cmd::kDeviceTypeRequest) {
            // The override is sent as its high byte and then its low byte, so 0x2025 is sent as
            // 0x20 and 0x25.
            if (m_faults.nDeviceType >= 0)
                return Block::Make(kSystemReturn, cmd::kDeviceTypeReturn,
                                   {static_cast<uint8_t>(m_faults.nDeviceType >> 8),
                                    static_cast<uint8_t>(m_faults.nDeviceType & 0xFF)});
            return Block::Make(kSystemReturn, cmd::kDeviceTypeReturn,
                               {kOwnDeckFamily, static_cast<uint8_t>(m_tape.Fps() == 25 ? 0x25 : 0x30)});
        }
        if (command.cmd2 == cmd::kLocalDisable || command.cmd2 == cmd::kLocalEnable)
            return Ack();
        break;
    case kTransport:
        return Transport(command, now);
    case kSenseRequest:
        if (command.cmd2 == cmd::kStatusSense && command.count >= 1) {
            // The data byte packs the first status byte in its high nibble and the count in its
            // low nibble. Example: 0x4A asks for bytes 4 through 13. A count of 0, or a range past
            // kStatusCapacity, falls through to NAK undefined.
            const int nStart = command.data[0] >> 4;
            const int nCount = command.data[0] & 0x0F;
            if (nCount == 0 || nStart + nCount > kStatusCapacity)
                break;
            const auto bytes = Status(now);
            Block reply;
            reply.group = kSenseReturn;
            reply.cmd2 = cmd::kStatusData;
            reply.count = static_cast<uint8_t>(nCount);
            for (int i = 0; i < nCount; ++i)
                reply.data[i] = bytes[nStart + i];
            return reply;
        }
        if (command.cmd2 == cmd::kCurrentTimeSense)
            return TimeData(command.count >= 1 ? command.data[0] : kTimeLtc);
        break;
    default:
        break;
    }
    return Nak(kNakUndefined);
}

Block CDeckResponder::Transport(const Block& command, Clock::time_point now)
{
    // A deck in local mode, without tape or with a fault acknowledges what it
    // is sent but does not move (it still stops).
    const bool bIgnore =
        m_faults.bLocal || m_faults.bNoTape || (m_faults.nFaultBits != 0 && command.cmd2 != cmd::kStop);
    // A stopped deck threads its tape before a motion: it goes on showing
    // STOP meanwhile. Any command given in that time replaces the waiting one.
    const bool bThread =
        m_faults.dThreadingSeconds > 0.0 && command.cmd2 != cmd::kStop && m_tape.GetMode() == CTapeModel::Mode::Stop;
    // A waiting motion is dropped before any check, so even an ignored or stopping command cancels
    // it.
    m_pendingMotion = nullptr;
    // The action is copied into m_pendingMotion, so it must capture only values and this. While
    // threading, the model stays in Stop, so a second motion command inside the window is threaded
    // again with m_threaded restarted from its own now.
    auto apply = [&](auto&& action) {
        if (bIgnore)
            return Ack();
        if (bThread) {
            // Example: with dThreadingSeconds at 1.5, the motion fires 1.5 s after the command
            // arrived.
            m_threaded = now
                         + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(m_faults.dThreadingSeconds));
            m_pendingMotion = [this, action](Clock::time_point at) mutable { action(at); };
        } else {
            action(now);
        }
        return Ack();
    };
    switch (command.cmd2) {
    case cmd::kStop:
        return apply([this](Clock::time_point t) { m_tape.Stop(t); });
    case cmd::kPlay:
        return apply([this](Clock::time_point t) { m_tape.Play(t); });
    case cmd::kFastForward:
        return apply([this](Clock::time_point t) { m_tape.FastForward(t); });
    case cmd::kRewind:
        return apply([this](Clock::time_point t) { m_tape.Rewind(t); });
    case cmd::kFrameStepForward:
        return apply([this](Clock::time_point t) { m_tape.StepForward(t); });
    case cmd::kFrameStepReverse:
        return apply([this](Clock::time_point t) { m_tape.StepReverse(t); });
    case cmd::kJogForward:
    case cmd::kVarForward:
    case cmd::kShuttleForward:
    case cmd::kJogReverse:
    case cmd::kVarReverse:
    case cmd::kShuttleReverse: {
        if (command.count < 1)
            break;
        // Every cmd2 at or above cmd::kJogReverse is treated as a reverse command.
        const bool bReverse = command.cmd2 >= cmd::kJogReverse;
        // A speed byte of 0 makes Shuttle hold the tape still.
        const double dSpeed = SpeedOfData(command.data[0]);
        return apply(
            [this, dSigned = bReverse ? -dSpeed : dSpeed](Clock::time_point t) { m_tape.Shuttle(t, dSigned); });
    }
    case cmd::kCueUpWithData: {
        int h = 0, m = 0, s = 0, f = 0;
        // The block must carry exactly four time bytes that decode to a valid time within a day at
        // the tape's rate. Example: 01:00:00:00 at 30 fps becomes 108000.
        if (command.count != 4 || !DecodeTime(command.data.data(), h, m, s, f) || h > 23 || m > 59 || s > 59
            || f >= m_tape.Fps())
            break;
        const int64_t nTimecode = ((int64_t{h} * 60 + m) * 60 + s) * m_tape.Fps() + f;
        // Whether the code can be found is fixed when the command arrives, not when a threaded
        // motion fires.
        return apply([this, nTimecode, bFindable = !m_faults.bNotFound](Clock::time_point t) {
            m_tape.CueUp(t, nTimecode, bFindable);
        });
    }
    default:
        break;
    }
    return Nak(kNakUndefined);
}

Block CDeckResponder::TimeData(uint8_t nWhich)
{
    // Either the LTC or the VITC bit selects reader time; the reply code follows the LTC bit. With
    // bNoLtc set, such a request gets a timer reply only if it also asks for a timer; otherwise it
    // is NAKed.
    const bool bLtc = (nWhich & (kTimeLtc | kTimeVitc)) != 0;
    if (bLtc && !m_faults.bNoLtc) {
        const auto bytes = TimeOfFrames(m_tape.Timecode(), m_tape.Fps());
        return Block::Make(kSenseReturn, (nWhich & kTimeLtc) ? cmd::kLtcTimeData : cmd::kVitcTimeData,
                           {bytes[0], bytes[1], bytes[2], bytes[3]});
    }
    if (nWhich & (kTimeTimer1 | kTimeTimer2)) {
        // The timer counts the tape from its start.
        const auto bytes = TimeOfFrames(m_tape.Frame(), m_tape.Fps());
        return Block::Make(kSenseReturn, (nWhich & kTimeTimer1) ? cmd::kTimer1Data : cmd::kTimer2Data,
                           {bytes[0], bytes[1], bytes[2], bytes[3]});
    }
    return Nak(kNakUndefined);
}

std::array<uint8_t, kStatusCapacity> CDeckResponder::Status(Clock::time_point now)
{
    // A status poll also refreshes the shared file, so polling alone keeps the board up to date.
    Settle(now);
    m_tape.Advance(now);
    PublishNow();
    std::array<uint8_t, kStatusCapacity> b{};
    if (m_faults.bLocal)
        b[0] |= status::kLocal;
    if (m_faults.nFaultBits != 0)
        b[0] |= status::kHardError;
    b[kFaultByte] = m_faults.nFaultBits;
    // With no tape, the reply shows the cassette out and STOP, whatever mode the model is in.
    if (m_faults.bNoTape) {
        b[0] |= status::kCassetteOut;
        b[1] |= status::kStop;
        return b;
    }
    switch (m_tape.GetMode()) {
    case CTapeModel::Mode::Stop:
        b[1] |= status::kStop;
        break;
    case CTapeModel::Mode::Play:
        // The play bit rises only once the transport has locked.
        if (m_tape.PlayLocked()) {
            b[1] |= status::kPlay;
            b[2] |= status::kServoLock;
        }
        break;
    case CTapeModel::Mode::Still:
        b[2] |= status::kStill;
        if (m_tape.CueComplete())
            b[2] |= status::kCueUpComplete;
        break;
    case CTapeModel::Mode::FastForward:
        b[1] |= status::kFastForward;
        break;
    case CTapeModel::Mode::Rewind:
        b[1] |= status::kRewind;
        break;
    case CTapeModel::Mode::Shuttle:
        b[2] |= status::kShuttle;
        if (m_tape.Reverse())
            b[2] |= status::kDirectionReverse;
        break;
    case CTapeModel::Mode::Cue:
        // During a wind, the reply shows FF or REW by direction. While settling or searching,
        // Speed is 0, so no motion bit is set.
        if (m_tape.Speed() != 0.0)
            b[1] |= m_tape.Reverse() ? status::kRewind : status::kFastForward;
        break;
    }
    return b;
}

} // namespace serdeck
