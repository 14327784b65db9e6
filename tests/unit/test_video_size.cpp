// Video size: the base size, the scale steps and their fit, the aspect
// ratio rule, interactive sizing, full screen in both layouts (also from a
// double click and from the end of a recording), and the geometry the video
// window keeps in the video rectangles.
#include "StudioTestFixture.h"

#include "MainFramePeer.h"
#include "capture/CapturePanel.h"
#include "deck/DeckPanel.h"
#include "device/Settings.h"
#include "mainframe/MainFrame.h"
#include "playback/PlaybackPanel.h"
#include "res/ResourceIds.h"
#include "skin/AdjustPanels.h"
#include "video/OverlayFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <cstdio>
#include <memory>

using Calls = std::vector<std::string>;

namespace {

// Deleter behind FramePtr: it closes the frame's video window and only then deletes the frame, so
// every frame a test makes, including those made in loops or inner blocks, is torn down in that
// order.
struct CloseVideoFirst {
    void operator()(CMainFrame* p) const
    {
        p->CloseVideo();
        delete p;
    }
};
using FramePtr = std::unique_ptr<CMainFrame, CloseVideoFirst>;

// Every full-screen expectation compares against this rectangle, so those tests assume the windows
// open on the primary screen.
QRect ScreenRect() { return QGuiApplication::primaryScreen()->geometry(); }

// The strip's controls: the fifteen buttons 1095 to 1109 and the slider.
std::vector<int> StripControlIds()
{
    // Counting from ID_POWER up to ID_INPUT_MODE gives the button ids only while those ids stay
    // contiguous; the slider's id is appended separately after the loop.
    std::vector<int> ids;
    for (int nId = ID_POWER; nId <= ID_INPUT_MODE; ++nId)
        ids.push_back(nId);
    ids.push_back(IDC_POSITION_SLIDER);
    return ids;
}

} // namespace

// Tests of how the video window is sized and placed, each on a freshly made CMainFrame, reaching
// its private state through Peer and driving the fake board through Velta.
class VideoSize : public StudioTestFixture {
protected:
    // A created, shown main window in capture mode; the settings written
    // before it is made decide, as at a start of the program.
    FramePtr MakeFrame(bool bIntegrated, bool bPal = false)
    {
        // CIntSetting takes the setting's name and its default, and Write stores the given value,
        // so bIntegrated true stores 1 and a PAL request stores 1 under TV_System; both must be
        // written before the frame is constructed.
        CIntSetting(QStringLiteral("Integrated"), 1).Write(SettingsSection::General, bIntegrated);
        CIntSetting(QStringLiteral("TV_System"), 0).Write(SettingsSection::Capture, bPal);
        // Ownership goes straight to FramePtr, so the video window is closed before deletion even
        // when an expectation below fails.
        FramePtr frame(new CMainFrame);
        EXPECT_TRUE(frame->Create());
        frame->show();
        // Lets the show and layout events run before any geometry is read; a frame without a video
        // window fails the check but is still returned, so the caller's own checks report too.
        PumpEvents(20);
        EXPECT_NE(Peer(frame).m_pVideoWnd, nullptr);
        return frame;
    }
};

// ------------------------------------------------------------- base size

TEST_F(VideoSize, BaseSizeBySourceOrByShape)
{
    auto frame = MakeFrame(true);
    // nBaseSize 0 takes the source size; 1 takes a size from the aspect code whatever the source,
    // 640 x 480 for code 2 and 720 x 405 for code 3; an unknown value such as 7 falls back to the
    // source.
    const struct {
        int nBaseSize, srcW, srcH, aspect, w, h;
    } cases[] = {
        {0, 352, 240, 2, 352, 240}, {0, 720, 576, 3, 720, 576}, {1, 352, 240, 2, 640, 480},
        {1, 352, 240, 3, 720, 405}, {7, 352, 288, 2, 352, 288}, // a size that means nothing: the source
    };
    for (const auto& c : cases) {
        Velta().SetEncoderPicture(c.srcW, c.srcH, c.aspect);
        Peer(frame).m_nBaseSize = c.nBaseSize;
        // Starting at -1 makes an output the method never wrote show up as a mismatch.
        int w = -1, h = -1;
        frame->GetVideoBaseSize(&w, &h);
        EXPECT_EQ(QSize(w, h), QSize(c.w, c.h)) << c.nBaseSize << " " << c.srcW << "x" << c.srcH;
    }
}

