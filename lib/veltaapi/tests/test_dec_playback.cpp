// Playback through the DEC_ functions with real files: statuses, position,
// seeking to the right picture, pause and resume, the end report.
// Runs without a sound server, so the system clock paces playback.
#include "PumpUntil.h"
#include "VeltaApi.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Session number passed to the DEC_ calls; DecodeParameterAndSessionChecks also tries sessions 5
// and 0 to see them refused.
constexpr int kSession = 2;

// What the library reported through the callbacks.
struct Reports {
    // Guards the three lists, because the callbacks can run on the library's own thread while the
    // test thread reads the lists.
    std::mutex mutex;
    std::condition_variable cv;
    // Event codes in arrival order; Events() counts them to tell how many ends were reported.
    std::vector<int> events;
    std::vector<int> errors;
    // One thread id per recorded event, at the same index, so threads[0] belongs to events[0];
    // errors record no thread.
    std::vector<std::thread::id> threads;
};
// A global because the callbacks are plain functions that receive only a session and a code.
Reports g_reports;

// The first argument, the session, is ignored: each fixture drives a single session.
void OnEvent(int32_t, int32_t code)
{
    std::lock_guard lock(g_reports.mutex);
    g_reports.events.push_back(code);
    g_reports.threads.push_back(std::this_thread::get_id());
    g_reports.cv.notify_all();
}

// Every error code lands here, and TearDown fails the test if any arrived.
void OnError(int32_t, int32_t code)
{
    std::lock_guard lock(g_reports.mutex);
    g_reports.errors.push_back(code);
    g_reports.cv.notify_all();
}

// Overlay windows are widgets: the test main provides the application; one
// is made here only when this file runs under a plain GoogleTest main.
void EnsureApplication()
{
    // Qt allows one application object per process, so an existing one is reused.
    if (QApplication::instance())
        return;
    // Static because QApplication keeps references to argc and argv, which must outlive it.
    static int argc = 1;
    static char name[] = "test_dec_playback";
    static char* argv[] = {name, nullptr};
    // Offscreen is chosen only when no platform is set, so one given by the environment still
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, so it lives until the program exits and serves every test in the file.
    static QApplication app(argc, argv);
}

