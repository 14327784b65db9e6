/*
 * Tests the main frame's capture commands on a frame the fixture provides: the encoder calls and
 * the watch thread, the replace prompt for an existing file and its answers, the file dialog that
 * renames the capture files, failed starts, batch capture, and the messages and tool tip that name
 * the recorded files. Command 1107 starts a recording and 1105 stops one, as the recorded calls
 * show. Answers to modal dialogs are queued beforehand with AnswerWith or a timer, because the
 * command blocks in the dialog until it closes. Board errors and events are raised through
 * RunOnLibraryThread, off the GUI thread, and PumpEvents lets the frame handle them.
 */
#include "CaptureFrameFixture.h"

#include "MainFramePeer.h"
#include "capture/CapturePanel.h"
#include "mainframe/MainFrame.h"
#include "playback/PlaybackPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

using Calls = std::vector<std::string>;

class CaptureControl : public CaptureFrameFixture {
protected:
    // Creates an empty file in the videos folder, or truncates one already there. QFile closes it
    // when it goes out of scope, and the path is returned so tests can expect it.
    QString Existing(const QString& name)
    {
        const QString path = QDir(m_videos.path()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }
    // Answers the next file dialog: types a name and picks a filter, or cancels.
    static void AnswerFileDialog(const QString& name, int filterIndex)
    {
        // The 100 ms timer fires inside the dialog's modal loop, where the dialog is the active
        // modal widget. An empty name cancels the dialog instead of answering it.
        QTimer::singleShot(100, [name, filterIndex] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            // An index out of range makes value() return an empty filter string.
            dialog->selectNameFilter(dialog->nameFilters().value(filterIndex));
            dialog->selectFile(name);
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(QFileInfo(name).fileName());
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
};

TEST_F(CaptureControl, RecordStartsTheEncoderAndTheWatchThread)
{
    // With the default mode 16, the recording is requested as ENC_Record_Movie(1,16) after
    // ENC_Init_Movie.
    frame->OnCommand(1107);
    EXPECT_EQ(Velta().Calls({"ENC_Init_Movie", "ENC_Record_Movie"}),
              (Calls{"ENC_Init_Movie(1)", "ENC_Record_Movie(1,16)"}));
    EXPECT_TRUE(Peer(frame).m_bRecording);
    EXPECT_TRUE(frame->HasWatchThread());

    // Stop: the encoder is told and the watch thread joined once it sees the end.
    Velta().SetRule("ENC_Stop", [](const std::vector<long long>&) {
        FakeVelta::Instance().board.encStatus = VELTA_STATUS_IDLE;
        return 0;
    });
    frame->OnCommand(1105);
    EXPECT_EQ(Velta().Calls({"ENC_Stop"}), (Calls{"ENC_Stop(1)"}));
    EXPECT_FALSE(frame->HasWatchThread());
}

TEST_F(CaptureControl, ExistingFileAsksAndCancelRecordsNothing)
{
    const QString existing = Existing(QStringLiteral("capture.m2p"));
    // Cancel on the replace prompt ends the command. The prompt's text is recorded, but no
    // recording starts.
    AnswerWith(QMessageBox::Cancel);
    frame->OnCommand(1107);
    EXPECT_EQ(Messages(),
              (Calls{(existing + QStringLiteral(" already exists.\nDo you want to replace it?")).toStdString()}));
    EXPECT_TRUE(Velta().Calls({"ENC_Record_Movie"}).empty());

    // Yes replaces the file and records exactly once.
    AnswerWith(QMessageBox::Yes);
    frame->OnCommand(1107);
    EXPECT_EQ(Velta().Calls({"ENC_Record_Movie"}).size(), 1u);
}

TEST_F(CaptureControl, NoOpensFileSettingsAndCancelKeepsTheExistingName)
{
    const QString existing = Existing(QStringLiteral("capture.m2p"));
    Peer(frame).m_strCurrentFile = QStringLiteral("other.m2p");
    // No leads to the file dialog, and the empty name cancels it. The current file still ends up
    // as the existing capture path, not "other.m2p", and nothing is recorded.
    AnswerWith(QMessageBox::No);
    AnswerFileDialog(QString(), 0);
    frame->OnCommand(1107);
    EXPECT_TRUE(Velta().Calls({"ENC_Record_Movie"}).empty());
    EXPECT_EQ(Peer(frame).m_strCurrentFile, existing);
}

TEST_F(CaptureControl, FileSettingsAddsTheFilterExtensionAndRenamesTheCaptureFiles)
{
    const QString base = QDir(m_videos.path()).filePath(QStringLiteral("tape one"));
    // The last filter entry is "Program Stream File (*.m2p)".
    AnswerFileDialog(base, 6 - (CMainFrame::WaveOutputAvailable() ? 0 : 1));
    // The typed name has no extension, so the chosen filter's .m2p is appended. The playback panel
    // and all three capture files follow the new base.
    ASSERT_TRUE(frame->ChooseCaptureFile());
    EXPECT_EQ(Peer(frame).m_strCurrentFile, base + QStringLiteral(".m2p"));
    EXPECT_EQ(frame->PlaybackPanel().m_strFile, base + QStringLiteral(".m2p"));
    const std::string b = base.toStdString();
    EXPECT_EQ(Velta().Calls({"ENC_Set_Movie_File"}),
              (Calls{"ENC_Set_Movie_File(1,1,\"" + b + ".m2a\")", "ENC_Set_Movie_File(1,2,\"" + b + ".m2v\")",
                     "ENC_Set_Movie_File(1,16,\"" + b + ".m2p\")"}));
}

TEST_F(CaptureControl, FailedStartSaysSoAndReturnsToIdle)
{
    // The encoder refuses to start, so the frame must show the message and keep neither the
    // recording flag nor a watch thread.
    Velta().Script("ENC_Record_Movie", {VELTA_ERROR_NO_VIDEO_SOURCE});
    frame->OnCommand(1107);
    EXPECT_EQ(Messages(), (Calls{"Cannot start capture."}));
    EXPECT_FALSE(Peer(frame).m_bRecording);
    EXPECT_FALSE(frame->HasWatchThread());
}

TEST_F(CaptureControl, BatchCaptureNeverChecksForExistingFiles)
{
    Existing(QStringLiteral("capture.m2p"));
    // In batch mode Record skips the existing-file check, so no prompt is recorded even though
    // capture.m2p exists.
    Peer(frame).m_bBatchCapture = true;
    // Record opens the Batch Capture dialog instead; it is closed at once.
    QTimer::singleShot(100, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    frame->OnCommand(1107);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Velta().Calls({"ENC_Record_Movie"}).empty());
}

TEST_F(CaptureControl, BatchEntryPointsFromAnotherThread)
{
    // The batch entry points are called from the library thread, and they must still start a
    // silent capture with its watch thread.
    RunOnLibraryThread([this] { frame->BeginBatchRecord(); });
    EXPECT_TRUE(Peer(frame).m_bCaptureSilent);
    EXPECT_TRUE(frame->HasWatchThread());
    Velta().SetRule("ENC_Stop", [](const std::vector<long long>&) {
        FakeVelta::Instance().board.encStatus = VELTA_STATUS_IDLE;
        return 0;
    });
    RunOnLibraryThread([this] { frame->EndBatchRecord(); });
    // A zero timeout passes only if the done event was already signalled when EndBatchRecord
    // returned.
    EXPECT_TRUE(Peer(frame).m_evCaptureDone.Wait(std::chrono::milliseconds(0)));
    EXPECT_FALSE(frame->HasWatchThread());
}

// Where the recording goes: the display's tool tip while it runs, and the
// second line of the disk-full and the result message (the text the user
// knows stays the first line).
TEST_F(CaptureControl, MessagesAndTheDisplayNameTheRecordedFiles)
{
    const struct {
        int nCaptureMode;
        const char* files; // {S} stream, {V} video, {A} audio file
    } cases[] = {{16, "{S}"}, {3, "{V}\n{A}"}, {1, "{A}"}};
    for (const auto& c : cases) {
        CCapturePanel& panel = frame->CapturePanel();
        panel.m_nCaptureMode = c.nCaptureMode;
        const QString files = QString::fromUtf8(c.files)
                                  .replace(QStringLiteral("{S}"), panel.m_strStreamFile)
                                  .replace(QStringLiteral("{V}"), panel.m_strVideoFile)
                                  .replace(QStringLiteral("{A}"), panel.m_strAudioFile);
        // The path must be absolute, so the messages show it in full.
        ASSERT_TRUE(QFileInfo(panel.m_strStreamFile).isAbsolute());
        // Only the messages of the current case are compared, starting from this count.
        const size_t before = Messages().size();

        frame->OnCommand(1107);
        ASSERT_TRUE(Peer(frame).m_bRecording) << c.nCaptureMode;
        EXPECT_EQ(panel.toolTip(), files);
        // As the board does: the figures of the cut files, then the error.
        Velta().With([](FakeVelta::Board& b) {
            b.encStatus = VELTA_STATUS_IDLE;
            b.encTime = 2.0;
            b.frameCount = 60;
        });
        // The error is raised before the END event, in the order the board reports them.
        RunOnLibraryThread([] { Velta().board.encError(1, VELTA_ERROR_DISK_FULL); });
        RunOnLibraryThread([] { Velta().board.encEvent(1, VELTA_EVENT_END); });
        PumpEvents();
        // Audio-only capture reports no frame figures; 60 frames in 2.00 seconds give 30.00 fps.
        const QString result = c.nCaptureMode == 1 ? QStringLiteral("Captured 2.00 sec.")
                                                   : QStringLiteral("Captured 2.00 sec. 60 frames (30.00 fps).");
        const Calls shown = Messages();
        EXPECT_EQ(
            Calls(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end()),
            (Calls{(QStringLiteral("Not enough disk space.\n") + files).toStdString(),
                   (QStringLiteral("Finished capture.\n") + files + QStringLiteral("\n\n") + result).toStdString()}));
        EXPECT_TRUE(panel.toolTip().isEmpty()) << "no recording, no tool tip";
    }
}

// A disk that filled before the first GOP: the board kept nothing and left
// the names as they were, so no message names a file as the recording and
// the current file stays what it was.
TEST_F(CaptureControl, ADiskFullThatKeptNothingNamesNoFile)
{
    const QString earlier = Existing(QStringLiteral("earlier.m2p"));
    Peer(frame).m_strCurrentFile = earlier;
    CCapturePanel& panel = frame->CapturePanel();
    panel.m_nCaptureMode = VELTA_CAPTURE_SYSTEM;
    const size_t before = Messages().size();

    frame->OnCommand(1107);
    ASSERT_TRUE(Peer(frame).m_bRecording);
    // Zero time and zero frames mean the board kept nothing.
    Velta().With([](FakeVelta::Board& b) {
        b.encStatus = VELTA_STATUS_IDLE;
        b.encTime = 0.0;
        b.frameCount = 0;
    });
    RunOnLibraryThread([] { Velta().board.encError(1, VELTA_ERROR_DISK_FULL); });
    RunOnLibraryThread([] { Velta().board.encEvent(1, VELTA_EVENT_END); });
    PumpEvents();
    const Calls shown = Messages();
    // Instead of file names, the disk-full message explains that nothing was kept, and the result
    // line names no file.
    EXPECT_EQ(Calls(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end()),
              (Calls{"Not enough disk space.\nNothing was recorded: the disk filled up within the first half second. "
                     "Files of the same name are as they were.",
                     "Finished capture.\n\nCaptured 0.00 sec. 0 frames (0.00 fps)."}));
    // The current file is not switched to the capture file when nothing was recorded.
    EXPECT_EQ(Peer(frame).m_strCurrentFile, earlier);
}

// The File dialog shows the folder as it is now, not as it was when the
// dialog was first shown: a recording that grew is listed with its size.
TEST_F(CaptureControl, FileSettingsListsTheFolderAsItIsNow)
{
    const QString take = Existing(QStringLiteral("take.m2p"));
    Peer(frame).m_strCurrentFile = take;
    // Opens the file dialog, waits up to 3000 ms for its model to list the file at its size on
    // disk, reads that size and cancels the dialog.
    const auto listedSize = [&] {
        qint64 size = -1;
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* model = dialog->findChild<QFileSystemModel*>();
            ASSERT_NE(model, nullptr);
            const qint64 onDisk = QFileInfo(take).size();
            // QFileSystemModel fills in sizes asynchronously, so the size is polled until it
            // matches the file on disk or the wait ends.
            PumpUntil([&] { return model->size(model->index(take)) == onDisk; }, 3000);
            size = model->size(model->index(take));
            dialog->reject();
        });
        frame->ChooseCaptureFile();
        return size;
    };
    EXPECT_EQ(listedSize(), 0);
    {
        QFile file(take);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // 1736 bytes are appended between the two showings, so the second dialog must list the new
        // size and not one cached from the first.
        file.write(QByteArray(1736, 'x'));
    }
    EXPECT_EQ(listedSize(), 1736);
}

// The filter preselected is the type the next recording writes, which the
// encoder's settings decide, not the extension the current file has.
TEST_F(CaptureControl, FileSettingsPreselectsTheTypeOfTheRecording)
{
    const struct {
        int nCaptureMode;
        const char* recording;
        const char* filter;
    } cases[] = {
        {16, "capture.mpg", "System Stream File (*.mpg)"}, // MPEG-1 and Video CD
        {16, "capture.m2p", "Program Stream File (*.m2p)"},
        {2, "capture.mpv", "Mpeg Video File (*.mpv)"},
        {1, "capture.m2a", "Mpeg Audio File (*.m2a)"},
    };
    for (const auto& c : cases) {
        CCapturePanel& panel = frame->CapturePanel();
        panel.m_nCaptureMode = c.nCaptureMode;
        const QString recording = QDir(m_videos.path()).filePath(QLatin1String(c.recording));
        // All three names are set alike, so whichever file the mode uses, its type is that of the
        // recording.
        panel.m_strStreamFile = panel.m_strVideoFile = panel.m_strAudioFile = recording;
        Peer(frame).m_strCurrentFile = QDir(m_videos.path()).filePath(QStringLiteral("capture.m2p"));
        QString selected;
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            selected = dialog->selectedNameFilter();
            dialog->reject();
        });
        frame->ChooseCaptureFile();
        EXPECT_EQ(selected, QLatin1String(c.filter)) << c.recording;
    }
}