TEST_F(VideoSize, WidePlaybackPictureNeedsTheFileShapeAndNoConversion)
{
    auto frame = MakeFrame(true);
    // Adds the playback bit to the current mode rather than replacing it.
    ASSERT_TRUE(frame->SwitchMode(Peer(frame).m_nMode | ModePlayback));
    Peer(frame).m_nBaseSize = 1;
    const struct {
        int aspect, conversion;
        bool wide;
    } cases[] = {{48, 0, true}, {48, 1, false}, {32, 0, false}};
    for (const auto& c : cases) {
        frame->PlaybackPanel().m_info.nAspectRatio = static_cast<uint16_t>(c.aspect);
        Velta().With([&](FakeVelta::Board& b) { b.decode.nWideConversion = c.conversion; });
        int w = 0, h = 0;
        frame->GetVideoBaseSize(&w, &h);
        EXPECT_EQ(QSize(w, h), c.wide ? QSize(720, 405) : QSize(640, 480)) << c.aspect << " " << c.conversion;
    }
    // Without a file the record counts as NTSC.
    frame->PlaybackPanel().m_strFile.clear();
    frame->PlaybackPanel().m_info.nTvStandard = 3;
    // Called for its side effect: with m_strFile empty it rewrites nTvStandard, here from 3 to 1.
    frame->IsWidePicture();
    EXPECT_EQ(frame->PlaybackPanel().m_info.nTvStandard, 1);
}

// ------------------------------------------------------------- fit of the scale steps

TEST_F(VideoSize, ScaleStepsFitTheIntegratedArea)
{
    const struct {
        bool pal;
        int nBaseSize, srcW, srcH;
        bool x2, x3;
    } cases[] = {
        {false, 1, 352, 240, false, false},                                     // 2 x 640 > 720, whatever the source
        {false, 0, 352, 240, true, false},                                      // 704 x 480 fits, 1056 does not
        {false, 0, 720, 480, false, false}, {false, 0, 352, 288, false, false}, // 576 lines do not fit an NTSC area
        {true, 0, 352, 288, true, false},   {true, 0, 240, 192, true, true},    // 720 x 576 exactly
    };
    // A new frame is made per case because the TV system setting is written before creation; x1 is
    // expected to fit in every case.
    for (const auto& c : cases) {
        auto frame = MakeFrame(true, c.pal);
        Velta().SetEncoderPicture(c.srcW, c.srcH);
        Peer(frame).m_nBaseSize = c.nBaseSize;
        EXPECT_TRUE(frame->CanScaleVideo(1));
        EXPECT_EQ(frame->CanScaleVideo(2), c.x2) << c.srcW << "x" << c.srcH << " pal " << c.pal;
        EXPECT_EQ(frame->CanScaleVideo(3), c.x3) << c.srcW << "x" << c.srcH << " pal " << c.pal;
        // The menu state must agree with CanScaleVideo for each step.
        EXPECT_EQ(frame->IsMenuCommandEnabled(ID_VIDEO_SCALE_X2), c.x2);
        EXPECT_EQ(frame->IsMenuCommandEnabled(ID_VIDEO_SCALE_X3), c.x3);
    }
}

TEST_F(VideoSize, ScaleStepsOfTheSeparateWindowFitTheDesktopWithTheFrame)
{
    auto frame = MakeFrame(false);
    // virtualGeometry spans all screens, so the desktop here is their combined area.
    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    // A picture that fills the desktop exactly at x2, then one pixel more.
    ASSERT_EQ(desktop.width() % 2, 0);
    ASSERT_EQ(desktop.height() % 2, 0);
    // With a zero frame, x2 of half the desktop is exactly the desktop and x3 is one and a half
    // times it; one more pixel of frame in either direction pushes x2 past the desktop.
    Velta().SetEncoderPicture(desktop.width() / 2, desktop.height() / 2);
    Peer(frame).m_nBaseSize = 0;
    Peer(frame).m_pVideoWnd->m_nFrameWidth = 0;
    Peer(frame).m_pVideoWnd->m_nFrameHeight = 0;
    EXPECT_TRUE(frame->CanScaleVideo(2));
    EXPECT_FALSE(frame->CanScaleVideo(3));
    Peer(frame).m_pVideoWnd->m_nFrameWidth = 1;
    EXPECT_FALSE(frame->CanScaleVideo(2));
    Peer(frame).m_pVideoWnd->m_nFrameWidth = 0;
    Peer(frame).m_pVideoWnd->m_nFrameHeight = 1;
    EXPECT_FALSE(frame->CanScaleVideo(2));
}

// ------------------------------------------------------------- scaling