class DecPlayback : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        EnsureApplication();
        // The process id in the name keeps parallel runs from sharing or deleting each other's
        // files.
        s_dir = fs::temp_directory_path() / ("velta_playback_" + std::to_string(::getpid()));
        fs::create_directories(s_dir);
        // One second of red, then one of blue, I pictures every 12: seeking has
        // to decode forward from an I picture to land on the right colour.
        const std::string colours =
            "-f lavfi -i color=c=red:s=352x288:r=25:d=1 -f lavfi -i color=c=blue:s=352x288:r=25:d=1 "
            "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
            "-filter_complex [0:v][1:v]concat=n=2:v=1:a=0[v] -map [v] ";
        Ffmpeg("colours.m2p", colours + "-map 2:a -c:v mpeg2video -g 12 -bf 2 -b:v 2M -c:a mp2 -f vob");
        Ffmpeg("colours.m2v", colours + "-c:v mpeg2video -g 12 -bf 2 -b:v 2M -f mpeg2video");
        Ffmpeg("colours.mpg", colours + "-map 2:a -c:v mpeg1video -g 12 -b:v 1M -c:a mp2 -f mpeg");
        // Red on the left half, blue on the right: where the edge lands shows
        // how the picture was scaled.
        Ffmpeg("halves.m2v",
               "-f lavfi -i color=c=red:s=176x288:r=25:d=0.4 -f lavfi -i color=c=blue:s=176x288:r=25:d=0.4 "
               "-filter_complex [0:v][1:v]hstack[v] -map [v] -c:v mpeg2video -b:v 4M -f mpeg2video");
        // An elementary layer II file with no picture, for playback on the clock alone and for the
        // rewrite test.
        Ffmpeg("tone.mpa", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -c:a mp2 -f mp2");
        // A PCM WAV file, used as a format that loading must refuse.
        Ffmpeg("tone.wav", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -c:a pcm_s16le");
    }
    // Removes the directory and every file made above.
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

protected:
    // Lists are cleared first so each test sees only its own reports; the callbacks are registered
    // before DEC_Initialize opens the session.
    void SetUp() override
    {
        {
            std::lock_guard lock(g_reports.mutex);
            g_reports.events.clear();
            g_reports.errors.clear();
            g_reports.threads.clear();
        }
        ASSERT_EQ(DEC_Set_Callback(kSession, OnEvent, OnError), VELTA_SUCCESS);
        ASSERT_EQ(DEC_Initialize(kSession), VELTA_SUCCESS);
    }
    // The session is terminated before the parent widget is destroyed, so it closes while the
    // widget it was given still exists.
    void TearDown() override
    {
        EXPECT_EQ(DEC_Terminate(kSession), VELTA_SUCCESS);
        m_parent.reset();
        std::lock_guard lock(g_reports.mutex);
        EXPECT_TRUE(g_reports.errors.empty());
    }

    static void Ffmpeg(const std::string& name, const std::string& args)
    {
        // -nostdin keeps ffmpeg from reading the test's input, -y overwrites, and -threads 1 sits
        // just before the output path so it applies to the encoding.
        const std::string cmd = "ffmpeg -nostdin -v error -y " + args + " -threads 1 " + (s_dir / name).string();
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    static std::string Path(const std::string& name) { return (s_dir / name).string(); }

    // The record starts zeroed and a failure is only recorded, so the caller carries on with a
    // zeroed record.
    FileInfoRecord Load(const std::string& name)
    {
        FileInfoRecord info{};
        EXPECT_EQ(DEC_Set_Movie_File_Ex(kSession, Path(name).c_str(), &info), VELTA_SUCCESS) << name;
        return info;
    }
    static int Status()
    {
        // Stays -1 when the call does not fill it.
        int n = -1;
        EXPECT_EQ(DEC_Get_Status(kSession, &n), VELTA_SUCCESS);
        return n;
    }
    static double Time()
    {
        double d = -1;
        EXPECT_EQ(DEC_Get_Time(kSession, &d), VELTA_SUCCESS);
        return d;
    }
    static size_t Events()
    {
        std::lock_guard lock(g_reports.mutex);
        return g_reports.events.size();
    }
    // The fixture owns the parent widget until TearDown; the overlay is placed at 0,0 at the
    // source picture's 352x288, and its handle is cast to QWidget because the tests grab it as
    // one.
    QWidget* MakeOverlay()
    {
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(400, 320);
        m_parent->show();
        VeltaWindow window = nullptr;
        EXPECT_EQ(DEC_Create_Overlay_Window(kSession, m_parent.get(), &window, 0, 0, 352, 288), VELTA_SUCCESS);
        EXPECT_EQ(DEC_Show_Overlay_Window(kSession, 1), VELTA_SUCCESS);
        return static_cast<QWidget*>(window);
    }
    // The colour in the middle of what the overlay window shows now.
    static QRgb Shown(QWidget* overlay)
    {
        // Twenty rounds of up to 5 ms each give queued repaints time to land before the grab.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const QImage image = overlay->grab().toImage();
        // For a 352x288 overlay this samples pixel (176, 144).
        return image.pixel(image.width() / 2, image.height() / 2);
    }
    // Wide thresholds absorb the rounding of pure red and blue through YUV coding and back.
    static bool IsRed(QRgb c) { return qRed(c) > 180 && qBlue(c) < 80 && qGreen(c) < 80; }
    static bool IsBlue(QRgb c) { return qBlue(c) > 180 && qRed(c) < 80 && qGreen(c) < 80; }

    static fs::path s_dir;
    std::unique_ptr<QWidget> m_parent;
};

fs::path DecPlayback::s_dir;

TEST_F(DecPlayback, LoadingDescribesTheFileAndStops)
{
    EXPECT_EQ(Status(), VELTA_STATUS_IDLE);
    const FileInfoRecord info = Load("colours.m2p");
    // colours.m2p was written with -f vob, so it loads as an MPEG-2 program stream.
    EXPECT_EQ(info.nStreamType, VELTA_STREAM_MPEG2_PROGRAM);
    // A loaded file is stopped, not idle, and at position 0.
    EXPECT_EQ(Status(), VELTA_STATUS_STOPPED);
    EXPECT_EQ(Time(), 0.0);
    uint32_t nMs = 0;
    ASSERT_EQ(DEC_Get_Playback_Time(kSession, &nMs), VELTA_SUCCESS);
    // 50 pictures at 25 per second give 2000 ms; 60 ms allows about a picture and a half either
    // way.
    EXPECT_NEAR(nMs, 2000, 60);
    int32_t nType = 0, nRestart = 0;
    EXPECT_EQ(DEC_Get_Type(kSession, &nType), VELTA_SUCCESS);
    EXPECT_EQ(nType, VELTA_STREAM_MPEG2_PROGRAM);
    EXPECT_EQ(DEC_Get_Type_Ex(kSession, &nType, &nRestart), VELTA_SUCCESS);
    // 0 because the file has not been rewritten since it was loaded.
    EXPECT_EQ(nRestart, 0);
    int nWidth = 0, nHeight = 0;
    EXPECT_EQ(DEC_Get_Image_Size(kSession, &nWidth, &nHeight), VELTA_SUCCESS);
    EXPECT_EQ(nWidth, 352);
    EXPECT_EQ(nHeight, 288);
    EXPECT_EQ(DEC_Can_Playback(kSession), VELTA_SUCCESS);
}

TEST_F(DecPlayback, RefusedFileLeavesNothingLoaded)
{
    Load("colours.m2p");
    FileInfoRecord info;
    // Filled with a non-zero pattern so the memcmp below proves a refused load zeroes every byte
    // of the record.
    std::memset(&info, 0x11, sizeof info);
    EXPECT_EQ(DEC_Set_Movie_File_Ex(kSession, Path("tone.wav").c_str(), &info), VELTA_ERROR_INVALID_FORMAT);
    static const FileInfoRecord zero{};
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0);
    // A file that does not exist gives a system error, not a format error.
    EXPECT_EQ(DEC_Set_Movie_File_Ex(kSession, Path("none.m2p").c_str(), &info), VELTA_ERROR_SYSTEM_ERROR);
    // The refusals also drop the colours.m2p loaded first: the session is idle again and refuses
    // play, seek and queries.
    EXPECT_EQ(Status(), VELTA_STATUS_IDLE);
    EXPECT_EQ(DEC_Play(kSession), VELTA_ERROR_INVALID_STATE);
    EXPECT_EQ(DEC_Seek(kSession, 100), VELTA_ERROR_INVALID_STATE);
    int32_t nType = -1;
    EXPECT_EQ(DEC_Get_Type(kSession, &nType), VELTA_ERROR_INVALID_STATE);
    uint32_t nMs = 5;
    EXPECT_EQ(DEC_Get_Playback_Time(kSession, &nMs), VELTA_ERROR_INVALID_STATE);
    // The output is set to 0 even when the call is refused.
    EXPECT_EQ(nMs, 0u);
}

