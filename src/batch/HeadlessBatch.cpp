#include "batch/HeadlessBatch.h"

#include "app/SignalBridge.h"
#include "batch/BatchClip.h"
#include "batch/BatchList.h"
#include "batch/BatchListFile.h"
#include "batch/BatchReport.h"
#include "batch/BatchSequencer.h"
#include "capture/CapturePanel.h"
#include "deck/DeckControl.h"
#include "device/Sessions.h"
#include "mainframe/AutoResetEvent.h"
#include "mainframe/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include "VeltaApi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

void PrintLine(FILE* stream, const QString& text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

bool EncoderRecording()
{
    int nStatus = 0;
    return ENC_Get_Status(g_nEncoderSession, &nStatus) == VELTA_SUCCESS && nStatus == VELTA_STATUS_RUNNING;
}

// Starts and ends the recordings of the batch on the encoder directly, as
// the main window does for the dialog.
class CHeadlessRecorder final : public IBatchRecorder {
public:
    explicit CHeadlessRecorder(int nCaptureMode) : m_nCaptureMode(nCaptureMode)
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_pThis = this;
    }
    // The board outlives the recorder: an end reported as the batch ends may
    // still be on its way, and must not signal an event already destroyed.
    ~CHeadlessRecorder() override
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_pThis = nullptr;
    }

    void BeginBatchRecord() override
    {
        if (EncoderRecording())
            return;
        m_evDone.Reset();
        ENC_Init_Movie(g_nEncoderSession);
        if (ENC_Record_Movie(g_nEncoderSession, m_nCaptureMode) != VELTA_SUCCESS)
            PrintLine(stderr, LoadStringId(IDS_CANNOT_START_CAPTURE));
    }

    void EndBatchRecord() override
    {
        if (!EncoderRecording())
            return;
        // The files are completed after this; the sequencer waits for the
        // encoder to be idle before it goes on.
        ENC_Stop(g_nEncoderSession);
        m_evDone.Set();
    }

    bool WaitCaptureDone(uint32_t nMilliseconds) override
    {
        return m_evDone.Wait(std::chrono::milliseconds(nMilliseconds));
    }

    // The library's callbacks, on its threads.
    static void EventCallback(int32_t, int32_t nCode)
    {
        if (nCode != VELTA_EVENT_END)
            return;
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_pThis)
            s_pThis->m_evDone.Set();
    }
    static void ErrorCallback(int32_t, int32_t nCode)
    {
        const int nStringId = ErrorMessageStringId(nCode);
        PrintLine(stderr, nStringId != 0
                              ? LoadStringId(nStringId)
                              : QStringLiteral("%1 (%2)").arg(LoadStringId(IDS_ERR_EVENT_WARNING)).arg(nCode));
    }

private:
    int m_nCaptureMode;
    CAutoResetEvent m_evDone;
    static inline std::mutex s_mutex;
    static inline CHeadlessRecorder* s_pThis = nullptr;
};

class CHeadlessHost final : public IBatchSequencerHost {
public:
    void BatchStarting() override {}
    void ClipStarting(int, bool) override {}
    void ClipFinished(const BatchClipResult& result) override
    {
        ++m_nClips;
        if (result.bWhole)
            ++m_nWhole;
        PrintLine(stdout, CBatchReport::ClipLine(result, m_nFps));
    }
    void ShowMessageId(int nStringId) override { PrintLine(stderr, LoadStringId(nStringId)); }
    void BatchEnded() override { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); }
    bool ConfirmTape(int nRow, const QString& strReel, const QString& strDeckTape) override
    {
        // Nobody is there to change the tape: its clips are left for a run
        // with --tape naming it.
        PrintLine(stderr, QStringLiteral(
                              "ostrel: row %1 and every other clip on tape \"%2\" skipped: the deck holds tape \"%3\"")
                              .arg(nRow + 1)
                              .arg(strReel, strDeckTape));
        return false;
    }

    int m_nFps = 30;
    std::atomic<int> m_nClips{0};
    std::atomic<int> m_nWhole{0};
};

// The encoder's movie files and record time, given back when the batch is
// over (the interactive program finds them as it left them).
struct SavedEncoderState {
    std::array<QByteArray, 3> files;
    int nSeconds = 0;
    int nEnabled = 0;

    static constexpr std::array<int, 3> kTypes{VELTA_CAPTURE_AUDIO, VELTA_CAPTURE_VIDEO, VELTA_CAPTURE_SYSTEM};

    void Take()
    {
        for (size_t i = 0; i < kTypes.size(); ++i) {
            char path[VELTA_MAX_PATH] = {};
            if (ENC_Get_Movie_File(g_nEncoderSession, kTypes[i], path, sizeof path) == VELTA_SUCCESS)
                files[i] = path;
        }
        ENC_Get_Record_Time(g_nEncoderSession, &nSeconds, &nEnabled);
    }
    void Give() const
    {
        for (size_t i = 0; i < kTypes.size(); ++i)
            ENC_Set_Movie_File(g_nEncoderSession, kTypes[i], files[i].constData());
        ENC_Set_Record_Time(g_nEncoderSession, nSeconds, nEnabled);
    }
};