TEST_F(VideoSize, IntegratedPictureIsCentredInTheVideoArea)
{
    // The expected rectangles put the NTSC area at 12,12 with 720 x 480: a 640-wide picture starts
    // at 12 + (720 - 640) / 2 = 52, a 405-high one at 12 + 75 / 2 = 49, a 704-wide one at 20; in
    // the PAL area of 720 x 576, 640 x 480 lands at 52,60.
    const struct {
        bool pal;
        int nBaseSize, srcW, srcH, aspect, nScale;
        QRect expected;
    } cases[] = {
        {false, 0, 720, 480, 2, 1, QRect(12, 12, 720, 480)}, {false, 1, 720, 480, 2, 1, QRect(52, 12, 640, 480)},
        {false, 1, 720, 480, 3, 1, QRect(12, 49, 720, 405)}, {false, 0, 352, 240, 2, 2, QRect(20, 12, 704, 480)},
        {true, 0, 720, 576, 2, 1, QRect(12, 12, 720, 576)},  {true, 1, 720, 576, 2, 1, QRect(52, 60, 640, 480)},
    };
    for (const auto& c : cases) {
        auto frame = MakeFrame(true, c.pal);
        Velta().SetEncoderPicture(c.srcW, c.srcH, c.aspect);
        Peer(frame).m_nBaseSize = c.nBaseSize;
        frame->SetVideoScale(c.nScale);
        EXPECT_EQ(Peer(frame).m_pVideoWnd->geometry(), c.expected) << c.nBaseSize << " x" << c.nScale;
        // The area is kept as the window has it, and the window is made again
        // at it, the overlay check asked with its size.
        EXPECT_EQ(QRect(Peer(frame).m_nIntegratedOverlayX, Peer(frame).m_nIntegratedOverlayY,
                        Peer(frame).m_nIntegratedOverlayWidth, Peer(frame).m_nIntegratedOverlayHeight),
                  c.expected);
        frame->CloseVideo();
        // Clearing the recorded calls leaves only those made by the reopen, so exactly one overlay
        // check with the stored size is expected.
        Velta().ClearCalls();
        ASSERT_TRUE(frame->OpenVideo());
        EXPECT_EQ(Peer(frame).m_pVideoWnd->geometry(), c.expected);
        EXPECT_EQ(Velta().Calls({"ENC_Can_Overlay_Window"}),
                  (Calls{"ENC_Can_Overlay_Window(1," + std::to_string(c.expected.width()) + ","
                         + std::to_string(c.expected.height()) + ")"}));
    }
}

TEST_F(VideoSize, SeparateWindowScalesItsSizeAndKeepsItsPlace)
{
    auto frame = MakeFrame(false);
    COverlayFrame& wnd = *Peer(frame).m_pVideoWnd;
    wnd.move(40, 30);
    // The move is pumped so that pos() reads the settled place used below.
    PumpEvents(20);
    const QPoint place = wnd.pos();
    Velta().SetEncoderPicture(352, 240);
    Peer(frame).m_nBaseSize = 1;
    // Base 1 gives 640 x 480 at x1; base 0 with the 352 x 240 source gives 704 x 480 at x2, at the
    // same position.
    frame->SetVideoScale(1);
    EXPECT_EQ(wnd.size(), QSize(640, 480));
    Peer(frame).m_nBaseSize = 0;
    frame->SetVideoScale(2);
    EXPECT_EQ(wnd.size(), QSize(704, 480));
    EXPECT_EQ(wnd.pos(), place);
    // The stored overlay place and size hold the outer frame geometry, not the client area.
    EXPECT_EQ(QRect(Peer(frame).m_nOverlayPosX, Peer(frame).m_nOverlayPosY, Peer(frame).m_nOverlayWidth,
                    Peer(frame).m_nOverlayHeight),
              wnd.frameGeometry());
}

TEST_F(VideoSize, SeparateWindowOpensClearOfTheStripUntilTheUserPlacesIt)
{
    // A window that fits beside the strip on this screen, where the stored
    // default position would put it over the strip.
    CIntSetting(QStringLiteral("OverlayWidth"), 732).Write(SettingsSection::Capture, 400);
    CIntSetting(QStringLiteral("OverlayHeight"), 511).Write(SettingsSection::Capture, 300);
    // The user's spot: 20 pixels from the left, halfway down the screen.
    const QPoint chosen(20, ScreenRect().height() / 2);
    {
        auto frame = MakeFrame(false);
        PumpEvents(300); // the opening animation
        COverlayFrame& wnd = *Peer(frame).m_pVideoWnd;
        // In the separate layout the main window is the strip, so the automatically placed video
        // window must not meet its frame.
        EXPECT_FALSE(wnd.frameGeometry().intersects(frame->frameGeometry()))
            << QDebug::toString(wnd.frameGeometry()).toStdString()
            << QDebug::toString(frame->frameGeometry()).toStdString() << QDebug::toString(ScreenRect()).toStdString();
        EXPECT_TRUE(ScreenRect().contains(wnd.frameGeometry()));
        EXPECT_TRUE(ScreenRect().contains(frame->frameGeometry()));
        // Automatic placement does not count as a move by the user; the move below does.
        EXPECT_FALSE(wnd.MovedByUser());

        // The user drags it, even over the strip: that place is the user's.
        wnd.move(chosen);
        PumpEvents(20);
        EXPECT_TRUE(wnd.MovedByUser());
    }
    // The first frame was deleted at the end of the block; this one must reopen at the user's
    // spot, so that place outlives the frame.
    auto frame = MakeFrame(false);
    PumpEvents(300);
    EXPECT_EQ(Peer(frame).m_pVideoWnd->frameGeometry().topLeft(), chosen);
}

