/*
 * Runs the controller's side of one link to a deck over a transport. Exchange sends one block and
 * waits for a reply that the caller's predicate accepts, sorting everything else into an outcome.
 * Start probes the deck, takes a first status and time code, then hands the line to Run. Run is an
 * I/O thread that carries out requests queued by Submit one at a time and polls status and time
 * code between them. Callers read answers from a cache under m_cacheMutex, while the queue and
 * stop flag sit under m_mutex. Status polls also drive the cue-up watcher and fault reading, and
 * Failed latches reports so each fault is told once.
 */
#include "link/DeckLink.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace serdeck {

using namespace ninepin;

namespace {

// Latch keys beside the error codes themselves.
constexpr int kKeyHardware = 1000;

// Accept predicate for transport commands: only a system-return ACK counts as their reply.
bool IsAck(const Block& b) { return b.Is(kSystemReturn, cmd::kAck); }

// The byte count must equal the count asked for, so a one-byte fault reply cannot pass for a full
// status reply, nor the other way round.
bool IsStatusData(const Block& b, int nCount)
{
    return b.group == kSenseReturn && b.cmd2 == cmd::kStatusData && b.count == nCount;
}

// Links a NAK bit to the error code and text reported for it; Failed walks the table below and
// reports the first bit that is set.
struct NakMeaning {
    uint8_t nBit;
    int32_t nCode;
    const char* pszText;
};

// In this order when several bits are set: the line faults first.
constexpr NakMeaning kNakMeanings[] = {
    {kNakChecksum, CPL_ERR_CHECKSUM, "received a block with a wrong checksum"},
    {kNakParity, CPL_ERR_PARITY, "received a byte with a parity error"},
    {kNakOverrun, CPL_ERR_OVERRUN, "lost bytes (receive overrun)"},
    {kNakFraming, CPL_ERR_FRAMING, "received a byte with a framing error"},
    {kNakTimeout, CPL_ERR_SOFTWARE_OVERRUN, "timed out receiving a block"},
    {kNakUndefined, CPL_ERR_COMMAND, "does not know the command"},
};

// Indexed by bit number 0 to 6 in ReadFaults; the seven names line up with the seven codes counted
// from CPL_ERR_FRONT_LOADING.
const char* const kFaultNames[] = {
    "front loading", "loading", "drum or capstan", "reel", "tension", "fan motor", "dew (condensation)",
};

} // namespace

// Example: 01:02:03:04 gives ((1*60+2)*60+3)*30+4 = 111694. The arithmetic is done in int64_t from
// the first step.
int64_t TimeKey(int nHours, int nMinutes, int nSeconds, int nFrames)
{
    return ((int64_t{nHours} * 60 + nMinutes) * 60 + nSeconds) * 30 + nFrames;
}

// Checks run in a fixed priority: no tape first, then an active cue-up, stop, still, the
// variable-speed modes, and the plain transport bits. A pattern that matches none of these reads
// as changing. So a deck winding during a cue-up reads as seeking, not as fast forward.
int32_t StatusOfBytes(const std::array<uint8_t, kStatusCapacity>& b, bool bSeekActive)
{
    if (b[0] & status::kCassetteOut)
        return CPL_STATUS_NO_TAPE;
    if (bSeekActive)
        return CPL_STATUS_SEEKING;
    if (b[1] & status::kStop)
        return CPL_STATUS_STOPPED;
    if (b[2] & status::kStill)
        return CPL_STATUS_STILL;
    // Shuttle, var and jog share one result, and the reverse bit gives the direction.
    if (b[2] & (status::kShuttle | status::kVar | status::kJog))
        return (b[2] & status::kDirectionReverse) ? CPL_STATUS_REVERSE : CPL_STATUS_FORWARD;
    if (b[1] & status::kPlay)
        return CPL_STATUS_PLAYING;
    if (b[1] & status::kFastForward)
        return CPL_STATUS_FAST_FORWARD;
    if (b[1] & status::kRewind)
        return CPL_STATUS_REWIND;
    return CPL_STATUS_CHANGING;
}

