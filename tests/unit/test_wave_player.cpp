// The PCM player through a real sound server (PulseAudio with a null output):
// modes, positions, the end of a file, the mode reports to the main window,
// and what it does with nothing open.
#include "test_wave_files.h"
#include "test_wave_sound_server.h"

#include "StudioTestFixture.h"

#include "MainFramePeer.h"
#include "app/AppHelpers.h"
#include "mainframe/MainFrame.h"
#include "mainframe/StudioEvent.h"
#include "playback/PlaybackPanel.h"
#include "playback/WavePlayer.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <functional>
#include <vector>

using namespace wavefiles;

namespace {

// Stands in for the main window: records the mode reports it is sent.
class CModeReceiver : public QObject {
public:
    // The lParam of each mode report, in arrival order, e.g. PLAY then STOP for a file played to
    // its end.
    std::vector<intptr_t> m_modes;
    // Runs during event delivery for each report, so a test can call the player from inside a
    // report.
    std::function<void(int)> m_onReport;

    bool event(QEvent* e) override
    {
        // Only studio events are taken; any other event goes to QObject as usual.
        if (e->type() != CStudioEvent::EventType())
            return QObject::event(e);
        const auto* p = static_cast<CStudioEvent*>(e);
        // Every report must be MCIWNDM_NOTIFYMODE with wParam 0. The mode is carried in lParam.
        EXPECT_EQ(p->m_nMessage, static_cast<uint32_t>(MCIWNDM_NOTIFYMODE));
        EXPECT_EQ(p->m_wParam, 0);
        m_modes.push_back(p->m_lParam);
        if (m_onReport)
            m_onReport(static_cast<int>(p->m_lParam));
        // Returning true marks the event as handled.
        return true;
    }
};

// Runs the event loop until pred holds or the time is up; generous, since
// the machine may be busy: only the outcome is asserted, never the time.
bool WaitFor(const std::function<bool()>& pred, int nTimeoutMs = 15000)
{
    // The deadline is checked only after pred has failed, so a pred that already holds returns
    // true even with a zero timeout.
    QDeadlineTimer deadline(nTimeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        // Events are processed for up to 10 ms per round, which delivers the player's queued
        // reports and timer work.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

uint32_t Position()
{
    // A value the call would overwrite. WithNothingOpen… expects it back, proving the player left
    // the output alone.
    uint32_t n = 0xDEADBEEF;
    WavePlayer().GetWavePosition(&n);
    return n;
}

// Each test works on the shared player that WavePlayer() returns, with its mode reports sent to
// m_receiver.
class WavePlayerTest : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        // Checks for the test sound server before PcmAvailable is asserted.
        REQUIRE_TEST_SOUND_SERVER();
        ASSERT_TRUE(WavePlayer().PcmAvailable()) << "the sound server's null output is not listed";
        WavePlayer().SetNotifyTarget(&m_receiver);
    }
    void TearDown() override
    {
        // Closes whatever a test left open, then clears the target, since m_receiver is destroyed
        // with the fixture.
        WavePlayer().CloseWave();
        WavePlayer().SetNotifyTarget(nullptr);
        StudioTestFixture::TearDown();
    }

    QString MakeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }

    // Looks only at reports from index nAfter on, so a STOP from earlier in the test does not
    // count.
    bool WaitForStopReport(size_t nAfter)
    {
        return WaitFor([&] {
            for (size_t i = nAfter; i < m_receiver.m_modes.size(); ++i)
                if (m_receiver.m_modes[i] == MCI_MODE_STOP)
                    return true;
            return false;
        });
    }

    QTemporaryDir m_dir;
    CModeReceiver m_receiver;
};

