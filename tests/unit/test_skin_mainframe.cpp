// The main window's skin: layouts and places, the composed back buffer, the
// faces of the strip's buttons, dragging, the wheel, the transport enable
// rules, the strip's commands, and screenshots of every state for review
// (written to <build>/screenshots).
#include "StudioTestFixture.h"

#include "MainFramePeer.h"
#include "app/AboutDlg.h"
#include "capture/CapturePanel.h"
#include "deck/DeckPanel.h"
#include "mainframe/MainFrame.h"
#include "playback/PlaybackPanel.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "skin/AdjustPanels.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinGeometry.h"
#include "video/OverlayFrame.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

using Calls = std::vector<std::string>;

// A main window that closes its video window before it goes, as the close
// protocol does (a separate video window outlives a bare delete).
struct CloseVideoFirst {
    // The FramePtr deleter: it closes the frame's video window on the still-live frame and only
    // then deletes it. It runs whenever a FramePtr goes out of scope.
    void operator()(CMainFrame* p) const
    {
        p->CloseVideo();
        delete p;
    }
};
using FramePtr = std::unique_ptr<CMainFrame, CloseVideoFirst>;

namespace {

// Writes a PNG of the window's current look to OSTREL_TEST_BINARY_DIR/screenshots, or to a
// screenshots folder under the current directory when that variable is unset. A failed save is
// reported as a test failure that names the file.
void SaveScreenshot(QWidget& window, const QString& name)
{
    const QString dir =
        qEnvironmentVariable("OSTREL_TEST_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    // mkpath creates any missing parents and succeeds when the folder already exists.
    QDir().mkpath(dir);
    // Pending paint events are handled first, so grab captures the window as last drawn.
    PumpEvents(20);
    EXPECT_TRUE(window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

// The primary screen's geometry, used to work out where an off-screen position is pulled back to.
QRect ScreenRect() { return QGuiApplication::primaryScreen()->geometry(); }

// The back buffer's pixels of a rectangle.
QImage BufferCopy(CMainFrame& frame, const QRect& rect)
{
    // The back buffer's lock is held for the copy and released when lock goes out of scope at the
    // return.
    auto lock = frame.LockBackBuffer();
    // Converting to RGB32 gives every copy the same format, so QImage equality compares pixels
    // rather than differing formats.
    return frame.BackBuffer().copy(rect).convertToFormat(QImage::Format_RGB32);
}

// Whether the back buffer shows a face of a button bitmap at a place; the
// cut-out pixels show the strip instead and are not compared.
bool ShowsFace(CMainFrame& frame, const QRect& at, int nBitmapId, int nFace)
{
    // The frame's pixels at the button's place in the window.
    const QImage shown = BufferCopy(frame, at);
    // Faces are stacked vertically in the bitmap, so face n starts at row n × height; for a
    // 13-pixel-high button, face 2 is rows 26..38.
    const QImage face = SkinBitmap().Bitmap(nBitmapId).copy(0, nFace * at.height(), at.width(), at.height());
    for (int y = 0; y < at.height(); ++y)
        for (int x = 0; x < at.width(); ++x) {
            const QRgb p = face.pixel(x, y);
            // OR-ing in 0xFF000000 makes the alpha byte opaque, so the transparent key matches
            // whatever alpha the bitmap stores; those pixels are skipped.
            if ((p | 0xFF000000u) != kSkinTransparent && shown.pixel(x, y) != p)
                return false;
        }
    return true;
}

int FaceShown(CMainFrame& frame, int nId, const QRect& stripRect, int nBitmapId)
{
    const QRect at = stripRect.translated(0, frame.LowerSkinOffset());
    // Faces are tried in order, so if two faces had the same visible pixels the lower number would
    // win. In these tests 2 is the latched look and 3 the disabled Pause.
    for (int face = 0; face < 4; ++face)
        if (ShowsFace(frame, at, nBitmapId, face))
            return face;
    return -1;
}

// A turn of the wheel as the window system delivers it: to the widget under
// the cursor, passed on to its parents while ignored.
void TurnWheel(QWidget* pWidget, const QPoint& pt, int delta)
{
    // One vertical notch of 120 as the angle delta, with the global point taken from the widget so
    // hit tests inside the frame agree.
    QWheelEvent wheel(QPointF(pt), QPointF(pWidget->mapToGlobal(pt)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event is marked spontaneous and passed to notify, so QApplication treats it as real
    // input, including handing it to parents while it is ignored.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(pWidget, &wheel);
}

// Colour bars on a widget, as a stand-in for a live picture in screenshots.
void PaintColourBars(QWidget& widget)
{
    // The bars are drawn into an image the widget's size over a dark fill, then used as the
    // widget's window brush.
    QImage bars(widget.size(), QImage::Format_RGB32);
    bars.fill(QColor(16, 16, 16));
    const QColor colours[7] = {QColor(191, 191, 191), QColor(191, 191, 0), QColor(0, 191, 191), QColor(0, 191, 0),
                               QColor(191, 0, 191),   QColor(191, 0, 0),   QColor(0, 0, 191)};
    {
        QPainter dc(&bars);
        for (int i = 0; i < 7; ++i)
            dc.fillRect(i * bars.width() / 7, 0, bars.width() / 7 + 1, bars.height() * 2 / 3, colours[i]);
    }
    // Without auto fill Qt would not paint the window brush, and the bars would not show.
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setBrush(QPalette::Window, QBrush(bars));
    widget.setPalette(palette);
}

} // namespace

// Separate keeps the picture in its own window; the integrated layouts put it inside the main
// window, at NTSC or PAL height.
enum class Layout { Separate, IntegratedNtsc, IntegratedPal };

class MainFrameSkin : public StudioTestFixture {
protected:
    // A created main window in a layout: the settings written before it is
    // made decide, as at a start of the program.
    FramePtr MakeFrame(Layout layout = Layout::Separate)
    {
        // Integrated is written as 1 for both integrated layouts and 0 for separate; TV_System is
        // 1 only for PAL.
        CIntSetting(QStringLiteral("Integrated"), 1).Write(SettingsSection::General, layout != Layout::Separate);
        CIntSetting(QStringLiteral("TV_System"), 0).Write(SettingsSection::Capture, layout == Layout::IntegratedPal);
        FramePtr frame(new CMainFrame);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(frame->Create());
        return frame;
    }
};

// ------------------------------------------------------------- layouts

TEST_F(MainFrameSkin, LayoutSizesAndTheLowerSkinOffset)
{
    // Each case writes four settings, makes a frame and checks its size, the lower skin offset and
    // each child's place. Integrated NTSC is 616 = 486 + 130 and PAL is 712 = 582 + 130; the deck
    // strip adds 40 (170, 752). Integrated with no video shown falls back to the separate 130, and
    // in playback the deck strip adds nothing.
    const struct {
        const char* name;
        bool integrated, shown, pal, deck, playback;
        int height, offset;
    } cases[] = {
        {"separate", false, true, false, false, false, 130, 0},
        {"separate with deck strip", false, true, false, true, false, 170, 0},
        {"integrated NTSC", true, true, false, false, false, 616, 486},
        {"integrated PAL", true, true, true, false, false, 712, 582},
        {"integrated PAL with deck strip", true, true, true, true, false, 752, 582},
        {"integrated, no video shown", true, false, true, false, false, 130, 0},
        {"playback ignores the deck strip", true, true, false, true, true, 616, 486},
        {"playback separate", false, true, true, true, true, 130, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntSetting(QStringLiteral("Integrated"), 1).Write(SettingsSection::General, c.integrated);
        CIntSetting(QStringLiteral("Overlay"), 1).Write(SettingsSection::General, c.shown);
        CIntSetting(QStringLiteral("ShowDeckControl"), 0).Write(SettingsSection::General, c.deck);
        CIntSetting(QStringLiteral("TV_System"), 0).Write(SettingsSection::Capture, c.pal);
        // The board's decoder is set to the same TV system as the setting, so the frame sees the
        // two agree.
        Velta().With([&c](FakeVelta::Board& b) { b.decVideo.nTvSystem = c.pal ? 1 : 0; });
        FramePtr frame(new CMainFrame);
        ASSERT_TRUE(frame->Create());
        if (c.playback) {
            // ModePlayback is added to the current mode bits rather than replacing them.
            ASSERT_TRUE(frame->SwitchMode(Peer(frame).m_nMode | ModePlayback));
            // The picture opens with the first Play; shown as it would be.
            Peer(frame).m_bVideoShown = c.shown;
        }
        EXPECT_EQ(Peer(frame).m_bVideoShown, c.shown) << "the video window shows the picture";
        // ApplyLayout runs after the mode switch and the forced video flag, so the size follows
        // both.
        frame->ApplyLayout();
        EXPECT_EQ(frame->size(), QSize(744, c.height));
        EXPECT_EQ(Peer(frame).m_nWindowHeight, c.height);
        EXPECT_EQ(Peer(frame).m_bPal, c.pal);
        const int L = frame->LowerSkinOffset();
        EXPECT_EQ(L, c.offset);
        // Every child sits at its place in the strip.
        EXPECT_EQ(frame->SkinControl(ID_POWER)->geometry(), QRect(15, L + 21, 29, 29));
        EXPECT_EQ(frame->SkinControl(IDC_VOLUME)->geometry(), QRect(73, L + 15, 46, 108));
        EXPECT_EQ(frame->SkinControl(ID_LOCK_VOLUME)->geometry(), QRect(126, L + 90, 13, 13));
        EXPECT_EQ(frame->SkinControl(ID_OPTIONS)->geometry(), QRect(166, L + 55, 49, 26));
        EXPECT_EQ(frame->SkinControl(ID_RECORD)->geometry(), QRect(499, L + 89, 41, 25));
        EXPECT_EQ(frame->SkinControl(ID_INPUT_MODE)->geometry(), QRect(557, L + 107, 13, 13));
        EXPECT_EQ(frame->SkinControl(IDC_POSITION_SLIDER)->geometry(), QRect(577, L + 71, 152, 19));
        EXPECT_EQ(frame->CapturePanel().geometry(), QRect(237, L + 27, 298, 48));
        EXPECT_EQ(frame->PlaybackPanel().geometry(), QRect(237, L + 27, 298, 48));
        EXPECT_EQ(frame->InputAdjustPanel().geometry(), QRect(577, L + 13, 152, 77));
        EXPECT_EQ(frame->PreviewAdjustPanel().geometry(), QRect(577, L + 13, 152, 58));
        EXPECT_EQ(frame->ComponentAdjustPanel().geometry(), QRect(577, L + 13, 152, 76));
        EXPECT_EQ(frame->DeckPanel().geometry(), QRect(0, L + 130, 744, 40));
        auto lock = frame->LockBackBuffer();
        // The back buffer always has the window's own size, whichever layout applied.
        EXPECT_EQ(frame->BackBuffer().size(), QSize(744, c.height));
    }
}

// A saved separate position is pulled back until the whole 744 by 130 window lies on the primary
// screen. An x too far right becomes width − 744 and a y too low becomes height − 130; on 1920 by
// 1080, 4920 becomes 1176 and 3080 becomes 950. The corrected values are written back to
// m_nMainPosX/Y.
TEST_F(MainFrameSkin, PositionOnNoScreenIsPulledBackOntoThePrimaryScreen)
{
    const QRect screen = ScreenRect();
    auto frame = MakeFrame();
    // Forced to separate, so ApplyLayout uses m_nMainPos and not the integrated pair.
    Peer(frame).m_bIntegrated = false;
    Peer(frame).m_nMainPosX = screen.width() + 3000;
    Peer(frame).m_nMainPosY = screen.height() + 2000;
    Peer(frame).m_nIntegratedMainPosX = 11;
    frame->ApplyLayout();
    EXPECT_EQ(frame->pos(), QPoint(screen.width() - 744, screen.height() - 130));
    EXPECT_EQ(Peer(frame).m_nMainPosX, screen.width() - 744);
    EXPECT_EQ(Peer(frame).m_nMainPosY, screen.height() - 130);
    EXPECT_EQ(Peer(frame).m_nIntegratedMainPosX, 11) << "the other layout's pair is left alone";

    // A negative x is pulled up to 0, and y 40 already lies on the screen, so it stays.
    Peer(frame).m_nMainPosX = -5000;
    Peer(frame).m_nMainPosY = 40;
    frame->ApplyLayout();
    EXPECT_EQ(frame->pos(), QPoint(0, 40));

    // A place on the screen is kept as it is.
    Peer(frame).m_nMainPosX = 30;
    Peer(frame).m_nMainPosY = 50;
    frame->ApplyLayout();
    EXPECT_EQ(frame->pos(), QPoint(30, 50));
}

// MainPosXo/MainPosYo written before creation become the separate position applied at the first
// show. The empty mask shows no part of the 744 by 130 window is cut away.
TEST_F(MainFrameSkin, FirstShowingPlacesTheWindowAtItsSavedPosition)
{
    CIntSetting(QStringLiteral("MainPosXo"), 0).Write(SettingsSection::General, 21);
    CIntSetting(QStringLiteral("MainPosYo"), 0).Write(SettingsSection::General, 34);
    auto frame = MakeFrame();
    frame->show();
    EXPECT_EQ(frame->pos(), QPoint(21, 34));
    EXPECT_EQ(frame->size(), QSize(744, 130));
    EXPECT_TRUE(frame->mask().isEmpty()) << "the whole window is shown";
}

// -------------------------------------------------------------- composition

TEST_F(MainFrameSkin, IntegratedFrameTilesItsSidesByTheTvSystem)
{
    // Row 0..11 of the frame art is the top edge. From row 12 the side art repeats every 6 rows
    // for NTSC and every 5 for PAL, and only the first row of each repetition is compared. For
    // NTSC, H = 616, so y runs 0..468 and checks rows 12, 18, ..., 480.
    for (bool bPal : {false, true}) {
        SCOPED_TRACE(bPal ? "PAL" : "NTSC");
        auto frame = MakeFrame(bPal ? Layout::IntegratedPal : Layout::IntegratedNtsc);
        ASSERT_EQ(frame->LowerSkinOffset(), bPal ? 582 : 486);
        const QImage frameArt = SkinBitmap().Bitmap(IDB_VIDEO_FRAME);
        const QImage strip = SkinBitmap().Bitmap(IDB_CONTROL_STRIP);
        const int H = Peer(frame).m_nWindowHeight;
        const int step = bPal ? 5 : 6;
        EXPECT_EQ(BufferCopy(*frame, QRect(0, 0, 744, 12)), frameArt.copy(0, 0, 744, 12));
        // Each repetition starts again at the first side row.
        for (int y = 0; y < H - 142; y += step)
            ASSERT_EQ(BufferCopy(*frame, QRect(0, y + 12, 744, 1)), frameArt.copy(0, 12, 744, 1)) << "row " << y + 12;
        // H − 130 equals the lower skin offset (486 for NTSC). The frame's bottom edge, art rows
        // 18..27, covers the first 10 rows of the strip's area.
        EXPECT_EQ(BufferCopy(*frame, QRect(0, H - 130, 744, 10)), frameArt.copy(0, 18, 744, 10));
        // Under the frame's bottom edge the strip goes on (outside the panels).
        EXPECT_EQ(BufferCopy(*frame, QRect(0, H - 120, 12, 100)), strip.copy(0, 10, 12, 100));
    }
}

// The label drawn at x 556 follows the visible adjust panel. The component label is 72 high at y
// 15 and the others 67 high at y 18; in playback the preview label shows even though the input bit
// is set.
TEST_F(MainFrameSkin, AdjustLabelFollowsTheVisiblePanel)
{
    auto frame = MakeFrame();
    const struct {
        StudioMode mode;
        int bitmap, y, height;
    } cases[] = {{ModeAdjustInput, IDB_INPUT_ADJUST_LABEL, 18, 67},
                 {ModeAdjustComponent, IDB_COMPONENT_ADJUST_LABEL, 15, 72},
                 {ModeAdjustPreview, IDB_PREVIEW_ADJUST_LABEL, 18, 67},
                 {ModeAdjustInput | ModePlayback, IDB_PREVIEW_ADJUST_LABEL, 18, 67}};
    for (const auto& c : cases) {
        ASSERT_TRUE(frame->SwitchMode(c.mode));
        // On failure the mode is streamed in hex, so its bits can be read.
        EXPECT_EQ(BufferCopy(*frame, QRect(556, c.y, 14, c.height)),
                  SkinBitmap().Bitmap(c.bitmap).convertToFormat(QImage::Format_RGB32))
            << std::hex << c.mode;
    }
}

// A level of 99 puts a knob at the top of its 89-pixel travel and 0 at the bottom; 50 lands at 44
// and 98 at 1. The left knob is drawn at x 75 and the right one at x 106.
TEST_F(MainFrameSkin, VolumeKnobsAndSliderThumbAtTheirPositions)
{
    auto frame = MakeFrame();
    const QImage knob = SkinBitmap().Bitmap(IDB_KNOB);
    const struct {
        int left, right, leftY, rightY;
    } cases[] = {{0, 99, 89, 0}, {99, 0, 0, 89}, {50, 98, 44, 1}};
    for (const auto& c : cases) {
        Peer(frame).m_nLeftAtt = c.left;
        Peer(frame).m_nRightAtt = c.right;
        frame->RepaintBackBuffer();
        EXPECT_EQ(BufferCopy(*frame, QRect(73 + 2, 15 + c.leftY, 11, 19)), knob) << "left " << c.left;
        EXPECT_EQ(BufferCopy(*frame, QRect(73 + 33, 15 + c.rightY, 11, 19)), knob) << "right " << c.right;
    }

    ASSERT_TRUE(frame->SwitchMode(Peer(frame).m_nMode | ModePlayback));
    const struct {
        uint32_t position, duration;
        int x;
    } thumbs[] = {{0, 0, 0}, {40000, 0, 0}, {30000, 60000, 71}, {60000, 60000, 141}};
    for (const auto& t : thumbs) {
        Peer(frame).m_nPosition = t.position;
        Peer(frame).m_nDuration = t.duration;
        // The thumb is redrawn into the back buffer before it is compared.
        frame->RedrawSlider(IDC_POSITION_SLIDER, true);
        EXPECT_EQ(BufferCopy(*frame, QRect(577 + t.x, 71, 11, 19)), knob) << t.position << " of " << t.duration;
    }
}

// Mute is saved as on, so the frame starts with Mute latched (face 2). Repeat and Lock start
// unlatched, input mode is latched in capture and Pause shows its disabled face 3. Each command
// then swaps its button's face.
TEST_F(MainFrameSkin, LatchedFacesForLockMuteRepeatAndInputMode)
{
    CIntSetting(QStringLiteral("Mute"), 0).Write(SettingsSection::General, 1);
    auto frame = MakeFrame();
    frame->show();
    EXPECT_EQ(FaceShown(*frame, ID_MUTE, QRect(166, 88, 49, 26), IDB_MUTE_BUTTON), 2);
    EXPECT_EQ(FaceShown(*frame, ID_REPEAT, QRect(235, 89, 41, 25), IDB_REPEAT_BUTTON), 0);
    EXPECT_EQ(FaceShown(*frame, ID_INPUT_MODE, QRect(557, 107, 13, 13), IDB_SMALL_BUTTON), 2);
    EXPECT_EQ(FaceShown(*frame, ID_LOCK_VOLUME, QRect(126, 90, 13, 13), IDB_SMALL_BUTTON), 0);
    EXPECT_EQ(FaceShown(*frame, ID_PAUSE, QRect(367, 89, 41, 25), IDB_PAUSE_BUTTON), 3) << "disabled in capture";

    EXPECT_TRUE(frame->OnCommand(ID_REPEAT));
    EXPECT_TRUE(frame->OnCommand(ID_LOCK_VOLUME));
    EXPECT_TRUE(frame->OnCommand(ID_MUTE));
    // The mute command toggles the saved on state to off.
    EXPECT_FALSE(Peer(frame).m_bMute);
    EXPECT_EQ(FaceShown(*frame, ID_MUTE, QRect(166, 88, 49, 26), IDB_MUTE_BUTTON), 0);
    EXPECT_EQ(FaceShown(*frame, ID_REPEAT, QRect(235, 89, 41, 25), IDB_REPEAT_BUTTON), 2);
    EXPECT_EQ(FaceShown(*frame, ID_LOCK_VOLUME, QRect(126, 90, 13, 13), IDB_SMALL_BUTTON), 2);
    // In playback the input-mode button is not latched.
    ASSERT_TRUE(frame->SwitchMode(Peer(frame).m_nMode | ModePlayback));
    // Face 0 is the unlatched face.
    EXPECT_EQ(FaceShown(*frame, ID_INPUT_MODE, QRect(557, 107, 13, 13), IDB_SMALL_BUTTON), 0);
}

// ------------------------------------------------------------- the mouse

TEST_F(MainFrameSkin, ClickOnACutOutPixelOfASkinButtonDoesNotPressIt)
{
    // childAt returns no child at the Lock button's top-left corner, because that pixel is outside
    // the button's round shape. A click there reaches the frame and leaves the lock off; a click
    // at (6, 6) inside the face turns it on.
    auto frame = MakeFrame();
    frame->show();
    QWidget* lock = frame->SkinControl(ID_LOCK_VOLUME);
    // The round Lock button's corner is cut out: the strip is clicked.
    const QPoint corner = lock->geometry().topLeft();
    ASSERT_EQ(frame->childAt(corner), nullptr);
    QTest::mouseClick(frame.get(), Qt::LeftButton, {}, corner);
    EXPECT_FALSE(Peer(frame).m_bVolumeLock);
    QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(Peer(frame).m_bVolumeLock);
}

// A press on the bare strip starts a drag, and the window follows the cursor's travel. The window
// starts at (40, 200), so the press at (300, 10) is screen point (340, 210). Moving to (350, 240)
// gives (50, 230), and returning to (345, 235) gives (45, 225). Only the separate pair records it.
TEST_F(MainFrameSkin, DraggingTheStripMovesTheWindowAndStoresTheSeparatePair)
{
    {
        auto frame = MakeFrame();
        frame->show();
        frame->move(40, 200);
        const int integratedX = Peer(frame).m_nIntegratedMainPosX;
        const int integratedY = Peer(frame).m_nIntegratedMainPosY;
        // Above the display: the strip itself. The cursor goes from
        // (340, 210) on the screen to (350, 240) and back to (345, 235).
        ASSERT_EQ(frame->childAt(QPoint(300, 10)), nullptr);
        QTest::mousePress(frame.get(), Qt::LeftButton, {}, QPoint(300, 10));
        EXPECT_TRUE(frame->IsDragging());
        QTest::mouseMove(frame.get(), frame->mapFromGlobal(QPoint(350, 240)));
        EXPECT_EQ(frame->pos(), QPoint(50, 230));
        QTest::mouseMove(frame.get(), frame->mapFromGlobal(QPoint(345, 235)));
        QTest::mouseRelease(frame.get(), Qt::LeftButton, {}, frame->mapFromGlobal(QPoint(345, 235)));
        EXPECT_FALSE(frame->IsDragging());
        EXPECT_EQ(frame->pos(), QPoint(45, 225));
        EXPECT_EQ(Peer(frame).m_nMainPosX, 45);
        EXPECT_EQ(Peer(frame).m_nMainPosY, 225);
        EXPECT_EQ(Peer(frame).m_nIntegratedMainPosX, integratedX);
        EXPECT_EQ(Peer(frame).m_nIntegratedMainPosY, integratedY);
    }
    // Read after the frame is gone, so these are the values left in the settings and not only in
    // the frame.
    EXPECT_EQ(CIntSetting(QStringLiteral("MainPosXo"), 0).Read(SettingsSection::General), 45);
    EXPECT_EQ(CIntSetting(QStringLiteral("MainPosYo"), 0).Read(SettingsSection::General), 225);
}

// The capture panel passes its presses to the window. Dragging it from (10, 10) by (20, 20) stores
// only the integrated pair and moves the device's overlay to the new picture position. The release
// at panel point (100, 10) is, once the window has moved, the same screen point as the move to
// (120, 30).
TEST_F(MainFrameSkin, DraggingWithIntegratedVideoStoresTheIntegratedPairAndMovesThePicture)
{
    auto frame = MakeFrame(Layout::IntegratedNtsc);
    frame->show();
    frame->move(10, 10);
    const int mainX = Peer(frame).m_nMainPosX;
    const QPoint overlay(Peer(frame).m_nIntegratedOverlayX, Peer(frame).m_nIntegratedOverlayY);
    // Earlier calls are cleared, so only the overlay move made by this drag is recorded.
    Velta().ClearCalls();
    // The display panel hands its presses to the window.
    QWidget* display = &frame->CapturePanel();
    QTest::mousePress(display, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(display, QPoint(120, 30));
    QTest::mouseRelease(display, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_FALSE(frame->IsDragging());
    EXPECT_EQ(frame->pos(), QPoint(30, 30));
    EXPECT_EQ(Peer(frame).m_nIntegratedMainPosX, 30);
    EXPECT_EQ(Peer(frame).m_nIntegratedMainPosY, 30);
    EXPECT_EQ(Peer(frame).m_nMainPosX, mainX);
    // The picture itself, which may sit inside the area with bars beside it.
    const QPoint moved = QPoint(30, 30) + overlay + Peer(frame).m_pVideoWnd->PictureOffset();
    // Exactly one move call is expected, for window 1, at window position plus overlay offset plus
    // the picture's offset inside its area.
    EXPECT_EQ(Velta().Calls({"ENC_Move_Overlay"}), (Calls{"ENC_Move_Overlay_Window(1," + std::to_string(moved.x()) + ","
                                                          + std::to_string(moved.y()) + ")"}));
}

// A press on the library's overlay child also drags. From (100, 20) a move of (−10, +10) ends at
// (90, 30) and is stored as the integrated pair. In full screen the press starts no drag.
TEST_F(MainFrameSkin, DraggingThePictureMovesTheWindowUnlessFullScreen)
{
    auto frame = MakeFrame(Layout::IntegratedNtsc);
    frame->show();
    frame->move(100, 20);
    QWidget* picture = frame->findChild<QWidget*>(QStringLiteral("FakeOverlay"));
    ASSERT_NE(picture, nullptr) << "the library's overlay window";
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(frame->IsDragging());
    QTest::mouseMove(picture, QPoint(40, 60));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(40, 60));
    EXPECT_FALSE(frame->IsDragging());
    EXPECT_EQ(frame->pos(), QPoint(90, 30));
    EXPECT_EQ(QPoint(Peer(frame).m_nIntegratedMainPosX, Peer(frame).m_nIntegratedMainPosY), QPoint(90, 30));

    Peer(frame).m_bFullScreen = true;
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(frame->IsDragging());
    // The release is still sent, so the press is paired and no button stays held for later events.
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(50, 50));
    Peer(frame).m_bFullScreen = false;
}

// A drag may push the 744 by 130 window off the virtual desktop but always leaves 16 pixels on it.
// Far left gives x = left + 16 − 744, with 16 pixels of its right end still showing. Far up gives
// y = top − 130 + 16. An ordinary move of (−20, 15) from (100, 200) ends at (80, 215).
TEST_F(MainFrameSkin, DraggingKeepsSixteenPixelsOnTheScreens)
{
    auto frame = MakeFrame();
    frame->show();
    const QRect vs = QGuiApplication::primaryScreen()->virtualGeometry();
    const struct {
        const char* name;
        QPoint delta;
        QPoint expected;
    } cases[] = {
        {"within", QPoint(-20, 15), QPoint(80, 215)},
        {"far left", QPoint(-5000, 0), QPoint(vs.left() + 16 - 744, 200)},
        {"far right", QPoint(5000, 0), QPoint(vs.width() - 16, 200)},
        {"far up", QPoint(0, -5000), QPoint(100, vs.top() - 130 + 16)},
        {"far down", QPoint(0, 5000), QPoint(100, vs.height() - 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->move(100, 200);
        const QPoint grab(400, 60);
        // Only the cursor's travel from the grab point decides the new position.
        frame->BeginDrag(grab);
        frame->DragTo(grab + c.delta);
        frame->EndDrag(grab + c.delta);
        EXPECT_EQ(frame->pos(), c.expected);
        EXPECT_EQ(QPoint(Peer(frame).m_nMainPosX, Peer(frame).m_nMainPosY), c.expected);
    }
    // Without a press nothing moves.
    frame->move(100, 200);
    // DragTo without BeginDrag has no drag to continue, so the window stays.
    frame->DragTo(QPoint(0, 0));
    EXPECT_EQ(frame->pos(), QPoint(100, 200));
}

// One notch of 120 is one level step. Over the right track (x 38) only the right level changes,
// and over the left track (x 5) only the left. Between the tracks or over the strip nothing
// changes. With the lock on, a notch anywhere moves both. Levels stay within 0..99, so 99 stays 99
// while 0 becomes 1.
TEST_F(MainFrameSkin, WheelOverAKnobChangesItsLevelUnlessLocked)
{
    auto frame = MakeFrame();
    frame->show();
    Peer(frame).m_nLeftAtt = 40;
    Peer(frame).m_nRightAtt = 60;
    QWidget* volume = frame->SkinControl(IDC_VOLUME);
    // Over the right knob's track: the volume control passes it on.
    TurnWheel(volume, QPoint(38, 50), 120);
    EXPECT_EQ(Peer(frame).m_nLeftAtt, 40);
    EXPECT_EQ(Peer(frame).m_nRightAtt, 61);
    TurnWheel(volume, QPoint(5, 60), -120);
    EXPECT_EQ(Peer(frame).m_nLeftAtt, 39);
    EXPECT_EQ(Peer(frame).m_nRightAtt, 61);
    // Between the tracks, and over the strip, nothing changes.
    TurnWheel(volume, QPoint(22, 60), 120);
    TurnWheel(frame.get(), QPoint(300, 10), 120);
    EXPECT_EQ(Peer(frame).m_nLeftAtt, 39);
    EXPECT_EQ(Peer(frame).m_nRightAtt, 61);
    // Locked: anywhere, both.
    Peer(frame).m_bVolumeLock = true;
    TurnWheel(frame.get(), QPoint(300, 10), 120);
    EXPECT_EQ(Peer(frame).m_nLeftAtt, 40);
    EXPECT_EQ(Peer(frame).m_nRightAtt, 62);
    // Clamped to 0..99.
    Peer(frame).m_nLeftAtt = 99;
    Peer(frame).m_nRightAtt = 0;
    TurnWheel(volume, QPoint(38, 50), 120);
    EXPECT_EQ(Peer(frame).m_nLeftAtt, 99);
    EXPECT_EQ(Peer(frame).m_nRightAtt, 1);
    // The device has the levels: 99 is the device's 255.
    AudioParameter audio{};
    // The level is read back from the board, where 99 is stored as 255.
    ENC_Get_Audio_Parameter(1, &audio);
    EXPECT_EQ(audio.nLeftLevel, 255);
}

// A click on a track sets that knob from the y of the click: y 9 on the right track gives 99. With
// the lock on, a click at y 98 sets both to 0. A press between the tracks (x 23) drags the window
// by the cursor's travel, (+10, −5) from (100, 100), and leaves the levels alone.
TEST_F(MainFrameSkin, VolumeControlTracksAndDragsBetweenThem)
{
    auto frame = MakeFrame();
    frame->show();
    frame->move(100, 100);
    Peer(frame).m_nLeftAtt = 10;
    Peer(frame).m_nRightAtt = 10;
    QWidget* volume = frame->SkinControl(IDC_VOLUME);
    QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(38, 9));
    EXPECT_EQ(Peer(frame).m_nLeftAtt, 10);
    EXPECT_EQ(Peer(frame).m_nRightAtt, 99);
    Peer(frame).m_bVolumeLock = true;
    QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(38, 98));
    EXPECT_EQ(Peer(frame).m_nLeftAtt, 0);
    EXPECT_EQ(Peer(frame).m_nRightAtt, 0);
    // Between the tracks the press drags the window.
    QTest::mousePress(volume, Qt::LeftButton, {}, QPoint(23, 50));
    EXPECT_TRUE(frame->IsDragging());
    QTest::mouseMove(volume, QPoint(33, 45));
    QTest::mouseRelease(volume, Qt::LeftButton, {}, QPoint(33, 45));
    EXPECT_EQ(frame->pos(), QPoint(110, 95));
    EXPECT_EQ(Peer(frame).m_nLeftAtt, 0);
}

TEST_F(MainFrameSkin, AboutAreaOpensTheAboutBoxOnRelease)
{
    auto frame = MakeFrame();
    frame->show();
    QString title;
    // exec blocks the release until the dialog closes, so a timer closes whatever modal comes up.
    // It records the title only when that modal is the about box, so any other dialog leaves title
    // empty and fails the check.
    QTimer::singleShot(50, [&title] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (qobject_cast<CAboutDlg*>(modal))
                title = modal->windowTitle();
            modal->close();
        }
    });
    QTest::mousePress(frame.get(), Qt::LeftButton, {}, QPoint(680, 110));
    // The press in the about area starts no drag; only the release opens the box.
    EXPECT_FALSE(frame->IsDragging());
    QTest::mouseRelease(frame.get(), Qt::LeftButton, {}, QPoint(680, 110));
    EXPECT_EQ(title, QStringLiteral("About Ostrel"));
}

// Skin controls and the preview and component panels carry the skin's bitmap cursor, while the
// input panel, the capture panel and the deck panel keep the arrow. The frame itself switches
// cursor by position: the bitmap over the about area and the arrow over the bare strip.
TEST_F(MainFrameSkin, SkinCursorOverControlsAndTheAboutArea)
{
    auto frame = MakeFrame();
    frame->show();
    for (int nId :
         {int(ID_POWER), int(IDC_VOLUME), int(ID_MUTE), int(ID_RECORD), int(ID_INPUT_MODE), int(IDC_POSITION_SLIDER)})
        EXPECT_EQ(frame->SkinControl(nId)->cursor().shape(), Qt::BitmapCursor) << nId;
    EXPECT_EQ(frame->PreviewAdjustPanel().cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(frame->ComponentAdjustPanel().cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(frame->InputAdjustPanel().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(frame->CapturePanel().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(frame->DeckPanel().cursor().shape(), Qt::ArrowCursor);
    // Moves without a button, straight to the window (another window of the
    // program may lie over it on the test screen).
    const auto hover = [&frame](const QPoint& pt) {
        // A move with no button is sent straight to the frame, so the frame's position hit test
        // runs whatever window lies on top.
        QMouseEvent move(QEvent::MouseMove, QPointF(pt), QPointF(frame->mapToGlobal(pt)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &move);
    };
    hover(QPoint(700, 110));
    EXPECT_EQ(frame->cursor().shape(), Qt::BitmapCursor);
    hover(QPoint(700, 10));
    EXPECT_EQ(frame->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainFrameSkin, EveryStripControlHasTheToolTipOfItsId)
{
    auto frame = MakeFrame();
    // Each strip control's tip must be the string table entry with the control's own id, for every
    // id from ID_POWER to ID_INPUT_MODE.
    for (int nId = ID_POWER; nId <= ID_INPUT_MODE; ++nId)
        EXPECT_EQ(frame->SkinToolTipText(nId), LoadStringId(nId)) << nId;
    EXPECT_EQ(frame->SkinToolTipText(ID_POWER), QStringLiteral("Off (Alt+F4)"));
    EXPECT_EQ(frame->SkinToolTipText(IDC_POSITION_SLIDER),
              QStringLiteral("Move slider to select the position in the file to start playback."));
}

// A dialog closes and the window system does not hand the activation back
// (no window manager, or another program took it): the tips still show.
TEST_F(MainFrameSkin, ToolTipsShowAfterADialogClosesWhetherOrNotTheWindowIsActive)
{
    // Qt normally shows tool tips only in the active window. Here the frame opens and closes a
    // modal dialog, and then another window takes activation; a hover over Play must still show
    // its tip.
    auto frame = MakeFrame();
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // The timer closes the dialog that exec below is about to block on.
    QTimer::singleShot(50, [] {
        if (QWidget* pModal = QApplication::activeModalWidget())
            pModal->close();
    });
    QDialog dialog(frame.get());
    dialog.exec();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(frame->isActiveWindow());

    QWidget* play = frame->SkinControl(ID_PLAY);
    const QPoint pt(10, 10);
    QMouseEvent move(QEvent::MouseMove, QPointF(pt), QPointF(play->mapToGlobal(pt)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Marked spontaneous and passed through notify, so Qt handles it as hover from the window
    // system and starts its tool-tip timer.
    QSpontaneKeyEvent::setSpontaneous(&move);
    qApp->notify(play, &move);
    // The tip may appear only after Qt's delay, so the check waits up to 3000 ms.
    EXPECT_TRUE(PumpUntil([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Playback (Alt+P)"));
    QToolTip::hideText();
}

// The wheel over the display (and over the picture, test_video_size) is the
// volume of both channels, as the manual says; over a knob's track only
// that knob (above).
TEST_F(MainFrameSkin, WheelOverTheDisplayTurnsBothChannels)
{
    // Over the capture panel both channels move together: +120 is one notch up on each, and −240
    // two notches down on each.
    auto frame = MakeFrame();
    frame->show();
    Peer(frame).m_nLeftAtt = 40;
    Peer(frame).m_nRightAtt = 60;
    TurnWheel(&frame->CapturePanel(), QPoint(150, 20), 120);
    EXPECT_EQ(Peer(frame).m_nLeftAtt, 41);
    EXPECT_EQ(Peer(frame).m_nRightAtt, 61);
    TurnWheel(&frame->CapturePanel(), QPoint(150, 20), -240);
    EXPECT_EQ(Peer(frame).m_nLeftAtt, 40);
    EXPECT_EQ(Peer(frame).m_nRightAtt, 60);
}

// ------------------------------------------------------ transport buttons

TEST_F(MainFrameSkin, TransportEnableRulesByModeAndState)
{
    // EnableTransport(busy) decides which transport buttons are enabled. Idle capture disables
    // Pause, Rewind and Forward, and Record depends on ENC_Can_Record. Busy disables File,
    // Options, Play, Record and Pause without asking the encoder. Power and Default Picture stay
    // enabled, and Stop and Mute keep whatever state they were given.
    auto frame = MakeFrame();
    const auto enabled = [&frame](int nId) { return frame->SkinControl(nId)->isEnabled(); };
    // Never touched by the rules.
    frame->SkinControl(ID_STOP)->setEnabled(false);
    frame->SkinControl(ID_MUTE)->setEnabled(false);

    frame->EnableTransport(false);
    EXPECT_FALSE(enabled(ID_PAUSE));
    EXPECT_TRUE(enabled(ID_FILE));
    EXPECT_TRUE(enabled(ID_OPTIONS));
    EXPECT_TRUE(enabled(ID_PLAY));
    EXPECT_TRUE(enabled(ID_RECORD));
    EXPECT_FALSE(enabled(ID_REWIND));
    EXPECT_FALSE(enabled(ID_FORWARD));

    // ENC_Can_Record is scripted to report no video source, which turns Record off while idle.
    Velta().Script("ENC_Can_Record", {VELTA_ERROR_NO_VIDEO_SOURCE});
    frame->EnableTransport(false);
    EXPECT_FALSE(enabled(ID_RECORD));

    Velta().ClearCalls();
    frame->EnableTransport(true);
    EXPECT_TRUE(Velta().Calls({"ENC_Can_Record"}).empty()) << "a busy encoder is not asked";
    for (int nId : {int(ID_FILE), int(ID_OPTIONS), int(ID_PLAY), int(ID_RECORD), int(ID_PAUSE)})
        EXPECT_FALSE(enabled(nId)) << nId;
    EXPECT_FALSE(enabled(ID_STOP));
    EXPECT_FALSE(enabled(ID_MUTE));
    EXPECT_TRUE(enabled(ID_POWER));
    EXPECT_TRUE(enabled(ID_DEFAULT_PICTURE));

    // Switching to playback re-runs the rules, enabling Pause, File, Record and Input Mode; the
    // slider stays off.
    ASSERT_TRUE(frame->SwitchMode(Peer(frame).m_nMode | ModePlayback));
    EXPECT_TRUE(enabled(ID_PAUSE));
    EXPECT_TRUE(enabled(ID_FILE));
    EXPECT_TRUE(enabled(ID_RECORD));
    EXPECT_TRUE(enabled(ID_INPUT_MODE));
    EXPECT_FALSE(enabled(IDC_POSITION_SLIDER));
    // A zero duration while busy turns File, Record, Input Mode and the slider off; a duration of
    // 5000 turns the slider back on.
    Peer(frame).m_nDuration = 0;
    frame->EnableTransport(true);
    EXPECT_FALSE(enabled(ID_FILE));
    EXPECT_FALSE(enabled(ID_RECORD));
    EXPECT_FALSE(enabled(ID_INPUT_MODE));
    EXPECT_FALSE(enabled(IDC_POSITION_SLIDER)) << "nothing to seek in";
    Peer(frame).m_nDuration = 5000;
    frame->EnableTransport(true);
    EXPECT_TRUE(enabled(IDC_POSITION_SLIDER));
    EXPECT_TRUE(enabled(ID_PAUSE));

    // An integrated full-screen picture keeps the strip as it is.
    Peer(frame).m_bVideoWindowOpen = true;
    Peer(frame).m_bIntegrated = true;
    Peer(frame).m_bFullScreen = true;
    frame->EnableTransport(false);
    EXPECT_FALSE(enabled(ID_FILE));
    Peer(frame).m_bVideoWindowOpen = false;
    Peer(frame).m_bFullScreen = false;
}

// --------------------------------------------------------------- commands

TEST_F(MainFrameSkin, LockVolumeRaisesTheLowerLevel)
{
    // Turning the lock on raises the lower channel to the higher one, giving 70 and 70 whichever
    // side was lower. Turning it off keeps both levels.
    auto frame = MakeFrame();
    const struct {
        int left, right;
    } cases[] = {{40, 70}, {70, 40}};
    for (const auto& c : cases) {
        Peer(frame).m_bVolumeLock = false;
        Peer(frame).m_nLeftAtt = c.left;
        Peer(frame).m_nRightAtt = c.right;
        EXPECT_TRUE(frame->OnCommand(ID_LOCK_VOLUME));
        EXPECT_TRUE(Peer(frame).m_bVolumeLock);
        EXPECT_EQ(Peer(frame).m_nLeftAtt, 70);
        EXPECT_EQ(Peer(frame).m_nRightAtt, 70);
    }
    // Unlocking leaves the levels.
    EXPECT_TRUE(frame->OnCommand(ID_LOCK_VOLUME));
    EXPECT_FALSE(Peer(frame).m_bVolumeLock);
    EXPECT_EQ(Peer(frame).m_nLeftAtt, 70);
}

TEST_F(MainFrameSkin, MuteAndRepeatToggleOnlyWhileTheirButtonsAreEnabled)
{
    // Mute toggles the frame's flag and the board's mute setting, and Repeat toggles its flag.
    // Once their buttons are disabled, the commands are still reported as handled (true) but
    // change nothing.
    auto frame = MakeFrame();
    Velta().ClearCalls();
    EXPECT_TRUE(frame->OnCommand(ID_MUTE));
    EXPECT_TRUE(Peer(frame).m_bMute);
    AudioParameter audio{};
    ENC_Get_Audio_Parameter(1, &audio);
    EXPECT_EQ(audio.nMute, 1);
    EXPECT_TRUE(frame->OnCommand(ID_REPEAT));
    EXPECT_TRUE(Peer(frame).m_bRepeat);
    frame->SkinControl(ID_MUTE)->setEnabled(false);
    frame->SkinControl(ID_REPEAT)->setEnabled(false);
    EXPECT_TRUE(frame->OnCommand(ID_MUTE));
    EXPECT_TRUE(frame->OnCommand(ID_REPEAT));
    EXPECT_TRUE(Peer(frame).m_bMute);
    EXPECT_TRUE(Peer(frame).m_bRepeat);
}

TEST_F(MainFrameSkin, InputModeSwitchesBetweenInputAndPreviewPanels)
{
    // The saved mode starts the frame on the component panel. Input Mode then goes component →
    // input → preview, and preview → input. Only the visible panel has its sliders enabled, and no
    // ENC_Terminate or ENC_Initialize call is made.
    CIntSetting(QStringLiteral("ModeState"), 16).Write(SettingsSection::General, ModeAdjustComponent);
    auto frame = MakeFrame();
    Velta().ClearCalls();
    EXPECT_TRUE(frame->OnCommand(ID_INPUT_MODE));
    EXPECT_EQ(Peer(frame).m_nMode, ModeAdjustInput) << "from the component panel to the input panel";
    EXPECT_TRUE(frame->InputAdjustPanel().isVisibleTo(frame.get()));
    EXPECT_FALSE(frame->ComponentAdjustPanel().isVisibleTo(frame.get()));
    EXPECT_TRUE(frame->InputAdjustPanel().SlidersEnabled());
    EXPECT_FALSE(frame->ComponentAdjustPanel().SlidersEnabled());
    EXPECT_TRUE(Velta().Calls({"ENC_Terminate", "ENC_Initialize"}).empty());

    EXPECT_TRUE(frame->OnCommand(ID_INPUT_MODE));
    EXPECT_EQ(Peer(frame).m_nMode, ModeAdjustPreview);
    EXPECT_TRUE(frame->PreviewAdjustPanel().isVisibleTo(frame.get()));
    EXPECT_FALSE(frame->InputAdjustPanel().isVisibleTo(frame.get()));
    EXPECT_TRUE(frame->PreviewAdjustPanel().SlidersEnabled());
    EXPECT_FALSE(frame->InputAdjustPanel().SlidersEnabled());
    // The latched face of the button follows.
    EXPECT_EQ(FaceShown(*frame, ID_INPUT_MODE, QRect(557, 107, 13, 13), IDB_SMALL_BUTTON), 0);

    // The playback bit is carried along.
    ASSERT_TRUE(frame->SwitchMode(Peer(frame).m_nMode | ModePlayback));
    // From preview with the playback bit set, the command gives input with the playback bit kept.
    EXPECT_TRUE(frame->OnCommand(ID_INPUT_MODE));
    EXPECT_EQ(Peer(frame).m_nMode, ModeAdjustInput | ModePlayback);
}

TEST_F(MainFrameSkin, PowerAndAltF4CloseTheProgram)
{
    {
        // Power posts the close, so the window is still visible until events are pumped. This
        // frame is destroyed at the end of the block, before the Alt+F4 frame is made.
        auto frame = MakeFrame();
        frame->show();
        EXPECT_TRUE(frame->OnCommand(ID_POWER));
        EXPECT_TRUE(frame->isVisible()) << "the close is posted";
        PumpEvents();
        EXPECT_FALSE(frame->isVisible());
    }
    auto frame = MakeFrame();
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_F4, Qt::AltModifier);
    PumpEvents();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(MainFrameSkin, DisplayChangeClosesOnlyWithAVideoWindow)
{
    // With no video window, a display change shows no message and the frame stays open. With one
    // open, the video is closed first, the message is shown, and the frame closes once events are
    // pumped.
    auto frame = MakeFrame();
    frame->show();
    frame->CloseVideo();
    ASSERT_FALSE(Peer(frame).m_bVideoWindowOpen);
    frame->OnDisplayChange();
    PumpEvents();
    // Messages() collects the texts of message boxes shown, so an empty list means none appeared.
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(frame->isVisible());

    frame->OpenVideo();
    ASSERT_TRUE(Peer(frame).m_bVideoWindowOpen);
    frame->OnDisplayChange();
    EXPECT_FALSE(Peer(frame).m_bVideoWindowOpen) << "the video is closed before the message";
    EXPECT_EQ(Messages(), (Calls{"The display setting was changed. \nThis application will be closed."}));
    PumpEvents();
    EXPECT_FALSE(frame->isVisible());
}

// -------------------------------------------------------------- screenshots

TEST_F(MainFrameSkin, ScreenshotsOfEveryState)
{
    // The board reports a 48000 Hz audio rate for every shot below.
    Velta().With([](FakeVelta::Board& b) { b.encAudio.nSamplingFrequency = 48000; });
    {
        auto frame = MakeFrame();
        Peer(frame).m_nLeftAtt = 80;
        Peer(frame).m_nRightAtt = 72;
        // The time is counted as seconds × 100, so 72700 is 12 minutes 7 seconds.
        Peer(frame).m_nCaptureTime = 12 * 60 * 100 + 700;
        frame->show();
        frame->RepaintBackBuffer();
        SaveScreenshot(*frame, QStringLiteral("capture_separate"));
        // The same look is saved again under the adjust_input name without a mode switch.
        SaveScreenshot(*frame, QStringLiteral("adjust_input"));

        ASSERT_TRUE(frame->SwitchMode(ModeAdjustPreview));
        SaveScreenshot(*frame, QStringLiteral("adjust_preview"));
        ASSERT_TRUE(frame->SwitchMode(ModeAdjustComponent));
        SaveScreenshot(*frame, QStringLiteral("adjust_component"));
        ASSERT_TRUE(frame->SwitchMode(ModeAdjustInput));

        // A recording under way: the transport is busy.
        Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_RUNNING; });
        // 1 hour 2 minutes 3 seconds is 3723 s, stored as 372300.
        Peer(frame).m_nCaptureTime = (1 * 3600 + 2 * 60 + 3) * 100;
        frame->EnableTransport(true);
        frame->RepaintBackBuffer();
        SaveScreenshot(*frame, QStringLiteral("transport_busy"));
        // The status goes back to idle and the rules are re-run, so the next shots show the idle
        // transport.
        Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_IDLE; });
        frame->EnableTransport(false);
        frame->RepaintBackBuffer();

        // Mute, Repeat and Lock are latched for the shot and released again afterwards, so the
        // later shots start unlatched.
        frame->OnCommand(ID_MUTE);
        frame->OnCommand(ID_REPEAT);
        frame->OnCommand(ID_LOCK_VOLUME);
        SaveScreenshot(*frame, QStringLiteral("latched_mute_repeat"));
        EXPECT_EQ(FaceShown(*frame, ID_MUTE, QRect(166, 88, 49, 26), IDB_MUTE_BUTTON), 2);
        EXPECT_EQ(FaceShown(*frame, ID_REPEAT, QRect(235, 89, 41, 25), IDB_REPEAT_BUTTON), 2);
        frame->OnCommand(ID_MUTE);
        frame->OnCommand(ID_REPEAT);
        frame->OnCommand(ID_LOCK_VOLUME);

        ASSERT_TRUE(frame->SwitchMode(ModeAdjustInput | ModePlayback));
        Peer(frame).m_nDuration = 200000;
        // 64000 of 200000 is 32 % of the way, which places the thumb at about x 45 of its
        // 141-pixel travel.
        Peer(frame).m_nPosition = 64000;
        frame->RepaintBackBuffer();
        SaveScreenshot(*frame, QStringLiteral("playback_separate"));
    }
    for (bool bPal : {false, true}) {
        // The picture area as the video window keeps it for the TV system.
        CIntSetting(QStringLiteral("IntegratedOverlayHeight"), 480).Write(SettingsSection::Capture, bPal ? 576 : 480);
        auto frame = MakeFrame(bPal ? Layout::IntegratedPal : Layout::IntegratedNtsc);
        frame->show();
        // The board's picture stands in as colour bars on the library's
        // overlay window.
        if (QWidget* overlay = frame->findChild<QWidget*>(QStringLiteral("FakeOverlay"))) {
            overlay->resize(720, bPal ? 576 : 480);
            PaintColourBars(*overlay);
        }
        frame->RepaintBackBuffer();
        SaveScreenshot(*frame, bPal ? QStringLiteral("integrated_pal") : QStringLiteral("integrated_ntsc"));
        // 616 is 486 + 130 for NTSC and 712 is 582 + 130 for PAL.
        EXPECT_EQ(frame->height(), bPal ? 712 : 616);
    }
}