TEST_F(VideoSize, SoundOnlyPictureLeavesTheWindowAlone)
{
    auto frame = MakeFrame(true);
    const QRect before = Peer(frame).m_pVideoWnd->geometry();
    // A 0 x 0 source means no picture: scaling leaves the geometry alone and the aspect rule
    // leaves the 600 x 300 untouched.
    Velta().SetEncoderPicture(0, 0);
    Peer(frame).m_nBaseSize = 0;
    frame->SetVideoScale(2);
    EXPECT_EQ(Peer(frame).m_pVideoWnd->geometry(), before);
    int w = 600, h = 300;
    Peer(frame).m_pVideoWnd->ApplyAspect(&w, &h, false);
    EXPECT_EQ(QSize(w, h), QSize(600, 300));
}

// ------------------------------------------------------------- aspect ratio

TEST_F(VideoSize, AspectRuleRoundsAndKeepsTheFrameOutOfIt)
{
    auto frame = MakeFrame(false);
    COverlayFrame& wnd = *Peer(frame).m_pVideoWnd;
    // The shape is the one the picture declares (aspect code 2 is 4:3, 3 is
    // 16:9), not its pixel grid: 720 x 480 is shown 4:3, not 3:2.
    const struct {
        int srcW, srcH, aspect;
        bool fix, integrated, fullScreen;
        QSize frameSize, in;
        bool byHeight;
        QSize out;
    } cases[] = {
        {720, 405, 3, true, false, false, {0, 0}, {999, 300}, true, {533, 300}}, // 533.3
        {720, 405, 3, true, false, false, {10, 30}, {999, 330}, true, {543, 330}},
        {640, 480, 2, true, false, false, {10, 30}, {810, 1}, false, {810, 630}},
        {720, 480, 2, true, false, false, {0, 0}, {100, 1}, false, {100, 75}},
        {720, 480, 2, true, false, false, {0, 0}, {1, 100}, true, {133, 100}},      // 133.3
        {720, 480, 3, true, false, false, {0, 0}, {1, 100}, true, {178, 100}},      // 177.78
        {720, 480, 2, true, false, true, {10, 30}, {1440, 1}, false, {1440, 1080}}, // no frame in full screen
        {640, 480, 2, false, false, false, {0, 0}, {500, 500}, false, {500, 500}},  // no lock, separate
        {640, 480, 2, false, true, false, {0, 0}, {500, 500}, false, {500, 375}},   // integrated always keeps it
        // The integrated window fills its area on the pixel grid; the picture
        // keeps its shape inside it.
        {720, 480, 2, false, true, false, {0, 0}, {720, 1}, false, {720, 480}},
    };
    for (const auto& c : cases) {
        Velta().SetEncoderPicture(c.srcW, c.srcH, c.aspect);
        Peer(frame).m_nBaseSize = 0;
        Peer(frame).m_bFixAspect = c.fix;
        Peer(frame).m_bIntegrated = c.integrated;
        Peer(frame).m_bFullScreen = c.fullScreen;
        wnd.m_nFrameWidth = c.frameSize.width();
        wnd.m_nFrameHeight = c.frameSize.height();
        int w = c.in.width(), h = c.in.height();
        wnd.ApplyAspect(&w, &h, c.byHeight);
        EXPECT_EQ(QSize(w, h), c.out) << c.srcW << "x" << c.srcH << " in " << c.in.width() << "x" << c.in.height();
    }
    // Puts the layout flags and frame margins back to the separate layout the frame was made in
    // before it is closed and deleted.
    Peer(frame).m_bIntegrated = false;
    Peer(frame).m_bFullScreen = false;
    wnd.m_nFrameWidth = wnd.m_nFrameHeight = 0;
}

TEST_F(VideoSize, DraggingAnEdgeOfTheSeparateWindowKeepsThePictureShape)
{
    auto frame = MakeFrame(false);
    COverlayFrame& wnd = *Peer(frame).m_pVideoWnd;
    Velta().SetEncoderPicture(720, 480, 3);
    // Base 1 with aspect code 3 gives 720 x 405 at x1.
    Peer(frame).m_nBaseSize = 1; // 720 x 405
    Peer(frame).m_bFixAspect = true;
    frame->SetVideoScale(1);
    ASSERT_EQ(wnd.size(), QSize(720, 405));

    // Only the height changed, so the width is derived: 300 x 16 / 9 = 533.3, kept as 533.
    wnd.resize(720, 300); // the bottom edge: the width follows
    EXPECT_EQ(wnd.size(), QSize(533, 300));
    // Now the width changed from 533, so the height is derived: 800 x 9 / 16 = 450.
    wnd.resize(800, 300); // a side: the height follows
    EXPECT_EQ(wnd.size(), QSize(800, 450));
    EXPECT_EQ(QSize(wnd.m_nWidth, wnd.m_nHeight), wnd.frameGeometry().size()) << "the outer size is remembered";

    Peer(frame).m_bFixAspect = false;
    // With the lock off, any size the user drags is kept.
    wnd.resize(500, 500);
    EXPECT_EQ(wnd.size(), QSize(500, 500));
}

