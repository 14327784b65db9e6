/*
 * Drives the audio-level, video-adjust and overlay wrappers against the fake board reached through
 * Velta(), and checks both the fields each setter leaves on the board and the library calls it
 * makes, in order. Each setter is expected to read the whole parameter record, change only its own
 * field and write the record back, so a failed read must leave the board as it was. The mode picks
 * the half: playback modes reach the decoder records and DEC_ calls tagged 2, other modes reach
 * the encoder records and ENC_ calls tagged 1. Changes that need the encoder monitor stopped are
 * checked to stop and restart it only when it was running.
 */
#include "StudioTestFixture.h"

#include "device/AudioLevel.h"
#include "device/OverlayControl.h"
#include "device/VideoAdjust.h"

#include <QApplication>
#include <QTest>

#include <cstring>
#include <functional>

using Calls = std::vector<std::string>;

// The fixture adds nothing of its own; tests read and script the fake board through Velta().
class DeviceWrappers : public StudioTestFixture {};

TEST_F(DeviceWrappers, LevelsAndMuteReachTheHalfNamedByTheMode)
{
    // Each row pairs a 0..99 user level with the device value the board must hold afterwards: 0
    // gives 0, 50 gives 129 and 99 gives 255, whichever half the mode picks.
    const struct {
        StudioMode mode;
        int level;
        int device;
    } cases[] = {{ModeCapture, 99, 255},
                 {ModeCapture, 0, 0},
                 {ModeCapture, 50, 129},
                 {ModePlayback, 99, 255},
                 {ModePlayback | ModeAdjustPreview, 0, 0}};
    for (const auto& c : cases) {
        AudioLevel().SetLeftLevel(c.mode, c.level);
        AudioLevel().SetRightLevel(c.mode, c.level);
        // ModePlayback combined with ModeAdjustPreview still counts as playback, so the last row
        // is read back from the decoder record.
        if (IsPlaybackMode(c.mode)) {
            EXPECT_EQ(Velta().board.decAudio.nLeftLevel, c.device);
            EXPECT_EQ(Velta().board.decAudio.nRightLevel, c.device);
        } else {
            EXPECT_EQ(Velta().board.encAudio.nLeftLevel, c.device);
            EXPECT_EQ(Velta().board.encAudio.nRightLevel, c.device);
        }
    }
    // Calls are cleared so the list below holds only the two mute writes. Each is a read of the
    // full record followed by its write, decoder first because it is muted first.
    Velta().ClearCalls();
    AudioLevel().SetMute(ModePlayback, true);
    AudioLevel().SetMute(ModeCapture, true);
    EXPECT_EQ(Velta().Calls(), (Calls{"DEC_Get_Audio_Parameter(2)", "DEC_Set_Audio_Parameter(2)",
                                      "ENC_Get_Audio_Parameter(1)", "ENC_Set_Audio_Parameter(1)"}));
    EXPECT_EQ(Velta().board.decAudio.nMute, 1);
    EXPECT_EQ(Velta().board.encAudio.nMute, 1);
}

TEST_F(DeviceWrappers, SetterKeepsFieldsItDoesNotName)
{
    // Every field gets a distinct value, so a setter that wrote a zeroed or partial record would
    // show up in one of the checks below.
    Velta().board.encAudio = AudioParameter{44100, 7, 0, 1, 2, 8, 9};
    // Setting only the left level must keep the right level and the reserved fields as they were
    // read from the board.
    AudioLevel().SetLeftLevel(ModeCapture, 99);
    const AudioParameter& a = Velta().board.encAudio;
    EXPECT_EQ(a.nSamplingFrequency, 44100);
    EXPECT_EQ(a.nReserved2, 7);
    EXPECT_EQ(a.nRightLevel, 2);
    EXPECT_EQ(a.nReserved6, 8);
    EXPECT_EQ(a.nReserved7, 9);
}