TEST_F(WavePlayerTest, OpensStoppedAtTheStartWithTheLengthOfItsSamples)
{
    // 1250 ms at 44100 Hz is 55125 frames. The length is reported in milliseconds, 1250.
    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("a.wav"), PcmWave(44100, 2, 1250))), 0);
    EXPECT_TRUE(WavePlayer().IsWaveOpen());
    EXPECT_EQ(WavePlayer().GetWaveMode(), MCI_MODE_STOP);
    EXPECT_EQ(Position(), 0u);
    uint32_t nLength = 0;
    WavePlayer().GetWaveLength(&nLength);
    EXPECT_EQ(nLength, 1250u);
    // Opening alone sends no report.
    EXPECT_TRUE(m_receiver.m_modes.empty()) << "opening is not a mode change";
}

TEST_F(WavePlayerTest, PlaysToTheEndAndReportsTheStopToTheMainWindow)
{
    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("a.wav"), PcmWave(48000, 2, 800))), 0);
    WavePlayer().PlayFrom(0);
    EXPECT_EQ(WavePlayer().GetWaveMode(), MCI_MODE_PLAY);
    // PlayFrom reports PLAY at once, before any event is processed.
    ASSERT_EQ(m_receiver.m_modes, (std::vector<intptr_t>{MCI_MODE_PLAY}));

    ASSERT_TRUE(WaitFor([] { return Position() > 0; })) << "the position never moved";
    ASSERT_TRUE(WaitForStopReport(1)) << "the end of the file was never reported";
    EXPECT_EQ(m_receiver.m_modes, (std::vector<intptr_t>{MCI_MODE_PLAY, MCI_MODE_STOP}));
    EXPECT_EQ(WavePlayer().GetWaveMode(), MCI_MODE_STOP);
    // 800 ms at 48000 Hz is 38400 frames. After the end the position rests on the length, 800, not
    // back at 0.
    EXPECT_EQ(Position(), 800u);
}

TEST_F(WavePlayerTest, PositionNeverRunsBackwardsOrPastTheLength)
{
    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("a.wav"), PcmWave(22050, 1, 600))), 0);
    WavePlayer().PlayFrom(0);
    uint32_t nLast = 0;
    bool bMonotonic = true;
    // Samples the position every round until the player stops. Any value below the last one, or
    // above 600, clears the flag.
    ASSERT_TRUE(WaitFor([&] {
        const uint32_t n = Position();
        bMonotonic = bMonotonic && n >= nLast && n <= 600;
        nLast = n;
        return WavePlayer().GetWaveMode() == MCI_MODE_STOP;
    }));
    EXPECT_TRUE(bMonotonic);
}

// Expected report order: PLAY, PAUSE, PLAY on resume, STOP.
TEST_F(WavePlayerTest, PauseHoldsThePositionAndResumeGoesOn)
{
    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("a.wav"), PcmWave(44100, 2, 3000))), 0);
    WavePlayer().PlayFrom(0);
    ASSERT_TRUE(WaitFor([] { return Position() >= 200; }));

    WavePlayer().PauseWave();
    EXPECT_EQ(WavePlayer().GetWaveMode(), MCI_MODE_PAUSE);
    const uint32_t nPaused = Position();
    PumpEvents(400);
    // During 400 ms of paused event processing the position must not move.
    EXPECT_EQ(Position(), nPaused);

    WavePlayer().ResumeWave();
    EXPECT_EQ(WavePlayer().GetWaveMode(), MCI_MODE_PLAY);
    ASSERT_TRUE(WaitFor([&] { return Position() > nPaused; }));

    WavePlayer().StopWave();
    const uint32_t nStopped = Position();
    EXPECT_GT(nStopped, nPaused);
    // Stopping mid-file leaves the position where it was, somewhere inside the 3000 ms.
    EXPECT_LT(nStopped, 3000u);
    PumpEvents(300);
    EXPECT_EQ(Position(), nStopped) << "a stopped player keeps its position";
    EXPECT_EQ(m_receiver.m_modes, (std::vector<intptr_t>{MCI_MODE_PLAY, MCI_MODE_PAUSE, MCI_MODE_PLAY, MCI_MODE_STOP}));
}

