// Files dropped on the main window and files handed over by a later start:
// one table of situations, each run through both doors (a real drop event
// and the hand-off), which must behave alike.
#include "PlaybackTestFixture.h"

#include "MainFramePeer.h"
#include "mainframe/MainFrame.h"
#include "playback/PlaybackPanel.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using Calls = std::vector<std::string>;

namespace {

// Where the program stands when a file arrives: live capture, recording, playing the clip, or
// playback mode with nothing running. Begin sets each one up.
enum class Start { Capture, Recording, Playing, PlaybackStopped };
// Which file is delivered. PathOf turns each kind into a path and, for NotPlayable, scripts the
// decoder to reject it.
enum class Dropped { Other, Same, SameOtherCase, NotPlayable };
// The two ways a file reaches the frame: a drag-enter and drop event pair, or a direct OnHandOff
// call.
enum class Door { Drop, HandOff };

struct DropCase {
    const char* name;
    Start start;
    Dropped dropped;
    // Expected right after the drop.
    const char* message;     // nullptr: no box
    bool bPlaybackMode;      // the mode afterwards
    AfterStop nAfterStop;    // follow-up left for the stop report
    bool bStopped;           // DEC_Stop was called
    bool bOpenedNow;         // DEC_Set_Movie_File_Ex with the dropped file at once
    bool bPlaysDroppedAtEnd; // after the stop report (if any) the dropped file plays
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

// Ending of the warning for a file the decoder rejects; the expected text is the file's path
// followed by this.
const char* const kUnsupported = "\n\nThis file is not an MPEG file, or the file format is not supported.";

// Eight situations, each run once per door, which makes sixteen tests.
const DropCase kCases[] = {
    {"RecordingRefuses", Start::Recording, Dropped::Other, "Cannot add files during capture.", false, AfterStop::None,
     false, false, false},
    {"CaptureSwitchesAndPlays", Start::Capture, Dropped::Other, nullptr, true, AfterStop::None, false, true, true},
    // Refused before the live picture is given up: no dead playback mode.
    {"NotPlayableInCaptureKeepsCapture", Start::Capture, Dropped::NotPlayable, "*unsupported*", false, AfterStop::None,
     false, false, false},
    {"SameFileWhilePlayingIsIgnored", Start::Playing, Dropped::Same, nullptr, true, AfterStop::None, false, false,
     false},
    // Paths compare exactly: another spelling is another file.
    {"OtherCaseIsAnotherFile", Start::Playing, Dropped::SameOtherCase, nullptr, true, AfterStop::PlayPendingFile, true,
     false, true},
    {"OtherFileWhilePlayingStopsThenPlaysIt", Start::Playing, Dropped::Other, nullptr, true, AfterStop::PlayPendingFile,
     true, false, true},
    {"NotPlayableWhilePlayingWarnsAndKeepsPlaying", Start::Playing, Dropped::NotPlayable, "*unsupported*", true,
     AfterStop::None, false, false, false},
    {"OtherFileWhileStoppedOpensIt", Start::PlaybackStopped, Dropped::Other, nullptr, true, AfterStop::None, false,
     true, false},
};

class DropFixture : public PlaybackTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        // Every message box is recorded with its icon and answered Ok at once, so no box waits for
        // a click and the test can check what was shown.
        SetMessageBoxHook([this](const QString& text, QMessageBox::Icon icon, QMessageBox::StandardButtons) {
            m_boxes.emplace_back(text.toStdString(), icon);
            return QMessageBox::Ok;
        });
        PrepareClip();
        m_other = File(QStringLiteral("other.mpg"));
        Velta().Ignore("ENC_Get_Status");
        // The frame starts with the clip as its current file, which the Same case and the checks
        // for an untaken file compare against.
        CreateFrameWithClip();
        frame->setAcceptDrops(true); // as the application shows it
    }
    void Begin(Start start)
    {
        switch (start) {
        case Start::Capture:
            break;
        case Start::Recording:
            // Recording is simulated only by the encoder status reading running.
            Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_RUNNING; });
            break;
        case Start::Playing:
            // The command must leave the frame Playing, as checked here. The decoder status is
            // then set running so the later delivery finds it busy.
            frame->OnCommand(1103);
            ASSERT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing);
            Velta().With([](FakeVelta::Board& b) { b.decStatus = VELTA_STATUS_RUNNING; });
            break;
        case Start::PlaybackStopped:
            // Playback mode is switched on with nothing opened or played, keeping the other mode
            // bits.
            ASSERT_TRUE(frame->SwitchMode(Peer(frame).m_nMode | ModePlayback));
            break;
        }
        // Calls and boxes from the setup are cleared so the checks see only what the delivery
        // causes.
        Velta().ClearCalls();
        m_boxes.clear();
    }
    QString PathOf(Dropped dropped)
    {
        switch (dropped) {
        case Dropped::Other:
            return m_other;
        case Dropped::Same:
            return m_clip;
        // The copy named CLIP.M2P is an existing file whose path differs from the clip's only in
        // case.
        case Dropped::SameOtherCase: {
            const QString upper = m_media.filePath(QStringLiteral("CLIP.M2P"));
            QFile::copy(m_clip, upper);
            return upper;
        }
        case Dropped::NotPlayable:
            // The decoder's file-type query is scripted to fail with an invalid format, which
            // makes the delivered file unplayable.
            Velta().Script("DEC_Get_File_Type", {VELTA_ERROR_INVALID_FORMAT});
            return File(QStringLiteral("notes.txt"));
        }
        // Every enumerator returns above; this return only gives the function a value for any
        // other input.
        return {};
    }
    void Deliver(Door door, const QString& path)
    {
        // The hand-off goes straight to OnHandOff, with no event.
        if (door == Door::HandOff) {
            frame->OnHandOff(path);
            return;
        }
        // As a drag arrives: the window accepts it before the drop is sent.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The drag-enter must be accepted first, as a real window sees it before any drop.
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.get(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        // The drop is answered at once and the file opened later, so pending events are pumped
        // before anything is checked.
        PumpEvents(50); // the drop is answered first, the file opened after
    }
    void DecoderEnds()
    {
        // Simulates the decoder finishing. The status is set to stopped, then an END event is
        // raised from the library thread, and events are pumped so the frame's reaction runs.
        Velta().With([](FakeVelta::Board& b) { b.decStatus = VELTA_STATUS_STOPPED; });
        RunOnLibraryThread([] { Velta().board.decEvent(2, VELTA_EVENT_END); });
        PumpEvents(100);
    }
    std::string MovieCall(const QString& path) const
    {
        // Expected log line for opening path on the decoder, tagged 2.
        return "DEC_Set_Movie_File_Ex(2,\"" + path.toStdString() + "\")";
    }

    QString m_other;
    std::vector<std::pair<std::string, QMessageBox::Icon>> m_boxes;
};