// The transport is owned; the reporter is held by reference and must outlive the link.
CDeckLink::CDeckLink(std::unique_ptr<ITransport> pTransport, std::string strDeck, IDeckReporter& reporter)
    : m_pTransport(std::move(pTransport)), m_strDeck(std::move(strDeck)), m_reporter(reporter)
{}

// Shutdown joins the I/O thread before the members go away, and it returns at once if it already
// ran.
CDeckLink::~CDeckLink() { Shutdown(); }

// Example: "the deck on COM1 (/dev/ttyUSB0)" and "has no tape." give "The deck on COM1
// (/dev/ttyUSB0) has no tape."
std::string CDeckLink::Sentence(const std::string& strRest) const
{
    std::string text = m_strDeck + " " + strRest;
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// ------------------------------------------------------------ one exchange

CDeckLink::Exchanged CDeckLink::Exchange(const Block& request, const Accept& accept)
{
    Exchanged result;
    // Honours the pause set after an earlier NAK before anything new goes out.
    if (Clock::now() < m_notBefore)
        std::this_thread::sleep_until(m_notBefore);

    // A reply that came too late for the last block must not answer this one.
    m_pTransport->DiscardInput();
    // The parser is cleared too, so half a block left from the last exchange cannot merge with
    // this reply.
    m_parser.Clear();

    const auto bytes = request.Encode();
    // A failed write means the line itself is gone, so no reply is awaited.
    if (!m_pTransport->Write(bytes.data(), bytes.size(), Clock::now() + kReplyTimeout)) {
        result.outcome = Outcome::LineGone;
        return result;
    }

    // One deadline, counted from after the write, covers every read, so a deck trickling bytes
    // cannot stretch the wait.
    const auto deadline = Clock::now() + kReplyTimeout;
    size_t nReceived = 0;
    bool bBadChecksum = false;
    bool bUnexpected = false;
    uint8_t buffer[64];
    for (;;) {
        // A negative count is taken as a dead line, and zero as the deadline passing with nothing.
        const int n = m_pTransport->Read(buffer, sizeof buffer, deadline);
        if (n < 0) {
            result.outcome = Outcome::LineGone;
            return result;
        }
        if (n == 0)
            break;
        nReceived += static_cast<size_t>(n);
        m_parser.Feed(buffer, static_cast<size_t>(n));
        Block block;
        // Drains every whole block the parser now holds. A bad checksum is noted and skipped, so a
        // later good block can still answer.
        for (CBlockParser::Step step; (step = m_parser.Next(block)) != CBlockParser::Step::NeedMore;) {
            if (step == CBlockParser::Step::BadChecksum) {
                bBadChecksum = true;
                continue;
            }
            // A NAK answers any request, so it is checked before the caller's predicate. Example:
            // a NAK carrying only the undefined bit adds no pause, while any other bit delays the
            // next send by kNakPause.
            if (block.Is(kSystemReturn, cmd::kNak)) {
                result.outcome = Outcome::Nak;
                result.nNak = block.count >= 1 ? block.data[0] : 0;
                // The protocol asks for a pause after a NAK other than "undefined".
                if (result.nNak & ~kNakUndefined)
                    m_notBefore = Clock::now() + kNakPause;
                return result;
            }
            if (accept(block)) {
                result.outcome = Outcome::Ok;
                result.reply = block;
                return result;
            }
            // A well-formed block that answers something else; the wait goes on for the right one.
            bUnexpected = true;
        }
        // Counts all bytes received, not only junk: past kMaxJunk bytes with no accepted reply,
        // input is dropped and the exchange ends as Overflow.
        if (nReceived > kMaxJunk) {
            m_pTransport->DiscardInput();
            result.outcome = Outcome::Overflow;
            return result;
        }
    }
    // Sorts a timed-out wait. Nothing at all is NoAnswer. Only whole, well-formed but wrong blocks
    // with nothing left over count as Unexpected. Any bad checksum or partial block makes it
    // Garbled.
    if (nReceived == 0)
        result.outcome = Outcome::NoAnswer;
    else if (bUnexpected && !bBadChecksum && m_parser.Buffered() == 0)
        result.outcome = Outcome::Unexpected;
    else
        result.outcome = Outcome::Garbled;
    return result;
}

// ------------------------------------------------------------- lifecycle

bool CDeckLink::Start()
{
    // Runs on the connecting thread before Run exists, so it may use the transport and parser
    // directly.
    m_pTransport->DiscardInput();
    const Block request = Block::Make(kSystemControl, cmd::kDeviceTypeRequest);
    const Accept accept = [](const Block& b) { return b.Is(kSystemReturn, cmd::kDeviceTypeReturn); };
    Exchanged result = Exchange(request, accept);
    // A reply, a NAK or a dead line ends the probe at once; other outcomes get one more try.
    if (result.outcome != Outcome::Ok && result.outcome != Outcome::Nak && result.outcome != Outcome::LineGone)
        result = Exchange(request, accept);
    // A NAK still proves that a deck is listening.
    if (result.outcome != Outcome::Ok && result.outcome != Outcome::Nak) {
        m_reporter.ReportError(CPL_ERR_TEXT, CPL_DETAIL_CONNECTING,
                               Sentence("does not answer. Is it switched on, cabled to this port and set to REMOTE?"));
        return false;
    }
    // The device type is kept only from an accepted reply with at least two data bytes; after a
    // NAK m_bHasDeviceType stays false.
    if (result.outcome == Outcome::Ok && result.reply.count >= 2) {
        m_deviceType = DeviceType{result.reply.data[0], result.reply.data[1]};
        m_bHasDeviceType = true;
    }
    Answered();
    // The time code is sensed only when status worked, so a deck that fails its first status costs
    // one time-out, not two.
    if (PollStatus())
        PollTime();
    // The thread starts last: from here on only Run touches the transport.
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CDeckLink::Shutdown()
{
    {
        // Under the lock, stop is marked and every queued request is finished unsent, so callers
        // waiting in Submit wake with bOk false. m_bShutDown makes a second call return at once.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bShutDown)
            return;
        m_bShutDown = true;
        m_bStopping = true;
        for (auto& request : m_queue)
            request->bDone = true;
        m_queue.clear();
    }
    m_cvWork.notify_all();
    // m_cvWork wakes Run to see the stop; m_cvDone wakes the waiters in Submit.
    m_cvDone.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // After the join the I/O thread is gone, so this thread may end a running cue-up and report
    // it.
    EndSeek(SeekEnd::Lost);
}

bool CDeckLink::Stopping()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bStopping;
}

bool CDeckLink::HasRequest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_queue.empty();
}

