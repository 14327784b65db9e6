#include "StudioTestFixture.h"

#include "capture/CapturePanel.h"
#include "mainframe/MainFrame.h"
#include "playback/PlaybackPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

using Calls = std::vector<std::string>;

class CaptureControl : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_videos.isValid());
        qputenv("XDG_VIDEOS_DIR", m_videos.path().toUtf8());
        Velta().Ignore("ENC_Get_Status");
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->Create());
        Velta().ClearCalls();
    }
    void TearDown() override
    {
        Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_IDLE; });
        frame->JoinWatchThread();
        frame.reset();
        StudioTestFixture::TearDown();
    }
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
        QTimer::singleShot(100, [name, filterIndex] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectNameFilter(dialog->nameFilters().value(filterIndex));
            dialog->selectFile(name);
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(QFileInfo(name).fileName());
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
    QTemporaryDir m_videos;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(CaptureControl, RecordStartsTheEncoderAndTheWatchThread)
{
    frame->OnCommand(1107);
    EXPECT_EQ(Velta().Calls({"ENC_Init_Movie", "ENC_Record_Movie"}), (Calls{"ENC_Init_Movie(1)", "ENC_Record_Movie(1,16)"}));
    EXPECT_TRUE(frame->m_bRecording);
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
    AnswerWith(QMessageBox::Cancel);
    frame->OnCommand(1107);
    EXPECT_EQ(Messages(), (Calls{(existing + QStringLiteral(" already exists.\nDo you want to replace it?")).toStdString()}));
    EXPECT_TRUE(Velta().Calls({"ENC_Record_Movie"}).empty());

    AnswerWith(QMessageBox::Yes);
    frame->OnCommand(1107);
    EXPECT_EQ(Velta().Calls({"ENC_Record_Movie"}).size(), 1u);
}

TEST_F(CaptureControl, NoOpensFileSettingsAndCancelKeepsTheExistingName)
{
    const QString existing = Existing(QStringLiteral("capture.m2p"));
    frame->m_strCurrentFile = QStringLiteral("other.m2p");
    AnswerWith(QMessageBox::No);
    AnswerFileDialog(QString(), 0);
    frame->OnCommand(1107);
    EXPECT_TRUE(Velta().Calls({"ENC_Record_Movie"}).empty());
    EXPECT_EQ(frame->m_strCurrentFile, existing);
}

TEST_F(CaptureControl, FileSettingsAddsTheFilterExtensionAndRenamesTheCaptureFiles)
{
    const QString base = QDir(m_videos.path()).filePath(QStringLiteral("tape one"));
    // The last filter entry is "Program Stream File (*.m2p)".
    AnswerFileDialog(base, 6 - (CMainFrame::WaveOutputAvailable() ? 0 : 1));
    ASSERT_TRUE(frame->ChooseCaptureFile());
    EXPECT_EQ(frame->m_strCurrentFile, base + QStringLiteral(".m2p"));
    EXPECT_EQ(frame->PlaybackPanel().m_strFile, base + QStringLiteral(".m2p"));
    const std::string b = base.toStdString();
    EXPECT_EQ(Velta().Calls({"ENC_Set_Movie_File"}),
              (Calls{"ENC_Set_Movie_File(1,1,\"" + b + ".m2a\")", "ENC_Set_Movie_File(1,2,\"" + b + ".m2v\")",
                     "ENC_Set_Movie_File(1,16,\"" + b + ".m2p\")"}));
}

TEST_F(CaptureControl, FailedStartSaysSoAndReturnsToIdle)
{
    Velta().Script("ENC_Record_Movie", {VELTA_ERROR_NO_VIDEO_SOURCE});
    frame->OnCommand(1107);
    EXPECT_EQ(Messages(), (Calls{"Cannot start capture."}));
    EXPECT_FALSE(frame->m_bRecording);
    EXPECT_FALSE(frame->HasWatchThread());
}

TEST_F(CaptureControl, BatchCaptureNeverChecksForExistingFiles)
{
    Existing(QStringLiteral("capture.m2p"));
    frame->m_bBatchCapture = true;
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
    RunOnLibraryThread([this] { frame->BeginBatchRecord(); });
    EXPECT_TRUE(frame->m_bCaptureSilent);
    EXPECT_TRUE(frame->HasWatchThread());
    Velta().SetRule("ENC_Stop", [](const std::vector<long long>&) {
        FakeVelta::Instance().board.encStatus = VELTA_STATUS_IDLE;
        return 0;
    });
    RunOnLibraryThread([this] { frame->EndBatchRecord(); });
    EXPECT_TRUE(frame->m_evCaptureDone.Wait(std::chrono::milliseconds(0)));
    EXPECT_FALSE(frame->HasWatchThread());
}
