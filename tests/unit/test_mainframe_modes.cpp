/*
 * Drives the main frame between capture and playback modes against the fake board, checking the
 * session calls it records, the open flags read through Peer, which adjust panel shows, and what
 * reaches the settings. A switch between the two halves terminates one session before initialising
 * the other, while a switch inside one half makes no session call. Further cases cover the
 * session-number search on busy boards, the failure path, and values loaded on construction and
 * written back on destruction.
 */
#include "StudioTestFixture.h"

#include "MainFramePeer.h"
#include "app/StudioApp.h"
#include "capture/CapturePanel.h"
#include "device/Settings.h"
#include "mainframe/MainFrame.h"
#include "skin/AdjustPanels.h"

using Calls = std::vector<std::string>;

namespace {

// Calls keeps recorded calls whose names begin with one of these entries, as ENC_Set_Codec
// matching ENC_Set_Codec_Number below shows, so audio and status calls stay out of the exact
// sequences.
const std::vector<std::string> kSessionCalls = {"ENC_Set_Codec",    "DEC_Set_Codec",  "ENC_Set_Callback",
                                                "DEC_Set_Callback", "ENC_Initialize", "DEC_Initialize",
                                                "ENC_Terminate",    "DEC_Terminate",  "DEC_Can_Playback"};

} // namespace

class MainFrameModes : public StudioTestFixture {};

TEST_F(MainFrameModes, CaptureToPlaybackAndBackMakesTheExactSessionCalls)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    EXPECT_EQ(Velta().Calls(kSessionCalls), (Calls{"ENC_Set_Callback(1,0,0,0)", "ENC_Initialize(1)"}));
    EXPECT_TRUE(Peer(frame).m_bEncoderOpen);
    // Levels and mute follow every initialisation.
    EXPECT_GE(Velta().Calls({"ENC_Set_Audio"}).size(), 3u);

    Velta().ClearCalls();
    // Playback first terminates encoder session 1, then opens decoder session 2 and asks whether
    // it can play; m_nPrevMode keeps the capture mode that was left.
    ASSERT_TRUE(frame.SwitchMode(ModeAdjustInput | ModePlayback));
    EXPECT_EQ(Velta().Calls(kSessionCalls),
              (Calls{"ENC_Terminate(1)", "DEC_Set_Callback(2)", "DEC_Initialize(2)", "DEC_Can_Playback(2)"}));
    EXPECT_FALSE(Peer(frame).m_bEncoderOpen);
    EXPECT_TRUE(Peer(frame).m_bDecoderOpen);
    EXPECT_EQ(Peer(frame).m_nPrevMode, ModeAdjustInput);
    EXPECT_TRUE(frame.PreviewAdjustPanel().SlidersEnabled());
    EXPECT_FALSE(frame.InputAdjustPanel().SlidersEnabled());

    Velta().ClearCalls();
    ASSERT_TRUE(frame.SwitchMode(ModeAdjustComponent));
    EXPECT_EQ(Velta().Calls(kSessionCalls),
              (Calls{"DEC_Terminate(2)", "ENC_Set_Callback(1,0,0,0)", "ENC_Initialize(1)"}));
    EXPECT_TRUE(frame.ComponentAdjustPanel().isVisibleTo(&frame));
    EXPECT_FALSE(frame.InputAdjustPanel().isVisibleTo(&frame));
    EXPECT_FALSE(frame.PreviewAdjustPanel().isVisibleTo(&frame));
}

TEST_F(MainFrameModes, ChangingOnlyTheAdjustPanelKeepsTheEncoder)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    Velta().ClearCalls();
    ASSERT_TRUE(frame.SwitchMode(ModeAdjustPreview));
    // The session stays open as it is: the board would refuse to initialise it again.
    EXPECT_TRUE(Velta().Calls({"ENC_Terminate", "ENC_Initialize"}).empty());
    EXPECT_TRUE(Peer(frame).m_bEncoderOpen);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(frame.PreviewAdjustPanel().isVisibleTo(&frame));
    EXPECT_TRUE(frame.PreviewAdjustPanel().SlidersEnabled());
    EXPECT_FALSE(frame.InputAdjustPanel().SlidersEnabled());
}

// The encoder's values are saved whenever its session closes, also after the
// mode word was entered again without leaving capture mode.
TEST_F(MainFrameModes, CaptureSettingsAreSavedOnCloseAfterCaptureIsEnteredAgain)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    frame.show();
    ASSERT_TRUE(frame.SwitchMode(Peer(frame).m_nMode));
    // The bit rate is changed on the fake board, not in the frame, so the saved value can only
    // come from reading the board when the session closes.
    Velta().With([](FakeVelta::Board& b) { b.encodeEx.nBitrate = 3500000; });
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(CIntSetting(QStringLiteral("VideoBitrate"), 0).Read(SettingsSection::Capture), 3500000);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MainFrameModes, InitialisationCyclesThroughSessionNumbersWithTheCodecNumber)
{
    CStudioApp app;
    app.m_nInstanceNumber = 2;
    g_nEncoderSession = 7;
    // Only session 1 accepts initialisation: starting from 7 the frame tries 7, then 8, then wraps
    // to 1, sending instance number 2 as the codec number before each try, and keeps 1 in the
    // global.
    Velta().SetRule("ENC_Initialize", [](const std::vector<long long>& a) { return a[0] == 1 ? 0 : VELTA_ERROR_BUSY; });
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    EXPECT_EQ(Velta().Calls({"ENC_Set_Codec", "ENC_Initialize"}),
              (Calls{"ENC_Set_Codec_Number(7,2)", "ENC_Initialize(7)", "ENC_Set_Codec_Number(8,2)", "ENC_Initialize(8)",
                     "ENC_Set_Codec_Number(1,2)", "ENC_Initialize(1)"}));
    EXPECT_EQ(g_nEncoderSession, 1);
}

