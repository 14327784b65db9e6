#include "PlaybackTestFixture.h"

#include "MainFramePeer.h"
#include "fileinfo/SheetInfo.h"
#include "res/ResourceIds.h"
#include "skin/SkinBitmap.h"
#include "video/OverlayFrame.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

using Calls = std::vector<std::string>;

class PlaybackControl : public PlaybackTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        PrepareClip();
        Velta().board.fileInfo.nTvStandard = 1;
        CreateFrameWithClip();
        Velta().ClearCalls();
    }
    // The decoder reports the end of the file (or of a stop) on its thread.
    void DecoderEnds()
    {
        Velta().With([](FakeVelta::Board& b) { b.decStatus = VELTA_STATUS_STOPPED; });
        RunOnLibraryThread([] { Velta().board.decEvent(2, VELTA_EVENT_END); });
        PumpEvents(100);
    }
};

TEST_F(PlaybackControl, PlayFromCaptureOpensTheFilePlaysAndReturnsAtTheEnd)
{
    frame->OnCommand(1103);
    EXPECT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
    EXPECT_EQ(Velta().Calls({"ENC_Terminate", "DEC_Initialize", "DEC_Set_Decode", "DEC_Set_Movie", "DEC_Play"}),
              (Calls{"ENC_Terminate(1)", "DEC_Initialize(2)", "DEC_Set_Decode_Parameter(2)",
                     "DEC_Set_Movie_File_Ex(2,\"" + m_clip.toStdString() + "\")", "DEC_Play(2)"}));
    EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing);
    EXPECT_EQ(Peer(frame).m_nDuration, 10000u);

    DecoderEnds();
    PumpEvents(100);
    EXPECT_FALSE(IsPlaybackMode(Peer(frame).m_nMode)); // back in capture mode by itself
    EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Stopped);
}

TEST_F(PlaybackControl, RepeatStartsAgainWithoutRescaling)
{
    Peer(frame).m_bRepeat = true;
    frame->OnCommand(1103);
    Velta().ClearCalls();
    Peer(frame).m_nPosition = 7000;
    DecoderEnds();
    EXPECT_EQ(Velta().Calls({"DEC_Play"}), (Calls{"DEC_Play(2)"}));
    EXPECT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
    EXPECT_EQ(Peer(frame).m_nPosition, 0u);
    EXPECT_FALSE(Peer(frame).m_bRepeatRestart);
}

TEST_F(PlaybackControl, StopEndsPlaybackOnlyAfterTheDecoderReports)
{
    frame->OnCommand(1103);
    frame->OnCommand(1105);
    EXPECT_EQ(Velta().Calls({"DEC_Stop"}), (Calls{"DEC_Stop(2)"}));
    EXPECT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
    DecoderEnds();
    PumpEvents(100);
    EXPECT_FALSE(IsPlaybackMode(Peer(frame).m_nMode));
}

