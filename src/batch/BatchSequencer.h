// The batch sequencer: records the clips of a batch list one after the other
// on a worker thread of its own. For each row it cues the deck a little before
// the in point, plays it, starts a timed recording when the tape reaches the
// in point (less the in margin), waits for the recording to end, stops the
// deck and waits for the encoder to be idle again.
//
// The Batch Capture dialog and the headless batch (--batch-capture) drive it
// through the same three interfaces:
//   - IBatchSequencerHost: what the worker reports (called on the worker
//     thread; an implementation makes its UI changes on its UI thread,
//     synchronously, before it returns);
//   - IBatchRecorder: starting and ending a recording (the main window's
//     BeginBatchRecord / EndBatchRecord / the clip-end event, or the headless
//     runner's own);
//   - IBatchDeck and IBatchClock: the deck binding and the sleeps, replaced by
//     tests; by default g_DeckControl, g_nDeckState / g_nDeckResult and real
//     sleeps.
// The encoder is reached through the codec library (ENC_ calls with
// g_nEncoderSession).
//
// Threads: Start, Stop, Skip and IsRunning belong to the caller's thread (the
// UI thread); the worker calls the host, the recorder and the deck. Stop and
// Skip may run while the worker is inside the recorder: EndBatchRecord must
// be safe from both threads (it is a no-op when nothing records).
#pragma once

#include "deck/DeckLibrary.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct CBatchClip;
class CBatchReport;

struct BatchSettings {
    int nFps = 30;       // 30 (525 lines) or 25: every time code of the batch counts at this rate
    int nCodingMode = 2; // 1 MPEG-1, else MPEG-2: the extensions of the three movie files
    int nInOffset = 5;   // index 0..10 of "-5 sec" .. "5 sec"; 5 is 0 s
    int nOutOffset = 5;
    QString strReportPath; // LIST.log beside LIST.cbl; empty: no report
    QString strTape;       // the tape in the deck; rows on another tape need the host's ConfirmTape
    QString strListPath;   // the list the report's header names (empty: LIST.cbl beside the report)
};

// One recorded clip, as the report and the headless batch show it.
struct BatchClipResult {
    int nRow = 0;                 // 0-based row of the list
    QString strFile;              // the file that received the clip (the multiplexed or video path, by capture mode)
    int32_t nFirstTapeFrame = -1; // deck time code (frames at the batch's rate) of the first picture; -1 unknown
    uint32_t nPictures = 0;       // pictures in the file
    uint32_t nLost = 0;           // pictures that could not be encoded in time
    bool bWhole = false;          // recorded to its full length, nothing lost, starting on the requested frame
    // What was asked for, so that a clip that is not whole can say why.
    int32_t nRequestedFrame = -1; // START: the tape frame the recording should begin with
    uint32_t nExpectedPictures = 0;
};

// Called on the worker thread.
class IBatchSequencerHost {
public:
    virtual ~IBatchSequencerHost() = default;
    // The batch begins (the dialog stops its timer 101).
    virtual void BatchStarting() = 0;
    // Row nRow (0-based) is next: select it and scroll it into view; Skip is
    // enabled unless it is the last row.
    virtual void ClipStarting(int nRow, bool bSkipEnabled) = 0;
    // A recording of the batch has ended (also one that could not start).
    virtual void ClipFinished(const BatchClipResult& result) = 0;
    // A message of the string table, with the warning icon (294).
    virtual void ShowMessageId(int nStringId) = 0;
    // The batch has ended, however: back to idle.
    virtual void BatchEnded() = 0;
    // Row nRow is on tape strReel, the deck holds strDeckTape: true when the
    // user has put in strReel and wants the row captured. A refused tape's
    // rows are skipped for the rest of the batch without asking again.
    // Without anybody to ask, no tape is changed.
    virtual bool ConfirmTape(int nRow, const QString& strReel, const QString& strDeckTape)
    {
        (void)nRow;
        (void)strReel;
        (void)strDeckTape;
        return false;
    }
};

class IBatchRecorder {
public:
    virtual ~IBatchRecorder() = default;
    // Starts a recording with the configured files and record time unless
    // one runs; a start failure is reported by the recorder (226).
    virtual void BeginBatchRecord() = 0;
    // Stops a running recording and signals its end; nothing otherwise.
    virtual void EndBatchRecord() = 0;
    // Waits for the end of the recording; false when the time ran out.
    virtual bool WaitCaptureDone(uint32_t nMilliseconds) = 0;
};

// The deck as the worker uses it (results: nonzero is success).
class IBatchDeck {
public:
    virtual ~IBatchDeck() = default;
    virtual int32_t GetStatus(int32_t* pnStatus) = 0;
    virtual int32_t GetTimecode(DeckTimecode* pTimecode) = 0;
    virtual int32_t Seek(int32_t nPackedTimecode) = 0;
    virtual int32_t Play() = 0;
    virtual int32_t Stop() = 0;
    // The last cue-up report (g_nDeckState, g_nDeckResult).
    virtual int32_t SeekState() = 0;
    virtual int32_t SeekResult() = 0;
};

