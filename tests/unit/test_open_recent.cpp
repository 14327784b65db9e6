// Opening another file: Open... (Ctrl+O and both context menus) runs the
// playback file dialog and plays the choice as a dropped file would; the
// recent files (ten, newest first, in the settings) play the same way and
// leave out what no longer exists.
#include "PlaybackTestFixture.h"

#include "MainFramePeer.h"
#include "mainframe/RecentFiles.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

enum class Door { Key, VideoMenu, HelpMenu };

// The item of a menu (or of its submenus) that sends a command.
QAction* FindItem(QMenu& menu, int nId)
{
    for (QAction* pAction : menu.actions()) {
        if (pAction->menu()) {
            if (QAction* pFound = FindItem(*pAction->menu(), nId))
                return pAction->menu()->isEnabled() ? pFound : nullptr;
        } else if (pAction->data().toInt() == nId) {
            return pAction;
        }
    }
    return nullptr;
}

QMenu* RecentMenu(QMenu& menu)
{
    for (QAction* pAction : menu.actions())
        if (pAction->menu() && pAction->text() == QStringLiteral("&Recent files"))
            return pAction->menu();
    return nullptr;
}

} // namespace

class OpenAndRecent : public PlaybackTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        PrepareClip();
        Velta().Ignore("ENC_Get_Status");
        CreateFrameWithClip();
    }
    // Answers the next file dialog with a file, or cancels it; keeps what it saw.
    void Answer(const QString& path)
    {
        QTimer::singleShot(50, [this, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            m_title = dialog->windowTitle();
            m_bOpenDialog =
                dialog->acceptMode() == QFileDialog::AcceptOpen && dialog->fileMode() == QFileDialog::ExistingFile;
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(path);
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
    // The command of a menu item as the user chooses it: only when enabled.
    bool Choose(std::unique_ptr<QMenu> menu, int nId)
    {
        QAction* pItem = FindItem(*menu, nId);
        if (!pItem || !pItem->isEnabled())
            return false;
        return frame->OnCommand(pItem->data().toInt());
    }
    QString m_title;
    bool m_bOpenDialog = false;
};

TEST_F(OpenAndRecent, OpenPlaysTheChosenFileThroughEveryDoor)
{
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    const QString other = File(QStringLiteral("other.mpg"));
    for (Door door : {Door::Key, Door::VideoMenu, Door::HelpMenu}) {
        SCOPED_TRACE(static_cast<int>(door));
        Velta().ClearCalls();
        m_bOpenDialog = false;
        Answer(other);
        if (door == Door::Key)
            QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
        else
            ASSERT_TRUE(Choose(door == Door::VideoMenu ? frame->CreateVideoMenu(frame.get())
                                                       : frame->CreateHelpMenu(frame.get()),
                               ID_FILE_OPEN));
        EXPECT_TRUE(m_bOpenDialog) << "the playback file dialog";
        EXPECT_EQ(m_title, QStringLiteral("File Settings"));
        EXPECT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
        EXPECT_EQ(frame->PlaybackPanel().m_strFile, other);
        EXPECT_EQ(Peer(frame).m_nPlayState.load(), PlayState::Playing) << "and it plays";
        EXPECT_EQ(RecentFiles::Stored().value(0), other);
        // Back to capture mode for the next door: the file plays to its end.
        Velta().With([](FakeVelta::Board& b) { b.decStatus = VELTA_STATUS_STOPPED; });
        RunOnLibraryThread([] { Velta().board.decEvent(2, VELTA_EVENT_END); });
        PumpUntil([&] { return !IsPlaybackMode(Peer(frame).m_nMode); });
    }

    // Cancel changes nothing; a recording refuses the command.
    Answer(QString());
    frame->OnCommand(ID_FILE_OPEN);
    EXPECT_FALSE(IsPlaybackMode(Peer(frame).m_nMode));
    Peer(frame).m_bRecording = true;
    EXPECT_FALSE(Choose(frame->CreateHelpMenu(frame.get()), ID_FILE_OPEN));
    Peer(frame).m_bRecording = false;
}

TEST_F(OpenAndRecent, TenRecentFilesNewestFirstWithoutTheMissingOnes)
{
    QStringList files;
    for (int i = 1; i <= 12; ++i) {
        files << File(QStringLiteral("take%1.mpg").arg(i));
        RecentFiles::Add(files.back());
    }
    RecentFiles::Add(files[4]); // played again: first once more
    const QStringList expected{files[4], files[11], files[10], files[9], files[8],
                               files[7], files[6],  files[5],  files[3], files[2]};
    EXPECT_EQ(RecentFiles::Stored(), expected);

    QFile::remove(files[10]);
    const QStringList remaining{files[4], files[11], files[9], files[8], files[7],
                                files[6], files[5],  files[3], files[2]};
    for (const auto& makeMenu : {&CMainFrame::CreateVideoMenu, &CMainFrame::CreateHelpMenu}) {
        std::unique_ptr<QMenu> menu = (frame.get()->*makeMenu)(frame.get());
        QMenu* pRecent = RecentMenu(*menu);
        ASSERT_NE(pRecent, nullptr);
        QStringList shown;
        for (QAction* pAction : pRecent->actions())
            shown << pAction->text().section(QStringLiteral("  "), 1);
        EXPECT_EQ(shown, remaining);
    }
    EXPECT_EQ(RecentFiles::Stored(), remaining) << "the missing file is dropped from the settings too";

    // The third item plays the third file.
    ASSERT_TRUE(Choose(frame->CreateHelpMenu(frame.get()), ID_RECENT_FILE_FIRST + 2));
    EXPECT_TRUE(IsPlaybackMode(Peer(frame).m_nMode));
    EXPECT_EQ(frame->PlaybackPanel().m_strFile, files[9]);
    EXPECT_EQ(RecentFiles::Stored().value(0), files[9]);
}