TEST_F(MainFrameModes, NoFreeSessionShowsTheMessageAndRequestsClose)
{
    g_nDecoderSession = 2;
    Velta().SetRule("DEC_Initialize", [](const std::vector<long long>&) { return VELTA_ERROR_BUSY; });
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    frame.show();
    EXPECT_FALSE(frame.SwitchMode(ModeAdjustInput | ModePlayback));
    // Every attempt is refused, so eight tries are made, one per session number, and the global
    // stays at the 2 it started from.
    EXPECT_EQ(Velta().Calls({"DEC_Initialize"}).size(), 8u);
    EXPECT_EQ(g_nDecoderSession, 2);
    EXPECT_FALSE(Peer(frame).m_bDecoderOpen);
    EXPECT_EQ(Messages(), (Calls{"Failed to initialize playback mode."}));
    PumpEvents();
    EXPECT_FALSE(frame.isVisible()); // the posted close request was honoured
}

TEST_F(MainFrameModes, TermModeTerminatesOnlyWhenForcedOrTheHalfChanges)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    Velta().ClearCalls();
    EXPECT_TRUE(frame.TermMode(ModeAdjustPreview, false));
    EXPECT_TRUE(Velta().Calls({"ENC_Terminate"}).empty());
    // Script makes the next ENC_Terminate fail; forcing still sends it once, TermMode reports the
    // failure, and the encoder counts as closed all the same.
    Velta().Script("ENC_Terminate", {VELTA_ERROR_INVALID_STATE});
    EXPECT_FALSE(frame.TermMode(Peer(frame).m_nMode, true));
    EXPECT_EQ(Velta().Calls({"ENC_Terminate"}), (Calls{"ENC_Terminate(1)"}));
    EXPECT_FALSE(Peer(frame).m_bEncoderOpen);
}

TEST_F(MainFrameModes, ModeStateLoadsIntoCaptureAndIsWrittenWithoutThePlaybackBit)
{
    const struct {
        int stored, loaded, written;
    } cases[] = {{0, 0x10, 0x10}, {0x21, 0x20, 0x20}, {0x41, 0x40, 0x40}, {0x01, 0x10, 0x10}, {0x110, 0x110, 0x110}};
    for (const auto& c : cases) {
        CIntSetting mode(QStringLiteral("ModeState"), 16);
        mode.Write(SettingsSection::General, c.stored);
        {
            CMainFrame frame;
            EXPECT_EQ(Peer(frame).m_nMode, static_cast<StudioMode>(c.loaded)) << c.stored;
            EXPECT_EQ(Peer(frame).m_nPrevMode, Peer(frame).m_nMode);
        }
        EXPECT_EQ(mode.Read(SettingsSection::General), c.written) << c.stored;
    }
}

TEST_F(MainFrameModes, PersistedValuesRoundTripWithTheirKinds)
{
    {
        CMainFrame frame;
        EXPECT_EQ(Peer(frame).m_strCurrentFile, QStringLiteral("capture.m2p"));
        EXPECT_EQ(Peer(frame).m_nLeftAtt, 99);
        EXPECT_TRUE(Peer(frame).m_bIntegrated);
        EXPECT_TRUE(Peer(frame).m_bShowVideo);
        EXPECT_EQ(Peer(frame).m_nWindowHeight, 616);
        Peer(frame).m_strCurrentFile = QStringLiteral("/home/ann/Videos/tape 1.m2p");
        Peer(frame).m_nRightAtt = 12;
        Peer(frame).m_bRepeat = true;
        Peer(frame).m_bIntegrated = false;
    }
    QString file;
    CStringSetting(QStringLiteral("CurrentFile"), QString()).Read(SettingsSection::General, file);
    EXPECT_EQ(file, QStringLiteral("/home/ann/Videos/tape 1.m2p"));
    EXPECT_EQ(CIntSetting(QStringLiteral("rightoutputatt"), 0).Read(SettingsSection::General), 12);
    // Repeat lives in the Playback section: the same key read from General finds nothing and
    // returns the default 5.
    EXPECT_EQ(CIntSetting(QStringLiteral("Repeat"), 0).Read(SettingsSection::Playback), 1);
    EXPECT_EQ(CIntSetting(QStringLiteral("Repeat"), 5).Read(SettingsSection::General), 5);
    CMainFrame again;
    // The second frame reads Integrated as false, so its height is 130 instead of the integrated
    // 616.
    EXPECT_EQ(Peer(again).m_nWindowHeight, 130);
    EXPECT_TRUE(Peer(again).m_bRepeat);
}

TEST_F(MainFrameModes, DeckStripAddsFortyPixelsInCapture)
{
    CIntSetting(QStringLiteral("ShowDeckControl"), 0).Write(SettingsSection::General, 1);
    CMainFrame integrated;
    // With the deck strip the heights become 616 + 40 = 656 integrated and 130 + 40 = 170
    // separate.
    EXPECT_EQ(Peer(integrated).m_nWindowHeight, 656);
    CIntSetting(QStringLiteral("Integrated"), 1).Write(SettingsSection::General, 0);
    CMainFrame separate;
    EXPECT_EQ(Peer(separate).m_nWindowHeight, 170);
}
