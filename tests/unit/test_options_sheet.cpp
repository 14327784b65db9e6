// The options command on the main window: the sheet it opens, Cancel that
// changes nothing, OK that reaches the encoder, the capture files, the video
// window and the capture panel; the sheet's layout and help; screenshots.
#include "StudioTestFixture.h"

#include "MainFramePeer.h"
#include "capture/CapturePanel.h"
#include "capture/OptionRules.h"
#include "capture/SheetOption.h"
#include "device/OverlayControl.h"
#include "mainframe/MainFrame.h"
#include "res/ResourceIds.h"
#include "video/OverlayFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>

using Calls = std::vector<std::string>;

// Builds a real main window over the fake encoder and shows it; every test runs the options
// command on it and checks what changed afterwards.
class OptionsCommand : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_videos.isValid());
        // Set before the frame exists, so the capture file names built on OK fall under the
        // temporary directory that the OK test expects.
        qputenv("XDG_VIDEOS_DIR", m_videos.path().toUtf8());
        Velta().Ignore("ENC_Get_Status");
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->Create());
        frame->show();
        // The calls made while the window starts up are cleared, so each test sees only the
        // encoder calls that follow its own action.
        PumpEvents(20);
        Velta().ClearCalls();
    }
    void TearDown() override
    {
        // As leaving capture mode does: the video window goes before the
        // window that owns the panels it asks about.
        frame->CloseVideo();
        frame.reset();
        StudioTestFixture::TearDown();
    }

    // Runs the options command; act works on the open sheet, then OK or
    // Cancel closes it.
    void RunOptions(const std::function<void(CSheetOption&)>& act, bool bOk)
    {
        bool bSeen = false;
        // The sheet runs modally inside OnCommand, so the action is queued with a zero timer to
        // run once its event loop is going; a failing ASSERT in the lambda only leaves the lambda,
        // and bSeen then shows that the sheet was never reached.
        QTimer::singleShot(0, [&] {
            auto* pSheet = qobject_cast<CSheetOption*>(QApplication::activeModalWidget());
            ASSERT_NE(pSheet, nullptr);
            bSeen = true;
            act(*pSheet);
            (bOk ? pSheet->OkButton() : pSheet->CancelButton())->click();
        });
        // OnCommand returns only once the sheet has closed, so by the checks that follow OK or
        // Cancel has been handled.
        ASSERT_TRUE(frame->OnCommand(ID_OPTIONS));
        EXPECT_TRUE(bSeen);
    }
    // Static so it can act inside RunOptions's callback on the sheet handed to it; the page is
    // made active first, since a page not yet shown has no dialog and so no controls.
    static void Click(CSheetOption& sheet, int nPage, int nId)
    {
        sheet.SetActivePage(nPage);
        auto* p = qobject_cast<QAbstractButton*>(sheet.GetPage(nPage)->GetDlgItem(nId));
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->isEnabled()) << nId;
        QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(6, p->height() / 2));
    }
    // Enters a bit rate as leaving the edit would.
    static void EnterBitrate(CSheetOption& sheet, const char* text)
    {
        // Page 2 is Video. Setting the text alone does not read it, so OnKillFocusBitrate is
        // called directly, as the edit losing the focus would.
        sheet.SetActivePage(2);
        qobject_cast<QLineEdit*>(sheet.m_pageVideo.GetDlgItem(IDC_VIDEO_BITRATE))->setText(QString::fromLatin1(text));
        sheet.m_pageVideo.OnKillFocusBitrate(IDC_VIDEO_BITRATE);
    }
    // A copy of the capture panel's area of the back buffer, taken under the frame's lock, so a
    // later copy can show whether the panel was redrawn.
    QImage PanelImage()
    {
        auto lock = frame->LockBackBuffer();
        return frame->BackBuffer().copy(frame->CapturePanel().geometry());
    }

    // Serves as the videos directory for the whole test and goes away with the fixture.
    QTemporaryDir m_videos;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(OptionsCommand, OpensTheSheetWithFourPagesAndNoApply)
{
    RunOptions(
        [this](CSheetOption& sheet) {
            EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Capture Parameter Settings"));
            auto* pTabs = sheet.findChild<QTabWidget*>();
            ASSERT_NE(pTabs, nullptr);
            QStringList titles;
            for (int i = 0; i < pTabs->count(); ++i)
                titles << pTabs->tabText(i);
            EXPECT_EQ(titles, (QStringList{QStringLiteral("General"), QStringLiteral("MPEG"), QStringLiteral("Video"),
                                           QStringLiteral("Audio")}));
            // The sheet opens on General, and at that point only that page has built its dialog.
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            // Only the page shown so far has its dialog.
            EXPECT_TRUE(sheet.m_pageGeneral.IsCreated());
            EXPECT_FALSE(sheet.m_pageVideo.IsCreated());
            QStringList buttons;
            // Leaving out push buttons that belong to pages, the sheet's own buttons are only OK
            // and Cancel, so there is no Apply.
            for (QPushButton* p : sheet.findChildren<QPushButton*>())
                if (!sheet.m_pageGeneral.isAncestorOf(p) && !sheet.m_pageMPEG.isAncestorOf(p))
                    buttons << p->text();
            EXPECT_EQ(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
            EXPECT_TRUE(sheet.windowFlags() & Qt::WindowContextHelpButtonHint);
            // The video window is disabled while the sheet runs.
            EXPECT_FALSE(Peer(frame).m_pVideoWnd && Peer(frame).m_pVideoWnd->isEnabled());
        },
        false);
    // Once the sheet is cancelled the video window is still there and enabled again.
    ASSERT_NE(Peer(frame).m_pVideoWnd, nullptr);
    EXPECT_TRUE(Peer(frame).m_pVideoWnd->isEnabled());
}

TEST_F(OptionsCommand, CancelAfterDefaultsAndRestoreLeavesEverythingAsItWas)
{
    // Everything the sheet could change is copied before it opens; the board is copied whole, so
    // its parameter blocks can be compared byte for byte afterwards.
    const FakeVelta::Board before = Velta().board;
    const QString audioFile = frame->CapturePanel().m_strAudioFile;
    const QString videoFile = frame->CapturePanel().m_strVideoFile;
    const QString streamFile = frame->CapturePanel().m_strStreamFile;
    const int nMode = frame->CapturePanel().m_nCaptureMode;
    const bool bIntegrated = Peer(frame).m_bIntegrated, bShowVideo = Peer(frame).m_bShowVideo;
    const bool bBatch = Peer(frame).m_bBatchCapture, bDeck = Peer(frame).m_bShowDeckControl;
    const QSize size = frame->size();
    COverlayFrame* pVideoWnd = Peer(frame).m_pVideoWnd;

    RunOptions(
        [](CSheetOption& sheet) {
            // Changes on all four pages, with Defaults and Restore mixed in and moves between
            // pages, all of which Cancel must throw away.
            Click(sheet, 0, IDC_GENERAL_SEPARATE);
            Click(sheet, 0, IDC_OPTIONS_DEFAULTS);
            Click(sheet, 1, IDC_MPEG_VIDEO_CD);
            Click(sheet, 2, IDC_VIDEO_PAL);
            Click(sheet, 2, IDC_OPTIONS_DEFAULTS);
            Click(sheet, 3, IDC_OPTIONS_RESTORE);
            Click(sheet, 1, IDC_MPEG_AUDIO);
            Click(sheet, 3, IDC_AUDIO_PCM_STEREO);
            Click(sheet, 0, IDC_GENERAL_BATCH_CAPTURE);
        },
        false);

    // No encoder call whose name starts with ENC_Set, ENC_Stop or ENC_Start may follow Cancel.
    EXPECT_TRUE(Velta().Calls({"ENC_Set", "ENC_Stop", "ENC_Start"}).empty());
    const FakeVelta::Board& after = Velta().board;
    EXPECT_EQ(std::memcmp(&after.encodeEx, &before.encodeEx, sizeof before.encodeEx), 0);
    EXPECT_EQ(std::memcmp(&after.audioEncode, &before.audioEncode, sizeof before.audioEncode), 0);
    EXPECT_EQ(std::memcmp(&after.encVideo, &before.encVideo, sizeof before.encVideo), 0);
    EXPECT_EQ(std::memcmp(&after.encAudio, &before.encAudio, sizeof before.encAudio), 0);
    EXPECT_EQ(after.videoCdMode, before.videoCdMode);
    EXPECT_EQ(after.audioFormat, before.audioFormat);
    EXPECT_EQ(after.recordSeconds, before.recordSeconds);
    EXPECT_EQ(after.movieFiles, before.movieFiles);
    EXPECT_EQ(frame->CapturePanel().m_strAudioFile, audioFile);
    EXPECT_EQ(frame->CapturePanel().m_strVideoFile, videoFile);
    EXPECT_EQ(frame->CapturePanel().m_strStreamFile, streamFile);
    EXPECT_EQ(frame->CapturePanel().m_nCaptureMode, nMode);
    EXPECT_EQ(Peer(frame).m_bIntegrated, bIntegrated);
    EXPECT_EQ(Peer(frame).m_bShowVideo, bShowVideo);
    EXPECT_EQ(Peer(frame).m_bBatchCapture, bBatch);
    EXPECT_EQ(Peer(frame).m_bShowDeckControl, bDeck);
    EXPECT_EQ(frame->size(), size);
    // The same pointer shows that the video window was not replaced.
    EXPECT_EQ(Peer(frame).m_pVideoWnd, pVideoWnd);
}

TEST_F(OptionsCommand, OkWithVideoCdSendsEveryPageInOrderAndRenamesTheFiles)
{
    RunOptions([](CSheetOption& sheet) { Click(sheet, 1, IDC_MPEG_VIDEO_CD); }, true);

    // General, MPEG, Video, Audio; then the capture files for MPEG-1.
    const Calls order = Velta().Calls(
        {"ENC_Set_Record_Time", "ENC_Set_VideoCD", "ENC_Set_Video_Encode", "ENC_Set_Audio", "ENC_Set_Movie_File"});
    const std::string base = QDir(m_videos.path()).filePath(QStringLiteral("capture.")).toStdString();
    EXPECT_EQ(
        order,
        (Calls{"ENC_Set_Record_Time(1,180,0)", "ENC_Set_VideoCD_Mode(1,1)", "ENC_Set_Video_Encode_Parameter_Ex(1)",
               "ENC_Set_Video_Encode_Parameter_Ex(1)", "ENC_Set_Audio_Format(1,0)", "ENC_Set_Audio_Parameter(1)",
               "ENC_Set_Audio_Encode_Parameter(1)", "ENC_Set_Movie_File(1,1,\"" + base + "mpa\")",
               "ENC_Set_Movie_File(1,2,\"" + base + "mpv\")", "ENC_Set_Movie_File(1,16,\"" + base + "mpg\")"}));
    // After Video CD is chosen, the board must hold mode 1, a 352 by 240 picture at 1150000 bit/s,
    // 44100 Hz audio at 224000 bit/s and layer 2.
    const auto& b = Velta().board;
    EXPECT_EQ(b.videoCdMode, 1);
    EXPECT_EQ(b.encodeEx.nCodingMode, 1);
    EXPECT_EQ(b.encodeEx.nImageWidth, 352);
    EXPECT_EQ(b.encodeEx.nImageHeight, 240);
    EXPECT_EQ(b.encodeEx.nBitrate, 1150000);
    EXPECT_EQ(b.encodeEx.nEncodeType, 0);
    EXPECT_EQ(b.encAudio.nSamplingFrequency, 44100);
    EXPECT_EQ(b.audioEncode.nBitrate, 224000);
    EXPECT_EQ(b.audioEncode.nLayer, 2);
    // The panel switches to a system stream, and its current file is the one ending in mpg.
    EXPECT_EQ(frame->CapturePanel().m_nCaptureMode, VELTA_CAPTURE_SYSTEM);
    QString file;
    frame->CapturePanel().CurrentCaptureFile(&file);
    EXPECT_EQ(file.toStdString(), base + "mpg");
    // A new picture size asks for the video window at size 1.
    EXPECT_TRUE(Peer(frame).m_bNeedResize);
}

TEST_F(OptionsCommand, OkWithOnlyANewBitRateRedrawsThePanelAndKeepsTheVideoWindow)
{
    // Painting first makes the before image show the panel as it is now, so the difference found
    // later comes from the new bit rate.
    frame->RepaintBackBuffer();
    const QImage panelBefore = PanelImage();
    COverlayFrame* pVideoWnd = Peer(frame).m_pVideoWnd;
    ASSERT_NE(pVideoWnd, nullptr);
    const QSize size = frame->size();

    RunOptions([](CSheetOption& sheet) { EnterBitrate(sheet, "9000000"); }, true);

    EXPECT_EQ(Velta().board.encodeEx.nBitrate, 9000000);
    EXPECT_NE(PanelImage(), panelBefore);
    // With only the bit rate changed, the video window, the frame size and the overlay stay as
    // they were and no resize is asked for.
    EXPECT_EQ(Peer(frame).m_pVideoWnd, pVideoWnd);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->size(), size);
    EXPECT_FALSE(Peer(frame).m_bNeedResize);
    EXPECT_TRUE(Velta().Calls({"ENC_Destroy_Overlay", "ENC_Create_Overlay"}).empty());
}