// Pause, resume and stop while stopped, and resume while playing, neither change the mode nor send
// a report, leaving only the PLAY from PlayFrom.
TEST_F(WavePlayerTest, CommandsThatDoNotFitTheModeChangeNothing)
{
    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("a.wav"), PcmWave(44100, 2, 2000))), 0);
    WavePlayer().PauseWave();
    WavePlayer().ResumeWave();
    WavePlayer().StopWave();
    EXPECT_EQ(WavePlayer().GetWaveMode(), MCI_MODE_STOP);
    WavePlayer().PlayFrom(0);
    WavePlayer().ResumeWave();
    EXPECT_EQ(WavePlayer().GetWaveMode(), MCI_MODE_PLAY);
    EXPECT_EQ(m_receiver.m_modes, (std::vector<intptr_t>{MCI_MODE_PLAY}));
}

TEST_F(WavePlayerTest, PlaysFromAPositionAndFromTheEnd)
{
    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("a.wav"), PcmWave(44100, 2, 1000))), 0);
    // Starting at 700 ms of a 1000 ms file runs to the end and leaves the position at 1000.
    WavePlayer().PlayFrom(700);
    const uint32_t nStart = Position();
    EXPECT_GE(nStart, 700u);
    EXPECT_LE(nStart, 1000u);
    ASSERT_TRUE(WaitForStopReport(0));
    EXPECT_EQ(Position(), 1000u);

    // A position given by a seek is not where a play from 0 starts.
    WavePlayer().SeekWave(800);
    // PlayFrom(0) starts at 0, not at the 800 set by the seek just before.
    WavePlayer().PlayFrom(0);
    EXPECT_LT(Position(), 800u);
    // Playing from elsewhere while playing moves on without a mode change.
    size_t nReports = m_receiver.m_modes.size();
    // PlayFrom while playing moves the position to 900 without a new report. The later STOP is
    // looked for after the count taken before it.
    WavePlayer().PlayFrom(900);
    EXPECT_GE(Position(), 900u);
    EXPECT_EQ(m_receiver.m_modes.size(), nReports);
    ASSERT_TRUE(WaitForStopReport(nReports));

    // Nothing left to play still ends, and says so.
    const size_t nBefore = m_receiver.m_modes.size();
    // Starting past the end still reports. The search skips the report at nBefore, so a STOP must
    // come after it, and the position clamps to 1000.
    WavePlayer().PlayFrom(5000);
    ASSERT_TRUE(WaitForStopReport(nBefore + 1));
    EXPECT_EQ(Position(), 1000u);
}

TEST_F(WavePlayerTest, SeekMovesAStoppedPlayerAndStopsARunningOne)
{
    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("a.wav"), PcmWave(44100, 2, 2000))), 0);
    // A seek while stopped sets the position directly. Past the end it clamps to the length, 2000.
    WavePlayer().SeekWave(1500);
    EXPECT_EQ(Position(), 1500u);
    WavePlayer().SeekWave(9000);
    EXPECT_EQ(Position(), 2000u) << "a seek past the end lands on the end";
    EXPECT_TRUE(m_receiver.m_modes.empty()) << "a seek while stopped is no mode change";

    WavePlayer().PlayFrom(0);
    // A seek while playing stops the player at the new position and reports STOP.
    WavePlayer().SeekWave(500);
    EXPECT_EQ(WavePlayer().GetWaveMode(), MCI_MODE_STOP);
    EXPECT_EQ(Position(), 500u);
    EXPECT_EQ(m_receiver.m_modes, (std::vector<intptr_t>{MCI_MODE_PLAY, MCI_MODE_STOP}));
}