// Seeking decodes forward from the I picture before the target and shows the
// picture at the target, in each kind of stream.
class DecSeek : public DecPlayback, public ::testing::WithParamInterface<const char*> {};

TEST_P(DecSeek, ShowsThePictureAtTheTarget)
{
    QWidget* overlay = MakeOverlay();
    ASSERT_NE(overlay, nullptr);
    Load(GetParam());
    const struct {
        uint32_t nMs;
        bool bBlue;
    } steps[] = {{1500, true}, {500, false}, {1960, true}, {960, false},
                 {1040, true}, {1995, true}, {0, false},   {1700, true}};
    for (const auto& step : steps) {
        ASSERT_EQ(DEC_Seek(kSession, step.nMs), VELTA_SUCCESS);
        EXPECT_EQ(Status(), VELTA_STATUS_STOPPED);
        // The reported position is the requested time, not the start of the picture shown: 1995
        // stays 1.995.
        EXPECT_DOUBLE_EQ(Time(), step.nMs / 1000.0);
        const QRgb shown = Shown(overlay);
        EXPECT_TRUE(step.bBlue ? IsBlue(shown) : IsRed(shown))
            << GetParam() << " at " << step.nMs << " ms shows " << std::hex << shown;
    }
    // Play starts where the seek left the position.
    ASSERT_EQ(DEC_Seek(kSession, 1200), VELTA_SUCCESS);
    ASSERT_EQ(DEC_Play(kSession), VELTA_SUCCESS);
    // At least 1.2 because the clock may already have moved on after Play.
    EXPECT_GE(Time(), 1.2);
    EXPECT_TRUE(IsBlue(Shown(overlay)));
    // Seeking and starting play report no end event.
    EXPECT_EQ(Events(), 0u);
}

