// Test doubles of the batch sequencer's surroundings, all on one made-up
// clock: a tape deck that moves its tape in that time and refuses what a deck
// refuses, a recorder that behaves like the board (it takes the requested
// start picture from the last second it keeps, and records the fewest
// pictures that fill the record time), and a host that writes down what it is
// told.
#pragma once

#include "FakeVelta.h"

#include "batch/BatchSequencer.h"
#include "batch/Timecode.h"
#include "device/Sessions.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Sleeps take no real time (a little, so other threads run), only made-up time.
class CTestClock final : public IBatchClock {
public:
    void Sleep(uint32_t nMilliseconds) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nNow += nMilliseconds;
            if (nMilliseconds == m_nOvershootLength && --m_nOvershootCountdown == 0)
                m_nNow += m_nOvershoot;
            m_sleeps.push_back(nMilliseconds);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    uint64_t Now() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nNow;
    }
    void Advance(uint64_t nMilliseconds)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nNow += nMilliseconds;
    }
    // The nth sleep of nLength milliseconds lasts nExtra longer (a busy machine).
    void Overshoot(uint32_t nLength, int nth, uint32_t nExtra)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nOvershootLength = nLength;
        m_nOvershootCountdown = nth;
        m_nOvershoot = nExtra;
    }
    std::vector<uint32_t> Sleeps() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sleeps;
    }

private:
    mutable std::mutex m_mutex;
    uint64_t m_nNow = 0;
    std::vector<uint32_t> m_sleeps;
    uint32_t m_nOvershootLength = 0;
    int m_nOvershootCountdown = 0;
    uint32_t m_nOvershoot = 0;
};

// A deck with a tape of time codes 0 .. nTapeEnd, moving at fps frames a
// second of the clock while it plays. Without a connection every call fails.
class CScriptedDeck final : public IBatchDeck {
public:
    CScriptedDeck(CTestClock& clock, int nFps) : m_clock(clock), m_nFps(nFps) {}

    // ----- the script
    bool bConnected = true;
    bool bRefuseSeek = false;
    bool bPlays = true;                 // false: Play is accepted, the tape does not move
    int32_t nTapeEnd = 30 * 3600;       // last time code on the tape
    uint32_t nSeekMs = 1500;            // how long a cue-up takes
    std::atomic<bool> bHoldSeek{false}; // a cue-up does not end while set

    void SetPosition(int32_t nFrame)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nPos = nFrame;
    }
    int32_t Frame()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return PositionLocked();
    }
    // The commands so far ("GetStatus", "Stop", "Seek 00:00:09;09", "Play").
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : Calls())
            n += c.rfind(call, 0) == 0 ? 1 : 0;
        return n;
    }

    // ----- IBatchDeck
    int32_t GetStatus(int32_t* pnStatus) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.emplace_back("GetStatus");
        if (!bConnected)
            return 0;
        *pnStatus = m_bPlaying ? kDeckStatusPlaying : kDeckStatusStopped;
        return 1;
    }
    int32_t GetTimecode(DeckTimecode* pTimecode) override
    {
        m_clock.Advance(1); // a read takes time, or a tight loop would never see the tape move
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!bConnected)
            return 0;
        *pTimecode = CTimecode::ToDeck(PositionLocked(), m_nFps);
        return 1;
    }
    int32_t Seek(int32_t nPacked) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int32_t nTarget = CTimecode::FromDeck(UnpackDeckTimecode(nPacked), m_nFps);
        m_calls.push_back("Seek " + CTimecode::Format(nTarget, m_nFps).toStdString());
        if (!bConnected || bRefuseSeek)
            return 0;
        m_nPos = PositionLocked();
        m_bPlaying = false;
        m_bSeeking = true;
        m_nSeekTarget = nTarget;
        m_nSeekEnd = m_clock.Now() + nSeekMs;
        m_nState = 0; // under way, before Seek returns
        return 1;
    }
    int32_t Play() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.emplace_back("Play");
        if (!bConnected)
            return 0;
        if (bPlays && !m_bSeeking) {
            m_bPlaying = true;
            m_nPlayFrom = m_clock.Now();
        }
        return 1;
    }
    int32_t Stop() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.emplace_back("Stop");
        if (!bConnected)
            return 0;
        m_nPos = PositionLocked();
        m_bPlaying = false;
        m_bSeeking = false;
        return 1;
    }
    int32_t SeekState() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        UpdateSeekLocked();
        return m_nState;
    }
    int32_t SeekResult() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        UpdateSeekLocked();
        return m_nResult;
    }

private:
    int32_t PositionLocked() const
    {
        if (!m_bPlaying)
            return m_nPos;
        const auto moved = static_cast<int64_t>((m_clock.Now() - m_nPlayFrom) * static_cast<uint64_t>(m_nFps) / 1000);
        return static_cast<int32_t>(std::min<int64_t>(m_nPos + moved, nTapeEnd));
    }
    void UpdateSeekLocked()
    {
        if (!m_bSeeking || bHoldSeek.load() || m_clock.Now() < m_nSeekEnd)
            return;
        m_bSeeking = false;
        const bool bFound = m_nSeekTarget >= 0 && m_nSeekTarget <= nTapeEnd;
        if (bFound)
            m_nPos = m_nSeekTarget;
        m_nResult = bFound ? 1 : 0;
        m_nState = kDeckSeekEnded;
    }

    CTestClock& m_clock;
    const int m_nFps;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    int32_t m_nPos = 0;
    bool m_bPlaying = false;
    uint64_t m_nPlayFrom = 0;
    bool m_bSeeking = false;
    int32_t m_nSeekTarget = 0;
    uint64_t m_nSeekEnd = 0;
    // As g_nDeckState / g_nDeckResult: 0 until the first report.
    int32_t m_nState = 0;
    int32_t m_nResult = 0;
};