// --------------------------------------------------------------- callers

bool CDeckLink::Refused(bool bStop)
{
    // A stop is never refused. Other commands are refused only on a cached status that is valid
    // and not silent; its age is not checked here. A refusal reports CPL_ERR_NOT_READY and queues
    // nothing.
    if (bStop)
        return false;
    std::string reason;
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        if (!m_bStatusValid || m_bSilent)
            return false; // let the deck answer for itself
        if (m_status[0] & status::kLocal)
            reason = "is in local mode.";
        else if (m_status[0] & status::kCassetteOut)
            reason = "has no tape.";
        else if (m_status[0] & status::kHardError)
            reason = "reports a hardware fault.";
        else
            return false;
    }
    m_reporter.ReportError(CPL_ERR_NOT_READY, 0, Sentence(reason));
    return true;
}

bool CDeckLink::Command(DeckMotion motion, uint8_t nSpeedData)
{
    // Every motion gets a block; only the frame steps are marked not to be sent twice.
    auto request = std::make_shared<Request>();
    request->bRetry = true;
    switch (motion) {
    case DeckMotion::Stop:
        request->block = Block::Make(kTransport, cmd::kStop);
        break;
    case DeckMotion::Play:
        request->block = Block::Make(kTransport, cmd::kPlay);
        break;
    case DeckMotion::Still:
        // Shuttle at speed 0 holds the tape still with picture.
        request->block = Block::Make(kTransport, cmd::kShuttleForward, {0});
        break;
    case DeckMotion::FastForward:
        request->block = Block::Make(kTransport, cmd::kFastForward);
        break;
    case DeckMotion::Rewind:
        request->block = Block::Make(kTransport, cmd::kRewind);
        break;
    case DeckMotion::ShuttleForward:
        request->block = Block::Make(kTransport, cmd::kShuttleForward, {nSpeedData});
        break;
    case DeckMotion::ShuttleReverse:
        request->block = Block::Make(kTransport, cmd::kShuttleReverse, {nSpeedData});
        break;
    case DeckMotion::StepForward:
        request->block = Block::Make(kTransport, cmd::kFrameStepForward);
        request->bRetry = false; // a step sent twice would move two frames
        break;
    case DeckMotion::StepReverse:
        request->block = Block::Make(kTransport, cmd::kFrameStepReverse);
        request->bRetry = false;
        break;
    }
    if (Refused(motion == DeckMotion::Stop))
        return false;
    return Submit(request);
}

