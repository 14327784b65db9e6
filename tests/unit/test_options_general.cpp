// The General page: the capture duration with its up-down carries and typed
// values, the check boxes and the enabling of the duration controls, and what
// it sends to the encoder.
#include "test_options_fixture.h"

#include "capture/OptionRules.h"

#include <QToolButton>

using Calls = std::vector<std::string>;

namespace {

// A duration as the test tables write it; Text gives the two-digit form the page's three edits
// show, so {1, 2, 3} becomes "01:02:03", the same string Shown builds from the edits.
struct Hms {
    int h, m, s;
    QString Text() const { return QString::asprintf("%02d:%02d:%02d", h, m, s); }
};

} // namespace

// Each case below reopens a whole sheet through Open, so no value typed or stepped in one case
// carries into the next.
class GeneralPage : public OptionsSheetTest {
protected:
    void SetDuration(Hms d)
    {
        // The sheet takes the duration as total seconds, so {1, 2, 3} is 3600 + 120 + 3 = 3723,
        // the fixture's own starting value.
        m_current.nRecordTime = d.h * 3600 + d.m * 60 + d.s;
        Open(General);
    }
    // Reads the three edits back as text, so a comparison with Hms::Text checks the padding as
    // well as the values.
    QString Shown()
    {
        return Text(General, IDC_GENERAL_HOURS) + u':' + Text(General, IDC_GENERAL_MINUTES) + u':'
               + Text(General, IDC_GENERAL_SECONDS);
    }
    // Gives the tests the page object itself, so they can call its handlers and read the values it
    // holds without going through widgets.
    CPageGeneral& page() { return sheet->m_pageGeneral; }
};

TEST_F(GeneralPage, UpDownStepsCarryAndStopAtTheEnds)
{
    enum Field { H, M, S };
    const struct {
        Hms start;
        Field field;
        int delta; // <= 0 up, > 0 down
        Hms expected;
    } cases[] = {
        {{9, 59, 59}, S, -1, {9, 59, 59}}, // the longest duration stays
        {{0, 0, 1}, S, 1, {0, 0, 1}},      // the shortest stays
        {{1, 0, 0}, S, 1, {0, 59, 59}},    // borrows through minutes into hours
        {{0, 59, 59}, S, -1, {1, 0, 0}},   // carries through minutes into hours
        {{0, 0, 59}, S, 0, {0, 1, 0}},     // a zero change counts as up
        {{9, 58, 59}, S, -1, {9, 59, 0}},  {{0, 1, 0}, S, 1, {0, 0, 59}},
        {{0, 0, 2}, S, 1, {0, 0, 1}},      {{0, 59, 10}, M, -1, {1, 0, 10}}, // minutes carry into hours
        {{9, 59, 0}, M, -1, {9, 59, 0}},                                     // ... not past 9 hours
        {{1, 0, 30}, M, 1, {0, 59, 30}},                                     // minutes borrow from hours
        {{0, 0, 30}, M, 1, {0, 0, 30}},                                      // ... not below 0 hours
        {{0, 1, 0}, M, 1, {0, 0, 1}},                                        // never 0:00:00
        {{8, 0, 0}, H, -1, {9, 0, 0}},     {{9, 0, 0}, H, -1, {9, 0, 0}},
        {{1, 0, 0}, H, 1, {0, 0, 1}}, // down to nothing becomes one second
        {{0, 5, 0}, H, 1, {0, 5, 0}},
    };
    for (const auto& c : cases) {
        SetDuration(c.start);
        // The handlers get the delta an up-down would pass, so the carries and limits are checked
        // apart from the arrow widgets, which the next test drives.
        if (c.field == H)
            page().OnDeltaPosHours(c.delta);
        else if (c.field == M)
            page().OnDeltaPosMinutes(c.delta);
        else
            page().OnDeltaPosSeconds(c.delta);
        EXPECT_EQ(Shown(), c.expected.Text())
            << "from " << c.start.Text().toStdString() << " field " << c.field << " delta " << c.delta;
        // Checks the values the page holds as well as the text, so the edits and the numbers later
        // sent to the encoder must agree.
        EXPECT_EQ(page().m_nHours * 3600 + page().m_nMinutes * 60 + page().m_nSeconds,
                  c.expected.h * 3600 + c.expected.m * 60 + c.expected.s);
    }
}

TEST_F(GeneralPage, ArrowsAndArrowKeysStepTheirField)
{
    // At 0:00:59 the first up on seconds has to carry into minutes, and the down after it has to
    // borrow back.
    SetDuration({0, 0, 59});
    auto* pSpin = qobject_cast<CUpDown*>(Item(General, IDC_GENERAL_SECONDS_SPIN));
    ASSERT_NE(pSpin, nullptr);
    QTest::mouseClick(pSpin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Shown(), QStringLiteral("00:01:00"));
    QTest::mouseClick(pSpin->DownButton(), Qt::LeftButton);
    EXPECT_EQ(Shown(), QStringLiteral("00:00:59"));

    auto* pHours = Item(General, IDC_GENERAL_HOURS);
    pHours->setFocus();
    // An arrow key in the hours edit steps hours as its up-down does; the second Down finds 0
    // hours and leaves the duration as it is, like {0,5,0} in the table above.
    QTest::keyClick(pHours, Qt::Key_Up);
    EXPECT_EQ(Shown(), QStringLiteral("01:00:59"));
    QTest::keyClick(pHours, Qt::Key_Down);
    QTest::keyClick(pHours, Qt::Key_Down);
    EXPECT_EQ(Shown(), QStringLiteral("00:00:59"));
}

