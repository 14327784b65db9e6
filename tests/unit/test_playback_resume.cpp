// Going on after a pause, as a person does it: Pause or Play after a plain
// pause and after a seek made while paused (the board then holds the picture
// with its decoder stopped). The panel's state cell must say what happens.
#include "PlaybackTestFixture.h"

#include "MainFramePeer.h"
#include "mainframe/MainFrame.h"
#include "playback/PlaybackPanel.h"
#include "res/ResourceIds.h"
#include "skin/SkinBitmap.h"

using Calls = std::vector<std::string>;

namespace {

enum class Cell { Play, Pause, Other };

class PlaybackResume : public PlaybackTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        PrepareClip();
        CreateFrameWithClip();
        frame->OnCommand(1103);
        ASSERT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing);
    }
    void DecoderEnds()
    {
        Velta().With([](FakeVelta::Board& b) { b.decStatus = VELTA_STATUS_STOPPED; });
        RunOnLibraryThread([] { Velta().board.decEvent(2, VELTA_EVENT_END); });
        PumpEvents(100);
    }
    // The panel's state cell as the main window's back buffer holds it.
    Cell StateCell()
    {
        const QRect cell(237 + 19, frame->LowerSkinOffset() + 27 + 9, 40, 11);
        QImage shown;
        {
            auto lock = frame->LockBackBuffer();
            shown = frame->BackBuffer().copy(cell).convertToFormat(QImage::Format_RGB32);
        }
        const QImage rows = SkinBitmap().Bitmap(IDB_PANEL_STATE).convertToFormat(QImage::Format_RGB32);
        if (shown == rows.copy(0, 22, 40, 11))
            return Cell::Play;
        if (shown == rows.copy(0, 33, 40, 11))
            return Cell::Pause;
        return Cell::Other;
    }
};

TEST_F(PlaybackResume, AfterAPlainPauseBothCommandsResume)
{
    for (const int nCommand : {1104, 1103}) {
        SCOPED_TRACE(nCommand);
        frame->OnCommand(1104);
        ASSERT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Paused);
        EXPECT_EQ(StateCell(), Cell::Pause);
        Velta().ClearCalls();

        frame->OnCommand(nCommand);
        EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing);
        EXPECT_EQ(Velta().Calls({"DEC_Resume", "DEC_Play"}), (Calls{"DEC_Resume(2)"}));
        EXPECT_EQ(StateCell(), Cell::Play);
    }
}

TEST_F(PlaybackResume, AfterASeekWhilePausedBothCommandsPlayOnFromThere)
{
    for (const int nCommand : {1104, 1103}) {
        SCOPED_TRACE(nCommand);
        frame->OnCommand(1104);
        Peer(frame).m_bSeeking = true;
        Peer(frame).m_nPosition = 4321;
        frame->SeekTo(true); // the slider let go while paused
        DecoderEnds();
        ASSERT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Paused);
        EXPECT_EQ(StateCell(), Cell::Pause);
        Velta().ClearCalls();

        frame->OnCommand(nCommand);
        EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing);
        const Calls started = Velta().Calls({"DEC_Resume", "DEC_Play"});
        ASSERT_EQ(started.size(), 1u);
        // Either way the decoder starts where the picture stands.
        EXPECT_TRUE(started[0] == "DEC_Play_From(2,4321)" || started[0] == "DEC_Play(2)") << started[0];
        EXPECT_EQ(StateCell(), Cell::Play);
        Velta().With([](FakeVelta::Board& b) { b.decStatus = VELTA_STATUS_RUNNING; });
    }
}

} // namespace