bool CDeckLink::Seek(int nHours, int nMinutes, int nSeconds, int nFrames)
{
    // Accepts hours 0–23, minutes and seconds 0–59 and frames 0–29. Anything else is reported as a
    // parameter error before the deck's state is looked at.
    if (nHours < 0 || nHours > 23 || nMinutes < 0 || nMinutes > 59 || nSeconds < 0 || nSeconds > 59 || nFrames < 0
        || nFrames > 29) {
        m_reporter.ReportError(CPL_ERR_PARAMETER, 0, "The time code to cue up to is not a time code.");
        return false;
    }
    if (Refused(false))
        return false;
    auto request = std::make_shared<Request>();
    const auto time = EncodeTime(nHours, nMinutes, nSeconds, nFrames);
    request->block = Block::Make(kTransport, cmd::kCueUpWithData, {time[0], time[1], time[2], time[3]});
    request->bSeek = true;
    // The target is kept as a TimeKey so WatchSeek can measure distance in frames; e.g.
    // 00:00:01:00 is key 30.
    request->nSeekKey = TimeKey(nHours, nMinutes, nSeconds, nFrames);
    request->bRetry = true;
    return Submit(request);
}

bool CDeckLink::Submit(const std::shared_ptr<Request>& request)
{
    // The budget starts before the lock is taken, so waiting for the mutex counts against it.
    const auto deadline = Clock::now() + kCallerBudget;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Once Shutdown has begun nothing more is queued.
    if (m_bStopping)
        return false;
    m_queue.push_back(request);
    m_cvWork.notify_one();
    // Waits for Execute to mark the request done and returns its result.
    if (m_cvDone.wait_until(lock, deadline, [&] { return request->bDone; }))
        return request->bOk;
    // If the I/O thread never took it, it is pulled from the queue so it is never sent, and busy
    // is reported after the lock is released.
    if (!request->bTaken) {
        m_queue.erase(std::find(m_queue.begin(), m_queue.end(), request));
        lock.unlock();
        m_reporter.ReportError(CPL_ERR_BUSY, 0, Sentence("was busy; the command was not sent."));
    }
    // Taken but not finished in time: the deck may still carry it out; the
    // caller hears "failed" and the next status shows what happened.
    return false;
}

// Read without a lock: Start writes both fields before the I/O thread exists.
bool CDeckLink::GetDeviceType(DeviceType& type) const
{
    type = m_deviceType;
    return m_bHasDeviceType;
}

bool CDeckLink::GetStatus(int32_t& nStatus) const
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    // Fails when no status has been read yet, when the deck is held silent, or when the last
    // status is older than kFreshFor.
    if (!m_bStatusValid || m_bSilent || Clock::now() - m_statusTime > kFreshFor)
        return false;
    nStatus = StatusOfBytes(m_status, m_bSeekActive);
    return true;
}