// A Stop that meets the decoder's end report before the UI thread has handled
// it ends playback twice; the program must still return to capture mode once,
// with the encoder open and no failure.
TEST_F(PlaybackControl, StopMeetingTheEndOfPlaybackReturnsToCaptureOnce)
{
    struct Case {
        const char* name;
        bool bStopFirst; // a Stop already asked the decoder to stop (a double click)
    };
    for (const Case& c : {Case{"double click on Stop", true}, Case{"Stop as the file ends", false}}) {
        SCOPED_TRACE(c.name);
        frame->OnCommand(1103);
        ASSERT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing);
        if (c.bStopFirst)
            frame->OnCommand(1105);
        Velta().ClearCalls();
        Velta().With([](FakeVelta::Board& b) { b.decStatus = VELTA_STATUS_STOPPED; });
        std::thread([] { Velta().board.decEvent(2, VELTA_EVENT_END); }).join();
        frame->OnCommand(1105); // the report is still queued
        PumpEvents(200);
        EXPECT_FALSE(IsPlaybackMode(Peer(frame).m_nMode));
        EXPECT_TRUE(Peer(frame).m_bEncoderOpen);
        // Entered once: the encoder is initialised and configured once.
        EXPECT_EQ(Velta().Calls({"ENC_Initialize"}), (Calls{"ENC_Initialize(1)"}));
        EXPECT_EQ(Velta().Calls({"ENC_Set_Record_Time"}).size(), 1u);
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(PlaybackControl, PausePlayResumesAndSeekWhilePausedStaysPaused)
{
    frame->OnCommand(1103);
    frame->OnCommand(1104);
    EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Paused);
    EXPECT_EQ(Velta().Calls({"DEC_Pause"}), (Calls{"DEC_Pause(2)"}));
    frame->Play(false);
    EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing);
    EXPECT_EQ(Velta().Calls({"DEC_Resume"}), (Calls{"DEC_Resume(2)"}));

    frame->OnCommand(1104); // paused again
    Velta().ClearCalls();
    Peer(frame).m_bSeeking = true;
    Peer(frame).m_nPosition = 4321;
    frame->SeekTo(true); // the slider released while paused
    EXPECT_EQ(Peer(frame).m_nAfterStop.load(), AfterStop::SeekAndPause);
    DecoderEnds();
    EXPECT_EQ(Velta().Calls({"DEC_Stop", "DEC_Get_Type_Ex", "DEC_Seek", "DEC_Play"}),
              (Calls{"DEC_Stop(2)", "DEC_Get_Type_Ex(2)", "DEC_Seek(2,4321)"}));
    EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Paused);
    EXPECT_FALSE(Peer(frame).m_bSeeking);
    EXPECT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
}

TEST_F(PlaybackControl, SeekWhilePlayingPlaysOnFromThePosition)
{
    frame->OnCommand(1103);
    Velta().ClearCalls();
    Peer(frame).m_bSeeking = true; // the slider is being dragged
    Peer(frame).m_nPosition = 2500;
    frame->SeekTo(false);
    DecoderEnds();
    EXPECT_EQ(Velta().Calls({"DEC_Play_From"}), (Calls{"DEC_Play_From(2,2500)"}));
    EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing);
}

TEST_F(PlaybackControl, TimerFollowsTheDecoderUnlessTheUserDrags)
{
    frame->OnCommand(1103);
    Velta().With([](FakeVelta::Board& b) { b.decTime = 1.25; });
    PumpEvents(300);
    EXPECT_EQ(Peer(frame).m_nPosition, 1250u);
    Peer(frame).m_bSeeking = true;
    Peer(frame).m_nPosition = 9000;
    Velta().With([](FakeVelta::Board& b) { b.decTime = 2.0; });
    PumpEvents(300);
    EXPECT_EQ(Peer(frame).m_nPlayTime, 2000);
    EXPECT_EQ(Peer(frame).m_nPosition, 9000u);
}

TEST_F(PlaybackControl, OpeningAPalFileSwitchesTheDecoderToPal)
{
    Velta().board.fileInfo.nTvStandard = 3;
    frame->OnCommand(1103);
    EXPECT_EQ(Velta().board.decVideo.nTvSystem, 1);
    Velta().board.fileInfo.nTvStandard = 7; // neither: left alone
    frame->PlaybackPanel().OpenFile(File(QStringLiteral("b.m2p")));
    EXPECT_EQ(Velta().board.decVideo.nTvSystem, 1);
}

TEST_F(PlaybackControl, UnsupportedFileIsReportedAndForgotten)
{
    frame->OnCommand(1103);
    Velta().Script("DEC_Set_Movie_File_Ex", {VELTA_ERROR_INVALID_FORMAT});
    const QString text = File(QStringLiteral("notes.txt"));
    EXPECT_FALSE(frame->PlaybackPanel().OpenFile(text));
    EXPECT_EQ(Messages().back(),
              (text + QStringLiteral("\n\nThis file is not an MPEG file, or the file format is not supported."))
                  .toStdString());
    EXPECT_TRUE(frame->PlaybackPanel().m_strFile.isEmpty());
}

