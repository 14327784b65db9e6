#include "batch/BatchSequencer.h"

#include "app/FileName.h"
#include "batch/BatchClip.h"
#include "batch/BatchList.h"
#include "batch/BatchReport.h"
#include "batch/Timecode.h"
#include "deck/DeckControl.h"
#include "device/Sessions.h"
#include "res/ResourceIds.h"

#include "VeltaApi.h"

#include <algorithm>
#include <chrono>

namespace {

class CBindingDeck final : public IBatchDeck {
public:
    int32_t GetStatus(int32_t* pnStatus) override { return g_DeckControl.GetStatus(pnStatus); }
    int32_t GetTimecode(DeckTimecode* pTimecode) override { return g_DeckControl.GetTimecode(pTimecode); }
    int32_t Seek(int32_t nPacked) override { return g_DeckControl.Seek(nPacked); }
    int32_t Play() override { return g_DeckControl.Play(); }
    int32_t Stop() override { return g_DeckControl.Stop(); }
    int32_t SeekState() override { return g_nDeckState.load(); }
    int32_t SeekResult() override { return g_nDeckResult.load(); }
};

class CRealClock final : public IBatchClock {
public:
    void Sleep(uint32_t nMilliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
    }
};

bool EncoderRecording()
{
    int nStatus = 0;
    return ENC_Get_Status(g_nEncoderSession, &nStatus) == VELTA_SUCCESS && nStatus == VELTA_STATUS_RUNNING;
}

} // namespace

CBatchSequencer::CBatchSequencer(IBatchDeck* pDeck, IBatchClock* pClock)
{
    if (!pDeck) {
        m_pOwnDeck = std::make_unique<CBindingDeck>();
        pDeck = m_pOwnDeck.get();
    }
    if (!pClock) {
        m_pOwnClock = std::make_unique<CRealClock>();
        pClock = m_pOwnClock.get();
    }
    m_pDeck = pDeck;
    m_pClock = pClock;
}

CBatchSequencer::~CBatchSequencer()
{
    if (IsRunning())
        Stop();
    if (m_worker.joinable())
        m_worker.join();
}

bool CBatchSequencer::Start(std::vector<CBatchClip> rows, const BatchSettings& settings, IBatchSequencerHost& host,
                            IBatchRecorder& recorder)
{
    if (IsRunning())
        return false;
    if (m_worker.joinable())
        m_worker.join();
    m_rows = std::move(rows);
    m_settings = settings;
    if (m_settings.nFps <= 0)
        m_settings.nFps = 30;
    m_pHost = &host;
    m_pRecorder.store(&recorder);
    m_pReport = m_settings.strReportPath.isEmpty()
                    ? nullptr
                    : std::make_unique<CBatchReport>(m_settings.strReportPath, m_settings.nFps, m_settings.strListPath);
    m_bStopRequest.store(0);
    m_nRecorded = 0;
    m_nWhole = 0;
    m_strEnding.clear();
    m_strDeckTape = m_settings.strTape.trimmed();
    m_refusedTapes.clear();
    m_bRunning.store(true);
    m_worker = std::thread(&CBatchSequencer::Run, this);
    return true;
}

void CBatchSequencer::Stop()
{
    m_bStopRequest.store(1);
    if (IBatchRecorder* pRecorder = m_pRecorder.load(); pRecorder && IsRunning())
        pRecorder->EndBatchRecord();
}

void CBatchSequencer::Skip()
{
    if (IBatchRecorder* pRecorder = m_pRecorder.load(); pRecorder && IsRunning())
        pRecorder->EndBatchRecord();
}

CBatchSequencer::ClipPlan CBatchSequencer::PlanClip(const CBatchClip& row, const BatchSettings& settings)
{
    const int fps = settings.nFps;
    const int32_t nIn = CTimecode::Parse(row.strIn, fps) - kInMarginFrames;
    const int32_t nOut = CTimecode::Parse(row.strOut, fps) + kOutMarginFrames;
    ClipPlan plan;
    plan.nStart = std::max<int32_t>(0, (settings.nInOffset - 5) * fps + nIn);
    plan.nPreroll = std::max<int32_t>(0, plan.nStart - fps / 2);
    plan.bAtStart = plan.nPreroll == plan.nStart;
    plan.nEnd = (settings.nOutOffset - 5) * fps + nOut;
    plan.bSkip = plan.nEnd <= plan.nStart;
    if (plan.bSkip)
        return plan;
    plan.nLengthMs = static_cast<uint32_t>(plan.nEnd - plan.nStart) * 1000u / static_cast<uint32_t>(fps);
    plan.nRecordSeconds = std::max<int>(1, static_cast<int>(plan.nLengthMs / 1000u));
    // A recording with a start time code is counted in time-code seconds:
    // 30 (or 25) pictures each, as the tape counts them.
    plan.nPictures = static_cast<uint32_t>(plan.nRecordSeconds) * static_cast<uint32_t>(fps);
    return plan;
}