TEST_F(WavePlayerTest, AReceiverMayPlayAgainOrCloseFromTheEndReport)
{
    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("a.wav"), PcmWave(44100, 2, 300))), 0);
    // Repeat: the first end starts the file again, the second closes it.
    int nEnds = 0;
    // Reacts to STOP reports from inside the report: the first end replays the file, the second
    // closes it.
    m_receiver.m_onReport = [&](int nMode) {
        if (nMode != MCI_MODE_STOP)
            return;
        if (++nEnds == 1)
            WavePlayer().PlayFrom(0);
        else
            WavePlayer().CloseWave();
    };
    WavePlayer().PlayFrom(0);
    // Two ends are needed: one from the first play, one from the replay.
    ASSERT_TRUE(WaitFor([&] { return nEnds == 2; }));
    EXPECT_FALSE(WavePlayer().IsWaveOpen());
    EXPECT_EQ(m_receiver.m_modes, (std::vector<intptr_t>{MCI_MODE_PLAY, MCI_MODE_STOP, MCI_MODE_PLAY, MCI_MODE_STOP}));
}

TEST_F(WavePlayerTest, ClosingWhilePlayingIsSilentAndLeavesNothingOpen)
{
    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("a.wav"), PcmWave(44100, 2, 2000))), 0);
    WavePlayer().PlayFrom(0);
    // Closing while playing sends no STOP, and the mode then reads 0, the same as with nothing
    // open.
    WavePlayer().CloseWave();
    PumpEvents(200);
    EXPECT_EQ(m_receiver.m_modes, (std::vector<intptr_t>{MCI_MODE_PLAY}));
    EXPECT_EQ(WavePlayer().GetWaveMode(), 0);
}

TEST_F(WavePlayerTest, WithNothingOpenEveryOperationIsIdleAndLeavesOutputsAlone)
{
    // Closing with nothing open is allowed. None of the calls after it send a report or write to
    // their outputs.
    WavePlayer().CloseWave();
    WavePlayer().PlayFrom(0);
    WavePlayer().PauseWave();
    WavePlayer().ResumeWave();
    WavePlayer().SeekWave(10);
    WavePlayer().StopWave();
    EXPECT_EQ(WavePlayer().GetWaveMode(), 0);
    EXPECT_EQ(Position(), 0xDEADBEEFu);
    uint32_t nLength = 4242;
    WavePlayer().GetWaveLength(&nLength);
    EXPECT_EQ(nLength, 4242u);
    EXPECT_TRUE(m_receiver.m_modes.empty());
}

TEST_F(WavePlayerTest, OpeningAnotherFileClosesTheFirst)
{
    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("a.wav"), PcmWave(44100, 2, 2000))), 0);
    WavePlayer().PlayFrom(0);
    // Opening b.wav while a.wav plays replaces it: stopped, with b's 500 ms length.
    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("b.wav"), PcmWave(8000, 1, 500))), 0);
    EXPECT_EQ(WavePlayer().GetWaveMode(), MCI_MODE_STOP);
    uint32_t nLength = 0;
    WavePlayer().GetWaveLength(&nLength);
    EXPECT_EQ(nLength, 500u);
}