TEST_F(DeviceWrappers, SamplingFrequencyPausesARunningMonitorAndIsEncoderOnly)
{
    // Sampling frequency belongs to the encoder only: in playback mode the call reaches the
    // library not at all.
    AudioLevel().SetSamplingFrequency(ModePlayback, 32000);
    EXPECT_TRUE(Velta().Calls().empty());

    // With the monitor reported running, the new frequency is written between a stop and a restart
    // of the monitor, after the status query that found it running.
    Velta().board.encMonitor = 1;
    AudioLevel().SetSamplingFrequency(ModeCapture, 32000);
    EXPECT_EQ(Velta().board.encAudio.nSamplingFrequency, 32000);
    EXPECT_EQ(Velta().Calls({"ENC_Get_Monitor", "ENC_Stop_Monitor", "ENC_Set_Audio", "ENC_Start_Monitor"}),
              (Calls{"ENC_Get_Monitor_Status(1)", "ENC_Stop_Monitor(1)", "ENC_Set_Audio_Parameter(1)",
                     "ENC_Start_Monitor(1)"}));

    Velta().ClearCalls();
    // With the monitor stopped, the write happens without stopping or starting it.
    Velta().board.encMonitor = 0;
    AudioLevel().SetSamplingFrequency(ModeCapture, 48000);
    EXPECT_TRUE(Velta().Calls({"ENC_Stop_Monitor", "ENC_Start_Monitor"}).empty());
}

TEST_F(DeviceWrappers, InputAdjustScalesToDeviceRanges)
{
    // The four controls scale to different device ranges, so the same input of 50 becomes 1 for
    // contrast but 129 for brightness.
    VideoAdjust().SetContrast(50);
    VideoAdjust().SetSaturation(0);
    VideoAdjust().SetHue(99);
    VideoAdjust().SetBrightness(50);
    const VideoParameter& v = Velta().board.encVideo;
    EXPECT_EQ(v.nContrast, 1);
    EXPECT_EQ(v.nSaturation, -128);
    EXPECT_EQ(v.nHue, 127);
    EXPECT_EQ(v.nBrightness, 129);

    // Overlay controls take the mode and write the encoder or decoder overlay record it names.
    // Here 50 becomes 64 for contrast and 99 becomes 127 for saturation.
    OverlayControl().SetOverlayContrast(ModeCapture, 50);
    OverlayControl().SetOverlaySaturation(ModePlayback, 99);
    OverlayControl().SetOverlayBrightness(ModePlayback, 0);
    EXPECT_EQ(Velta().board.encOverlay.nContrast, 64);
    EXPECT_EQ(Velta().board.decOverlay.nSaturation, 127);
    EXPECT_EQ(Velta().board.decOverlay.nBrightness, 0);
}

TEST_F(DeviceWrappers, StopMonitorOnlyStopsARunningMonitor)
{
    // Starts at -1 so the checks show that StopMonitor wrote it.
    int bRunning = -1;
    // A stopped decoder monitor counts as success: only the status is queried and no stop is sent.
    EXPECT_TRUE(OverlayControl().StopMonitor(ModePlayback, &bRunning));
    EXPECT_EQ(bRunning, 0);
    EXPECT_EQ(Velta().Calls(), (Calls{"DEC_Get_Monitor_Status(2)"}));

    Velta().board.encMonitor = 1;
    // The encoder's stop is scripted to fail busy, so StopMonitor returns false while bRunning
    // still reports the monitor as running.
    Velta().Script("ENC_Stop_Monitor", {VELTA_ERROR_BUSY});
    EXPECT_FALSE(OverlayControl().StopMonitor(ModeCapture, &bRunning));
    EXPECT_EQ(bRunning, 1);
}