TEST_F(OptionsCommand, DisplayChoicesReLayTheMainWindow)
{
    ASSERT_TRUE(Peer(frame).m_bIntegrated);
    // The window starts integrated at 616; the separate layout drops it to 130.
    ASSERT_EQ(frame->height(), 616);
    RunOptions([](CSheetOption& sheet) { Click(sheet, 0, IDC_GENERAL_SEPARATE); }, true);
    EXPECT_FALSE(Peer(frame).m_bIntegrated);
    EXPECT_EQ(frame->height(), 130);
    ASSERT_NE(Peer(frame).m_pVideoWnd, nullptr);
    EXPECT_FALSE(Peer(frame).m_pVideoWnd->IsIntegrated());
    EXPECT_TRUE(frame->isVisible());

    // Both clicks go into one sheet, so a single OK applies the integrated layout and the deck
    // strip together, giving 616 + 40 = 656.
    RunOptions(
        [](CSheetOption& sheet) {
            Click(sheet, 0, IDC_GENERAL_INTEGRATED);
            Click(sheet, 0, IDC_GENERAL_SHOW_DECK_CONTROL);
        },
        true);
    EXPECT_TRUE(Peer(frame).m_bIntegrated);
    EXPECT_TRUE(Peer(frame).m_bShowDeckControl);
    EXPECT_EQ(frame->height(), 656); // the deck strip below
    ASSERT_NE(Peer(frame).m_pVideoWnd, nullptr);
    EXPECT_TRUE(Peer(frame).m_pVideoWnd->IsIntegrated());

    // No video is a third choice that clears show video, and the window shrinks to 170.
    RunOptions([](CSheetOption& sheet) { Click(sheet, 0, IDC_GENERAL_NO_VIDEO); }, true);
    EXPECT_FALSE(Peer(frame).m_bShowVideo);
    EXPECT_FALSE(Peer(frame).m_bVideoShown);
    EXPECT_EQ(frame->height(), 170);
}

