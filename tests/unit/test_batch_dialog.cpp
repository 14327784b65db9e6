// The Batch Capture dialog: what opening and closing it does to the encoder
// and the settings, the enable rule, the list buttons, and a running batch
// that keeps the dialog open.
#include "StudioTestFixture.h"
#include "test_batch_sequencer_doubles.h"

#include "MainFramePeer.h"
#include "batch/BatchCaptureDlg.h"
#include "batch/BatchListView.h"
#include "capture/OptionPage.h"
#include "mainframe/MainFrame.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder stored as the batch folder, and a dialog built after
// that, so the dialog's file field starts in this folder.
class BatchDialog : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The trailing slash matters: the file field shows the folder joined straight to
        // clip0001.m2p, and StoredFolder is later compared with the slash.
        CBatchList::Store(m_dir.path() + u'/', QString());
        m_pDlg = std::make_unique<CBatchCaptureDlg>();
    }
    void TearDown() override
    {
        // The dialog goes before the base teardown, the reverse of SetUp's order.
        m_pDlg.reset();
        StudioTestFixture::TearDown();
    }
    CBatchCaptureDlg& Dlg() { return *m_pDlg; }
    QWidget* Control(int nId) { return Dlg().Control(nId); }
    QLineEdit* Edit(int nId) { return static_cast<QLineEdit*>(Control(nId)); }
    void Click(int nId) { static_cast<QPushButton*>(Control(nId))->click(); }
    // Types a clip into the fields and presses Add.
    void AddClip(const QString& strIn, const QString& strOut)
    {
        Edit(IDC_BATCH_IN)->setText(strIn);
        Edit(IDC_BATCH_OUT)->setText(strOut);
        Click(IDC_BATCH_ADD);
    }
    // Reads the table as shown rather than the list behind it, so the tests check what the user
    // sees.
    QStringList ListColumn(int nColumn)
    {
        auto* view = static_cast<CBatchListView*>(Control(IDC_BATCH_LIST));
        QStringList texts;
        for (int r = 0; r < view->rowCount(); ++r)
            texts << view->item(r, nColumn)->text();
        return texts;
    }
    int ViewSelection()
    {
        const auto items = static_cast<CBatchListView*>(Control(IDC_BATCH_LIST))->selectedItems();
        // -1 when nothing is selected, otherwise the row of the first selected item.
        return items.isEmpty() ? -1 : items.constFirst()->row();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CBatchCaptureDlg> m_pDlg;
};

TEST_F(BatchDialog, OpensWithTheTemplateFieldsAndWithoutADeckOnlyOptionAndCancel)
{
    EXPECT_EQ(Dlg().windowTitle(), QStringLiteral("Batch Capture"));
    EXPECT_EQ(Edit(IDC_BATCH_IN)->text(), QStringLiteral("00:00:00;00"));
    EXPECT_EQ(Edit(IDC_BATCH_OUT)->text(), QStringLiteral("00:01:00;00"));
    EXPECT_EQ(Edit(IDC_BATCH_FILE)->text(), m_dir.path() + QStringLiteral("/clip0001.m2p"));
    EXPECT_EQ(static_cast<QComboBox*>(Control(IDC_BATCH_IN_OFFSET))->currentText(), QStringLiteral("0 sec"));
    // The Out offset list holds 11 choices.
    EXPECT_EQ(static_cast<QComboBox*>(Control(IDC_BATCH_OUT_OFFSET))->count(), 11);
    // The dialog is never shown here, so isVisibleTo is used: it reports the Stop button's own
    // hidden state, which plain isVisible would not tell apart.
    EXPECT_FALSE(Control(IDC_BATCH_STOP)->isVisibleTo(&Dlg()));
    // The test has no deck library: nothing to edit, but Option and Cancel.
    for (int nId :
         std::initializer_list<int>{IDC_BATCH_IN, IDC_BATCH_ADD, IDC_BATCH_LOAD, IDC_BATCH_LIST, IDC_BATCH_MARK_IN,
                                    ID_DECK_PLAY, ID_DECK_STOP, IDC_BATCH_CAPTURE, IDC_BATCH_SKIP})
        EXPECT_FALSE(Control(nId)->isEnabled()) << nId;
    EXPECT_TRUE(Control(ID_DECK_OPTION)->isEnabled());
    EXPECT_TRUE(Control(IDCANCEL)->isEnabled());
}