bool CDeckLink::GetTimecode(CplTimecode& timecode) const
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (!m_bTimeValid || m_bSilent || Clock::now() - m_timeTime > kFreshFor)
        return false;
    timecode = m_timecode;
    return true;
}

bool CDeckLink::CanCommand(int32_t nCommand) const
{
    // Only codes from CPL_CMD_PLAY to CPL_CMD_BACKWARD_FRAME are judged. Local mode or no tape
    // allows none of them, and a cue-up or hardware fault allows only stop.
    if (nCommand < CPL_CMD_PLAY || nCommand > CPL_CMD_BACKWARD_FRAME)
        return false;
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (!m_bStatusValid || m_bSilent || Clock::now() - m_statusTime > kFreshFor)
        return false;
    if (m_status[0] & (status::kLocal | status::kCassetteOut))
        return false;
    if (m_bSeekActive || (m_status[0] & status::kHardError))
        return nCommand == CPL_CMD_STOP;
    return true;
}

// ------------------------------------------------------------- I/O thread

void CDeckLink::Run()
{
    // Takes one request at a time under m_mutex, marks it taken so Submit will not withdraw it,
    // and runs it outside the lock. With the queue empty and nextPoll reached, it polls instead.
    auto nextPoll = Clock::now() + kPollInterval;
    for (;;) {
        std::shared_ptr<Request> request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Wakes for a new request, for stop, or at the poll deadline.
            m_cvWork.wait_until(lock, nextPoll, [this] { return m_bStopping || !m_queue.empty(); });
            if (m_bStopping)
                return;
            if (!m_queue.empty()) {
                request = m_queue.front();
                m_queue.pop_front();
                request->bTaken = true;
            }
        }
        if (request) {
            Execute(*request);
            // Let the next status show what the command did.
            nextPoll = std::min(nextPoll, Clock::now());
            continue;
        }
        // A spurious or early wake falls through without polling until nextPoll is reached.
        if (Clock::now() >= nextPoll) {
            Poll();
            // The next poll is timed from the end of this one, so a slow poll does not lead to
            // back-to-back polls.
            nextPoll = Clock::now() + kPollInterval;
        }
    }
}

void CDeckLink::Execute(Request& request)
{
    // The exchange is repeated only after NoAnswer, only for a bRetry request, and not while
    // stopping. A NAK or garbled reply means the deck heard the block.
    Exchanged result = Exchange(request.block, IsAck);
    if (result.outcome == Outcome::NoAnswer && request.bRetry && !Stopping())
        result = Exchange(request.block, IsAck);
    const bool bOk = result.outcome == Outcome::Ok;
    if (bOk) {
        Answered();
        ClearLineFaults(kCommands);
        // Whatever the deck accepted now ends a cue-up that was running.
        EndSeek(SeekEnd::Lost);
        // BeginSeek follows EndSeek, so a new cue-up replaces the old one, and "ended" is reported
        // before "running".
        if (request.bSeek)
            BeginSeek(request.nSeekKey);
    } else {
        Failed(result, kCommands);
    }
    {
        // Set under m_mutex, the lock under which Submit's wait predicate reads them.
        std::lock_guard<std::mutex> lock(m_mutex);
        request.bDone = true;
        request.bOk = bOk;
    }
    m_cvDone.notify_all();
}

void CDeckLink::Poll()
{
    // A silent deck costs a time-out per block: do not add the time sense to
    // the wait of a caller who may be queuing behind it.
    if (!PollStatus() || HasRequest())
        return;
    PollTime();
}