TEST_F(OptionsCommand, BatchCaptureIsTakenOverWithoutALayout)
{
    const QSize size = frame->size();
    COverlayFrame* pVideoWnd = Peer(frame).m_pVideoWnd;
    // Batch capture alone is taken over as a flag: the window is not laid out again and the video
    // window is not replaced.
    RunOptions([](CSheetOption& sheet) { Click(sheet, 0, IDC_GENERAL_BATCH_CAPTURE); }, true);
    EXPECT_TRUE(Peer(frame).m_bBatchCapture);
    EXPECT_EQ(Peer(frame).m_pVideoWnd, pVideoWnd);
    EXPECT_EQ(frame->size(), size);
}

TEST_F(OptionsCommand, AudioOnlyHidesThePictureAndAStreamWithVideoBringsItBack)
{
    // Audio-only capture hides the picture and shrinks the window, and choosing a multiplexed
    // stream brings the picture and the 616 height back.
    RunOptions([](CSheetOption& sheet) { Click(sheet, 1, IDC_MPEG_AUDIO); }, true);
    EXPECT_EQ(frame->CapturePanel().m_nCaptureMode, VELTA_CAPTURE_AUDIO);
    EXPECT_FALSE(Peer(frame).m_bVideoShown);
    EXPECT_EQ(frame->height(), 130);

    RunOptions([](CSheetOption& sheet) { Click(sheet, 1, IDC_MPEG_MULTIPLEXED); }, true);
    EXPECT_TRUE(Peer(frame).m_bVideoShown);
    EXPECT_EQ(frame->height(), 616);
}