TEST_F(DeviceWrappers, SourceAndTvSystemInPlaybackLeaveTheSourceAlone)
{
    // Different values on the decoder and encoder records show which record each read comes from.
    Velta().board.decVideo.nTvSystem = 1;
    Velta().board.encVideo.nInputSource = 0;
    int source = 42, tv = -1;
    // In playback the source output is not written, so the 42 placed there survives, and the TV
    // system comes from the decoder record.
    VideoAdjust().GetSourceAndTvSystem(ModePlayback, &source, &tv);
    EXPECT_EQ(source, 42);
    EXPECT_EQ(tv, 1);
    // In capture both values come from the encoder record.
    VideoAdjust().GetSourceAndTvSystem(ModeCapture, &source, &tv);
    EXPECT_EQ(source, 0);
    EXPECT_EQ(tv, 0);
}

TEST_F(DeviceWrappers, TvSystemChangeDetachesAndResumesTheMonitor)
{
    // A TV system change is written with the monitor stopped, and the monitor must be running
    // again afterwards.
    Velta().board.encMonitor = 1;
    VideoAdjust().SetTvSystem(ModeCapture, 1);
    EXPECT_EQ(Velta().board.encVideo.nTvSystem, 1);
    EXPECT_EQ(Velta().Calls({"ENC_Stop_Monitor", "ENC_Set_Video", "ENC_Start_Monitor"}),
              (Calls{"ENC_Stop_Monitor(1)", "ENC_Set_Video_Parameter(1)", "ENC_Start_Monitor(1)"}));
    EXPECT_EQ(Velta().board.encMonitor, 1);
}

namespace {

// Overlay host for these tests: it counts full-screen toggles and reports a 640 x 480 video client
// area unless hasVideo is cleared.
class Host : public IOverlayHost {
public:
    void ToggleFullScreen() override { ++toggles; }
    bool GetVideoClientSize(QSize* pSize) const override
    {
        if (!hasVideo)
            return false;
        *pSize = QSize(640, 480);
        return true;
    }
    int toggles = 0;
    bool hasVideo = true;
};

} // namespace

TEST_F(DeviceWrappers, AttachedOverlayTurnsDoubleClickIntoFullScreen)
{
    QWidget parent;
    Host host;
    // Window() exposes the overlay widget that receives the mouse events sent below.
    ASSERT_TRUE(OverlayControl().Create(ModeCapture, &parent, 0, 0, 320, 240));
    QWidget* overlay = OverlayControl().Window();
    ASSERT_NE(overlay, nullptr);

    // Attach refuses a null host. With a host it resizes the encoder overlay to the host's client
    // size, here 640 x 480.
    EXPECT_FALSE(OverlayControl().Attach(ModeCapture, nullptr));
    EXPECT_TRUE(OverlayControl().Attach(ModeCapture, &host));
    EXPECT_EQ(Velta().Calls({"ENC_Resize"}), (Calls{"ENC_Resize_Overlay_Window(1,640,480)"}));

    // A second Attach must not stack a second filter: one double click, one toggle.
    EXPECT_TRUE(OverlayControl().Attach(ModeCapture, &host));
    // Only a left double click toggles full screen; the right double click below leaves the count
    // at 1.
    QTest::mouseDClick(overlay, Qt::LeftButton);
    EXPECT_EQ(host.toggles, 1);
    QTest::mouseDClick(overlay, Qt::RightButton);
    EXPECT_EQ(host.toggles, 1);

    // After Detach the overlay no longer passes double clicks to the host.
    OverlayControl().Detach();
    QTest::mouseDClick(overlay, Qt::LeftButton);
    EXPECT_EQ(host.toggles, 1);

    // SetSourceRect re-attaches to the application's main window.
    OverlayControl().SetApplicationMainWindow(&host);
    // The source rectangle is sent to the encoder as 0,0 to 720,480. The overlay is attached again
    // to the main window set above, so the next double click toggles.
    EXPECT_TRUE(OverlayControl().SetSourceRect(ModeCapture, 720, 480));
    EXPECT_EQ(Velta().Calls({"ENC_Set_Overlay_Rect"}), (Calls{"ENC_Set_Overlay_Rect(1,0,0,720,480)"}));
    QTest::mouseDClick(overlay, Qt::LeftButton);
    EXPECT_EQ(host.toggles, 2);

    // Destroy drops the window, and the main window is then cleared so nothing keeps a pointer to
    // this local host after the test.
    EXPECT_TRUE(OverlayControl().Destroy(ModeCapture));
    EXPECT_EQ(OverlayControl().Window(), nullptr);
    OverlayControl().SetApplicationMainWindow(nullptr);
}