bool CDeckLink::PollStatus()
{
    // Asks for kStatusBytes bytes from byte 0 and accepts only a status reply of that length.
    const Exchanged result = Exchange(Block::Make(kSenseRequest, cmd::kStatusSense, {StatusRequest(0, kStatusBytes)}),
                                      [](const Block& b) { return IsStatusData(b, kStatusBytes); });
    if (result.outcome != Outcome::Ok) {
        Failed(result, kStatusSense);
        return false;
    }
    Answered();
    ClearLineFaults(kStatusSense);
    // The cache array is larger than the sensed bytes. The rest stays zero except the fault byte,
    // which is filled from m_nFaultBits.
    std::array<uint8_t, kStatusCapacity> bytes{};
    std::copy_n(result.reply.data.begin(), kStatusBytes, bytes.begin());
    if (bytes[0] & status::kHardError) {
        // Byte 10 means something only on this library's own decks; any
        // other deck may use it for anything, or not have it.
        if (m_bHasDeviceType && HasFaultByte(m_deviceType))
            ReadFaults();
        else
            ReportOnce(kKeyHardware, CPL_ERR_TEXT, 0, Sentence("reports a hardware fault."));
    } else if (m_nFaultBits != 0 || m_reported.count(kKeyHardware)) {
        // With the hardware error gone, the seven per-fault latches and the general one are
        // cleared, so a fault that comes back is reported again.
        for (int i = 0; i < 7; ++i)
            m_reported.erase(CPL_ERR_FRONT_LOADING + i);
        m_reported.erase(kKeyHardware);
        m_nFaultBits = 0;
    }
    // The bits ReadFaults last read travel in the cached status at kFaultByte.
    bytes[kFaultByte] = m_nFaultBits;
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_status = bytes;
        m_statusTime = Clock::now();
        m_bStatusValid = true;
    }
    // Called after the cache update and outside m_cacheMutex, since it may call PollTime and
    // EndSeek, which take that lock.
    WatchSeek(bytes);
    return true;
}

bool CDeckLink::PollTime()
{
    const Exchanged result = Exchange(Block::Make(kSenseRequest, cmd::kCurrentTimeSense, {m_nTimeSource}),
                                      [](const Block& b) { return ninepin::IsTimeData(b); });
    // An undefined-command NAK while sensing LTC switches the source to timer 1 for good and asks
    // again. The retry no longer uses kTimeLtc, so this recursion happens once.
    if (result.outcome == Outcome::Nak && result.nNak == kNakUndefined && m_nTimeSource == kTimeLtc) {
        // No LTC reader: the deck's timer counts the tape instead.
        Answered();
        m_nTimeSource = kTimeTimer1;
        return PollTime();
    }
    int h = 0, m = 0, s = 0, f = 0;
    // An accepted reply whose time fails to decode is handled as garbled.
    if (result.outcome == Outcome::Ok && !DecodeTime(result.reply.data.data(), h, m, s, f)) {
        Exchanged garbled;
        garbled.outcome = Outcome::Garbled;
        Failed(garbled, kTimeSense);
        return false;
    }
    if (result.outcome != Outcome::Ok) {
        Failed(result, kTimeSense);
        return false;
    }
    Answered();
    ClearLineFaults(kTimeSense);
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_timecode =
        CplTimecode{static_cast<uint8_t>(h), static_cast<uint8_t>(m), static_cast<uint8_t>(s), static_cast<uint8_t>(f)};
    m_timeTime = Clock::now();
    m_bTimeValid = true;
    return true;
}

void CDeckLink::ReadFaults()
{
    // Asks for one byte, starting at kFaultByte.
    const Exchanged result = Exchange(Block::Make(kSenseRequest, cmd::kStatusSense, {StatusRequest(kFaultByte, 1)}),
                                      [](const Block& b) { return IsStatusData(b, 1); });
    if (result.outcome == Outcome::Ok) {
        ClearLineFaults(kFaultSense);
        const uint8_t nBits = result.reply.data[0];
        // Each of the seven bits is reported once while set, and its latch is cleared when the bit
        // clears.
        for (int i = 0; i < 7; ++i) {
            const uint8_t nBit = static_cast<uint8_t>(1u << i);
            if (nBits & nBit)
                ReportOnce(CPL_ERR_FRONT_LOADING + i, CPL_ERR_FRONT_LOADING + i, nBits,
                           Sentence(std::string("reports a ") + kFaultNames[i] + " fault."));
            else
                m_reported.erase(CPL_ERR_FRONT_LOADING + i);
        }
        m_nFaultBits = nBits;
        // A named fault makes the general hardware text unneeded.
        if (nBits != 0)
            return;
    } else if (result.outcome != Outcome::Nak || result.nNak != kNakUndefined) {
        Failed(result, kFaultSense);
        return;
    }
    // A deck without the fault byte, or one that names no fault we know.
    ReportOnce(kKeyHardware, CPL_ERR_TEXT, 0, Sentence("reports a hardware fault."));
}

