// The video-size menu (102) and the Help menu (103): their items, the marks
// and enable states as the window's state gives them, the commands of the
// video menu, and the context menus of the main window and the video window.
#include "StudioTestFixture.h"

#include "MainFramePeer.h"
#include "device/Settings.h"
#include "mainframe/MainFrame.h"
#include "res/ResourceIds.h"
#include "video/OverlayFrame.h"

#include <QApplication>
#include <QContextMenuEvent>

#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include <memory>
#include <string>
#include <vector>

namespace {

// Deleter for the frame: CloseVideo runs before the delete, and since unique_ptr calls it on every
// scope exit, it also runs when an ASSERT returns from the test early.
struct CloseVideoFirst {
    void operator()(CMainFrame* p) const
    {
        p->CloseVideo();
        delete p;
    }
};
using FramePtr = std::unique_ptr<CMainFrame, CloseVideoFirst>;

// An item as a line: "32776 x &2 [off]", "32778 Fix &aspect ratio [x]", "-".
std::string Describe(const QAction* a)
{
    if (a->isSeparator())
        return "-";
    // The number is the action's data (the command id, as FindItem matches it). An action with no
    // data reads as 0.
    std::string line = std::to_string(a->data().toInt()) + " " + a->text().toStdString();
    // A submenu entry is replaced by its text and " >" with no id, so "Base &size >" can be found
    // in a list whatever its data holds.
    if (a->menu())
        line = a->text().toStdString() + " >";
    // Only a checked item gets " [x]", so an unchecked checkable item reads like a plain one.
    if (a->isCheckable() && a->isChecked())
        line += " [x]";
    // Disabled items get " [off]" after any mark, giving lines such as "&Recent files > [off]".
    if (!a->isEnabled())
        line += " [off]";
    return line;
}

// Flattens one level: each submenu's items follow their parent line, indented by two spaces. A
// submenu inside a submenu would show only its own " >" line.
std::vector<std::string> Describe(const QMenu& menu)
{
    std::vector<std::string> lines;
    for (const QAction* a : menu.actions()) {
        lines.push_back(Describe(a));
        if (a->menu())
            for (const QAction* sub : a->menu()->actions())
                lines.push_back("  " + Describe(sub));
    }
    return lines;
}

// Depth-first search by command id. A submenu is searched before its own entry is compared, and
// nothing found gives null, which the tests assert against before they dereference.
const QAction* FindItem(const QMenu& menu, int nId)
{
    for (const QAction* a : menu.actions()) {
        if (a->menu())
            if (const QAction* sub = FindItem(*a->menu(), nId))
                return sub;
        // Separators are skipped because their empty data would read as id 0.
        if (!a->isSeparator() && a->data().toInt() == nId)
            return a;
    }
    return nullptr;
}

// Files go to a screenshots folder under OSTREL_TEST_BINARY_DIR, or under the current directory
// when that is unset. The folder is created first, and a failed save fails the test with the
// file's name.
void SaveScreenshot(QWidget& widget, const QString& name)
{
    const QString dir =
        qEnvironmentVariable("OSTREL_TEST_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

// Prefers Qt's active popup. Otherwise it takes the first visible top-level QMenu, and gives null
// when neither exists.
QMenu* ShownMenu()
{
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        return popup;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

// When the next popup opens: its items are recorded, a screenshot taken, and
// the item with the given text chosen (none: the menu is dismissed).
void AnswerNextPopup(std::vector<std::string>* pSeen, const QString& choose, const QString& screenshot = {})
{
    // The timer has no parent. It frees itself with deleteLater once it has answered or given up,
    // and the lambda holds a copy of its pointer.
    auto* timer = new QTimer;
    // The counter sits behind a shared_ptr because the by-copy lambda cannot change a captured int
    // across timeouts.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QMenu* popup = ShownMenu();
        if (!popup) {
            // 200 tries at 10 ms give up after about two seconds with a failure.
            if (++*tries > 200) {
                ADD_FAILURE() << "no popup";
                timer->deleteLater();
            }
            return;
        }
        // The timer stops before the key press, so each popup is answered only once.
        timer->stop();
        timer->deleteLater();
        *pSeen = Describe(*popup);
        if (!screenshot.isEmpty())
            SaveScreenshot(*popup, screenshot);
        for (QAction* a : popup->actions()) {
            // The text compared is the whole text, ampersand and tab shortcut included, e.g. "x
            // &2" or "Fix &aspect ratio".
            if (!choose.isEmpty() && a->text() == choose) {
                // Making the item active and pressing Return triggers it the way a user's choice
                // would, so the frame runs the command.
                popup->setActiveAction(a);
                QTest::keyClick(popup, Qt::Key_Return);
                return;
            }
        }
        // With no choice, or no item of that text, Escape closes the popup and runs no command.
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    // Started before the caller sends the context-menu event: the popup runs its own loop inside
    // that send, and the timer fires from within it.
    timer->start(10);
}

} // namespace

class VideoSizeMenus : public StudioTestFixture {
protected:
    // The Integrated setting is written before the frame is constructed and created. The events
    // are pumped after show so that the windows have settled when the test starts.
    FramePtr MakeFrame(bool bIntegrated)
    {
        CIntSetting(QStringLiteral("Integrated"), 1).Write(SettingsSection::General, bIntegrated);
        FramePtr frame(new CMainFrame);
        EXPECT_TRUE(frame->Create());
        frame->show();
        PumpEvents(20);
        return frame;
    }
};

TEST_F(VideoSizeMenus, VideoMenuAsTheIntegratedPictureShowsIt)
{
    auto frame = MakeFrame(true);
    // With a 720 x 480 source, x2, x3 and Fix aspect ratio come out disabled, while 352 x 240 in
    // later tests leaves x2 enabled (704 x 480).
    Velta().SetEncoderPicture(720, 480);
    const auto menu = frame->CreateVideoMenu(frame.get());
    // Base 0 (the default) checks Source size. Recent files is disabled while no file has been
    // recorded.
    EXPECT_EQ(Describe(*menu), (std::vector<std::string>{
                                   "32780 &Open...\tCtrl+O",
                                   "&Recent files > [off]", // none yet
                                   "-",
                                   "Base &size >",
                                   "  32773 &Source size [x]",
                                   "  32774 &640 x 480",
                                   "32775 x &1",
                                   "32776 x &2 [off]",
                                   "32777 x &3 [off]",
                                   "32778 Fix &aspect ratio [off]",
                                   "32779 &Full Screen\tAlt+Enter",
                                   "57667 &User Manual",
                                   "32772 &Context Help\tShift+F1",
                                   "32770 A&bout Ostrel...",
                               }));
}

TEST_F(VideoSizeMenus, HelpMenuHasTheFileItemsAndThreeItems)
{
    auto frame = MakeFrame(true);
    EXPECT_EQ(Describe(*frame->CreateHelpMenu(frame.get())),
              (std::vector<std::string>{"32780 &Open...\tCtrl+O", "&Recent files > [off]", "-", "57667 &User Manual",
                                        "32772 &Context Help\tShift+F1", "-", "32770 &About Ostrel..."}));
}

// Each case sets the frame's state straight through the peer, then checks the listed items' enable
// and check states in the built menu.
TEST_F(VideoSizeMenus, MarksAndEnableStatesFollowTheState)
{
    struct Expect {
        int nId;
        bool enabled, checked;
    };
    // Worked cases: base 1 checks 640 x 480, and x2 is off at 352 x 240. Base 0 with the same
    // source turns x2 on. Full screen checks both full screen and fixed aspect, and disables
    // Context Help. With the picture off, Full Screen is off. Base 5 checks neither base item.
    const struct {
        const char* name;
        bool integrated, fullScreen, fixAspect, showVideo;
        int nBaseSize, srcW, srcH;
        std::vector<Expect> items;
    } cases[] = {
        {"integrated, base 640 x 480",
         true,
         false,
         false,
         true,
         1,
         352,
         240,
         {{32773, true, false},
          {32774, true, true},
          {32775, true, false},
          {32776, false, false},
          {32777, false, false},
          {32778, false, false},
          {32779, true, false},
          {32772, true, false}}},
        {"integrated, small source",
         true,
         false,
         false,
         true,
         0,
         352,
         240,
         {{32773, true, true}, {32776, true, false}, {32777, false, false}}},
        {"integrated, full screen",
         true,
         true,
         true,
         true,
         0,
         720,
         480,
         {{32778, true, true}, {32779, true, true}, {32772, false, false}, {57667, true, false}, {32770, true, false}}},
        {"separate, fixed aspect",
         false,
         false,
         true,
         true,
         0,
         352,
         240,
         {{32776, true, false}, {32778, true, true}, {32779, true, false}, {32772, true, false}}},
        {"picture switched off", false, false, false, false, 0, 352, 240, {{32779, false, false}}},
        {"a base size that means nothing",
         true,
         false,
         false,
         true,
         5,
         352,
         240,
         {{32773, true, false}, {32774, true, false}}},
    };
    // A fresh frame is built for each case, so no state carries over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = MakeFrame(c.integrated);
        Velta().SetEncoderPicture(c.srcW, c.srcH);
        Peer(frame).m_nBaseSize = c.nBaseSize;
        Peer(frame).m_bFixAspect = c.fixAspect;
        Peer(frame).m_bShowVideo = c.showVideo;
        // Full screen is set through the real toggle, not the peer field, and is toggled back
        // after the checks before the frame is destroyed.
        if (c.fullScreen)
            frame->ToggleFullScreen();
        const auto menu = frame->CreateVideoMenu(frame.get());
        for (const Expect& e : c.items) {
            const QAction* a = FindItem(*menu, e.nId);
            ASSERT_NE(a, nullptr) << e.nId;
            EXPECT_EQ(a->isEnabled(), e.enabled) << e.nId;
            EXPECT_EQ(a->isChecked(), e.checked) << e.nId;
            // The menu's enable state must agree with IsMenuCommandEnabled for the same id.
            EXPECT_EQ(frame->IsMenuCommandEnabled(e.nId), e.enabled) << e.nId;
        }
        if (c.fullScreen)
            frame->ToggleFullScreen();
    }
}

TEST_F(VideoSizeMenus, FixedBaseSizeItemIsNamedByThePictureShape)
{
    auto frame = MakeFrame(true);
    // Same picture size, different aspect value: the fixed base item's label follows the aspect
    // passed, "&640 x 480" for 2 and "&720 x 405" for 3.
    for (const auto& [aspect, text] : {std::pair{2, "&640 x 480"}, std::pair{3, "&720 x 405"}}) {
        Velta().SetEncoderPicture(720, 480, aspect);
        const auto menu = frame->CreateVideoMenu(frame.get());
        EXPECT_EQ(FindItem(*menu, ID_VIDEO_BASE_SIZE)->text().toStdString(), text) << aspect;
    }
}

// Worked case: with base 0 at x2, choosing Source size again sets no resize flag. The window still
// returns to 352 x 240, x1 of the base.
TEST_F(VideoSizeMenus, BaseSizeCommandsMarkANeededResizeOnlyOnAChange)
{
    const struct {
        int nBaseBefore, nCommand;
        bool needResizeAfter;
        int nBaseAfter;
    } cases[] = {
        {0, ID_VIDEO_SOURCE_SIZE, false, 0},
        {1, ID_VIDEO_SOURCE_SIZE, true, 0},
        {0, ID_VIDEO_BASE_SIZE, true, 1},
        {1, ID_VIDEO_BASE_SIZE, false, 1},
    };
    for (const auto& c : cases) {
        auto frame = MakeFrame(true);
        Velta().SetEncoderPicture(352, 240);
        Peer(frame).m_nBaseSize = c.nBaseBefore;
        Peer(frame).m_bNeedResize = false;
        // The scale starts at x2 for base 0 and x1 for base 1, so the size check shows whether the
        // command brought the window back to x1.
        frame->SetVideoScale(c.nBaseBefore == 0 ? 2 : 1);
        // OnCommand returning true means the command was handled. Whether it changed anything is
        // checked on the peer afterwards.
        ASSERT_TRUE(frame->OnCommand(c.nCommand));
        EXPECT_EQ(Peer(frame).m_bNeedResize, c.needResizeAfter) << c.nBaseBefore << " " << c.nCommand;
        EXPECT_EQ(Peer(frame).m_nBaseSize, c.nBaseAfter);
        // Re-chosen or changed, the window comes back to x1 of the base.
        EXPECT_EQ(Peer(frame).m_pVideoWnd->size(), c.nBaseAfter == 0 ? QSize(352, 240) : QSize(640, 480));
    }
}

TEST_F(VideoSizeMenus, BaseSizeInFullScreenStaysFullScreen)
{
    auto frame = MakeFrame(true);
    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
    // QTRY_COMPARE keeps processing events until the frame covers the primary screen.
    QTRY_COMPARE(frame->size(), QGuiApplication::primaryScreen()->size());
    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_BASE_SIZE));
    // The base size changes while full screen stays on, and the video window keeps filling the
    // frame.
    EXPECT_EQ(Peer(frame).m_nBaseSize, 1);
    EXPECT_TRUE(Peer(frame).m_bFullScreen);
    EXPECT_EQ(Peer(frame).m_pVideoWnd->size(), frame->size());
}