// One run each for the MPEG-2 program stream, the MPEG-2 elementary stream and the MPEG-1 system
// stream.
INSTANTIATE_TEST_SUITE_P(Streams, DecSeek, ::testing::Values("colours.m2p", "colours.m2v", "colours.mpg"));

// The overlay shows the source rectangle of the picture at the overlay's
// size, whatever the two differ by, with the adjustment applied.
TEST_F(DecPlayback, OverlayShowsThePictureScaledToItsSize)
{
    QWidget* overlay = MakeOverlay();
    ASSERT_NE(overlay, nullptr);
    // The parent grows to 1000x700 so every overlay size in the table fits within it.
    m_parent->resize(1000, 700);
    Load("halves.m2v");
    const struct {
        int nWidth, nHeight;
        OverlayRect source;
        // Worked for the zoomed middle: source columns 88 to 263 of 352 scale by 4 to 704, so the
        // red/blue border at source column 176 lands at (176 - 88) x 4 = 352; for 531 wide, half
        // is 265.5, taken as 266.
        int nEdge; // column where blue begins, -1: all red
    } cases[] = {
        {352, 288, {0, 0, 0, 0}, 176},      // x1, no scaling
        {352, 396, {0, 0, 0, 0}, 176},      // taller only (a 4:3 shape)
        {704, 576, {0, 0, 0, 0}, 352},      // x2
        {1000, 606, {0, 0, 0, 0}, 500},     // a size of no simple ratio
        {531, 433, {0, 0, 0, 0}, 266},      // odd sizes
        {704, 576, {0, 0, 176, 288}, -1},   // the left half, zoomed
        {704, 576, {88, 0, 176, 288}, 352}, // the middle, zoomed
    };
    for (const auto& c : cases) {
        // Size and source rectangle are set first, then the seek to 0 redraws the picture with
        // both.
        ASSERT_EQ(DEC_Resize_Overlay_Window(kSession, c.nWidth, c.nHeight), VELTA_SUCCESS);
        ASSERT_EQ(DEC_Set_Overlay_Rect(kSession, &c.source), VELTA_SUCCESS);
        ASSERT_EQ(DEC_Seek(kSession, 0), VELTA_SUCCESS);
        Shown(overlay);
        const QImage image = overlay->grab().toImage();
        // The grab having exactly the requested size shows the overlay was resized to it.
        ASSERT_EQ(image.size(), QSize(c.nWidth, c.nHeight));
        const std::string where = std::to_string(c.nWidth) + "x" + std::to_string(c.nHeight) + " from "
                                  + std::to_string(c.source.nLeft) + "," + std::to_string(c.source.nWidth);
        // Every corner and row end is drawn, in its colour.
        for (int y : {0, c.nHeight / 2, c.nHeight - 1}) {
            EXPECT_TRUE(IsRed(image.pixel(0, y))) << where << " row " << y;
            const QRgb right = image.pixel(c.nWidth - 1, y);
            EXPECT_TRUE(c.nEdge < 0 ? IsRed(right) : IsBlue(right)) << where << " row " << y;
        }
        // Checked a few pixels off the edge, e.g. for 704 wide, column 348 must be red and 355
        // blue, which tolerates the blur scaling adds.
        if (c.nEdge > 0) {
            // The edge is where the scale puts it, softened by a few pixels.
            const int y = c.nHeight / 2;
            EXPECT_TRUE(IsRed(image.pixel(c.nEdge - 4, y))) << where;
            EXPECT_TRUE(IsBlue(image.pixel(c.nEdge + 3, y))) << where;
        }
    }

    // Brightness reaches the scaled picture: the red grows lighter.
    const QRgb plain = overlay->grab().toImage().pixel(176, 288);
    const OverlayParameter bright{230, 64, 64};
    ASSERT_EQ(DEC_Set_Overlay_Parameter(kSession, &bright), VELTA_SUCCESS);
    // The seek redraws the picture so the new parameter takes effect.
    ASSERT_EQ(DEC_Seek(kSession, 0), VELTA_SUCCESS);
    Shown(overlay);
    const QRgb light = overlay->grab().toImage().pixel(176, 288);
    EXPECT_TRUE(IsRed(plain)) << std::hex << plain;
    // Green and blue each rising by 40 or more is what makes the red lighter.
    EXPECT_GE(qGreen(light), qGreen(plain) + 40) << std::hex << plain << " " << light;
    EXPECT_GE(qBlue(light), qBlue(plain) + 40) << std::hex << plain << " " << light;
}

