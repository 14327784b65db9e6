// One connection to a deck: the controller's side of the 9-pin protocol.
//
// An I/O thread owns the line. It carries out the callers' commands one at a
// time and, between them, senses the deck's status and time code every 10 ms,
// so that status, time code and "can this command be given" are answered at
// once from fresh values. It watches a running cue-up until the deck reports
// it complete or failed, and turns faults into reports (IDeckReporter).
//
// Threads:
//   I/O thread only (and the connecting thread before it starts, and the
//   closing thread after it ended): the transport, the parser, the fault
//   latches, the time source.
//   m_mutex: the request queue and the stop flag.
//   m_cacheMutex: the last status and time code, silence, the cue-up flag.
#pragma once

#include "Serdeck.h"
#include "link/Transport.h"
#include "protocol/NinePin.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace serdeck {

// How a link reports to its instance.
class IDeckReporter {
public:
    // Progress of a cue-up; called on the I/O thread (or the closing thread).
    virtual void ReportSeek(int32_t nState, int32_t nResult) = 0;
    // A fault or note (CplError); may be called on any thread, queues.
    virtual void ReportError(int32_t nCode, int32_t nDetail, const std::string& strText) = 0;

protected:
    ~IDeckReporter() = default;
};

enum class DeckMotion {
    Stop,
    Play,
    Still,
    FastForward,
    Rewind,
    ShuttleForward,
    ShuttleReverse,
    StepForward,
    StepReverse
};

class CDeckLink {
public:
    // The time budget (PROTOCOL.md, "Timing").
    // A deck answers within 9 ms; a USB adapter may hold the reply 16 ms more
    // (its latency timer), and the rest is margin for a busy machine.
    static constexpr auto kReplyTimeout = std::chrono::milliseconds(40);
    static constexpr auto kPollInterval = std::chrono::milliseconds(10);
    static constexpr auto kCallerBudget = std::chrono::milliseconds(80);
    static constexpr auto kNakPause = std::chrono::milliseconds(10);
    static constexpr auto kFreshFor = std::chrono::milliseconds(500);
    static constexpr int kMissesBeforeSilent = 3;
    // A cue-up that shows no progress toward its time code this long has
    // failed: a deck threading its tape shows STOP for a few seconds before
    // it moves, so STOP alone says nothing.
    static constexpr auto kSeekNoProgress = std::chrono::seconds(6);
    static constexpr auto kSeekTimeout = std::chrono::seconds(300);
    static constexpr size_t kMaxJunk = 64;

    // strDeck names the deck in texts: "the deck on COM1 (/dev/ttyUSB0)".
    CDeckLink(std::unique_ptr<ITransport> pTransport, std::string strDeck, IDeckReporter& reporter);
    ~CDeckLink();

    CDeckLink(const CDeckLink&) = delete;
    CDeckLink& operator=(const CDeckLink&) = delete;

    // Asks the deck who it is and takes a first status and time code; starts
    // the I/O thread when the deck answered. Reports CPL_ERR_TEXT otherwise.
    bool Start();
    // Ends the I/O thread; a running cue-up ends as not found. Idempotent.
    void Shutdown();

    // A transport command; nSpeedData is the 9-pin speed byte of a shuttle.
    bool Command(DeckMotion motion, uint8_t nSpeedData = 0);
    bool Seek(int nHours, int nMinutes, int nSeconds, int nFrames);

    // The deck's answer to DEVICE TYPE REQUEST; false when it NAKed it.
    // Fixed once Start has returned.
    bool GetDeviceType(ninepin::DeviceType& type) const;

    bool GetStatus(int32_t& nStatus) const;
    bool GetTimecode(CplTimecode& timecode) const;
    bool CanCommand(int32_t nCommand) const;

private:
    enum class Outcome { Ok, NoAnswer, LineGone, Nak, Garbled, Overflow, Unexpected };
    struct Exchanged {
        Outcome outcome = Outcome::NoAnswer;
        ninepin::Block reply;
        uint8_t nNak = 0;
    };
    using Accept = std::function<bool(const ninepin::Block&)>;