TEST_F(BatchDialog, EnableRuleFollowsTheRowCount)
{
    struct Case {
        int nRows;
        bool bMove, bCaptureDelete;
    };
    // Moving needs two rows, Capture and the delete and update buttons need one; Add, Insert, the
    // fields and the list are on even when it is empty.
    const Case cases[] = {{0, false, false}, {1, false, true}, {2, true, true}};
    for (const Case& c : cases) {
        // Each case starts from an empty list.
        Dlg().List().DeleteAll();
        for (int i = 0; i < c.nRows; ++i)
            ASSERT_TRUE(Dlg().List().PutClip(i, true, {}));
        Dlg().EnableControls(true);
        for (int nId : {IDC_BATCH_GO_UP, IDC_BATCH_GO_DOWN})
            EXPECT_EQ(Control(nId)->isEnabled(), c.bMove) << c.nRows << " rows, control " << nId;
        for (int nId : {IDC_BATCH_CAPTURE, IDC_BATCH_DELETE, IDC_BATCH_DELETE_ALL, IDC_BATCH_UPDATE})
            EXPECT_EQ(Control(nId)->isEnabled(), c.bCaptureDelete) << c.nRows << " rows, control " << nId;
        for (int nId : {IDC_BATCH_ADD, IDC_BATCH_INSERT, IDC_BATCH_FILE, IDC_BATCH_IN_SPIN, IDC_BATCH_LIST})
            EXPECT_TRUE(Control(nId)->isEnabled()) << nId;
        // Without a deck connection the deck buttons stay off.
        EXPECT_FALSE(Control(ID_DECK_PLAY)->isEnabled());
    }
    // With the dialog disabled, the row-count controls and the fields are off too.
    Dlg().EnableControls(false);
    EXPECT_FALSE(Control(IDC_BATCH_CAPTURE)->isEnabled());
    EXPECT_FALSE(Control(IDC_BATCH_IN)->isEnabled());
}