TEST_F(DecPlayback, PauseHoldsThePositionAndResumeGoesOn)
{
    Load("colours.m2p");
    // Pause is refused while stopped, and Resume (below) is refused while running.
    ASSERT_EQ(DEC_Pause(kSession), VELTA_ERROR_INVALID_STATE);
    ASSERT_EQ(DEC_Play(kSession), VELTA_SUCCESS);
    EXPECT_EQ(Status(), VELTA_STATUS_RUNNING);
    ASSERT_TRUE(PumpUntil([] { return Time() > 0.2; }));
    ASSERT_EQ(DEC_Resume(kSession), VELTA_ERROR_INVALID_STATE);
    ASSERT_EQ(DEC_Pause(kSession), VELTA_SUCCESS);
    EXPECT_EQ(Status(), VELTA_STATUS_PAUSED);
    const double dPaused = Time();
    std::this_thread::sleep_for(300ms);
    // Exact equality: a paused position must not move at all in 300 ms.
    EXPECT_EQ(Time(), dPaused);
    EXPECT_EQ(Status(), VELTA_STATUS_PAUSED);
    ASSERT_EQ(DEC_Resume(kSession), VELTA_SUCCESS);
    EXPECT_EQ(Status(), VELTA_STATUS_RUNNING);
    EXPECT_TRUE(PumpUntil([&] { return Time() > dPaused + 0.1; }));
    // Seeking while paused moves the position and stays paused.
    ASSERT_EQ(DEC_Pause(kSession), VELTA_SUCCESS);
    // Seeking while paused moves the position but keeps the paused status.
    ASSERT_EQ(DEC_Seek(kSession, 300), VELTA_SUCCESS);
    EXPECT_EQ(Status(), VELTA_STATUS_PAUSED);
    EXPECT_DOUBLE_EQ(Time(), 0.3);
    ASSERT_EQ(DEC_Resume(kSession), VELTA_SUCCESS);
    EXPECT_TRUE(PumpUntil([&] { return Time() > 0.35; }));
    EXPECT_EQ(Events(), 0u);
}