TEST_F(GeneralPage, TypedValuesAreReadOnLeavingTheEditAndNormalised)
{
    SetDuration({1, 2, 3});
    EXPECT_EQ(Shown(), QStringLiteral("01:02:03"));
    const struct {
        int id;
        const char* typed;
        const char* shown;
    } cases[] = {
        {IDC_GENERAL_MINUTES, "75", "01:59:03"}, // minutes at most 59
        {IDC_GENERAL_HOURS, "12", "09:59:03"},   // hours at most 9
        {IDC_GENERAL_HOURS, "-3", "00:59:03"},   // signed, then clamped
        {IDC_GENERAL_SECONDS, "x", "00:59:00"},  // not a number reads 0
        {IDC_GENERAL_SECONDS, "7z", "00:59:07"}, // the digits before the rest
    };
    for (const auto& c : cases) {
        // Type moves the focus to OK, and only then does the page read the edit; each case builds
        // on what the last one left, so "-3" clamps 09:59:03 to 00:59:03.
        Type(General, c.id, QString::fromLatin1(c.typed));
        EXPECT_EQ(Shown(), QString::fromLatin1(c.shown)) << "typed " << c.typed << " into " << c.id;
    }
    // After this, zeroing minutes gives 00:00:07 and zeroing seconds would give 00:00:00, which
    // the page turns into one second.
    Type(General, IDC_GENERAL_HOURS, QStringLiteral("0"));
    Type(General, IDC_GENERAL_MINUTES, QStringLiteral("0"));
    Type(General, IDC_GENERAL_SECONDS, QStringLiteral("0"));
    EXPECT_EQ(Shown(), QStringLiteral("00:00:01"));
    // The edits hold two characters.
    EXPECT_EQ(qobject_cast<QLineEdit*>(Item(General, IDC_GENERAL_MINUTES))->maxLength(), 2);
}

TEST_F(GeneralPage, DurationControlsFollowTimeEnabledAndBatchCapture)
{
    // The duration controls are enabled only with the duration box checked and batch capture off;
    // the listed clicks toggle a box first, so {1, 1} with a click on batch capture ends enabled.
    const struct {
        int timeEnabled, batch;
        std::vector<int> clicks;
        bool enabled;
    } cases[] = {
        {1, 0, {}, true},
        {0, 0, {}, false},
        {1, 1, {}, false},
        {0, 0, {IDC_GENERAL_ENABLE_DURATION}, true},
        {1, 0, {IDC_GENERAL_ENABLE_DURATION}, false},
        {1, 0, {IDC_GENERAL_BATCH_CAPTURE}, false},
        // batch capture wins whatever the duration check box says
        {0, 1, {IDC_GENERAL_ENABLE_DURATION}, false},
        {1, 1, {IDC_GENERAL_BATCH_CAPTURE}, true},
    };
    for (const auto& c : cases) {
        m_current.nTimeEnabled = c.timeEnabled;
        m_current.bBatchCapture = c.batch;
        Open(General);
        for (int id : c.clicks)
            Click(General, id);
        // Every id from OptionRules::DurationControls is checked, while the duration check box
        // itself stays enabled in every case, even when batch capture turns the rest off.
        for (int id : OptionRules::DurationControls())
            EXPECT_EQ(Enabled(General, id), c.enabled)
                << "control " << id << " time-enabled " << c.timeEnabled << " batch " << c.batch;
        EXPECT_TRUE(Enabled(General, IDC_GENERAL_ENABLE_DURATION));
    }
}

TEST_F(GeneralPage, CheckBoxesShowAndSetTheirValues)
{
    m_current.videoParam.nVideoOut = 1;
    m_current.bBatchCapture = 0;
    m_current.bShowDeckControl = 1;
    Open(General);
    EXPECT_TRUE(Checked(General, IDC_GENERAL_VIDEO_OUTPUT));
    EXPECT_FALSE(Checked(General, IDC_GENERAL_BATCH_CAPTURE));
    EXPECT_TRUE(Checked(General, IDC_GENERAL_SHOW_DECK_CONTROL));

    // One click each toggles every box, so each member ends opposite to what was loaded above.
    for (int id : {IDC_GENERAL_VIDEO_OUTPUT, IDC_GENERAL_BATCH_CAPTURE, IDC_GENERAL_SHOW_DECK_CONTROL})
        Click(General, id);
    EXPECT_EQ(page().m_nVideoOut, 0);
    EXPECT_EQ(page().m_bBatchCapture, 1);
    EXPECT_EQ(page().m_bShowDeckControl, 0);
}