TEST_F(PlaybackControl, DroppedFilesFollowTheModeRules)
{
    // Capture mode while recording: refused with a message.
    Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_RUNNING; });
    frame->OnDropFile(m_clip);
    EXPECT_EQ(Messages(), (Calls{"Cannot add files during capture."}));
    EXPECT_FALSE(IsPlaybackMode(Peer(frame).m_nMode));
    Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_IDLE; });

    // Capture mode: plays the file.
    frame->OnDropFile(m_clip);
    EXPECT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
    EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing);

    // The same file again: nothing (another spelling is another file).
    Velta().ClearCalls();
    frame->OnDropFile(m_clip);
    EXPECT_TRUE(Velta().Calls({"DEC_Stop", "DEC_Set_Movie"}).empty());

    // Another file while playing: stop, then open and play it.
    const QString other = File(QStringLiteral("other.mpg"));
    frame->OnDropFile(other);
    EXPECT_EQ(Velta().Calls({"DEC_Stop"}), (Calls{"DEC_Stop(2)"}));
    DecoderEnds();
    EXPECT_EQ(frame->PlaybackPanel().m_strFile, other);
    EXPECT_EQ(Peer(frame).m_strCurrentFile, other);
    EXPECT_EQ(Velta().Calls({"DEC_Play"}), (Calls{"DEC_Play(2)"}));
}

// How long it is: the display shows the file's length below the elapsed
// time, and the slider's tip both, as the display rounds them.
TEST_F(PlaybackControl, ElapsedAndTotalTimeOnTheDisplayAndTheSliderTip)
{
    const QString sliderText = QStringLiteral("Move slider to select the position in the file to start playback.");
    EXPECT_EQ(frame->SkinToolTipText(IDC_POSITION_SLIDER), sliderText) << "capture mode: the text alone";

    Velta().board.playbackMs = 3723400; // 1:02:03.4
    frame->OnCommand(1103);
    Velta().With([](FakeVelta::Board& b) { b.decTime = 83.6; });
    frame->OnPlaybackTimer();
    EXPECT_EQ(frame->SkinToolTipText(IDC_POSITION_SLIDER), sliderText + QStringLiteral("\n00:01:24 / 01:02:03"));

    // The total in seven cells of the small clock digits: 1:02:03.
    QImage expected(56, 11, QImage::Format_RGB32);
    {
        QPainter dc(&expected);
        const int cells[7] = {8, 80, 0, 16, 80, 0, 24};
        for (int i = 0; i < 7; ++i)
            SkinBitmap().DrawCell(IDB_DECK_TIMECODE_DIGITS, dc, 8 * i, 0, 8, 11, cells[i], 0);
    }
    QImage shown;
    {
        auto lock = frame->LockBackBuffer();
        shown = frame->BackBuffer().copy(237 + 158, 27 + frame->LowerSkinOffset() + 34, 56, 11);
    }
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), expected);

    DecoderEnds();
    PumpEvents(100);
    EXPECT_EQ(frame->SkinToolTipText(IDC_POSITION_SLIDER), sliderText) << "back in capture mode";
}

namespace {

// Answers the next file dialog the program runs: what it showed, then how the
// person answered (a path to open, or empty to cancel).
struct FileDialogSeen {
    QString directory;
    QString filter;
    QString lastFilter;
};

void AnswerNextFileDialog(FileDialogSeen* pSeen, const QString& pick)
{
    // Tried until the dialog has gone.
    auto* poll = new QTimer;
    auto seen = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, pSeen, pick, seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (*seen)
                poll->deleteLater();
            return;
        }
        if (!*seen) {
            pSeen->directory = QDir(dialog->directory()).canonicalPath();
            pSeen->filter = dialog->selectedNameFilter();
            pSeen->lastFilter = dialog->nameFilters().constLast();
            *seen = true;
        }
        if (pick.isEmpty()) {
            dialog->reject();
            return;
        }
        // As typed: selectFile leaves a focused name field alone.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(pick);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    poll->start(20);
}

} // namespace