    struct Request {
        ninepin::Block block;
        bool bSeek = false;
        int64_t nSeekKey = 0; // the cue-up's target, TimeKey
        bool bRetry = false;  // safe to send again when the deck stayed silent
        bool bTaken = false;  // the I/O thread has it
        bool bDone = false;
        bool bOk = false;
    };

    enum class SeekEnd { Found, NotFound, Lost };
    // The kinds of block a line fault is latched for: a fault is reported
    // when no kind has it yet, and cleared for a kind by that kind's next
    // clean exchange, so a fault that hits one kind of block only is not
    // reported again each time another kind goes through.
    enum Channel { kCommands, kStatusSense, kTimeSense, kFaultSense, kChannels };

    Exchanged Exchange(const ninepin::Block& request, const Accept& accept);
    bool Submit(const std::shared_ptr<Request>& request);
    bool Refused(bool bStop);
    bool Stopping();
    bool HasRequest();

    void Run();
    void Execute(Request& request);
    void Poll();
    bool PollStatus();
    bool PollTime();
    void ReadFaults();
    void WatchSeek(const std::array<uint8_t, ninepin::kStatusCapacity>& status);
    void BeginSeek(int64_t nTargetKey);
    void EndSeek(SeekEnd end);

    void Answered();
    void Missed(bool bAtOnce);
    void Failed(const Exchanged& result, Channel channel);
    void ReportOnce(int nKey, int32_t nCode, int32_t nDetail, const std::string& strText);
    void ReportLine(Channel channel, int32_t nCode, int32_t nDetail, const std::string& strText);
    void ClearLineFaults(Channel channel);
    std::string Sentence(const std::string& strRest) const;

    // I/O thread (see the top).
    std::unique_ptr<ITransport> m_pTransport;
    ninepin::CBlockParser m_parser{ninepin::CBlockParser::Side::Controller};
    Clock::time_point m_notBefore{};
    uint8_t m_nTimeSource = ninepin::kTimeLtc;
    int m_nMisses = 0;
    uint8_t m_nFaultBits = 0;
    std::set<int> m_reported;                              // latches of the deck's faults and its silence
    std::array<std::set<int32_t>, kChannels> m_lineFaults; // latches of line faults by kind
    // What the cue-up under way has achieved: the nearest the time code came
    // to the target, the transport bits last seen, and when either last
    // changed for the better.
    int64_t m_nSeekBest = 0;
    std::array<uint8_t, 2> m_seekBits{};
    Clock::time_point m_seekProgress{};

    // Written by Start before the I/O thread exists, read-only afterwards.
    ninepin::DeviceType m_deviceType;
    bool m_bHasDeviceType = false;

    const std::string m_strDeck;
    IDeckReporter& m_reporter;

    // m_mutex
    std::mutex m_mutex;
    std::condition_variable m_cvWork;
    std::condition_variable m_cvDone;
    std::deque<std::shared_ptr<Request>> m_queue;
    bool m_bStopping = false;
    bool m_bShutDown = false;
    std::thread m_thread;

    // m_cacheMutex
    mutable std::mutex m_cacheMutex;
    std::array<uint8_t, ninepin::kStatusCapacity> m_status{};
    Clock::time_point m_statusTime{};
    bool m_bStatusValid = false;
    CplTimecode m_timecode{};
    Clock::time_point m_timeTime{};
    bool m_bTimeValid = false;
    bool m_bSilent = false;
    bool m_bSeekActive = false;
    Clock::time_point m_seekStart{};
    int64_t m_nSeekTarget = 0;
};

// A time code as one number that orders time codes at any frame rate up to
// 30: frames count as thirtieths within their second.
int64_t TimeKey(int nHours, int nMinutes, int nSeconds, int nFrames);

// The CplStatus of a set of status bytes.
int32_t StatusOfBytes(const std::array<uint8_t, ninepin::kStatusCapacity>& status, bool bSeekActive);

} // namespace serdeck