TEST_F(VideoSize, FittingTakesThePictureShapeOnlyInsideTheMainWindow)
{
    for (const bool bIntegrated : {true, false}) {
        auto frame = MakeFrame(bIntegrated);
        COverlayFrame& wnd = *Peer(frame).m_pVideoWnd;
        Velta().SetEncoderPicture(720, 480);
        Peer(frame).m_nBaseSize = 0;
        frame->SetVideoScale(1);
        // Both layouts start from 720 x 480 at x1; the later switch to 16:9 only takes effect once
        // FitVideoWindow runs with the lock on.
        const QSize before = wnd.size();
        Velta().SetEncoderPicture(720, 480, 3);
        Peer(frame).m_nBaseSize = 1;
        Peer(frame).m_bFixAspect = false;
        frame->FitVideoWindow();
        EXPECT_EQ(wnd.size(), before) << "without the lock nothing changes";
        Peer(frame).m_bFixAspect = true;
        frame->FitVideoWindow();
        // Integrated keeps the width and derives the height, 720 x 405 / 720 = 405; the separate
        // window keeps its size.
        EXPECT_EQ(wnd.size(), bIntegrated ? QSize(before.width(), before.width() * 405 / 720) : before);
    }
}

// ------------------------------------------------------------- full screen

TEST_F(VideoSize, IntegratedFullScreenCoversTheMonitorAndComesBack)
{
    const struct {
        const char* name;
        bool playback;
        StudioMode adjust;
        bool deck;
    } cases[] = {
        {"capture, input panel", false, ModeAdjustInput, false},
        {"capture, component panel and deck", false, ModeAdjustComponent, true},
        {"playback", true, ModeAdjustInput, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = MakeFrame(true);
        // Switches to the adjust mode whose panel should be hidden in full screen and shown again
        // afterwards.
        if (c.adjust != ModeAdjustInput)
            ASSERT_TRUE(frame->SwitchMode(c.adjust));
        if (c.playback) {
            ASSERT_TRUE(frame->SwitchMode(Peer(frame).m_nMode | ModePlayback));
            // Entering playback needs the video window opened again and scaled before full screen
            // is tried.
            ASSERT_TRUE(frame->OpenVideo());
            frame->SetVideoScale(1);
        }
        Peer(frame).m_bShowDeckControl = c.deck;
        if (c.deck)
            frame->DeckPanel().show();
        PumpEvents(20);
        const QRect mainBefore = frame->geometry();
        const QRect videoBefore = Peer(frame).m_pVideoWnd->geometry();
        const std::vector<QWidget*> panels = {&frame->CapturePanel(),         &frame->PlaybackPanel(),
                                              &frame->InputAdjustPanel(),     &frame->PreviewAdjustPanel(),
                                              &frame->ComponentAdjustPanel(), &frame->DeckPanel()};
        // Which panels were visible before is recorded so the return from full screen can be
        // checked panel by panel.
        std::vector<bool> panelShown;
        for (QWidget* p : panels)
            panelShown.push_back(p->isVisibleTo(frame.get()));

        ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
        EXPECT_TRUE(Peer(frame).m_bFullScreen);
        // The window grows once the screen has settled, not inside the command.
        EXPECT_NE(frame->geometry(), ScreenRect());
        // QTRY_COMPARE runs the event loop until the geometry matches or its timeout passes, which
        // is how the delayed growth is awaited.
        QTRY_COMPARE(frame->geometry(), ScreenRect());
        EXPECT_EQ(Peer(frame).m_pVideoWnd->geometry(), QRect(QPoint(0, 0), ScreenRect().size()));
        for (int nId : StripControlIds())
            EXPECT_FALSE(frame->SkinControl(nId)->isVisibleTo(frame.get())) << nId;
        for (QWidget* p : panels)
            EXPECT_FALSE(p->isVisibleTo(frame.get())) << p->metaObject()->className();

        ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
        EXPECT_FALSE(Peer(frame).m_bFullScreen);
        EXPECT_EQ(frame->geometry(), mainBefore);
        EXPECT_EQ(Peer(frame).m_pVideoWnd->geometry(), videoBefore);
        // After returning, every strip button is visible, but the slider only in playback.
        for (int nId : StripControlIds())
            EXPECT_EQ(frame->SkinControl(nId)->isVisibleTo(frame.get()), nId != IDC_POSITION_SLIDER || c.playback)
                << nId;
        for (size_t i = 0; i < panels.size(); ++i)
            EXPECT_EQ(panels[i]->isVisibleTo(frame.get()), panelShown[i]) << panels[i]->metaObject()->className();
    }
}

TEST_F(VideoSize, SeparateFullScreenDropsTheFrameAndComesBackToItsPlace)
{
    auto frame = MakeFrame(false);
    COverlayFrame& wnd = *Peer(frame).m_pVideoWnd;
    wnd.move(50, 40);
    wnd.resize(400, 300);
    PumpEvents(20);
    const QRect before = wnd.frameGeometry();
    const QRect mainBefore = frame->geometry();

    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
    // In the separate layout, full screen turns the video window frameless and fills the screen
    // with it while the main window stays where it was.
    EXPECT_TRUE(wnd.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(wnd.isVisible());
    EXPECT_EQ(wnd.geometry(), ScreenRect());
    EXPECT_EQ(frame->geometry(), mainBefore) << "the main window stays as it is";
    // What full screen shows is not remembered as the window's place.
    EXPECT_EQ(QRect(wnd.m_nLeft, wnd.m_nTop, wnd.m_nWidth, wnd.m_nHeight), before);

    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
    EXPECT_FALSE(wnd.windowFlags() & Qt::FramelessWindowHint);
    // All of the separate window's own flags must be back, not just the frameless hint gone.
    EXPECT_EQ(wnd.windowFlags() & COverlayFrame::kSeparateWindowFlags, COverlayFrame::kSeparateWindowFlags);
    EXPECT_TRUE(wnd.isVisible());
    EXPECT_EQ(wnd.frameGeometry(), before);
}

TEST_F(VideoSize, FullScreenPictureKeepsItsShapeInsideTheMonitor)
{
    auto frame = MakeFrame(false);
    Velta().SetEncoderPicture(720, 480);
    Peer(frame).m_nBaseSize = 1; // 640 x 480
    Peer(frame).m_bFixAspect = true;
    // Where the overlay was put last, in the video window's client area.
    const auto placed = [&frame] {
        const auto move = Velta().Calls({"ENC_Move_Overlay_Window"});
        const auto resize = Velta().Calls({"ENC_Resize_Overlay_Window"});
        int x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(std::sscanf(move.back().c_str(), "ENC_Move_Overlay_Window(1,%d,%d)", &x, &y), 2);
        EXPECT_EQ(std::sscanf(resize.back().c_str(), "ENC_Resize_Overlay_Window(1,%d,%d)", &w, &h), 2);
        return QRect(Peer(frame).m_pVideoWnd->mapFromGlobal(QPoint(x, y)), QSize(w, h));
    };
    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
    const QRect screen = ScreenRect();
    const QRect picture = placed();
    EXPECT_EQ(Velta().board.overlay->pos(), picture.topLeft());
    // 4:3 on the monitor: as large as fits, centred, whole.
    EXPECT_TRUE(QRect(QPoint(0, 0), screen.size()).contains(picture));
    // Largest fit: the picture touches either both sides or the top and bottom, and its centre is
    // allowed one pixel of rounding.
    EXPECT_TRUE(picture.width() == screen.width() || picture.height() == screen.height());
    EXPECT_NEAR(double(picture.width()) / picture.height(), 4.0 / 3.0, 0.01);
    EXPECT_LE(std::abs(picture.center().x() - screen.width() / 2), 1);
    EXPECT_LE(std::abs(picture.center().y() - screen.height() / 2), 1);

    // Without the lock too: a full screen picture is never stretched.
    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FIX_ASPECT));
    EXPECT_FALSE(Peer(frame).m_bFixAspect);
    EXPECT_EQ(placed(), picture);
}