// A Get that fails leaves the board as it is: the setter writes nothing (a
// zero-filled record would set the sampling frequency and the levels to 0)
// and answers the Get's error.
TEST_F(DeviceWrappers, FailedGetLeavesTheBoardUntouched)
{
    // Each row names the Get to fail, the Set that must then not be sent, and the setter to run.
    // The eight rows cover audio, video and overlay records on both halves.
    const struct {
        const char* get;
        const char* set;
        std::function<int()> call;
    } cases[] = {
        {"ENC_Get_Audio_Parameter", "ENC_Set_Audio_Parameter",
         [] { return AudioLevel().SetLeftLevel(ModeCapture, 50); }},
        {"ENC_Get_Audio_Parameter", "ENC_Set_Audio_Parameter",
         [] { return AudioLevel().SetSamplingFrequency(ModeCapture, 32000); }},
        {"DEC_Get_Audio_Parameter", "DEC_Set_Audio_Parameter", [] { return AudioLevel().SetMute(ModePlayback, true); }},
        {"ENC_Get_Video_Parameter", "ENC_Set_Video_Parameter", [] { return VideoAdjust().SetContrast(10); }},
        {"ENC_Get_Video_Parameter", "ENC_Set_Video_Parameter",
         [] { return VideoAdjust().SetTvSystem(ModeCapture, 1); }},
        {"DEC_Get_Video_Parameter", "DEC_Set_Video_Parameter",
         [] { return VideoAdjust().SetTvSystem(ModePlayback, 1); }},
        {"ENC_Get_Overlay_Parameter", "ENC_Set_Overlay_Parameter",
         [] { return OverlayControl().SetOverlayBrightness(ModeCapture, 10); }},
        {"DEC_Get_Overlay_Parameter", "DEC_Set_Overlay_Parameter",
         [] { return OverlayControl().SetOverlaySaturation(ModePlayback, 10); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.get);
        // The whole board is copied before the call so each record can be compared byte for byte
        // afterwards.
        const FakeVelta::Board before = Velta().board;
        Velta().ClearCalls();
        // Only the named Get is scripted to fail; the setter must return that same code.
        Velta().Script(c.get, {VELTA_ERROR_INVALID_CODEC_STATE});
        EXPECT_EQ(c.call(), VELTA_ERROR_INVALID_CODEC_STATE);
        EXPECT_TRUE(Velta().Calls({c.set}).empty());
        const FakeVelta::Board& after = Velta().board;
        // memcmp covers every byte of each record, so no field of any of the six records may
        // change, including records the setter never names.
        EXPECT_EQ(std::memcmp(&after.encAudio, &before.encAudio, sizeof before.encAudio), 0);
        EXPECT_EQ(std::memcmp(&after.decAudio, &before.decAudio, sizeof before.decAudio), 0);
        EXPECT_EQ(std::memcmp(&after.encVideo, &before.encVideo, sizeof before.encVideo), 0);
        EXPECT_EQ(std::memcmp(&after.decVideo, &before.decVideo, sizeof before.decVideo), 0);
        EXPECT_EQ(std::memcmp(&after.encOverlay, &before.encOverlay, sizeof before.encOverlay), 0);
        EXPECT_EQ(std::memcmp(&after.decOverlay, &before.decOverlay, sizeof before.decOverlay), 0);
    }
}
