// Tool tips, pop-up help and the start screen.
#include "StudioTestFixture.h"

#include "app/CommandLine.h"
#include "app/StudioApp.h"
#include "mainframe/MainFrame.h"
#include "res/HelpTopics.h"
#include "res/ResourceIds.h"
#include "skin/ContextHelp.h"
#include "skin/SkinToolTip.h"
#include "skin/StartScreen.h"

#include <QApplication>
#include <QShortcut>
#include <QTest>
#include <QWhatsThis>

namespace {

// Counts the key presses and mouse presses that reach this widget and then hands each one to
// QWidget's own handler. The start-screen tests read the counts to prove that the input which
// removed the screen never got here.
class KeyCounter : public QWidget {
public:
    // Key presses delivered to this widget; stays 0 while the start screen takes the key.
    int keys = 0;
    // Mouse presses delivered to this widget; stays 0 while the start screen takes the click.
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        ++keys;
        // The base handler keeps Qt's default handling of the key, so counting is the only change.
        QWidget::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        ++presses;
        QWidget::mousePressEvent(e);
    }
};

// The start screen is reached only through static calls, so its state outlives each test. TearDown
// hides any screen still up and turns showing off before the base teardown, so every test starts
// with no screen and enables it itself.
class StartScreen : public StudioTestFixture {
protected:
    void TearDown() override
    {
        CStartScreen::HideStartScreen();
        CStartScreen::EnableStartScreen(false);
        StudioTestFixture::TearDown();
    }
};

} // namespace

// FindHelpContext maps a control id to its help context by walking a list that ends at {0, 0}; for
// example, 1172 gives 66708. ShowContextHelp shows help only for a listed id, and returns false
// for an unlisted id or a null list.
TEST(ContextHelp, ShowsTheTopicOfAListedControlOnly)
{
    QWidget control;
    control.resize(40, 20);
    control.show();
    const HelpListEntry list[] = {{1110, 66646}, {1172, 66708}, {0, 0}};
    EXPECT_EQ(CContextHelp::FindHelpContext(1172, list), 66708);
    // The text is hidden at once so it is not still up for the calls that follow.
    EXPECT_TRUE(CContextHelp::ShowContextHelp({1110, &control, control.mapToGlobal(QPoint(5, 5))}, list));
    QWhatsThis::hideText();
    // 1111 is not in the list, so nothing is shown and the call returns false.
    EXPECT_FALSE(CContextHelp::ShowContextHelp({1111, &control, QPoint()}, list));
    // A null list is treated as having no entries, so the call returns false.
    EXPECT_FALSE(CContextHelp::ShowContextHelp({1111, &control, QPoint()}, nullptr));
    // Entries after the terminator are not part of the list.
    const HelpListEntry cut[] = {{1110, 66646}, {0, 0}, {1111, 66647}};
    // The walk stops at {0, 0}, so 1111 in the entry after it is not found and the result is 0.
    EXPECT_EQ(CContextHelp::FindHelpContext(1111, cut), 0);
}

// Walks the id ranges of the strip, the component adjust panel and the deck panel and checks that
// each id has a help topic. Each range is taken as every id between its bounds, so an id with no
// topic inside a range fails with that id streamed.
TEST(ContextHelp, EveryControlOfTheStripAndThePanelsHasATopic)
{
    // For the strip the topic's text must also be non-empty; the other ranges only need the topic
    // to exist.
    for (int nId = ID_POWER; nId <= IDC_POSITION_SLIDER; ++nId)
        EXPECT_FALSE(HelpTopicText(HelpTopicOfControl(nId)).isEmpty()) << nId;
    for (int nId = IDC_COMPONENT_CR_SATURATION; nId <= IDC_COMPONENT_HUE; ++nId)
        EXPECT_TRUE(HasHelpTopic(HelpTopicOfControl(nId))) << nId;
    for (int nId = ID_DECK_STOP; nId <= ID_DECK_OPTION; ++nId)
        EXPECT_TRUE(HasHelpTopic(HelpTopicOfControl(nId))) << nId;
    EXPECT_TRUE(HasHelpTopic(HID_CAPTURE_PANEL));
    EXPECT_TRUE(HasHelpTopic(HID_PLAYBACK_PANEL));
    // 1118 gets no topic, and an unknown topic such as 12345 has empty text rather than failing.
    EXPECT_FALSE(HasHelpTopic(HelpTopicOfControl(1118)));
    EXPECT_TRUE(HelpTopicText(12345).isEmpty());
}

// CSkinToolTip refuses tools until Create gives it an owner. After that a tool is found either by
// its widget, anywhere on it, or by a widget plus a rectangle, and a point outside every rectangle
// gives empty text.
TEST(SkinToolTips, ToolsByWindowAndRectangle)
{
    QWidget owner;
    QWidget button(&owner);
    button.resize(50, 20);
    CSkinToolTip tips;
    EXPECT_FALSE(tips.AddTool(&button, QStringLiteral("early"))) << "no owner yet";
    ASSERT_TRUE(tips.Create(&owner, CSkinToolTip::kSkinStyle));
    EXPECT_EQ(tips.Style(), 0x4F);
    EXPECT_EQ(tips.Owner(), &owner);
    // The tool's text is loaded from string resource IDS_TIP_MUTE.
    ASSERT_TRUE(tips.AddToolById(&button, IDS_TIP_MUTE));
    const QRect right(25, 0, 25, 20);
    // A tool on the owner limited to x 25..49, the right half of the 50-pixel width, with id 7.
    ASSERT_TRUE(tips.AddTool(&owner, QStringLiteral("right half"), &right, 7));
    EXPECT_EQ(tips.ToolText(&button, QPoint(3, 3)), QStringLiteral("Mute (Alt+M)"));
    // (30, 3) lies inside the right-half rectangle; (3, 3) lies left of it, so the next lookup
    // finds no tool and gives empty text.
    EXPECT_EQ(tips.ToolText(&owner, QPoint(30, 3)), QStringLiteral("right half"));
    EXPECT_TRUE(tips.ToolText(&owner, QPoint(3, 3)).isEmpty());
}