// At 720 x 480, x2 and Fix aspect ratio are disabled in the menu. Sent straight to OnCommand, they
// are still handled but change neither the geometry nor the flag.
TEST_F(VideoSizeMenus, GreyedCommandsAreRefusedFromAnywhere)
{
    auto frame = MakeFrame(true);
    Velta().SetEncoderPicture(720, 480);
    const QRect before = Peer(frame).m_pVideoWnd->geometry();
    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_SCALE_X2));
    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FIX_ASPECT));
    EXPECT_EQ(Peer(frame).m_pVideoWnd->geometry(), before);
    EXPECT_FALSE(Peer(frame).m_bFixAspect);
}

TEST_F(VideoSizeMenus, RightClickOnTheStripWithoutPictureShowsTheHelpMenu)
{
    // Overlay is set to 0 so the separate-mode frame shows no picture, which makes the context
    // menu the Help menu.
    CIntSetting(QStringLiteral("Overlay"), 1).Write(SettingsSection::General, 0);
    auto frame = MakeFrame(false);
    ASSERT_FALSE(Peer(frame).m_bVideoShown);
    std::vector<std::string> seen;
    AnswerNextPopup(&seen, {}, QStringLiteral("videosize-help-menu"));
    // The right click is at (300, 60) in frame coordinates. The global position comes from
    // mapToGlobal, so the popup opens beside the frame.
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(300, 60), frame->mapToGlobal(QPoint(300, 60)));
    QApplication::sendEvent(frame.get(), &e);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"32780 &Open...\tCtrl+O", "&Recent files > [off]", "-", "57667 &User Manual",
                                        "32772 &Context Help\tShift+F1", "-", "32770 &About Ostrel..."}));
}