TEST_F(BatchDialog, ListButtonsEditTheListAsShown)
{
    Dlg().EnableControls(true);
    AddClip(QStringLiteral("0:0:10;0"), QStringLiteral("0:0:20;0"));
    AddClip(QStringLiteral("0:0:30;0"), QStringLiteral("0:0:40;0"));
    EXPECT_EQ(ListColumn(kBatchColumnFile),
              QStringList({QStringLiteral("clip0001.m2p"), QStringLiteral("clip0002.m2p")}));
    EXPECT_EQ(ListColumn(kBatchColumnIn).at(0), QStringLiteral("0:0:10;0"));
    // The added row becomes the selection, here the second.
    EXPECT_EQ(ViewSelection(), 1);

    // Update without a selection does nothing; Insert without one appends.
    Dlg().List().Select(-1);
    Dlg().RefreshList();
    Edit(IDC_BATCH_IN)->setText(QStringLiteral("00:00:50;00"));
    Edit(IDC_BATCH_OUT)->setText(QStringLiteral("00:01:00;00"));
    Click(IDC_BATCH_UPDATE);
    EXPECT_EQ(ListColumn(kBatchColumnIn).size(), 2);
    EXPECT_FALSE(ListColumn(kBatchColumnIn).contains(QStringLiteral("00:00:50;00")));
    // With no selection Insert puts the clip at the end, labelled 3.
    Click(IDC_BATCH_INSERT);
    EXPECT_EQ(ListColumn(kBatchColumnLabel),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(ListColumn(kBatchColumnIn).at(2), QStringLiteral("00:00:50;00"));
    // Three rows now, so the move buttons are on.
    EXPECT_TRUE(Control(IDC_BATCH_GO_UP)->isEnabled());

    // Go Down on the last row wraps it to the top.
    Click(IDC_BATCH_GO_DOWN);
    // The inserted last row is selected; Go Down wraps it to the top, its label 3 moving with it
    // and the selection following it to row 0.
    EXPECT_EQ(ListColumn(kBatchColumnLabel),
              QStringList({QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(ViewSelection(), 0);
    // For review: the dialog with a list.
    const QString strShots =
        qEnvironmentVariable("OSTREL_TEST_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    // Screenshots go under OSTREL_TEST_BINARY_DIR when it is set, else under the system temp
    // folder.
    QDir().mkpath(strShots);
    EXPECT_TRUE(Dlg().grab().save(strShots + QStringLiteral("/batch_dialog_list.png")));

    // Out before In: message 292 and nothing stored.
    AddClip(QStringLiteral("0:1:0;0"), QStringLiteral("0:0:1;0"));
    // Out 0:0:1;0 comes before In 0:1:0;0, so Add shows the message and adds nothing.
    EXPECT_EQ(Messages(),
              std::vector<std::string>{
                  "The settings for the Mark In/Out points are not correct.  Please re-enter the correct settings."});
    EXPECT_EQ(ListColumn(kBatchColumnLabel).size(), 3);

    // Deleting the first row leaves none selected.
    Click(IDC_BATCH_DELETE);
    EXPECT_EQ(ViewSelection(), -1);
    EXPECT_EQ(ListColumn(kBatchColumnLabel), QStringList({QStringLiteral("1"), QStringLiteral("2")}));

    // Delete All asks first.
    AnswerWith(QMessageBox::No);
    // Answered No, the list keeps both rows.
    Click(IDC_BATCH_DELETE_ALL);
    EXPECT_EQ(ListColumn(kBatchColumnLabel).size(), 2);
    AnswerWith(QMessageBox::Yes);
    Click(IDC_BATCH_DELETE_ALL);
    EXPECT_TRUE(ListColumn(kBatchColumnLabel).isEmpty());
    // With no rows left, Capture turns off under the enable rule.
    EXPECT_FALSE(Control(IDC_BATCH_CAPTURE)->isEnabled());
}

TEST_F(BatchDialog, FieldsAreNormalisedWhenTheyLoseTheFocus)
{
    Dlg().EnableControls(true);
    // Shown so the edits can take the focus.
    Dlg().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg()));
    struct Case {
        int nId;
        QString typed;
        QString shown;
    };
    // 45 frames at 30 per second carry into 1 second and 15 frames; a typed file name gets the
    // .m2p extension and its folder becomes the list's folder.
    const Case cases[] = {
        {IDC_BATCH_IN, QStringLiteral("0:0:0;45"), QStringLiteral("00:00:01;15")},
        {IDC_BATCH_OUT, QStringLiteral("1::2"), QStringLiteral("00:01:00;02")},
        {IDC_BATCH_FILE, QStringLiteral("/media/tape/night.avi"), QStringLiteral("/media/tape/night.m2p")},
    };
    for (const Case& c : cases) {
        QLineEdit* edit = Edit(c.nId);
        edit->setFocus();
        edit->setText(c.typed);
        // Emitted directly, as when the edit loses focus, which runs the normalisation.
        Q_EMIT edit->editingFinished();
        EXPECT_EQ(edit->text(), c.shown);
    }
    EXPECT_EQ(Dlg().List().Folder(), QStringLiteral("/media/tape/"));
    // The up arrow adds a frame, the down arrow takes one off.
    auto* spin = static_cast<CUpDown*>(Control(IDC_BATCH_IN_SPIN));
    // A negative delta is the up arrow: 01;15 goes to 01;16, and two down steps then give 01;14.
    Q_EMIT spin->DeltaPos(-1);
    EXPECT_EQ(Edit(IDC_BATCH_IN)->text(), QStringLiteral("00:00:01;16"));
    Q_EMIT spin->DeltaPos(1);
    Q_EMIT spin->DeltaPos(1);
    EXPECT_EQ(Edit(IDC_BATCH_IN)->text(), QStringLiteral("00:00:01;14"));
}

// Mouse events as the list's viewport gets them.
void SendMouse(QWidget* pViewport, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    // The changed button is always the left one and buttons is what stays held, so a release
    // passes NoButton; the event goes straight to the viewport rather than through the window
    // system.
    QMouseEvent e(type, QPointF(pos), QPointF(pViewport->mapToGlobal(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &e);
}

TEST_F(BatchDialog, DraggingARowMovesItAndTheWheelScrollsOneRow)
{
    Dlg().EnableControls(true);
    // Eight rows, labelled 1 to 8.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(Dlg().List().PutClip(i, true, {}));
    Dlg().List().Select(-1);
    Dlg().RefreshList();
    Dlg().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg()));
    auto* view = static_cast<CBatchListView*>(Control(IDC_BATCH_LIST));
    QWidget* viewport = view->viewport();
    // Centres of rows 4 and 1 in column 1; row 4 holds label 5.
    const QPoint from = view->visualRect(view->model()->index(4, 1)).center();
    const QPoint to = view->visualRect(view->model()->index(1, 1)).center();

    SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The pointer moves in four steps with the button held, so the view sees a drag before the
    // release.
    for (int k = 1; k <= 4; ++k)
        SendMouse(viewport, QEvent::MouseMove, from + (to - from) * k / 4, Qt::LeftButton);
    EXPECT_TRUE(view->IsDragging());
    SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_FALSE(view->IsDragging());
    // Label 5 now sits at row 1, the rows it passed shift down one, and the selection follows the
    // moved row.
    EXPECT_EQ(ListColumn(kBatchColumnLabel),
              QStringList({QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}));
    EXPECT_EQ(ViewSelection(), 1);

    // A click without a drag puts the row into the fields.
    const QPoint third = view->visualRect(view->model()->index(2, 1)).center();
    // The In field is set to zero first, so the click's effect on the fields can be seen.
    Dlg().List().SetInFrames(0);
    Dlg().RefreshFields();
    SendMouse(viewport, QEvent::MouseButtonPress, third, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, third, Qt::NoButton);
    EXPECT_EQ(Edit(IDC_BATCH_IN)->text(), Dlg().List().Rows().at(2).strIn);
    EXPECT_EQ(Edit(IDC_BATCH_OUT)->text(), QStringLiteral("00:01:00;00"));

    // The list shows fewer rows than it holds; one wheel step is one row.
    for (int i = 8; i < 20; ++i)
        ASSERT_TRUE(Dlg().List().PutClip(i, true, {}));
    Dlg().RefreshList();
    view->verticalScrollBar()->setValue(0);
    // Twenty rows overflow the view, so there is room to scroll.
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
    // An angle delta of -120 is one wheel notch downward.
    QWheelEvent down(QPointF(10, 10), QPointF(viewport->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    // The view scrolls by row, so one notch moves the scroll bar by exactly one.
    EXPECT_EQ(view->verticalScrollBar()->value(), 1);
}

TEST_F(BatchDialog, RunningBatchKeepsTheDialogOpenUntilStopped)
{
    CTestClock clock;
    CScriptedDeck deck(clock, 30);
    deck.bHoldSeek = true; // the worker waits for the cue-up until stopped
    CBoardRecorder recorder(deck, 30);
    // The fixture's dialog has no recorder; it is replaced by one wired to the recorder on the
    // scripted deck.
    m_pDlg.reset();
    m_pDlg = std::make_unique<CBatchCaptureDlg>(nullptr, &recorder);
    // The batch runs on a sequencer that drives the scripted deck on the test clock.
    Dlg().UseSequencer(std::make_unique<CBatchSequencer>(&deck, &clock));
    Dlg().EnableControls(true);
    AddClip(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:12;00"));
    AddClip(QStringLiteral("00:00:20;00"), QStringLiteral("00:00:22;00"));
    Dlg().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg()));

    Click(IDC_BATCH_CAPTURE);
    ASSERT_TRUE(Dlg().IsBatchRunning());
    // While running, Capture is swapped for Stop; Skip stays on while editing, Option and Cancel
    // go off.
    EXPECT_FALSE(Control(IDC_BATCH_CAPTURE)->isVisible());
    EXPECT_TRUE(Control(IDC_BATCH_STOP)->isVisible());
    EXPECT_TRUE(Control(IDC_BATCH_STOP)->isEnabled());
    EXPECT_TRUE(Control(IDC_BATCH_SKIP)->isEnabled());
    for (int nId : std::initializer_list<int>{IDCANCEL, ID_DECK_OPTION, IDC_BATCH_ADD, IDC_BATCH_LOAD, IDC_BATCH_LIST})
        EXPECT_FALSE(Control(nId)->isEnabled()) << nId;
    // Waits until the worker has asked the deck to seek, where bHoldSeek keeps it.
    ASSERT_TRUE(PumpUntil([&] { return deck.Count("Seek") > 0; }));

    // Escape, the window's close button and Cancel are all refused.
    QTest::keyClick(&Dlg(), Qt::Key_Escape);
    EXPECT_FALSE(Dlg().close());
    Dlg().reject();
    PumpEvents();
    EXPECT_TRUE(Dlg().isVisible());
    // reject did not end the dialog: its result is still 0.
    EXPECT_EQ(Dlg().result(), 0);

    Click(IDC_BATCH_STOP);
    // The batch ends only once its worker returns, so events are pumped until it does.
    ASSERT_TRUE(PumpUntil([&] { return !Dlg().IsBatchRunning(); }));
    EXPECT_TRUE(Control(IDC_BATCH_CAPTURE)->isVisible());
    EXPECT_FALSE(Control(IDC_BATCH_STOP)->isVisible());
    EXPECT_FALSE(Control(IDC_BATCH_SKIP)->isEnabled());
    EXPECT_TRUE(Control(IDCANCEL)->isEnabled());
    // The dialog's timer runs again once the batch has ended.
    EXPECT_TRUE(Dlg().DialogTimer().isActive());
    // Idle again, it closes.
    EXPECT_TRUE(Dlg().close());
    // The dialog joins its worker before the deck and the recorder it used go.
    m_pDlg.reset();
}

TEST_F(BatchDialog, ClipsOnAnotherTapeAreMarkedAndTheBatchAsksBeforeCapturingThem)
{
    CTestClock clock;
    CScriptedDeck deck(clock, 30);
    CBoardRecorder recorder(deck, 30);
    m_pDlg.reset();
    m_pDlg = std::make_unique<CBatchCaptureDlg>(nullptr, &recorder);
    Dlg().UseSequencer(std::make_unique<CBatchSequencer>(&deck, &clock));
    Dlg().EnableControls(true);
    // The list of an edit list: its tape is the one in the deck; rows added
    // by hand go on it.
    Dlg().List().SetTape(QStringLiteral("A001"));
    AddClip(QStringLiteral("00:00:10;00"), QStringLiteral("00:00:11;00"));
    AddClip(QStringLiteral("00:00:20;00"), QStringLiteral("00:00:21;00"));
    AddClip(QStringLiteral("00:00:30;00"), QStringLiteral("00:00:31;00"));
    EXPECT_EQ(Dlg().List().Rows()[0].strReel, QStringLiteral("A001"));
    // Row 1 is put on tape B002 with a note, and the note shows in its file tooltip.
    Dlg().List().SetRowTape(1, QStringLiteral("B002"), QStringLiteral("close-up"));
    Dlg().RefreshList();

    auto* view = static_cast<CBatchListView*>(Control(IDC_BATCH_LIST));
    const QTableWidgetItem* marked = view->item(1, kBatchColumnLabel);
    EXPECT_EQ(marked->toolTip(), QStringLiteral("2: on tape \"B002\", not on tape \"A001\" in the deck"));
    // A different icon marks the row whose tape is not the one in the deck.
    EXPECT_NE(marked->icon().cacheKey(), view->item(0, kBatchColumnLabel)->icon().cacheKey());
    EXPECT_EQ(view->item(1, kBatchColumnFile)->toolTip(), QStringLiteral("clip0002.m2p\nclose-up"));

    // No: the B002 clip is left out, the others are recorded.
    AnswerWith(QMessageBox::No);
    // The batch asks once about B002; answered No, only the two A001 clips are recorded.
    Click(IDC_BATCH_CAPTURE);
    ASSERT_TRUE(PumpUntil([&] { return !Dlg().IsBatchRunning(); }));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "clip0002.m2p is on tape \"B002\", but the deck holds tape \"A001\".\n\n"
                             "Put tape \"B002\" into the deck and choose Yes to capture its clips, "
                             "or No to skip every clip on that tape.");
    EXPECT_EQ(recorder.Starts().size(), 2u);

    // Yes: the tape is changed and the clip recorded, and A001 is asked back.
    // The worker of the first batch finishes just after the dialog shows it
    // ended; a Capture in between is ignored, so it is clicked until it starts.
    AnswerWith(QMessageBox::Yes);
    ASSERT_TRUE(PumpUntil([&] {
        Click(IDC_BATCH_CAPTURE);
        return Dlg().IsBatchRunning();
    }));
    ASSERT_TRUE(PumpUntil([&] { return !Dlg().IsBatchRunning(); }));
    // The second run adds two messages: one asking for B002, then one asking for A001 back.
    EXPECT_EQ(Messages().size(), 3u);
    // The second run records all three clips.
    EXPECT_EQ(recorder.Starts().size(), 2u + 3u);
    // The dialog joins its worker before the deck and the recorder it used go.
    m_pDlg.reset();
}

class BatchRecord : public StudioTestFixture {};

TEST_F(BatchRecord, RecordInBatchModeOpensTheDialogAndGivesTheEncoderBackItsState)
{
    QTemporaryDir dir;
    // ENC_Get_Status calls are left out of the recorded calls.
    Velta().Ignore("ENC_Get_Status");
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->Create());
    ENC_Set_Movie_File(g_nEncoderSession, VELTA_CAPTURE_SYSTEM, "/videos/mine.m2p");
    // 42 seconds, with the time limit off.
    ENC_Set_Record_Time(g_nEncoderSession, 42, 0);
    // Peer sets the private batch flag, so Record opens the dialog instead of recording.
    Peer(frame).m_bBatchCapture = true;

    QString strTitle;
    int nSecondsOpen = 0, nEnabledOpen = 0;
    // OnCommand(ID_RECORD) blocks in the modal dialog, so this timer runs inside that modal loop:
    // it reads the record time while the dialog is open, points the list at the temporary folder
    // and presses Cancel.
    QTimer::singleShot(100, [&] {
        auto* dlg = qobject_cast<CBatchCaptureDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        strTitle = dlg->windowTitle();
        ENC_Get_Record_Time(g_nEncoderSession, &nSecondsOpen, &nEnabledOpen);
        dlg->List().SetFolder(dir.path());
        static_cast<QPushButton*>(dlg->Control(IDCANCEL))->click();
    });
    frame->OnCommand(ID_RECORD);
    EXPECT_EQ(strTitle, QStringLiteral("Batch Capture"));
    EXPECT_EQ(nSecondsOpen, 42);
    // While the dialog is open the time limit is on, still at 42 seconds.
    EXPECT_EQ(nEnabledOpen, 1);
    EXPECT_TRUE(Velta().Calls({"ENC_Record_Movie"}).empty());

    int nSeconds = 0, nEnabled = 0;
    ENC_Get_Record_Time(g_nEncoderSession, &nSeconds, &nEnabled);
    EXPECT_EQ(nSeconds, 42);
    // After the dialog the limit is off again and the movie file is unchanged.
    EXPECT_EQ(nEnabled, 0);
    char path[260] = {};
    ENC_Get_Movie_File(g_nEncoderSession, VELTA_CAPTURE_SYSTEM, path, sizeof path);
    EXPECT_STREQ(path, "/videos/mine.m2p");
    // The folder chosen in the dialog is stored with a trailing slash added.
    EXPECT_EQ(CBatchList::StoredFolder(), dir.path() + u'/');
    frame.reset();
}

} // namespace