// While disabled, ShowStartScreen does nothing. Once enabled it shows one 400 by 250 screen, and a
// second call leaves that same screen in place. The screen then removes itself on its own timer.
TEST_F(StartScreen, ShownOnlyWhenEnabledAndOnce)
{
    QWidget main;
    CStartScreen::EnableStartScreen(false);
    CStartScreen::ShowStartScreen(&main);
    EXPECT_EQ(CStartScreen::Current(), nullptr);
    CStartScreen::EnableStartScreen(true);
    CStartScreen::ShowStartScreen(&main);
    CStartScreen* first = CStartScreen::Current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(400, 250));
    EXPECT_TRUE(first->isVisible());
    // A second show while one is up keeps the first screen instead of making a new one.
    CStartScreen::ShowStartScreen(&main);
    EXPECT_EQ(CStartScreen::Current(), first);
    // It goes by itself after a second and a half.
    EXPECT_TRUE(QTest::qWaitFor([] { return CStartScreen::Current() == nullptr; }, 5000));
}

// The first key press while the screen is up only removes it; the main window's handler never sees
// that key. The following key reaches the window as usual.
TEST_F(StartScreen, AKeyRemovesItAndHasNoOtherEffect)
{
    KeyCounter main;
    main.resize(100, 100);
    main.show();
    main.activateWindow();
    CStartScreen::EnableStartScreen(true);
    CStartScreen::ShowStartScreen(&main);
    ASSERT_NE(CStartScreen::Current(), nullptr);
    QTest::keyClick(&main, Qt::Key_A);
    EXPECT_EQ(CStartScreen::Current(), nullptr);
    // keys stays 0, which shows the start screen consumed the press.
    EXPECT_EQ(main.keys, 0);
    QTest::keyClick(&main, Qt::Key_A);
    EXPECT_EQ(main.keys, 1) << "the next key is the program's again";
}

// Alt+M is both a shortcut of the main window and the key that removes the screen. The first press
// only removes the screen without firing the shortcut, and the next press fires it once.
TEST_F(StartScreen, AShortcutKeyRemovesItWithoutItsCommand)
{
    KeyCounter main;
    main.resize(100, 100);
    int fired = 0;
    QShortcut shortcut(QKeySequence(Qt::ALT | Qt::Key_M), &main);
    // fired counts activations of the shortcut, so the command's effect can be checked without
    // running any command.
    QObject::connect(&shortcut, &QShortcut::activated, [&fired] { ++fired; });
    // As at start-up: the start screen first, then the window under it.
    CStartScreen::EnableStartScreen(true);
    CStartScreen::ShowStartScreen(&main);
    ASSERT_NE(CStartScreen::Current(), nullptr);
    main.show();
    main.activateWindow();
    // Activating the window under the screen must not remove the screen; the next check confirms
    // it is still up.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_NE(CStartScreen::Current(), nullptr);
    // Through the window, as the window system delivers keys: Alt, then M.
    QTest::keyClick(main.windowHandle(), Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(CStartScreen::Current(), nullptr);
    EXPECT_EQ(fired, 0);
    // The main window must be active again before the second press, or the shortcut would not be
    // delivered to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main)) << "the keys are the main window's again";
    QTest::keyClick(main.windowHandle(), Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(fired, 1);
}

// A mouse click behaves like a key. The right click removes the screen and is not counted; the
// left click afterwards reaches the widget and is counted once.
TEST_F(StartScreen, AClickRemovesItAndHasNoOtherEffect)
{
    KeyCounter main;
    main.resize(100, 100);
    main.show();
    CStartScreen::EnableStartScreen(true);
    CStartScreen::ShowStartScreen(&main);
    ASSERT_NE(CStartScreen::Current(), nullptr);
    QTest::mouseClick(&main, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(CStartScreen::Current(), nullptr);
    EXPECT_EQ(main.presses, 0);
    QTest::mouseClick(&main, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(main.presses, 1);
}

// For each case the command line decides m_bShowSplash, and then only constructing CMainFrame is
// checked for whether a screen appears. Empty arguments show it, while /Embedding or -Automation
// leave it off.
TEST_F(StartScreen, TheMainWindowShowsItUnlessStartedByAutomation)
{
    const struct {
        QStringList args;
        bool shown;
    } cases[] = {{{}, true}, {{QStringLiteral("/Embedding")}, false}, {{QStringLiteral("-Automation")}, false}};
    for (const auto& c : cases) {
        // A new application object per case, so the splash flag of one case does not carry into
        // the next.
        CStudioApp app;
        app.m_bShowSplash = CStudioCommandLineInfo::ShowSplash(c.args);
        CMainFrame frame;
        EXPECT_EQ(CStartScreen::Current() != nullptr, c.shown) << c.args.join(QLatin1Char(' ')).toStdString();
        // Hidden after each case, so the next case's check of Current() starts from no screen.
        CStartScreen::HideStartScreen();
    }
}