// Every coding the player decodes opens, has its length and plays to its end.
TEST_F(WavePlayerTest, PlaysEachSampleCoding)
{
    // nBytesPerFrame is channels times bytes per sample: 3 × 3 = 9 for 24-bit, 2 × 4 = 8 for
    // float, 1 × 8 for double, 2 × 1 for mu-law, and 2 × 2 = 4 for the extensible header's 16-bit
    // stereo.
    struct Case {
        const char* name;
        QByteArray format;
        int nBytesPerFrame;
    };
    // 3 channels of 24 bits, float, double, 8-bit, A-law, mu-law, and 16-bit
    // PCM in a WAVE_FORMAT_EXTENSIBLE header.
    QByteArray extensible = Le16(0xFFFE) + Le16(2) + Le32(32000) + Le32(32000 * 4) + Le16(4) + Le16(16) + Le16(22)
                            + Le16(16) + Le32(3) + Le32(1)
                            + QByteArray::fromHex("000010008000"
                                                  "00aa00389b71");
    // The extensible body has the plain 16 bytes, then a size of 22, 16 valid bits, channel mask 3
    // and a subformat GUID, all built above.
    const Case cases[] = {
        {"pcm24x3", FormatBody(1, 3, 48000, 24), 9},
        {"float", FormatBody(3, 2, 44100, 32), 8},
        {"double", FormatBody(3, 1, 22050, 64), 8},
        {"pcm8", FormatBody(1, 1, 11025, 8), 1},
        {"alaw", FormatBody(6, 1, 8000, 8), 1},
        {"mulaw", FormatBody(7, 2, 8000, 8), 2},
        {"extensible", extensible, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rate sits at offset 4 of the format body, after the 2-byte tag and 2-byte channel
        // count.
        const int nRate = static_cast<int>(qFromLittleEndian<uint32_t>(c.format.constData() + 4));
        // A fifth of the rate is 200 ms of frames, e.g. 48000 / 5 = 9600 frames of 9 bytes for the
        // 24-bit case.
        const int nFrames = nRate / 5; // 200 ms
        const QString path =
            MakeFile(QString::fromLatin1(c.name) + QStringLiteral(".wav"),
                     Riff("WAVE", {{"fmt ", c.format}, {"data", QByteArray(nFrames * c.nBytesPerFrame, '\x10')}}));
        ASSERT_EQ(WavePlayer().OpenWave(path), 0);
        uint32_t nLength = 0;
        WavePlayer().GetWaveLength(&nLength);
        EXPECT_EQ(nLength, 200u);
        const size_t nBefore = m_receiver.m_modes.size();
        WavePlayer().PlayFrom(0);
        // Only reports after nBefore count, since each case adds its own PLAY and STOP.
        EXPECT_TRUE(WaitForStopReport(nBefore));
        EXPECT_EQ(Position(), 200u);
    }
}

TEST_F(WavePlayerTest, RefusesWhatItCannotPlayButTheReaderStillAccepts)
{
    // IMA ADPCM: a WAVE file by its chunks, but not a coding the player decodes.
    const QString adpcm =
        MakeFile(QStringLiteral("adpcm.wav"),
                 Riff("WAVE", {{"fmt ", FormatBody(0x11, 1, 8000, 4)}, {"data", QByteArray(4000, '\0')}}));
    FileInfoRecord record{};
    // The header reader accepts the ADPCM file while OpenWave refuses it. QueryWaveLength returns
    // 0 and leaves nLength at 77.
    EXPECT_TRUE(WavePlayer().ReadWaveHeader(adpcm, &record));
    EXPECT_NE(WavePlayer().OpenWave(adpcm), 0);
    EXPECT_FALSE(WavePlayer().IsWaveOpen());
    uint32_t nLength = 77;
    EXPECT_EQ(WavePlayer().QueryWaveLength(adpcm, &nLength), 0);
    EXPECT_EQ(nLength, 77u);

    const QString text = MakeFile(QStringLiteral("notes.wav"), QByteArray("not a wave file at all"));
    EXPECT_NE(WavePlayer().OpenWave(text), 0);
    // Plain text named .wav and a path that does not exist are both refused by OpenWave.
    EXPECT_NE(WavePlayer().OpenWave(m_dir.filePath(QStringLiteral("missing.wav"))), 0);
}

TEST_F(WavePlayerTest, QueryWaveLengthMeasuresAnyFileWithoutDisturbingTheOpenOne)
{
    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("a.wav"), PcmWave(44100, 2, 2000))), 0);
    WavePlayer().PlayFrom(0);
    uint32_t nLength = 0;
    // Measuring another file while a.wav plays leaves the mode at PLAY and a.wav's length at 2000.
    EXPECT_EQ(WavePlayer().QueryWaveLength(MakeFile(QStringLiteral("b.wav"), PcmWave(16000, 1, 1234)), &nLength), 0);
    EXPECT_EQ(nLength, 1234u);
    EXPECT_EQ(WavePlayer().GetWaveMode(), MCI_MODE_PLAY);
    WavePlayer().GetWaveLength(&nLength);
    EXPECT_EQ(nLength, 2000u);
}