QString CBatchSequencer::ClipPath(const CBatchClip& row)
{
    QString folder = row.strFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + row.strFile;
}

void CBatchSequencer::SetMovieFiles(const CBatchClip& row)
{
    const QString path = ClipPath(row);
    const QString stem = path.left(std::max<qsizetype>(0, path.size() - 3));
    const bool bMpeg1 = m_settings.nCodingMode == 1;
    const int s = g_nEncoderSession;
    const auto set = [&](int nType, const char* pszMpeg1, const char* pszMpeg2) {
        const QString file = stem + QLatin1String(bMpeg1 ? pszMpeg1 : pszMpeg2);
        ENC_Set_Movie_File(s, nType, FileNameToBytes(file).constData());
    };
    set(VELTA_CAPTURE_AUDIO, "mpa", "m2a");
    set(VELTA_CAPTURE_VIDEO, "mpv", "m2v");
    set(VELTA_CAPTURE_SYSTEM, "mpg", "m2p");
}

void CBatchSequencer::Run()
{
    IBatchSequencerHost& host = *m_pHost;
    host.BatchStarting();
    const int n = static_cast<int>(m_rows.size());
    if (m_pReport)
        m_pReport->BeginBatch(n);
    m_strEnding = QStringLiteral("batch completed");
    for (int i = 0; i < n && !StopRequested(); ++i) {
        if (!TapeReady(i, m_rows[static_cast<size_t>(i)]))
            continue;
        if (!RunClip(i, m_rows[static_cast<size_t>(i)]))
            break;
    }
    if (StopRequested() && m_strEnding == QStringLiteral("batch completed"))
        m_strEnding = QStringLiteral("stopped");
    // Recordings outside a batch keep the board's own GOP time codes.
    ENC_Set_Start_Timecode(g_nEncoderSession, -1);
    const QString summary = CBatchReport::Summary(n, m_nRecorded, m_nWhole, m_strEnding);
    if (m_pReport)
        m_pReport->EndBatch(summary);
    {
        std::lock_guard<std::mutex> lock(m_summaryMutex);
        m_strSummary = summary;
    }
    m_bStopRequest.store(0);
    // Not running before the end is told: the dialog offers Capture as it
    // hears it, and a Start in between refused the click. Start joins this
    // thread, which ends right after the host returns.
    m_bRunning.store(false);
    host.BatchEnded();
}

bool CBatchSequencer::TapeReady(int nRow, const CBatchClip& row)
{
    const QString strReel = row.strReel.trimmed();
    if (!CBatchList::IsOtherTape(row, m_strDeckTape))
        return true;
    const auto refused = [&] {
        if (m_pReport)
            m_pReport->AddOtherTape(nRow, ClipPath(row), strReel);
        return false;
    };
    if (m_refusedTapes.contains(strReel, Qt::CaseInsensitive))
        return refused();
    if (!m_pHost->ConfirmTape(nRow, strReel, m_strDeckTape)) {
        m_refusedTapes.append(strReel);
        return refused();
    }
    m_strDeckTape = strReel;
    return true;
}