class IBatchClock {
public:
    virtual ~IBatchClock() = default;
    virtual void Sleep(uint32_t nMilliseconds) = 0;
};

class CBatchSequencer {
public:
    // pDeck and pClock replace the deck binding and the real sleeps (tests);
    // they must outlive the sequencer.
    explicit CBatchSequencer(IBatchDeck* pDeck = nullptr, IBatchClock* pClock = nullptr);
    // Stops a running batch and joins the worker.
    ~CBatchSequencer();
    CBatchSequencer(const CBatchSequencer&) = delete;
    CBatchSequencer& operator=(const CBatchSequencer&) = delete;

    // Starts the worker on the rows; false (nothing happens) while a batch
    // runs. The host and the recorder must outlive the batch.
    bool Start(std::vector<CBatchClip> rows, const BatchSettings& settings, IBatchSequencerHost& host,
               IBatchRecorder& recorder);
    // Sets the stop request, then ends a running recording.
    void Stop();
    // Ends the running recording; the worker goes on with the next row.
    // Nothing while no recording runs (while cueing, for instance).
    void Skip();
    // From Start until the worker has reported BatchEnded.
    bool IsRunning() const { return m_bRunning.load(); }
    // The last batch's summary line ("3 of 3 rows recorded, 3 whole; batch
    // completed"), set before BatchEnded is called.
    QString Summary() const;

    // Constants of the sequence (frames at the batch's rate, milliseconds).
    static constexpr int kInMarginFrames = 6;
    static constexpr int kOutMarginFrames = 13;
    static constexpr uint32_t kSeekPollMs = 100;
    static constexpr uint32_t kSettleMs = 500;
    static constexpr uint32_t kRecordSafetyMs = 300000;
    static constexpr int kIdlePolls = 100;
    static constexpr uint32_t kIdlePollMs = 100;
    // A tape already this far past START when the recording would begin is
    // cued again (the board keeps only the last second of pictures), at most
    // kMaxLateRecues times for one clip.
    static int LateLimitFrames(int nFps) { return nFps * 3 / 4; }
    static constexpr int kMaxLateRecues = 3;

    // The frames of one row at the batch's rate.
    struct ClipPlan {
        int32_t nStart = 0;   // first tape frame of the recording
        int32_t nPreroll = 0; // where the deck is cued
        int32_t nEnd = 0;
        bool bAtStart = false; // no pre-roll: the recording begins as soon as the deck plays
        bool bSkip = false;    // END <= START: the row is skipped
        uint32_t nLengthMs = 0;
        int nRecordSeconds = 0; // what ENC_Set_Record_Time gets (at least 1)
        uint32_t nPictures = 0; // what the board records in that time
    };
    static ClipPlan PlanClip(const CBatchClip& row, const BatchSettings& settings);
    // The row's folder and file: the path that receives the clip.
    static QString ClipPath(const CBatchClip& row);

private:
    enum class CueOutcome { Playing, Cancel, End };
    void Run();
    // False when the batch must end.
    bool RunClip(int nRow, const CBatchClip& row);
    CueOutcome Cue(const ClipPlan& plan);
    void Cancel();
    bool WaitEncoderIdle();
    void SetMovieFiles(const CBatchClip& row);
    bool StopRequested() const { return m_bStopRequest.load() != 0; }

    // Set at construction.
    std::unique_ptr<IBatchDeck> m_pOwnDeck;
    std::unique_ptr<IBatchClock> m_pOwnClock;
    IBatchDeck* m_pDeck = nullptr;
    IBatchClock* m_pClock = nullptr;

    // Set by Start before the worker begins; read by the worker only.
    std::vector<CBatchClip> m_rows;
    BatchSettings m_settings;
    IBatchSequencerHost* m_pHost = nullptr;
    std::unique_ptr<CBatchReport> m_pReport;

    // Worker thread only, while a batch runs.
    // False when row nRow is on a tape that is not in the deck and is not put in.
    bool TapeReady(int nRow, const CBatchClip& row);
    QString m_strDeckTape;
    QStringList m_refusedTapes;
    int m_nRecorded = 0;
    int m_nWhole = 0;
    QString m_strEnding;

    mutable std::mutex m_summaryMutex;
    QString m_strSummary; // under m_summaryMutex

    // Atomic, shared between the caller's thread and the worker.
    std::atomic<IBatchRecorder*> m_pRecorder{nullptr};
    std::atomic<int32_t> m_bStopRequest{0};
    std::atomic<bool> m_bRunning{false};

    std::thread m_worker;
};