// Nothing to play (no playback file, or one that was refused): the file
// dialog starts where recordings are made and shows every file; cancelling
// it returns to a working capture mode, and a file picked there is played
// above the strip, not over it.
TEST_F(PlaybackControl, PlayWithoutAFileOffersTheVideosFolderAndNeverLeavesADeadEnd)
{
    for (const bool bPick : {false, true}) {
        SCOPED_TRACE(bPick ? "a file picked" : "cancelled");
        frame->PlaybackPanel().m_strFile.clear();
        frame->PlaybackPanel().SavePlaybackSettings();
        FileDialogSeen seen;
        AnswerNextFileDialog(&seen, bPick ? m_clip : QString());
        frame->OnCommand(ID_PLAY);
        PumpEvents(100);

        EXPECT_EQ(seen.directory, QDir(m_media.path()).canonicalPath());
        EXPECT_TRUE(seen.filter.startsWith(QStringLiteral("All Files"))) << seen.filter.toStdString();
        EXPECT_EQ(seen.filter, seen.lastFilter);
        if (!bPick) {
            EXPECT_FALSE(IsPlaybackMode(Peer(frame).m_nMode));
            EXPECT_TRUE(frame->SkinControl(ID_PLAY)->isEnabled());
            EXPECT_TRUE(frame->SkinControl(ID_RECORD)->isEnabled());
            ASSERT_NE(Peer(frame).m_pVideoWnd, nullptr) << "the live picture is back";
            EXPECT_TRUE(Peer(frame).m_bVideoShown);
            continue;
        }
        EXPECT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
        EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing);
        ASSERT_NE(Peer(frame).m_pVideoWnd, nullptr);
        // The integrated picture sits in the video area; the strip below it.
        EXPECT_EQ(frame->height(), 616);
        EXPECT_EQ(frame->LowerSkinOffset(), 486);
        for (const int nId : {ID_POWER, ID_PLAY, ID_STOP, ID_RECORD})
            EXPECT_FALSE(Peer(frame).m_pVideoWnd->geometry().intersects(frame->SkinControl(nId)->geometry())) << nId;
        frame->OnCommand(ID_STOP);
        DecoderEnds();
    }
}

// A relative current file (the default "capture.m2p") names a file in the
// videos folder, where recordings go, wherever the program was started.
TEST_F(PlaybackControl, PlayFindsARelativeCurrentFileInTheVideosFolder)
{
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("clip.m2p"))) << "the working directory must not hold it";
    Peer(frame).m_strCurrentFile = QStringLiteral("clip.m2p");
    int nDialogs = 0;
    QTimer refuse;
    QObject::connect(&refuse, &QTimer::timeout, [&nDialogs] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ++nDialogs;
            dialog->reject();
        }
    });
    refuse.start(20);
    frame->OnCommand(ID_PLAY);
    PumpEvents(100);
    EXPECT_EQ(nDialogs, 0) << "no file dialog for a file that is there";
    EXPECT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
    EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing);
}

// The wait cursor covers reading the file, not the user reading the sheet.
TEST_F(PlaybackControl, FileInformationSheetIsReadWithTheNormalCursor)
{
    frame->OnCommand(ID_PLAY);
    ASSERT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
    bool bSheetSeen = false;
    std::optional<Qt::CursorShape> cursorOverSheet;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* sheet = qobject_cast<CSheetInfo*>(QApplication::activeModalWidget());
        if (!sheet || bSheetSeen)
            return;
        bSheetSeen = true;
        if (const QCursor* cursor = QGuiApplication::overrideCursor())
            cursorOverSheet = cursor->shape();
        sheet->done(0);
    });
    poll.start(20);
    frame->OnCommand(ID_OPTIONS);
    ASSERT_TRUE(bSheetSeen);
    EXPECT_FALSE(cursorOverSheet.has_value()) << "cursor shape " << *cursorOverSheet;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