bool CBatchSequencer::RunClip(int nRow, const CBatchClip& row)
{
    IBatchSequencerHost& host = *m_pHost;
    const int fps = m_settings.nFps;
    host.ClipStarting(nRow, nRow != static_cast<int>(m_rows.size()) - 1);
    SetMovieFiles(row);
    const ClipPlan plan = PlanClip(row, m_settings);
    if (plan.bSkip)
        return true;

    for (int nRecues = 0;; ++nRecues) {
        switch (Cue(plan)) {
        case CueOutcome::Playing:
            break;
        case CueOutcome::Cancel:
            Cancel();
            m_strEnding = QStringLiteral("stopped");
            return false;
        case CueOutcome::End:
            return false;
        }
        if (StopRequested()) {
            m_strEnding = QStringLiteral("stopped");
            return false;
        }
        // The tape runs: wait, without pause, for START.
        int32_t nNow = -1;
        DeckTimecode tc{};
        if (!plan.bAtStart) {
            do {
                if (!m_pDeck->GetTimecode(&tc)) {
                    m_strEnding = QStringLiteral("ended: the deck's time code could not be read");
                    return false;
                }
                nNow = CTimecode::FromDeck(tc, fps);
                // A deck that stops short of START would hold the batch here.
                if (StopRequested()) {
                    m_strEnding = QStringLiteral("stopped");
                    return false;
                }
            } while (nNow < plan.nStart);
        } else if (m_pDeck->GetTimecode(&tc)) {
            nNow = CTimecode::FromDeck(tc, fps);
        }
        // The board gives back START only from the last second it keeps: a
        // tape already too far past it (the settle delays ran long) is cued
        // again rather than recorded from a later frame.
        if (nNow - plan.nStart <= LateLimitFrames(fps) || nRecues >= kMaxLateRecues)
            break;
    }

    const int s = g_nEncoderSession;
    int32_t nPackedStart = 0;
    CTimecode::ToDeck(plan.nStart, fps, &nPackedStart);
    ENC_Set_Start_Timecode(s, nPackedStart);
    ENC_Set_Record_Time(s, plan.nRecordSeconds, 1);
    const uint32_t nRecordWait = plan.nLengthMs + kRecordSafetyMs;

    IBatchRecorder& recorder = *m_pRecorder.load();
    recorder.BeginBatchRecord();
    const bool bStarted = EncoderRecording();
    const bool bDone = recorder.WaitCaptureDone(nRecordWait);
    recorder.EndBatchRecord();

    m_pDeck->Stop();
    // A stopped recording completes its files after ENC_Stop: its counts are
    // final once the encoder is idle.
    const bool bIdle = WaitEncoderIdle();

    BatchClipResult result;
    result.nRow = nRow;
    result.strFile = ClipPath(row);
    result.nRequestedFrame = plan.nStart;
    result.nExpectedPictures = plan.nPictures;
    if (bStarted || bDone) {
        int32_t nPackedFirst = -1;
        if (ENC_Get_First_Timecode(s, &nPackedFirst) == VELTA_SUCCESS && nPackedFirst != -1)
            result.nFirstTapeFrame = CTimecode::FromDeck(UnpackDeckTimecode(nPackedFirst), fps);
        ENC_Get_Frame_Count(s, &result.nPictures);
        ENC_Get_Lost_Frame_Count(s, &result.nLost);
    }
    // An input without tape time code cannot tell the first frame: the clip
    // then counts as whole when it has its length.
    result.bWhole = bDone && result.nPictures >= plan.nPictures && result.nLost == 0
                    && (result.nFirstTapeFrame < 0 || result.nFirstTapeFrame == plan.nStart);
    if (result.nPictures != 0)
        ++m_nRecorded;
    if (result.bWhole)
        ++m_nWhole;
    host.ClipFinished(result);
    if (m_pReport)
        m_pReport->AddClip(result);

    if (!bIdle) {
        m_strEnding = QStringLiteral("ended: the encoder did not become idle after the clip");
        return false;
    }
    return true;
}

CBatchSequencer::CueOutcome CBatchSequencer::Cue(const ClipPlan& plan)
{
    const int fps = m_settings.nFps;
    for (;;) {
        int32_t nStatus = -1;
        if (!(m_pDeck->GetStatus(&nStatus) && nStatus == kDeckStatusStopped) && !m_pDeck->Stop()) {
            m_strEnding = QStringLiteral("ended: no deck");
            return CueOutcome::End;
        }
        DeckTimecode tc{};
        bool bSeeked = false;
        if (!m_pDeck->GetTimecode(&tc) || CTimecode::FromDeck(tc, fps) != plan.nPreroll) {
            int32_t nPacked = 0;
            CTimecode::ToDeck(plan.nPreroll, fps, &nPacked);
            if (!m_pDeck->Seek(nPacked)) {
                m_bStopRequest.store(1);
                m_strEnding = QStringLiteral("ended: the deck refused to cue");
                return CueOutcome::End;
            }
            bSeeked = true;
            while (m_pDeck->SeekState() != kDeckSeekEnded) {
                if (StopRequested())
                    return CueOutcome::Cancel;
                m_pClock->Sleep(kSeekPollMs);
            }
        }
        if (StopRequested())
            return CueOutcome::Cancel;
        // Only a cue-up of this clip can have missed its time code: the
        // report of an earlier one says nothing about where the deck is now.
        if (bSeeked && m_pDeck->SeekResult() == kDeckSeekNotFound) {
            m_pHost->ShowMessageId(IDS_TIMECODE_NOT_FOUND);
            m_strEnding = QStringLiteral("ended: time code not found");
            return CueOutcome::End;
        }
        m_pClock->Sleep(kSettleMs);
        m_pDeck->Play();
        m_pClock->Sleep(kSettleMs);
        if (m_pDeck->GetStatus(&nStatus) && nStatus == kDeckStatusPlaying)
            return CueOutcome::Playing;
    }
}

void CBatchSequencer::Cancel()
{
    if (m_pDeck->SeekState() != kDeckSeekEnded)
        m_pDeck->Stop();
}

bool CBatchSequencer::WaitEncoderIdle()
{
    // The board reports idle (1) once every file is complete; anything but
    // "recording" is idle here.
    for (int i = 0; i < kIdlePolls; ++i) {
        int nStatus = 0;
        if (ENC_Get_Status(g_nEncoderSession, &nStatus) == VELTA_SUCCESS && nStatus != VELTA_STATUS_RUNNING)
            return true;
        m_pClock->Sleep(kIdlePollMs);
    }
    return false;
}

QString CBatchSequencer::Summary() const
{
    std::lock_guard<std::mutex> lock(m_summaryMutex);
    return m_strSummary;
}