TEST_F(OptionsCommand, AudioOnlyInTheSeparateLayoutReopensTheVideoWindow)
{
    RunOptions([](CSheetOption& sheet) { Click(sheet, 0, IDC_GENERAL_SEPARATE); }, true);
    ASSERT_FALSE(Peer(frame).m_bIntegrated);
    // Clearing here means only the second OK's overlay calls are counted.
    Velta().ClearCalls();
    RunOptions([](CSheetOption& sheet) { Click(sheet, 1, IDC_MPEG_AUDIO); }, true);
    // In the separate layout, audio only destroys the overlay but keeps a video window, hidden,
    // while the main window is 130 high.
    EXPECT_FALSE(Velta().Calls({"ENC_Destroy_Overlay"}).empty());
    ASSERT_NE(Peer(frame).m_pVideoWnd, nullptr);
    EXPECT_FALSE(Peer(frame).m_pVideoWnd->isVisible());
    EXPECT_EQ(frame->height(), 130);
}

TEST_F(OptionsCommand, PalReLaysTheIntegratedWindowAndReattachesTheOverlay)
{
    // PAL sets TV system 1 on the board, a 576-line picture, a 712-high integrated window and an
    // attached overlay.
    RunOptions([](CSheetOption& sheet) { Click(sheet, 2, IDC_VIDEO_PAL); }, true);
    EXPECT_EQ(Velta().board.encVideo.nTvSystem, 1);
    EXPECT_EQ(frame->height(), 712);
    EXPECT_TRUE(OverlayControl().IsAttached());
    EXPECT_EQ(Velta().board.encodeEx.nImageHeight, 576);
}