// ---------------------------------------------------------------- cue-up

void CDeckLink::BeginSeek(int64_t nTargetKey)
{
    const auto now = Clock::now();
    {
        // Without a time code the best distance starts at INT64_MAX, so any first reading counts
        // as progress. The cue-up-complete bit is masked from the saved bits, as in WatchSeek, so
        // that bit alone never counts as a change.
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_bSeekActive = true;
        m_seekStart = now;
        m_nSeekTarget = nTargetKey;
        m_nSeekBest =
            m_bTimeValid ? std::llabs(
                TimeKey(m_timecode.hours, m_timecode.minutes, m_timecode.seconds, m_timecode.frames) - nTargetKey)
                         : INT64_MAX;
        m_seekBits = {m_status[1], static_cast<uint8_t>(m_status[2] & ~status::kCueUpComplete)};
    }
    // m_seekProgress belongs to the I/O thread and needs no lock.
    m_seekProgress = now;
    // Before the caller of Seek hears "started", so that a waiting program
    // never mistakes the end of an earlier cue-up for this one.
    m_reporter.ReportSeek(CPL_SEEK_RUNNING, CPL_SEEK_NOT_FOUND);
}

void CDeckLink::EndSeek(SeekEnd end)
{
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        // Returns at once when no cue-up runs, so an end is reported only once however often this
        // is called.
        if (!m_bSeekActive)
            return;
        m_bSeekActive = false;
    }
    // Only NotFound adds an error; Lost ends quietly, with the not-found result.
    if (end == SeekEnd::NotFound)
        m_reporter.ReportError(CPL_ERR_NOT_FOUND, 0, Sentence("did not find the time code to cue up to."));
    m_reporter.ReportSeek(CPL_SEEK_ENDED, end == SeekEnd::Found ? CPL_SEEK_FOUND : CPL_SEEK_NOT_FOUND);
}

void CDeckLink::WatchSeek(const std::array<uint8_t, kStatusCapacity>& b)
{
    Clock::time_point start;
    int64_t nTarget = 0;
    CplTimecode tc{};
    bool bTime = false;
    {
        // Copies the target and time under the lock, then works on the copies.
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        if (!m_bSeekActive)
            return;
        start = m_seekStart;
        nTarget = m_nSeekTarget;
        tc = m_timecode;
        bTime = m_bTimeValid;
    }
    const auto now = Clock::now();
    // No tape or a hardware error ends the cue-up at once.
    if (b[0] & (status::kCassetteOut | status::kHardError)) {
        EndSeek(SeekEnd::NotFound);
        return;
    }
    if (b[2] & status::kCueUpComplete) {
        // Read where the tape stands before anyone hears that it arrived.
        PollTime();
        EndSeek(SeekEnd::Found);
        return;
    }
    // Progress: the time code came nearer the target, or the transport
    // changed what it does (a deck that threads its tape shows STOP, then
    // starts to wind). A deck that gave up stands still for good.
    const std::array<uint8_t, 2> bits = {b[1], static_cast<uint8_t>(b[2] & ~status::kCueUpComplete)};
    bool bProgress = bits != m_seekBits;
    m_seekBits = bits;
    // Example: target 108000 with best distance 900; a time code at key 107400 gives 600 < 900,
    // which counts as progress.
    if (bTime) {
        const int64_t nDistance = std::llabs(TimeKey(tc.hours, tc.minutes, tc.seconds, tc.frames) - nTarget);
        if (nDistance < m_nSeekBest) {
            m_nSeekBest = nDistance;
            bProgress = true;
        }
    }
    if (bProgress)
        m_seekProgress = now;
    // After kSeekNoProgress without progress, the time is read once more so the cache shows where
    // the tape stopped. Progress or not, a cue-up older than kSeekTimeout also ends as not found.
    if (now - m_seekProgress >= kSeekNoProgress) {
        PollTime();
        EndSeek(SeekEnd::NotFound);
    } else if (now - start > kSeekTimeout) {
        EndSeek(SeekEnd::NotFound);
    }
}