// Integrated, separate or no video: one choice, kept in the two values it
// always had (integrated, show video); "no video" keeps the layout the video
// comes back in.
TEST_F(GeneralPage, TheVideoIsOneChoiceOfThree)
{
    const int kChoices[] = {IDC_GENERAL_INTEGRATED, IDC_GENERAL_SEPARATE, IDC_GENERAL_NO_VIDEO};
    // Each case holds the two stored values, the radio they show, the radio then clicked and the
    // stored values after; {1, 0} shows no video because show video is off whatever integrated
    // says, and choosing separate then gives 0 and 1.
    const struct {
        int integrated, showVideo;
        int shown; // the one choice checked
        int click; // then chosen
        int integratedAfter, showVideoAfter;
    } cases[] = {
        {1, 1, IDC_GENERAL_INTEGRATED, IDC_GENERAL_SEPARATE, 0, 1},
        {0, 1, IDC_GENERAL_SEPARATE, IDC_GENERAL_INTEGRATED, 1, 1},
        {1, 1, IDC_GENERAL_INTEGRATED, IDC_GENERAL_NO_VIDEO, 1, 0},
        {0, 0, IDC_GENERAL_NO_VIDEO, IDC_GENERAL_INTEGRATED, 1, 1},
        {1, 0, IDC_GENERAL_NO_VIDEO, IDC_GENERAL_SEPARATE, 0, 1},
        {0, 1, IDC_GENERAL_SEPARATE, IDC_GENERAL_NO_VIDEO, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "integrated " << c.integrated << " show " << c.showVideo << " click "
                                        << c.click);
        m_current.bIntegrated = c.integrated;
        m_current.bShowVideo = c.showVideo;
        Open(General);
        for (int id : kChoices)
            EXPECT_EQ(Checked(General, id), id == c.shown) << id;
        Click(General, c.click);
        for (int id : kChoices)
            EXPECT_EQ(Checked(General, id), id == c.click) << id;
        EXPECT_EQ(page().m_bIntegrated, c.integratedAfter);
        EXPECT_EQ(page().m_bShowVideo, c.showVideoAfter);
    }
}

// Defaults loads the values the fixture got from GetDefaults: three minutes, duration off, so
// seconds is disabled, and integrated; Restore brings back m_current with 01:02:03, duration on
// and integrated off as set here.
TEST_F(GeneralPage, DefaultsAndRestore)
{
    m_current.bIntegrated = 0;
    Open(General);
    Click(General, IDC_OPTIONS_DEFAULTS);
    EXPECT_EQ(Shown(), QStringLiteral("00:03:00")); // "Time" 180
    EXPECT_FALSE(Checked(General, IDC_GENERAL_ENABLE_DURATION));
    EXPECT_TRUE(Checked(General, IDC_GENERAL_INTEGRATED));
    EXPECT_FALSE(Enabled(General, IDC_GENERAL_SECONDS));
    Click(General, IDC_OPTIONS_RESTORE);
    EXPECT_EQ(Shown(), QStringLiteral("01:02:03"));
    EXPECT_TRUE(Checked(General, IDC_GENERAL_ENABLE_DURATION));
    EXPECT_FALSE(Checked(General, IDC_GENERAL_INTEGRATED));
    EXPECT_TRUE(Enabled(General, IDC_GENERAL_SECONDS));
}

TEST_F(GeneralPage, ApplySendsTheRecordTimeAndChangesTheVideoOutputOnlyWhenItDiffers)
{
    // The board and the current value both start with video output 0, so the first apply must
    // leave the video parameters alone.
    Velta().board.encVideo.nVideoOut = 0;
    m_current.videoParam.nVideoOut = 0;
    Open(General);
    Type(General, IDC_GENERAL_MINUTES, QStringLiteral("30"));
    // Clearing before each ApplyPage keeps the calls made by Open, and by the earlier apply, out
    // of the comparison.
    Velta().ClearCalls();
    page().ApplyPage();
    // The record time is 1 * 3600 + 30 * 60 + 3 = 5403 after typing 30 minutes over 1:02:03; Calls
    // keeps the recorded calls whose names start with one of the given names.
    EXPECT_EQ(Velta().Calls({"ENC_Set_Record_Time", "ENC_Set_Video_Parameter"}),
              (Calls{"ENC_Set_Record_Time(1,5403,1)"}));

    // Toggling video output makes the page differ from the board, so the second apply also sends
    // the video parameters and the board takes 1.
    Click(General, IDC_GENERAL_VIDEO_OUTPUT);
    Velta().ClearCalls();
    page().ApplyPage();
    EXPECT_EQ(Velta().Calls({"ENC_Set_Record_Time", "ENC_Set_Video_Parameter"}),
              (Calls{"ENC_Set_Record_Time(1,5403,1)", "ENC_Set_Video_Parameter(1)"}));
    EXPECT_EQ(Velta().board.encVideo.nVideoOut, 1);
}