// The deck of the command line for this run only: the stored choice is put
// back before the capture settings write it.
class CDeckChoice {
public:
    explicit CDeckChoice(const HeadlessBatchOptions& options)
        : m_nType(g_DeckControl.GetDeckType()), m_nPort(g_DeckControl.GetComPort())
    {
        if (options.deck == HeadlessBatchOptions::Deck::Virtual) {
            g_DeckControl.SetDeckType(kDeckTypeVirtual);
        } else if (options.deck == HeadlessBatchOptions::Deck::Serial) {
            g_DeckControl.SetDeckType(kDeckTypeNinePin);
            if (g_DeckControl.GetComPort() < 1 || g_DeckControl.GetComPort() > 4)
                g_DeckControl.SetComPort(1);
            // The library's own way of naming the device of a COM port.
            qputenv(QStringLiteral("SERDECK_COM%1").arg(g_DeckControl.GetComPort()).toLatin1().constData(),
                    QFile::encodeName(options.strSerialPath));
        }
    }
    ~CDeckChoice()
    {
        g_DeckControl.Close();
        g_DeckControl.SetDeckType(m_nType);
        g_DeckControl.SetComPort(m_nPort);
    }
    CDeckChoice(const CDeckChoice&) = delete;
    CDeckChoice& operator=(const CDeckChoice&) = delete;

    static constexpr int32_t kDeckTypeVirtual = 2;

private:
    int32_t m_nType;
    int32_t m_nPort;
};

} // namespace

int RunHeadlessBatch(const HeadlessBatchOptions& options, const std::function<bool()>& findEncoder)
{
    // Nobody is there to answer a box (a deck fault, for one): its text goes
    // to standard error and the batch goes on.
    SetMessageBoxHook([](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        PrintLine(stderr, text);
        return QMessageBox::Ok;
    });
    // The boxes' own log line would say each of them twice.
    QLoggingCategory::setFilterRules(QStringLiteral("ostrel.message.info=false"));
    const QFileInfo listInfo(options.strList);
    if (!listInfo.isFile() || !listInfo.isReadable()) {
        PrintLine(stderr, QStringLiteral("ostrel: cannot read the batch list \"%1\": %2")
                              .arg(options.strList, listInfo.exists() ? QStringLiteral("not a readable file")
                                                                      : QStringLiteral("no such file")));
        return kBatchBadList;
    }

    if (!findEncoder()) {
        PrintLine(stderr, LoadStringId(IDS_ERR_DEVICE_NOT_FOUND));
        return kBatchNoBoard;
    }
    const int s = g_nEncoderSession;
    ENC_Set_Callback(s, &CHeadlessRecorder::EventCallback, &CHeadlessRecorder::ErrorCallback, 0, 0, 0);
    if (ENC_Initialize(s) != VELTA_SUCCESS) {
        PrintLine(stderr, LoadStringId(IDS_ERR_DEVICE_NOT_FOUND));
        return kBatchNoBoard;
    }

    int nStatus = kBatchNotWhole;
    {
        // The stored capture settings, as capture mode would send them (the
        // panel is never shown); it also gives the deck binding its type
        // and port.
        CCapturePanel panel;
        panel.ConfigureEncoder();
        const CDeckChoice deck(options);

        VideoParameter video{};
        VideoEncodeParameterEx encode{};
        ENC_Get_Video_Parameter(s, &video);
        ENC_Get_Video_Encode_Parameter_Ex(s, &encode);

        CBatchList list;
        list.SetFps(video.nTvSystem == 0 ? 30 : 25);
        list.SetCodingMode(encode.nCodingMode);
        list.SetCaptureMode(panel.m_nCaptureMode);
        list.SetFolder(CBatchList::StoredFolder());
        const BatchListLoad load = LoadBatchListFile(list, listInfo.absoluteFilePath(),
                                                     [](int nStringId) { PrintLine(stderr, LoadStringId(nStringId)); });
        if (!options.strTape.isEmpty())
            list.SetTape(options.strTape);
        if (const QString strSummary = BatchListLoadSummary(load, list.Tape()); !strSummary.isEmpty())
            PrintLine(stderr, strSummary);
        if (!load.bOpened || list.Rows().empty()) {
            PrintLine(stderr,
                      !load.bOpened
                          ? QStringLiteral("ostrel: cannot read the batch list \"%1\"").arg(options.strList)
                          : QStringLiteral("ostrel: the batch list \"%1\" holds no clips").arg(options.strList));
            ENC_Terminate(s);
            return kBatchBadList;
        }

        if (!g_DeckControl.Open()) {
            // The library's own reports of a failed connection are not shown;
            // its reason is told here instead.
            const QString why = QString::fromStdString(g_DeckControl.LastOpenFailure());
            PrintLine(stderr, QStringLiteral("ostrel: no deck connection (deck type %1, COM%2)%3")
                                  .arg(g_DeckControl.GetDeckType())
                                  .arg(g_DeckControl.GetComPort())
                                  .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        }

        SavedEncoderState saved;
        saved.Take();
        ENC_Set_Record_Time(s, saved.nSeconds, 1);

        BatchSettings settings;
        settings.nFps = list.Fps();
        settings.nCodingMode = encode.nCodingMode;
        settings.strTape = list.Tape();
        settings.strReportPath = listInfo.absolutePath() + u'/' + listInfo.completeBaseName() + QStringLiteral(".log");
        settings.strListPath = listInfo.absoluteFilePath();

        CHeadlessRecorder recorder(panel.m_nCaptureMode);
        CHeadlessHost host;
        host.m_nFps = settings.nFps;
        CBatchSequencer sequencer;
        std::atomic<bool> bInterrupted{false};
        CSignalBridge signals([&] {
            bInterrupted.store(true);
            sequencer.Stop();
        });

        PrintLine(stdout, CBatchReport::ColumnLine());
        const int nRows = static_cast<int>(list.Rows().size());
        sequencer.Start(list.Rows(), settings, host, recorder);
        QApplication::exec();
        while (sequencer.IsRunning())
            QThread::msleep(10);
        PrintLine(stdout, sequencer.Summary());

        saved.Give();
        if (!bInterrupted.load() && host.m_nClips.load() == nRows && host.m_nWhole.load() == nRows)
            nStatus = kBatchAllWhole;
    }
    ENC_Terminate(s);
    return nStatus;
}