TEST_F(VideoSizeMenus, RightClickWithThePictureShownOffersTheVideoMenu)
{
    auto frame = MakeFrame(false);
    ASSERT_TRUE(Peer(frame).m_bVideoShown);
    std::vector<std::string> seen;
    // The popup is answered by choosing Fix aspect ratio, and the check afterwards proves the
    // chosen command ran.
    AnswerNextPopup(&seen, QStringLiteral("Fix &aspect ratio"));
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(300, 60), frame->mapToGlobal(QPoint(300, 60)));
    QApplication::sendEvent(frame.get(), &e);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "32780 &Open...\tCtrl+O");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Base &size >"), seen.end());
    EXPECT_TRUE(Peer(frame).m_bFixAspect) << "the chosen command was carried out";
}

// The event goes to the video window itself. Choosing x2 of 352 x 240 gives 704 x 480, and the
// frame records the window's outer width, decorations included, in m_nOverlayWidth.
TEST_F(VideoSizeMenus, VideoWindowMenuCarriesOutTheChosenSize)
{
    auto frame = MakeFrame(false);
    Velta().SetEncoderPicture(352, 240);
    Peer(frame).m_nBaseSize = 0;
    COverlayFrame& wnd = *Peer(frame).m_pVideoWnd;
    std::vector<std::string> seen;
    AnswerNextPopup(&seen, QStringLiteral("x &2"), QStringLiteral("videosize-video-menu"));
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 20), wnd.mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&wnd, &e);
    EXPECT_EQ(wnd.size(), QSize(704, 480));
    EXPECT_EQ(Peer(frame).m_nOverlayWidth, wnd.frameGeometry().width());
}

TEST_F(VideoSizeMenus, ScaleChosenOnTheFullScreenWindowBringsItsFrameBack)
{
    auto frame = MakeFrame(false);
    Velta().SetEncoderPicture(352, 240);
    Peer(frame).m_nBaseSize = 0;
    COverlayFrame& wnd = *Peer(frame).m_pVideoWnd;
    ASSERT_TRUE(frame->OnCommand(ID_VIDEO_FULL_SCREEN));
    // In full screen the separate window has no frame, and choosing x1 must put its decorations
    // back, leave it visible and size it at 352 x 240.
    ASSERT_TRUE(wnd.windowFlags() & Qt::FramelessWindowHint);
    std::vector<std::string> seen;
    AnswerNextPopup(&seen, QStringLiteral("x &1"));
    // The window changes its frame while its own menu event is running.
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 20), wnd.mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&wnd, &e);
    EXPECT_FALSE(Peer(frame).m_bFullScreen);
    EXPECT_FALSE(wnd.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(wnd.isVisible());
    EXPECT_EQ(wnd.size(), QSize(352, 240));
}