// ---------------------------------------------------------------- faults

void CDeckLink::Answered()
{
    // Any reply, NAK included, resets the miss count, lifts the silence latch so "does not answer"
    // can be told again, and marks the deck as heard.
    m_nMisses = 0;
    m_reported.erase(CPL_ERR_TEXT);
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_bSilent = false;
}

void CDeckLink::Missed(bool bAtOnce)
{
    // Polls mark the deck silent only after kMissesBeforeSilent misses in a row, e.g. on the
    // third; a missed command marks it at once. Silence also ends a running cue-up.
    ++m_nMisses;
    if (!bAtOnce && m_nMisses < kMissesBeforeSilent)
        return;
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_bSilent = true;
    }
    ReportOnce(CPL_ERR_TEXT, CPL_ERR_TEXT, 0, Sentence("does not answer."));
    EndSeek(SeekEnd::Lost);
}

void CDeckLink::Failed(const Exchanged& result, Channel channel)
{
    switch (result.outcome) {
    case Outcome::Ok:
        break;
    case Outcome::NoAnswer:
    case Outcome::LineGone:
    case Outcome::Unexpected:
        // A block that answers something else is a reply that came too late
        // for an earlier one: this block went unanswered all the same.
        Missed(channel == kCommands);
        break;
    case Outcome::Nak:
        Answered();
        // The first bit set, in table order, is reported. E.g. a NAK with both the overrun and
        // undefined bits reports the overrun.
        for (const auto& meaning : kNakMeanings) {
            if (result.nNak & meaning.nBit) {
                ReportLine(channel, meaning.nCode, result.nNak, Sentence(std::string(meaning.pszText) + " (NAK)."));
                return;
            }
        }
        ReportLine(channel, CPL_ERR_COMMAND, result.nNak, Sentence("refused the command (NAK)."));
        break;
    case Outcome::Garbled:
        // A garbled reply or a flood shows the deck is talking, so the miss count is reset, but
        // silence is left as it is.
        m_nMisses = 0;
        ReportLine(channel, CPL_ERR_CHECKSUM, 0, Sentence("sent a damaged or incomplete reply."));
        break;
    case Outcome::Overflow:
        m_nMisses = 0;
        ReportLine(channel, CPL_ERR_OVERFLOW, 0, Sentence("floods the line with bytes that make no reply."));
        break;
    }
}

void CDeckLink::ReportOnce(int nKey, int32_t nCode, int32_t nDetail, const std::string& strText)
{
    // Reports only when the key is not yet latched. The latch holds until Answered, PollStatus or
    // ReadFaults erases it.
    if (!m_reported.insert(nKey).second)
        return;
    m_reporter.ReportError(nCode, nDetail, strText);
}

void CDeckLink::ReportLine(Channel channel, int32_t nCode, int32_t nDetail, const std::string& strText)
{
    // Reports a code only when no channel has it latched, then latches it for this channel. E.g. a
    // checksum fault on status polls, then on time polls, is told once, and again only after both
    // channels have had a clean exchange.
    bool bKnown = false;
    for (const auto& latched : m_lineFaults)
        bKnown = bKnown || latched.count(nCode) != 0;
    m_lineFaults[channel].insert(nCode);
    if (!bKnown)
        m_reporter.ReportError(nCode, nDetail, strText);
}

// Called after each clean exchange on that channel.
void CDeckLink::ClearLineFaults(Channel channel) { m_lineFaults[channel].clear(); }

} // namespace serdeck