// Each parameter is a case paired with a door.
class DropHandOff : public DropFixture, public ::testing::WithParamInterface<std::tuple<DropCase, Door>> {};

TEST_P(DropHandOff, FollowsTheModeRules)
{
    const auto& [c, door] = GetParam();
    Begin(c.start);
    const QString path = PathOf(c.dropped);
    Deliver(door, path);

    if (!c.message) {
        // The streamed message is built only when the expectation fails, that is when a box was
        // recorded, so front() has an entry to read.
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().first;
    } else {
        ASSERT_EQ(m_boxes.size(), 1u);
        // "*unsupported*" marks the rejected-file warning, whose text starts with the delivered
        // path.
        const std::string expected =
            std::string(c.message) == "*unsupported*" ? path.toStdString() + kUnsupported : c.message;
        EXPECT_EQ(m_boxes[0].first, expected);
        EXPECT_EQ(m_boxes[0].second, QMessageBox::Warning);
    }
    EXPECT_EQ(IsPlaybackMode(Peer(frame).m_nMode), c.bPlaybackMode);
    // A refusal in capture must come before capture is torn down: the encoder is not terminated
    // and the decoder is not initialized.
    if (c.start == Start::Capture && !c.bPlaybackMode)
        EXPECT_TRUE(Velta().Calls({"ENC_Terminate", "DEC_Initialize"}).empty()) << "the live picture stays";
    EXPECT_EQ(Peer(frame).m_nAfterStop.load(), c.nAfterStop);
    EXPECT_EQ(!Velta().Calls({"DEC_Stop"}).empty(), c.bStopped);
    const Calls opened = Velta().Calls({"DEC_Set_Movie"});
    // Only the last open counts, so an earlier open of the clip does not pass for opening the
    // dropped file.
    EXPECT_EQ(!opened.empty() && opened.back() == MovieCall(path), c.bOpenedNow);
    if (c.nAfterStop == AfterStop::PlayPendingFile)
        EXPECT_EQ(Peer(frame).m_strPendingFile, path);

    // What the program now holds as its file.
    const bool bTaken = c.bOpenedNow || c.nAfterStop == AfterStop::PlayPendingFile;
    // The frame and the playback panel must agree on the file. It is the dropped one once it is
    // opened or waiting for the stop, and otherwise still the clip.
    EXPECT_EQ(Peer(frame).m_strCurrentFile, bTaken ? path : m_clip);
    EXPECT_EQ(frame->PlaybackPanel().m_strFile, bTaken ? path : m_clip);

    // Only cases that stopped the decoder wait for its end. The log is cleared so the open and
    // play checked below come from the stop report.
    if (c.bStopped) {
        Velta().ClearCalls();
        DecoderEnds();
    }
    const Calls played = Velta().Calls({"DEC_Set_Movie", "DEC_Play"});
    if (c.bPlaysDroppedAtEnd) {
        // After a stop, the pending file is opened and then played. Without a stop, the open was
        // already checked above.
        if (c.bStopped)
            EXPECT_EQ(played, (Calls{MovieCall(path), "DEC_Play(2)"}));
        EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing);
        EXPECT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<DropCase, Door>>& info)
{
    // Joins the case name and the door, as in OtherCaseIsAnotherFile_Drop, so each of the sixteen
    // tests has its own name.
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Door::Drop ? "_Drop" : "_HandOff");
}