TEST_F(DecPlayback, EndOfFileIsReportedOnTheLibrarysThread)
{
    QWidget* overlay = MakeOverlay();
    Load("colours.m2p");
    // Play_From both seeks and starts playing.
    ASSERT_EQ(DEC_Play_From(kSession, 1700), VELTA_SUCCESS);
    EXPECT_GE(Time(), 1.7);
    // The end comes after the last picture, not when reading ran out.
    double dLatest = 0;
    // While waiting for the first event, the loop keeps the largest position seen.
    ASSERT_TRUE(PumpUntil([&] {
        if (Events() == 1)
            return true;
        dLatest = std::max(dLatest, Time());
        return false;
    }));
    // Above 1.8 s shows the position reached the last pictures (the last starts at 1.96 s) before
    // the end was reported.
    EXPECT_GT(dLatest, 1.8);
    EXPECT_EQ(Status(), VELTA_STATUS_STOPPED);
    // After the end the status is stopped and the position back at 0.
    EXPECT_EQ(Time(), 0.0);
    EXPECT_TRUE(IsBlue(Shown(overlay))); // the last picture stays
    {
        std::lock_guard lock(g_reports.mutex);
        EXPECT_EQ(g_reports.events[0], VELTA_EVENT_END);
        // The end callback ran on a thread other than the test's.
        EXPECT_NE(g_reports.threads[0], std::this_thread::get_id());
    }
    // Playing again starts from the beginning.
    ASSERT_EQ(DEC_Play(kSession), VELTA_SUCCESS);
    // Because the end reset the position, Play starts near 0 and the first pictures are red again.
    EXPECT_LT(Time(), 0.5);
    EXPECT_TRUE(PumpUntil([&] { return IsRed(Shown(overlay)); }));
}

TEST_F(DecPlayback, StopReportsTheEndOnceFromPlayingOrPaused)
{
    Load("colours.m2p");
    // Stopping an already stopped file reports no end.
    EXPECT_EQ(DEC_Stop(kSession), VELTA_SUCCESS); // stopped already: nothing ends
    ASSERT_EQ(DEC_Play(kSession), VELTA_SUCCESS);
    ASSERT_EQ(DEC_Stop(kSession), VELTA_SUCCESS);
    EXPECT_EQ(Status(), VELTA_STATUS_STOPPED);
    ASSERT_TRUE(PumpUntil([] { return Events() == 1; }));
    ASSERT_EQ(DEC_Play_From(kSession, 400), VELTA_SUCCESS);
    ASSERT_EQ(DEC_Pause(kSession), VELTA_SUCCESS);
    ASSERT_EQ(DEC_Stop(kSession), VELTA_SUCCESS);
    // Stopping from paused also reports one end, making two in all.
    ASSERT_TRUE(PumpUntil([] { return Events() == 2; }));
    EXPECT_EQ(DEC_Stop(kSession), VELTA_SUCCESS);
    std::this_thread::sleep_for(200ms);
    // The repeated Stop in the stopped state adds no third end within 200 ms.
    EXPECT_EQ(Events(), 2u);
    EXPECT_EQ(Time(), 0.0);
}

TEST_F(DecPlayback, SoundOnlyFilePlaysOnTheSystemClock)
{
    const FileInfoRecord info = Load("tone.mpa");
    EXPECT_EQ(info.nStreamType, VELTA_STREAM_MPEG1_AUDIO);
    int nWidth = -1, nHeight = -1;
    EXPECT_EQ(DEC_Get_Image_Size(kSession, &nWidth, &nHeight), VELTA_SUCCESS);
    // A file with no picture reports a 0x0 image.
    EXPECT_EQ(nWidth, 0);
    EXPECT_EQ(nHeight, 0);
    ASSERT_EQ(DEC_Play(kSession), VELTA_SUCCESS);
    // Played in time, not read through at once.
    EXPECT_TRUE(PumpUntil([] { return Time() > 0.1 && Time() < 0.9; }));
    EXPECT_EQ(Events(), 0u);
    // The end comes once the second of sound has played.
    ASSERT_TRUE(PumpUntil([] { return Events() == 1; }));
    EXPECT_EQ(Status(), VELTA_STATUS_STOPPED);
}