// The largest rectangle of the picture's shape in an area, centred: the
// monitors people have, and the separate window with the fixed aspect ratio.
TEST_F(VideoSize, PictureFitsItsShapeWithBarsBesideIt)
{
    const struct {
        QSize area, aspect;
        QRect expected;
    } cases[] = {
        {{1920, 1080}, {4, 3}, {240, 0, 1440, 1080}}, // 16:9 monitor: bars at the sides
        {{1920, 1080}, {16, 9}, {0, 0, 1920, 1080}},
        {{1280, 1024}, {4, 3}, {0, 32, 1280, 960}}, // 5:4 monitor: bars above and below
        {{1280, 1024}, {16, 9}, {0, 152, 1280, 720}},
        {{1600, 1200}, {4, 3}, {0, 0, 1600, 1200}},
        {{720, 480}, {4, 3}, {40, 0, 640, 480}},    // the integrated area
        {{720, 480}, {720, 480}, {0, 0, 720, 480}}, // nothing declared: the grid
        {{720, 480}, {0, 0}, {0, 0, 720, 480}},     // no picture: the whole area
    };
    for (const auto& c : cases)
        EXPECT_EQ(COverlayFrame::FitPicture(c.area, c.aspect), c.expected)
            << c.area.width() << "x" << c.area.height() << " for " << c.aspect.width() << ":" << c.aspect.height();
}

