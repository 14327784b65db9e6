// Mode switches as the user meets them, checked only by what the program
// shows, so that the same tests run against the scripted fake board
// (test_mode_switch) and against the software board of lib/veltaapi
// (test_mode_switch_board), which refuses what the hardware refuses: above
// all an open session initialised again.
#include "StudioTestFixture.h"

#include "device/Sessions.h"
#include "device/Settings.h"
#include "mainframe/MainFrame.h"
#include "mainframe/StudioEvent.h"
#include "res/ResourceIds.h"

#include "MainFramePeer.h"
#include "VeltaApi.h"

class ModeSwitch : public StudioTestFixture {
protected:
    void ExpectCaptureMode(CMainFrame& frame)
    {
        EXPECT_FALSE(IsPlaybackMode(Peer(frame).m_nMode));
        EXPECT_TRUE(Peer(frame).m_bEncoderOpen);
        EXPECT_FALSE(Peer(frame).m_bDecoderOpen);
    }
    void ExpectPlaybackMode(CMainFrame& frame)
    {
        EXPECT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
        EXPECT_TRUE(Peer(frame).m_bDecoderOpen);
        EXPECT_FALSE(Peer(frame).m_bEncoderOpen);
    }
};

TEST_F(ModeSwitch, CaptureAndPlaybackTakeTurnsOnTheBoard)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    frame.show();
    ExpectCaptureMode(frame);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(frame.SwitchMode(ModeAdjustInput | ModePlayback));
        ExpectPlaybackMode(frame);
        ASSERT_TRUE(frame.SwitchMode(ModeAdjustComponent));
        ExpectCaptureMode(frame);
    }
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(frame.isVisible());
}

// Another adjust panel, or the same mode word again: the open session stays.
TEST_F(ModeSwitch, EnteringTheModeAgainKeepsItsSession)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    frame.show();
    for (const StudioMode mode : {ModeAdjustPreview, ModeAdjustComponent, ModeAdjustComponent, ModeAdjustInput}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(frame.SwitchMode(mode));
        ExpectCaptureMode(frame);
    }
    ASSERT_TRUE(frame.SwitchMode(ModeAdjustInput | ModePlayback));
    ASSERT_TRUE(frame.SwitchMode(ModeAdjustInput | ModePlayback));
    ExpectPlaybackMode(frame);
    EXPECT_TRUE(Messages().empty());
    PumpEvents(50);
    EXPECT_TRUE(frame.isVisible());
}

// Two ends of playback (a Stop meeting the end of the file) ask twice to go
// back to capture mode.
TEST_F(ModeSwitch, ASecondReturnToCaptureChangesNothing)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    frame.show();
    ASSERT_TRUE(frame.SwitchMode(ModeAdjustPreview | ModePlayback));
    // Each end of playback queues the return to capture mode.
    frame.OnPlaybackEnded();
    frame.OnPlaybackEnded();
    PumpEvents(200);
    ExpectCaptureMode(frame);
    EXPECT_EQ(Peer(frame).m_nMode, ModeAdjustPreview);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(frame.isVisible());
}

// The encoder's values are saved when capture mode ends, also after the mode
// was entered again.
TEST_F(ModeSwitch, CaptureSettingsAreSavedWhenTheProgramCloses)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    frame.show();
    ASSERT_TRUE(frame.SwitchMode(Peer(frame).m_nMode));
    VideoEncodeParameterEx video{};
    ASSERT_EQ(ENC_Get_Video_Encode_Parameter_Ex(g_nEncoderSession, &video), 0);
    video.nBitrate = 3500000;
    ASSERT_EQ(ENC_Set_Video_Encode_Parameter_Ex(g_nEncoderSession, &video), 0);
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(Peer(frame).m_bEncoderOpen);
    EXPECT_EQ(CIntSetting(QStringLiteral("VideoBitrate"), 0).Read(SettingsSection::Capture), 3500000);
    EXPECT_TRUE(Messages().empty());
}