// Starts and ends recordings on the fake board as the board would: the first
// picture is the requested tape frame when it is still among the last second
// of pictures (else the oldest one kept), and a recording that runs its time
// holds the fewest pictures that fill it.
class CBoardRecorder final : public IBatchRecorder {
public:
    enum class Outcome {
        Completes,  // runs its record time
        UntilEnded, // runs until EndBatchRecord (Skip, Stop)
        FailsStart, // ENC_Record_Movie refused
        NeverIdles, // completes, but the encoder goes on reporting "recording"
    };

    CBoardRecorder(CScriptedDeck& deck, int nFps) : m_deck(deck), m_nFps(nFps) {}

    // Outcomes of the next recordings, in order; then Completes.
    void Script(std::vector<Outcome> outcomes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script.assign(outcomes.begin(), outcomes.end());
    }
    // The tape frame under the head at each start, and each wait's limit.
    std::vector<int32_t> Starts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_starts;
    }
    std::vector<uint32_t> Waits() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waits;
    }
    bool Recording() const
    {
        int nStatus = 0;
        ENC_Get_Status(g_nEncoderSession, &nStatus);
        return nStatus == VELTA_STATUS_RUNNING;
    }

    void BeginBatchRecord() override
    {
        if (Recording())
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outcome = Outcome::Completes;
        if (!m_script.empty()) {
            m_outcome = m_script.front();
            m_script.pop_front();
        }
        m_bEnded = false;
        ENC_Init_Movie(g_nEncoderSession);
        if (m_outcome == Outcome::FailsStart)
            return;
        const int32_t nNow = m_deck.Frame();
        m_starts.push_back(nNow);
        Velta().With([&](FakeVelta::Board& b) {
            b.encStatus = VELTA_STATUS_RUNNING;
            b.frameCount = 0;
            b.lostFrames = 0;
            b.firstTimecode = -1;
            if (b.startTimecode != -1) {
                const int32_t nWanted = CTimecode::FromDeck(UnpackDeckTimecode(b.startTimecode), m_nFps);
                int32_t nFirst = std::max(nWanted, nNow - m_nFps);
                CTimecode::ToDeck(nFirst, m_nFps, &b.firstTimecode);
            }
        });
    }
    void EndBatchRecord() override
    {
        if (!Recording())
            return;
        ENC_Stop(g_nEncoderSession);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_outcome == Outcome::UntilEnded)
            Finish(false);
        m_bEnded = true;
        m_cv.notify_all();
    }
    bool WaitCaptureDone(uint32_t nMilliseconds) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waits.push_back(nMilliseconds);
        switch (m_outcome) {
        case Outcome::FailsStart:
            return false; // the whole wait, in no time
        case Outcome::UntilEnded:
            return m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_bEnded; });
        case Outcome::Completes:
        case Outcome::NeverIdles:
            Finish(true);
            return true;
        }
        return false;
    }

private:
    void Finish(bool bFull)
    {
        Velta().With([&](FakeVelta::Board& b) {
            const auto seconds = static_cast<uint32_t>(b.recordSeconds);
            const uint32_t nFull = m_nFps == 30 ? (seconds * 30000u + 1000u) / 1001u : seconds * 25u;
            b.frameCount = bFull ? nFull : nFull / 2;
            b.encStatus = m_outcome == Outcome::NeverIdles ? VELTA_STATUS_RUNNING : VELTA_STATUS_IDLE;
        });
    }

    CScriptedDeck& m_deck;
    const int m_nFps;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Outcome> m_script;
    Outcome m_outcome = Outcome::Completes;
    bool m_bEnded = false;
    std::vector<int32_t> m_starts;
    std::vector<uint32_t> m_waits;
};

class CRecordingHost final : public IBatchSequencerHost {
public:
    void BatchStarting() override { Note("starting"); }
    void ClipStarting(int nRow, bool bSkipEnabled) override
    {
        Note("clip " + std::to_string(nRow) + (bSkipEnabled ? " skip" : ""));
    }
    void ClipFinished(const BatchClipResult& result) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.push_back(result);
    }
    void ShowMessageId(int nStringId) override { Note("message " + std::to_string(nStringId)); }
    // Answers the questions for a change of tape in turn (no when none is left).
    bool ConfirmTape(int nRow, const QString& strReel, const QString& strDeckTape) override
    {
        Note("tape " + strReel.toStdString() + " for row " + std::to_string(nRow) + " over "
             + strDeckTape.toStdString());
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_tapeAnswers.empty())
            return false;
        const bool bYes = m_tapeAnswers.front();
        m_tapeAnswers.pop_front();
        return bYes;
    }
    void AnswerTapes(std::initializer_list<bool> answers)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tapeAnswers.assign(answers.begin(), answers.end());
    }
    void BatchEnded() override
    {
        Note("ended");
        if (onEnded)
            onEnded();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bEnded = true;
        m_cv.notify_all();
    }

    // Forgets everything, for the next batch.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
        m_results.clear();
        m_bEnded = false;
    }
    bool WaitEnded()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [this] { return m_bEnded; });
    }
    std::vector<std::string> Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<BatchClipResult> Results() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }

    // Run on the worker as the end is told, before WaitEnded returns.
    std::function<void()> onEnded;

private:
    void Note(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_events;
    std::vector<BatchClipResult> m_results;
    std::deque<bool> m_tapeAnswers;
    bool m_bEnded = false;
};