TEST_F(VideoSize, PictureShapeIsTheDeclaredOneAndTheBarsAreBlack)
{
    auto frame = MakeFrame(true);
    COverlayFrame& wnd = *Peer(frame).m_pVideoWnd;
    // Capture: the aspect ratio of the capture settings.
    for (const auto& [code, shape] : {std::pair{2, QSize(4, 3)}, std::pair{3, QSize(16, 9)}}) {
        Velta().SetEncoderPicture(720, 480, code);
        int x = 0, y = 0;
        frame->GetPictureAspect(&x, &y);
        EXPECT_EQ(QSize(x, y), shape) << code;
    }
    // The integrated area on the 720 x 480 grid shows a 4:3 picture
    // 640 x 480 in the middle, with black bars, not the overlay key colour.
    Velta().SetEncoderPicture(720, 480, 2);
    Peer(frame).m_nBaseSize = 0;
    frame->SetVideoScale(1);
    // Places the overlay for the window's current client size, so the placed picture can be read
    // back.
    wnd.PlaceOverlay(wnd.width(), wnd.height());
    EXPECT_EQ(wnd.PlacedPicture(), QRect(40, 0, 640, 480));
    EXPECT_EQ(Velta().board.overlay->pos(), QPoint(40, 0));
    EXPECT_EQ(Velta().Calls({"ENC_Resize_Overlay_Window"}).back(), "ENC_Resize_Overlay_Window(1,640,480)");
    // The sampled points at x 10 and 710 lie in the 40-pixel bars either side of the picture,
    // which spans 40 to 679.
    const QImage image = wnd.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(10, 240)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(710, 240)), QColor(Qt::black));

    // Playback: the file's own shape (16:9 unless the decoder converts it).
    ASSERT_TRUE(frame->SwitchMode(Peer(frame).m_nMode | ModePlayback));
    const struct {
        int aspect, conversion;
        QSize shape;
    } files[] = {{48, 0, {16, 9}}, {48, 1, {4, 3}}, {32, 0, {4, 3}}};
    for (const auto& f : files) {
        // In playback the shape comes from the file's aspect code and the decoder's conversion
        // flag, not from the capture settings.
        frame->PlaybackPanel().m_info.nAspectRatio = static_cast<uint16_t>(f.aspect);
        Velta().With([&](FakeVelta::Board& b) { b.decode.nWideConversion = f.conversion; });
        int x = 0, y = 0;
        frame->GetPictureAspect(&x, &y);
        EXPECT_EQ(QSize(x, y), f.shape) << f.aspect << " " << f.conversion;
    }
}

TEST_F(VideoSize, ScalingLeavesFullScreenFirst)
{
    auto frame = MakeFrame(true);
    const QRect mainBefore = frame->geometry();
    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
    // A scale command ends full screen before it scales.
    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_SCALE_X1));
    EXPECT_FALSE(Peer(frame).m_bFullScreen);
    // The growth the full screen had scheduled is cancelled, not run late.
    PumpEvents(400);
    EXPECT_EQ(frame->geometry(), mainBefore);
    EXPECT_EQ(Peer(frame).m_pVideoWnd->geometry(), QRect(12, 12, 720, 480));
    EXPECT_TRUE(frame->SkinControl(ID_RECORD)->isVisibleTo(frame.get()));
}

TEST_F(VideoSize, FullScreenCommandNeedsAShownVideoWindow)
{
    // Overlay refused on this monitor: no window is made.
    Velta().SetRule("ENC_Can_Overlay_Window", [](const std::vector<long long>&) { return VELTA_ERROR_UNSUPPORTED; });
    CIntSetting(QStringLiteral("Integrated"), 1).Write(SettingsSection::General, 1);
    {
        FramePtr frame(new CMainFrame);
        ASSERT_TRUE(frame->Create());
        frame->show();
        ASSERT_EQ(Peer(frame).m_pVideoWnd, nullptr);
        const QRect before = frame->geometry();
        EXPECT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
        EXPECT_FALSE(Peer(frame).m_bFullScreen);
        EXPECT_EQ(frame->geometry(), before);
    }
    Velta().SetRule("ENC_Can_Overlay_Window", [](const std::vector<long long>&) { return 0; });
    // The picture switched off: the window exists but stays hidden.
    CIntSetting(QStringLiteral("Overlay"), 1).Write(SettingsSection::General, 0);
    FramePtr frame(new CMainFrame);
    ASSERT_TRUE(frame->Create());
    ASSERT_NE(Peer(frame).m_pVideoWnd, nullptr);
    EXPECT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
    EXPECT_FALSE(Peer(frame).m_bFullScreen);
}