TEST_F(OptionsCommand, TheOptionsCommandDoesNothingWhileTheButtonIsDisabled)
{
    QWidget* pButton = frame->SkinControl(ID_OPTIONS);
    ASSERT_NE(pButton, nullptr);
    pButton->setEnabled(false);
    bool bOpened = false;
    // If the command opened a modal sheet anyway, this closes it, so the test cannot hang, and
    // records that it opened.
    QTimer::singleShot(0, [&] {
        if (auto* p = QApplication::activeModalWidget()) {
            bOpened = true;
            p->close();
        }
    });
    frame->OnCommand(ID_OPTIONS);
    // Events are pumped, so a sheet queued to open would show before the check.
    PumpEvents(20);
    EXPECT_FALSE(bOpened);
}

// ------------------------------------------------------------ layout, help

class OptionsSheetLayout : public StudioTestFixture {
protected:
    // A sheet built without the main window: current values of 3723 seconds with duration,
    // integrated and show video on, and batch capture and deck control off, over the panel's
    // defaults.
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        CCapturePanel panel;
        CaptureParameterSet s;
        panel.GetDefaults(&s);
        sheet = std::make_unique<CSheetOption>(QStringLiteral("Capture Parameter Settings"));
        sheet->SetCurrent(s.nCaptureMode, s.nVideoCD, s.nAudioFormat, s.video, s.audio, s.videoParam, s.audioParam,
                          3723, 1, 1, 1, 0, 0);
        sheet->SetDefaults(s.nCaptureMode, s.nVideoCD, s.nAudioFormat, s.video, s.audio, s.videoParam, s.audioParam,
                           s.nRecordTime, s.nTimeEnabled, s.bIntegrated, s.bShowVideo, s.bBatchCapture, 0);
        sheet->LoadCurrentPages();
        sheet->show();
        // Activating each page in turn gives all four their dialogs for the tests that look inside
        // them; page 3 is left active.
        for (int i = 0; i < 4; ++i)
            sheet->SetActivePage(i);
    }
    std::unique_ptr<CSheetOption> sheet;
};