TEST_F(DecPlayback, RewrittenFileIsLoadedAfreshAndRestarts)
{
    const std::string path = Path("rewritten.m2p");
    // A separate copy, because it is overwritten below and colours.m2p is still needed.
    fs::copy_file(s_dir / "colours.m2p", path, fs::copy_options::overwrite_existing);
    Load("rewritten.m2p");
    ASSERT_EQ(DEC_Seek(kSession, 1500), VELTA_SUCCESS);
    int32_t nType = 0, nRestart = 0;
    // Not rewritten yet, so no restart is flagged.
    ASSERT_EQ(DEC_Get_Type_Ex(kSession, &nType, &nRestart), VELTA_SUCCESS);
    EXPECT_EQ(nRestart, 0);
    // A new recording under the same name.
    fs::copy_file(s_dir / "tone.mpa", path, fs::copy_options::overwrite_existing);
    ASSERT_EQ(DEC_Get_Type_Ex(kSession, &nType, &nRestart), VELTA_SUCCESS);
    // The overwrite under the same name is seen: the query flags a restart and reports the new
    // file's type.
    EXPECT_NE(nRestart, 0);
    EXPECT_EQ(nType, VELTA_STREAM_MPEG1_AUDIO);
    // The reload leaves the position at 0 and the duration is now the tone's 1000 ms.
    EXPECT_EQ(Time(), 0.0);
    uint32_t nMs = 0;
    ASSERT_EQ(DEC_Get_Playback_Time(kSession, &nMs), VELTA_SUCCESS);
    EXPECT_NEAR(nMs, 1000, 60);
    nRestart = 0;
    ASSERT_EQ(DEC_Get_Type_Ex(kSession, &nType, &nRestart), VELTA_SUCCESS);
    // The restart flag is reported once; the next query is back to 0.
    EXPECT_EQ(nRestart, 0);
}

TEST_F(DecPlayback, TerminateWhilePlayingEndsQuietly)
{
    MakeOverlay();
    Load("colours.m2p");
    ASSERT_EQ(DEC_Play(kSession), VELTA_SUCCESS);
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(DEC_Terminate(kSession), VELTA_SUCCESS);
    std::this_thread::sleep_for(200ms);
    // Terminating mid-play reports no end event.
    EXPECT_EQ(Events(), 0u);
    // Once terminated, the session refuses calls with this code until it is initialised again.
    EXPECT_EQ(DEC_Play(kSession), VELTA_ERROR_INVALID_CODEC_STATE);
    // TearDown terminates again; open a session for it.
    ASSERT_EQ(DEC_Initialize(kSession), VELTA_SUCCESS);
}

TEST_F(DecPlayback, DecodeParameterAndSessionChecks)
{
    DecodeParameter param{1, 1, 1, 1, 0};
    EXPECT_EQ(DEC_Set_Decode_Parameter(kSession, &param), VELTA_SUCCESS);
    DecodeParameter back{};
    EXPECT_EQ(DEC_Get_Decode_Parameter(kSession, &back), VELTA_SUCCESS);
    // Compared byte by byte: every field set must be read back unchanged.
    EXPECT_EQ(std::memcmp(&param, &back, sizeof param), 0);
    param.nWideConversion = 7;
    // 7 is out of range for nWideConversion, and the whole set is refused.
    EXPECT_EQ(DEC_Set_Decode_Parameter(kSession, &param), VELTA_ERROR_BAD_PARAM);
    EXPECT_EQ(DEC_Set_Decode_Parameter(kSession, nullptr), VELTA_ERROR_INVALID_ADDRESS);
    // Session 5 was never initialised here, and session 0 is refused as a wrong type.
    EXPECT_EQ(DEC_Play(5), VELTA_ERROR_INVALID_CODEC_STATE);
    EXPECT_EQ(DEC_Play(0), VELTA_ERROR_INVALID_TYPE);
    // Null output and input pointers are refused before any other check.
    EXPECT_EQ(DEC_Get_Status(kSession, nullptr), VELTA_ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DEC_Set_Movie_File_Ex(kSession, nullptr, nullptr), VELTA_ERROR_INVALID_ADDRESS);
}

} // namespace