// Combine pairs every case with both doors.
INSTANTIATE_TEST_SUITE_P(Situations, DropHandOff,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(Door::Drop, Door::HandOff)),
                         CaseName);

TEST_F(DropFixture, HandOffIsIgnoredWhileAModalDialogIsOpen)
{
    // A modal child dialog is open when the hand-off arrives.
    QDialog dialog(frame.get());
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    Velta().ClearCalls();

    frame->OnHandOff(m_other);
    PumpEvents(50);
    EXPECT_FALSE(IsPlaybackMode(Peer(frame).m_nMode));
    // The hand-off must neither touch the decoder nor terminate capture while the dialog is up.
    EXPECT_TRUE(Velta().Calls({"DEC_", "ENC_Terminate"}).empty());
    EXPECT_EQ(Peer(frame).m_strCurrentFile, m_clip);

    // Once it is closed, the next hand-off is taken.
    dialog.close();
    // With the dialog closed, the hand-off switches to playback and opens the file right away,
    // which is checked without pumping events.
    frame->OnHandOff(m_other);
    EXPECT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
    EXPECT_EQ(frame->PlaybackPanel().m_strFile, m_other);
}

TEST_F(DropFixture, OnlyTheFirstLocalFileOfADropCounts)
{
    // expected is the file FirstDroppedFile must pick; empty means the frame must refuse the drag.
    struct Offer {
        const char* name;
        QList<QUrl> urls;
        bool bText;
        QString expected; // empty: the drag is refused
    };
    // Only the first URL is looked at, so a web address first hides the local file behind it.
    // Plain text is not taken, even when it holds a path.
    const QList<Offer> offers = {
        {"first of several", {QUrl::fromLocalFile(m_other), QUrl::fromLocalFile(m_clip)}, false, m_other},
        {"a web address first",
         {QUrl(QStringLiteral("https://example.org/a.mpg")), QUrl::fromLocalFile(m_other)},
         false,
         {}},
        {"text only", {}, true, {}},
        {"nothing", {}, false, {}},
    };
    for (const Offer& offer : offers) {
        SCOPED_TRACE(offer.name);
        QMimeData data;
        if (!offer.urls.isEmpty())
            data.setUrls(offer.urls);
        if (offer.bText)
            data.setText(m_other);
        EXPECT_EQ(CMainFrame::FirstDroppedFile(&data), offer.expected);

        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The event starts refused, so only the frame's handler can accept it.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(frame.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), !offer.expected.isEmpty());
    }
}

} // namespace