TEST_F(OptionsSheetLayout, ControlsFitTheirPageShowTheirWholeTextAndDoNotOverlap)
{
    for (int i = 0; i < 4; ++i) {
        COptionPage* pPage = sheet->GetPage(i);
        const QRect page(QPoint(0, 0), pPage->PixelSize());
        std::vector<QWidget*> controls;
        // Only visible direct children of the page are checked; each must lie within the page's
        // pixel size.
        for (QWidget* p : pPage->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (p->isHidden())
                continue;
            EXPECT_TRUE(page.contains(p->geometry())) << "page " << i << " control " << p->objectName().toStdString();
            // Group boxes are left out of the overlap and text checks, since they enclose the
            // controls within them.
            if (qobject_cast<QGroupBox*>(p))
                continue;
            controls.push_back(p);
            if (qobject_cast<QAbstractButton*>(p) || qobject_cast<QLabel*>(p)) {
                // A button or label narrower than its size hint would cut off part of its text.
                EXPECT_LE(p->sizeHint().width(), p->width())
                    << "page " << i << " control " << p->objectName().toStdString() << " clips its text";
            }
        }
        // Every pair of remaining controls is compared, so any two that touch fail the test.
        for (size_t a = 0; a < controls.size(); ++a)
            for (size_t b = a + 1; b < controls.size(); ++b)
                EXPECT_FALSE(controls[a]->geometry().intersects(controls[b]->geometry()))
                    << "page " << i << ": " << controls[a]->objectName().toStdString() << " overlaps "
                    << controls[b]->objectName().toStdString();
    }
}

TEST_F(OptionsSheetLayout, HelpTopicsByControl)
{
    const struct {
        int page, control, topic;
    } cases[] = {
        {0, IDC_GENERAL_SECONDS, 65536 + 1087},
        {0, IDC_GENERAL_SHOW_DECK_CONTROL, 65536 + 1000},
        {0, IDC_GENERAL_SECONDS_SPIN, 0}, // not in the General page's list
        {0, IDC_GENERAL_DURATION_LABEL, 0},
        {1, IDC_MPEG_MPEG1, 65536 + 1000},
        {1, IDC_MPEG_STREAM_TYPE_LABEL, 0},
        {2, IDC_VIDEO_BITRATE_SPIN, 65536 + 1013}, // an up-down shares its edit's topic
        {2, IDC_VIDEO_MAX_BITRATE_SPIN, 65536 + 1017},
        {2, IDC_VIDEO_YUV, 0},
        {2, IDC_VIDEO_SVIDEO, 65536 + 1040},
        {3, IDC_AUDIO_SAMPLING, 65536 + 1045},
        {3, IDC_AUDIO_SAMPLING_LABEL, 0},
        {3, IDC_OPTIONS_RESTORE, 65536 + 1119},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheet->GetPage(c.page)->HelpTopicOf(c.control), c.topic) << c.page << " " << c.control;
    // A request for a control outside the list does nothing.
    EXPECT_FALSE(sheet->GetPage(1)->OnHelpInfo(IDC_MPEG_STREAM_TYPE_LABEL, nullptr, QPoint()));
    // A control in the list gives a request that is handled.
    EXPECT_TRUE(
        sheet->GetPage(1)->OnHelpInfo(IDC_MPEG_MPEG1, sheet->GetPage(1)->GetDlgItem(IDC_MPEG_MPEG1), QPoint(10, 10)));
}

TEST_F(OptionsSheetLayout, CtrlTabTurnsThePagesFromAnyControl)
{
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    sheet->SetActivePage(0);
    QWidget* pEdit = sheet->m_pageGeneral.GetDlgItem(IDC_GENERAL_HOURS);
    pEdit->setFocus();
    // Ctrl+Tab turns from page 0 to 1 even with the focus in an edit, and Ctrl+PageDown turns from
    // 1 to 2.
    QTest::keyClick(pEdit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    QTest::keyClick(sheet->OkButton(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(sheet->GetActiveIndex(), 2);
    // Three Ctrl+PageUp go 2, 1, 0 and then round to 3.
    QTest::keyClick(sheet->OkButton(), Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(sheet->OkButton(), Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(sheet->OkButton(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(sheet->GetActiveIndex(), 3); // round from the first to the last
    EXPECT_TRUE(sheet->m_pageAudio.IsCreated());
}

TEST_F(OptionsSheetLayout, ScreenshotsOfTheFourPages)
{
    // Screenshots go under OSTREL_TEST_BINARY_DIR, or the current directory if that is not set, in
    // a screenshots folder made if missing.
    const QString dir =
        qEnvironmentVariable("OSTREL_TEST_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    const char* names[] = {"options-general", "options-mpeg", "options-video", "options-audio"};
    for (int i = 0; i < 4; ++i) {
        sheet->SetActivePage(i);
        // Events are pumped so the page just made active is painted before it is grabbed.
        PumpEvents(20);
        const QImage shot = sheet->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(dir + u'/' + QString::fromLatin1(names[i]) + QStringLiteral(".png"))) << names[i];
    }
}