TEST_F(VideoSize, DoubleClickOnThePictureTogglesFullScreen)
{
    auto frame = MakeFrame(true);
    // The board's overlay widget is the picture itself, so the double click goes to it directly.
    QWidget* overlay = Velta().board.overlay;
    ASSERT_NE(overlay, nullptr);
    QTest::mouseDClick(overlay, Qt::LeftButton);
    EXPECT_TRUE(Peer(frame).m_bFullScreen);
    QTRY_COMPARE(frame->geometry(), ScreenRect());
    // board.overlay is read again for the second click instead of reusing the pointer from before.
    QTest::mouseDClick(Velta().board.overlay, Qt::LeftButton);
    EXPECT_FALSE(Peer(frame).m_bFullScreen);
}

TEST_F(VideoSize, AltEnterInTheSeparateWindowTogglesFullScreen)
{
    auto frame = MakeFrame(false);
    COverlayFrame& wnd = *Peer(frame).m_pVideoWnd;
    wnd.activateWindow();
    // The key is sent only once the window is active; going full screen changes its flags, which
    // in Qt hides and shows the window again, so activation is awaited again before the second
    // key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wnd));
    QTest::keyClick(&wnd, Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(Peer(frame).m_bFullScreen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wnd));
    QTest::keyClick(&wnd, Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(Peer(frame).m_bFullScreen);
}

TEST_F(VideoSize, EscapeLeavesFullScreenInBothLayouts)
{
    for (const bool bIntegrated : {true, false}) {
        SCOPED_TRACE(bIntegrated ? "integrated" : "separate");
        auto frame = MakeFrame(bIntegrated);
        // Keys go to the main frame in the integrated layout and to the video window in the
        // separate one.
        QWidget* pKeys = bIntegrated ? static_cast<QWidget*>(frame.get()) : Peer(frame).m_pVideoWnd;
        ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
        ASSERT_TRUE(Peer(frame).m_bFullScreen);
        pKeys->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pKeys));
        QTest::keyClick(pKeys, Qt::Key_Escape);
        EXPECT_FALSE(Peer(frame).m_bFullScreen);
        // Out of full screen Esc does nothing.
        QTest::keyClick(pKeys, Qt::Key_Escape);
        EXPECT_FALSE(Peer(frame).m_bFullScreen);
    }
}

TEST_F(VideoSize, WheelOverThePictureTurnsTheVolume)
{
    for (const bool bIntegrated : {true, false}) {
        SCOPED_TRACE(bIntegrated ? "integrated" : "separate");
        auto frame = MakeFrame(bIntegrated);
        // Two different starting values show that each channel is lowered on its own.
        Peer(frame).m_nLeftAtt = 50;
        Peer(frame).m_nRightAtt = 70;
        // The picture itself is the board's window inside the video window.
        QWidget* picture = Velta().board.overlay;
        ASSERT_NE(picture, nullptr);
        const QPoint pt(100, 100);
        // One notch of -120 downwards is expected to lower each attenuation by one, 50 to 49 and
        // 70 to 69.
        QWheelEvent wheel(QPointF(pt), QPointF(picture->mapToGlobal(pt)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Marked spontaneous so it is handled as if it came from the window system, then delivered
        // straight to the picture widget.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(picture, &wheel);
        EXPECT_EQ(Peer(frame).m_nLeftAtt, 49);
        EXPECT_EQ(Peer(frame).m_nRightAtt, 69);
    }
}

TEST_F(VideoSize, VideoWindowClosedInFullScreenGivesTheStripBack)
{
    auto frame = MakeFrame(true);
    const QRect before = frame->geometry();
    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
    // Closing the video window while in full screen must leave it, restore the frame's geometry
    // and show the strip and capture panel again.
    frame->CloseVideo();
    EXPECT_FALSE(Peer(frame).m_bFullScreen);
    EXPECT_EQ(frame->geometry(), before);
    EXPECT_TRUE(frame->SkinControl(ID_POWER)->isVisibleTo(frame.get()));
    EXPECT_TRUE(frame->CapturePanel().isVisibleTo(frame.get()));
}

TEST_F(VideoSize, RecordingMadeInFullScreenLeavesItWhenItEnds)
{
    auto frame = MakeFrame(true);
    const QRect before = frame->geometry();
    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
    // With the board status at 7 the frame stays in full screen, which the expectation below calls
    // still recording.
    Velta().With([](FakeVelta::Board& b) { b.encStatus = 7; });
    ASSERT_TRUE(frame->StartWatchThread());
    PumpEvents(150);
    EXPECT_TRUE(Peer(frame).m_bFullScreen) << "still recording";
    // Setting the status to 1 lets the watch thread end; the events pumped after the join let full
    // screen be left and the geometry restored.
    Velta().With([](FakeVelta::Board& b) { b.encStatus = 1; });
    EXPECT_TRUE(frame->JoinWatchThread());
    PumpEvents(50);
    EXPECT_FALSE(Peer(frame).m_bFullScreen);
    EXPECT_EQ(frame->geometry(), before);
}