// What the null output's monitor hears while a tone plays: the samples reach
// the sound server, not just the player's clock.
TEST_F(WavePlayerTest, TheToneReachesTheSoundServer)
{
    const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (parec.isEmpty())
        GTEST_SKIP() << "parec (pulseaudio-utils) is not installed, so the output cannot be recorded";
    QProcess recorder;
    // parec records the null output's monitor as raw mono 16-bit little-endian at 44100 Hz. The
    // 300 ms pump gives it time to start before the tone.
    recorder.start(parec, {QStringLiteral("--device=") + TestSoundServer::MonitorSource(), QStringLiteral("--raw"),
                           QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                           QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    PumpEvents(300);

    ASSERT_EQ(WavePlayer().OpenWave(MakeFile(QStringLiteral("tone.wav"), PcmWave(44100, 2, 1500))), 0);
    WavePlayer().PlayFrom(0);
    ASSERT_TRUE(WaitForStopReport(0));
    // A further 300 ms lets the last samples reach the recorder before it is stopped.
    PumpEvents(300);
    recorder.terminate();
    recorder.waitForFinished(5000);

    const QByteArray heard = recorder.readAllStandardOutput();
    // 44100 bytes are 22050 samples of 2 bytes at 44100 Hz.
    ASSERT_GT(heard.size(), 44100); // more than half a second of samples
    double dSum = 0;
    const auto* p = reinterpret_cast<const int16_t*>(heard.constData());
    const qsizetype n = heard.size() / 2;
    double dPeak = 0;
    for (qsizetype i = 0; i < n; ++i) {
        dSum += double(p[i]) * p[i];
        dPeak = std::max(dPeak, std::abs(double(p[i])));
    }
    // The tone is at half scale: a peak near 16384 and plenty of energy.
    EXPECT_GT(dPeak, 12000.0);
    // A sine of peak 16384 has an RMS near 16384 / √2 ≈ 11585. The bar of 2000 leaves room for the
    // silence before and after the tone.
    EXPECT_GT(std::sqrt(dSum / n), 2000.0);
}

TEST_F(WavePlayerTest, IsPlayableFileTakesWaveFilesWithoutAskingTheDecoder)
{
    const QString wave = MakeFile(QStringLiteral("a.wav"), PcmWave(44100, 2, 100));
    EXPECT_TRUE(IsPlayableFile(wave));
    // The WAVE file is judged playable without one decoder call.
    EXPECT_TRUE(Velta().Calls({"DEC_Get_File_Type"}).empty());

    const QString mpeg = MakeFile(QStringLiteral("a.m2p"), QByteArray(2048, '\0'));
    // The script answers the two calls in turn: 0 makes the first judgement true, and the error
    // makes the second false. Each call asks the decoder once.
    Velta().Script("DEC_Get_File_Type", {0, VELTA_ERROR_INVALID_FORMAT});
    EXPECT_TRUE(IsPlayableFile(mpeg));
    EXPECT_FALSE(IsPlayableFile(mpeg));
    EXPECT_EQ(Velta().Calls({"DEC_Get_File_Type"}).size(), 2u);
}

} // namespace

// A WAVE file whose samples the player cannot play (compressed, or a layout
// it does not know) is refused with the unsupported-file message like any
// other: dropped in either mode, or opened by the playback panel (Play).
TEST_F(WavePlayerTest, AWaveFileThePlayerCannotPlayIsRefusedLikeAnUnsupportedFile)
{
    // Mode reports from this test's frame do not go to the fixture's receiver.
    WavePlayer().SetNotifyTarget(nullptr);
    const struct {
        const char* name;
        QByteArray format;
    } cases[] = {
        {"adpcm.wav", FormatBody(2, 2, 22050, 4)},
        {"wide.wav", FormatBody(1, 1, 8000, 64)},
        // Damaged headers.
        {"no_channels.wav", FormatBody(1, 0, 44100, 16)},
        {"no_rate.wav", FormatBody(1, 2, 0, 16)},
        {"odd_align.wav", Le16(1) + Le16(2) + Le32(44100) + Le32(44100 * 3) + Le16(3) + Le16(16)},
        {"no_align.wav", Le16(1) + Le16(2) + Le32(44100) + Le32(44100 * 4) + Le16(0) + Le16(16)},
        {"ch64.wav", FormatBody(1, 64, 44100, 16)},
        {"rate_max.wav", FormatBody(1, 2, 0x7FFFFFFF, 16)},
        {"short_extensible.wav", FormatBody(0xFFFE, 2, 44100, 16) + Le16(0)},
    };
    // Each case below has a refused format: tags 2 and 64-bit samples, no channels, rate 0, block
    // align 3 or 0 for 16-bit stereo, 64 channels, the largest rate, or an extensible tag with no
    // extension.
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    // A refused file must not lead on to the file dialog: one that opens is
    // counted and closed.
    int nDialogs = 0;
    // Every 20 ms, any modal dialog is counted and closed, so a dialog that follows a refusal
    // cannot block the test.
    QTimer refuse;
    QObject::connect(&refuse, &QTimer::timeout, [&nDialogs] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            ++nDialogs;
            dialog->close();
        }
    });
    refuse.start(20);
    const QString playable = MakeFile(QStringLiteral("tone.wav"), PcmWave(8000, 1, 500));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = MakeFile(QString::fromLatin1(c.name),
                                      Riff("WAVE", {{"fmt ", c.format}, {"data", QByteArray(4000, '\x11')}}));
        // The expected message joins the path and the unsupported-file text through the
        // path-and-message format.
        const std::string refusal =
            FormatStringId(IDS_FMT_PATH_AND_MESSAGE, path, LoadStringId(IDS_UNSUPPORTED_FILE)).toStdString();

        // Dropped in capture mode: refused before the live picture is given up.
        ASSERT_FALSE(IsPlaybackMode(Peer(frame).m_nMode));
        // Each refusal adds exactly one message: one for the capture-mode drop, one for the
        // playback drop, one for the panel's open.
        const size_t nBefore = Messages().size();
        frame.OnDropFile(path);
        ASSERT_EQ(Messages().size(), nBefore + 1);
        EXPECT_EQ(Messages().back(), refusal);
        EXPECT_FALSE(IsPlaybackMode(Peer(frame).m_nMode));

        // In playback mode, dropped or opened by the panel.
        ASSERT_TRUE(frame.SwitchMode(Peer(frame).m_nMode | ModePlayback));
        ASSERT_TRUE(frame.PlaybackPanel().OpenFile(playable));
        frame.OnDropFile(path);
        ASSERT_EQ(Messages().size(), nBefore + 2);
        EXPECT_EQ(Messages().back(), refusal);
        EXPECT_EQ(frame.PlaybackPanel().m_strFile, playable);

        // Opening a refused file through the panel fails, and clears the panel's file instead of
        // keeping the old one.
        EXPECT_FALSE(frame.PlaybackPanel().OpenFile(path));
        ASSERT_EQ(Messages().size(), nBefore + 3);
        EXPECT_EQ(Messages().back(), refusal);
        EXPECT_TRUE(frame.PlaybackPanel().m_strFile.isEmpty());
        // Masking with ModeAdjustMask returns the frame to capture mode for the next case.
        ASSERT_TRUE(frame.SwitchMode(Peer(frame).m_nMode & ModeAdjustMask));
    }
    EXPECT_EQ(nDialogs, 0);
}
