// The skin's building blocks: the blitter, the value rules of the knobs and
// sliders, the cut-out shape of skin buttons, the image-adjust slider and the
// position slider's drag protocol.
#include "StudioTestFixture.h"

#include "res/ResourceIds.h"
#include "res/ResourcePng.h"
#include "skin/AdjustPanels.h"
#include "skin/AdjustSlider.h"
#include "skin/PositionSlider.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinButton.h"
#include "skin/SkinGeometry.h"

#include <QDirIterator>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace SkinGeometry;

// ------------------------------------------------------------ art

// The program's own PNG decoder gives every picture of its art as Qt's reader
// does, opaque ones without alpha; damage and other files give nothing.
TEST(SkinArt, EveryResourcePngDecodesAsQtReadsIt)
{
    // nImages counts the decoded pictures so the lower bound at the end shows the folders were
    // found and walked; an empty search would otherwise pass every check with nothing tested.
    int nImages = 0;
    QStringList art;
    // Only these three resource folders are searched, for *.png files alone, and their subfolders
    // are not entered because no Subdirectories flag is given.
    for (const char* folder : {":/bitmaps", ":/cursors", ":/icons"}) {
        QDirIterator it(QString::fromLatin1(folder), {QStringLiteral("*.png")}, QDir::Files);
        while (it.hasNext())
            art << it.next();
    }
    for (const QString& path : art) {
        const QImage mine = ReadResourcePng(path);
        QImageReader reader(path, "png");
        const QImage qt = reader.read();
        ASSERT_FALSE(mine.isNull()) << path.toStdString();
        // Art with an alpha channel must come back as ARGB32 and art without as RGB32, so the
        // decoder must not add alpha to opaque pictures.
        EXPECT_EQ(mine.format(), qt.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
            << path.toStdString();
        // Qt's image is converted to the decoder's format first, so only pixel values, not the
        // storage format, can make the two differ.
        EXPECT_EQ(mine, qt.convertToFormat(mine.format())) << path.toStdString();
        ++nImages;
    }
    EXPECT_GT(nImages, 40);

    QTemporaryDir dir;
    // The start screen's real PNG bytes, cut in half, give a file that begins like a valid picture
    // but ends early.
    QFile start(QStringLiteral(":/bitmaps/%1.png").arg(IDB_START_SCREEN));
    ASSERT_TRUE(start.open(QIODevice::ReadOnly));
    const QByteArray png = start.readAll();
    const struct {
        const char* name;
        QByteArray bytes;
    } bad[] = {
        {"cut.png", png.left(png.size() / 2)},
        {"text.png", QByteArray("not a picture\n")},
        {"empty.png", QByteArray()},
    };
    for (const auto& b : bad) {
        QFile file(dir.filePath(QString::fromLatin1(b.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(b.bytes);
        file.close();
        // Each damaged input must give a null image, not a partial picture.
        EXPECT_TRUE(ReadResourcePng(file.fileName()).isNull()) << b.name;
    }
    // A path that does not exist fails the same way and gives a null image.
    EXPECT_TRUE(ReadResourcePng(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

// ------------------------------------------------------------ value rules

TEST(SkinGeometryRules, AdjustSliderValueFromX)
{
    // With width 152, x 5 and below give 0, x 6 is already 1, x 76 lands on 50 and x 146 and above
    // give 99; -20 and 400 show that both ends clamp.
    const struct {
        int x, value;
    } cases[] = {{-20, 0}, {0, 0}, {5, 0}, {6, 1}, {76, 50}, {75, 49}, {145, 98}, {146, 99}, {151, 99}, {400, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(AdjustValueFromX(c.x, 152), c.value) << "x " << c.x;
}

TEST(SkinGeometryRules, AdjustKnobXForValue)
{
    // The knob's left edge runs from 0 to 141 for values 0 to 99, so 50 gives 71; 120 and -4 clamp
    // to the two ends.
    const struct {
        int value, x;
    } cases[] = {{0, 0}, {1, 1}, {50, 71}, {98, 140}, {99, 141}, {120, 141}, {-4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AdjustKnobX(c.value), c.x) << "value " << c.value;
}

TEST(SkinGeometryRules, VolumeLevelFromY)
{
    // The control is 108 high: the knob's top runs from 0 to 89 and the
    // cursor holds it 9 pixels below its top.
    const struct {
        // y 53 is 44 below the 9-pixel offset, the knob top for level 50; y 9 and above give 99
        // and y 98 and below give 0, so a larger y means a lower level.
        int y, level;
    } cases[] = {{-5, 99}, {0, 99}, {9, 99}, {10, 98}, {53, 50}, {97, 1}, {98, 0}, {107, 0}, {300, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(VolumeLevelFromY(c.y, 108), c.level) << "y " << c.y;
}

TEST(SkinGeometryRules, VolumeKnobYForLevel)
{
    // The inverse of the rule above: level 50 puts the knob top at 44 and level 0 at the bottom,
    // 89, and 150 and -3 clamp to 0 and 89.
    const struct {
        int level, y;
    } cases[] = {{99, 0}, {98, 1}, {50, 44}, {1, 88}, {0, 89}, {-3, 89}, {150, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(VolumeKnobY(c.level), c.y) << "level " << c.level;
}

TEST(SkinGeometryRules, PositionFromXStaysWithinTheDuration)
{
    // The track runs from x 5 to 146; x 76 is 71 of its 141 pixels, so 60000 gives 30212.77,
    // rounded to 30213. The 4000000000 cases need 71 times the duration, which does not fit in 32
    // bits, to come out right, and a zero duration gives 0.
    const struct {
        int x;
        uint32_t duration, position;
    } cases[] = {{5, 60000, 0},
                 {0, 60000, 0},
                 {76, 60000, 30213},
                 {146, 60000, 60000},
                 {500, 60000, 60000},
                 {76, 0, 0},
                 {146, 4000000000u, 4000000000u},
                 {76, 4000000000u, 2014184397u}};
    for (const auto& c : cases)
        EXPECT_EQ(PositionFromX(c.x, 152, c.duration), c.position) << "x " << c.x << " of " << c.duration;
}

TEST(SkinGeometryRules, PositionThumbXForPosition)
{
    // The thumb runs from x 0 to 141: 30000 of 60000 is 70.5 and comes out as 71, 59700 gives
    // 140.3 and comes out as 140, a position past the end clamps to 141, and a zero duration puts
    // the thumb at 0.
    const struct {
        uint32_t position, duration;
        int x;
    } cases[] = {{0, 60000, 0},       {30000, 60000, 71}, {60000, 60000, 141}, {59700, 60000, 140},
                 {90000, 60000, 141}, {5000, 0, 0},       {0, 0, 0},           {200, 60000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PositionThumbX(c.position, c.duration), c.x) << c.position << " of " << c.duration;
}

// ---------------------------------------------------------------- blitter

namespace {

bool SameImage(const QImage& a, const QImage& b)
{
    // Converting both sides to RGB32 drops alpha and format differences, so only the visible
    // colours are compared.
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// The first pixel of the top-left cell that has the transparent colour.
std::optional<QPoint> FindMagenta(int nBitmapId, QSize cell)
{
    // The cell is scanned row by row from the top-left, so the result is the first key pixel in
    // reading order; nullopt means the cell has no cut-out.
    const QImage bitmap = SkinBitmap().Bitmap(nBitmapId);
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if ((bitmap.pixel(x, y) | 0xFF000000u) == kSkinTransparent)
                return QPoint(x, y);
    return std::nullopt;
}

} // namespace

TEST(SkinBitmapBlit, DrawCellCopiesTheCellUnscaled)
{
    const QImage digits = SkinBitmap().Bitmap(IDB_PANEL_TIME_DIGITS);
    // The strip must be 176 by 20, so a 16-wide cell at source x 80 lies wholly inside it.
    ASSERT_EQ(digits.size(), QSize(176, 20));
    QImage target(40, 30, QImage::Format_RGB32);
    target.fill(Qt::blue);
    {
        QPainter dc(&target);
        // As the checks below read these arguments: destination 10,5, size 16 by 20, source origin
        // 80,0.
        SkinBitmap().DrawCell(IDB_PANEL_TIME_DIGITS, dc, 10, 5, 16, 20, 80, 0);
    }
    EXPECT_TRUE(SameImage(target.copy(10, 5, 16, 20), digits.copy(80, 0, 16, 20)));
    // The pixels just left of the cell and just past its right edge stay blue, so the copy was
    // neither stretched nor widened.
    EXPECT_EQ(target.pixel(9, 5), QColor(Qt::blue).rgb());
    EXPECT_EQ(target.pixel(26, 24), QColor(Qt::blue).rgb());
}

TEST(SkinBitmapBlit, DrawCellsStopsAtTheFirstEntryWithoutFlag)
{
    // Each entry is read as a draw flag, destination x and y, width and height, then source x and
    // y; the third entry's zero flag ends the list, so the fourth is never drawn although its flag
    // is set.
    const SkinCell cells[] = {
        {1, 0, 0, 8, 11, 0, 0},
        {1, 8, 0, 8, 11, 80, 0},
        {0, 16, 0, 8, 11, 8, 0},
        {1, 24, 0, 8, 11, 16, 0},
    };
    const QImage glyphs = SkinBitmap().Bitmap(IDB_DECK_TIMECODE_DIGITS);
    // Both drawing paths chosen by m_bUseDrawDib must stop at the same list end.
    for (int useRenderer : {1, 0}) {
        SkinBitmap().m_bUseDrawDib = useRenderer;
        QImage target(32, 11, QImage::Format_RGB32);
        target.fill(Qt::red);
        {
            QPainter dc(&target);
            SkinBitmap().DrawCells(IDB_DECK_TIMECODE_DIGITS, dc, cells);
        }
        EXPECT_TRUE(SameImage(target.copy(0, 0, 8, 11), glyphs.copy(0, 0, 8, 11)));
        EXPECT_TRUE(SameImage(target.copy(8, 0, 8, 11), glyphs.copy(80, 0, 8, 11)));
        EXPECT_EQ(target.pixel(20, 5), QColor(Qt::red).rgb()) << "entries after the end are not drawn";
        EXPECT_EQ(target.pixel(28, 5), QColor(Qt::red).rgb());
    }
    // The flag is set back to 1 because it stays on the SkinBitmap object that later drawing uses.
    SkinBitmap().m_bUseDrawDib = 1;
}

TEST(SkinBitmapBlit, TransparentDrawingLeavesTheTargetUnderMagenta)
{
    const std::optional<QPoint> cut = FindMagenta(IDB_SMALL_BUTTON, QSize(13, 13));
    ASSERT_TRUE(cut) << "the small round button has cut-out corners";
    QImage target(13, 13, QImage::Format_RGB32);
    // A fill colour the checks compare against to tell untouched pixels from drawn ones.
    target.fill(QColor(1, 2, 3));
    {
        QPainter dc(&target);
        SkinBitmap().DrawCellTransparent(IDB_SMALL_BUTTON, kSkinTransparent, dc, 0, 0, 13, 13, 0, 0);
    }
    EXPECT_EQ(target.pixel(*cut), QColor(1, 2, 3).rgb());
    EXPECT_EQ(target.pixel(6, 6), SkinBitmap().Bitmap(IDB_SMALL_BUTTON).pixel(6, 6));
}

TEST(SkinBitmapBlit, MissingBitmapDrawsNothing)
{
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(Qt::green);
    {
        QPainter dc(&target);
        // Id 9999 names no bitmap, and drawing it must leave the target as it was.
        SkinBitmap().DrawCell(9999, dc, 0, 0, 4, 4, 0, 0);
    }
    EXPECT_EQ(target.pixel(1, 1), QColor(Qt::green).rgb());
}

// ------------------------------------------------------------ skin buttons

namespace {

// A parent that counts the presses that reach it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        ++presses;
        // The event is passed on to QWidget, so the default press handling still runs after
        // counting.
        QWidget::mousePressEvent(e);
    }
};

// Clicks a window at a point as the window system would: to the child under it.
void ClickAt(QWidget& window, const QPoint& pt)
{
    // childAt skips a child whose mask leaves out the point, so a click on a cut-out pixel falls
    // to the window itself, as the tests need.
    QWidget* target = window.childAt(pt);
    if (!target)
        target = &window;
    const QPoint local = target->mapFrom(&window, pt);
    QTest::mouseClick(target, Qt::LeftButton, {}, local);
}

} // namespace

TEST(SkinButtons, ClickOnACutOutPixelReachesTheWindowBelow)
{
    const std::optional<QPoint> cut = FindMagenta(IDB_FILE_BUTTON, QSize(49, 26));
    ASSERT_TRUE(cut) << "the File button's cell has cut-out corners";
    PressCounter parent;
    parent.resize(200, 100);
    CSkinButton button;
    // The button sits at 20,30 in the parent, which is why the click points below add that offset.
    ASSERT_TRUE(button.Create(QRect(20, 30, 49, 26), &parent, ID_FILE, IDB_FILE_BUTTON));
    EXPECT_EQ(button.BitmapId(), IDB_FILE_BUTTON);
    EXPECT_EQ(button.ControlId(), ID_FILE);
    parent.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);

    // On a cut-out pixel the button must not click, and the press must reach the parent once.
    ClickAt(parent, QPoint(20, 30) + *cut);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(parent.presses, 1);

    // The cell's centre is inside the shape: the button clicks and the parent's count stays at 1.
    ClickAt(parent, QPoint(20 + 24, 30 + 13));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(parent.presses, 1);
}

// The shape is exactly the cell's pixels that are not the key colour, and
// what lies beyond the bitmap stays in.
TEST(SkinButtons, ShapeIsTheCellWithoutItsKeyColour)
{
    const QImage bitmap = SkinBitmap().Bitmap(IDB_FILE_BUTTON);
    ASSERT_FALSE(bitmap.isNull());
    QWidget parent;
    CSkinButton button;
    // Three extra rows below the bitmap test the area it does not cover, which must stay inside
    // the mask.
    const QSize size(49, bitmap.height() + 3);
    ASSERT_TRUE(button.Create(QRect(QPoint(0, 0), size), &parent, ID_FILE, IDB_FILE_BUTTON));
    const QRegion shape = button.mask();
    int nCut = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // A pixel is cut only if it lies within the bitmap and has the key colour by RGB.
            const bool bKey = y < bitmap.height() && (bitmap.pixel(x, y) | 0xFF000000u) == kSkinTransparent;
            nCut += bKey;
            ASSERT_EQ(shape.contains(QPoint(x, y)), !bKey) << x << "," << y;
        }
    }
    EXPECT_GT(nCut, 0) << "the File button's cell has cut-out corners";
}

TEST(SkinButtons, RoundButtonIsAnEllipse)
{
    PressCounter parent;
    parent.resize(100, 100);
    CRoundButton button;
    ASSERT_TRUE(button.Create(QRect(15, 21, 29, 29), &parent, ID_POWER));
    parent.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    ClickAt(parent, QPoint(15, 21));
    // Both corners fall outside the ellipse, so both presses go to the parent and neither clicks
    // the button.
    ClickAt(parent, QPoint(15 + 28, 21 + 28));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(parent.presses, 2);
    ClickAt(parent, QPoint(15 + 14, 21 + 14));
    ClickAt(parent, QPoint(15 + 14, 21)); // the ellipse reaches 2 beyond the edge
    EXPECT_EQ(clicked.count(), 2);
}

TEST(SkinButtons, OwnerDrawStateFollowsPressAndEnable)
{
    QWidget parent;
    CSkinButton button;
    ASSERT_TRUE(button.Create(QRect(0, 0, 41, 25), &parent, ID_PLAY, IDB_PLAY_BUTTON));
    std::vector<int> states;
    // The callback records the state of each paint; the checks expect 0 for normal, 1 for pressed
    // and 3 for disabled.
    button.SetDrawItem([&states](COwnerDrawButton&, int nState, QPainter&) { states.push_back(nState); });
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    button.repaint();
    button.setDown(true);
    button.repaint();
    button.setDown(false);
    button.setEnabled(false);
    button.repaint();
    // Showing the window may paint more than once, so only the last three states, from the three
    // explicit repaints, are checked.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[states.size() - 3], 0);
    EXPECT_EQ(states[states.size() - 2], 1);
    EXPECT_EQ(states.back(), 3);
}

// ------------------------------------------------------- image-adjust slider

class AdjustSliderMouse : public StudioTestFixture {};

TEST_F(AdjustSliderMouse, PressMoveAndReleaseSetTheValueUnderTheCursor)
{
    CPreviewAdjustPanel panel;
    panel.show();
    CAdjustSlider* slider = panel.Slider(IDC_PREVIEW_CONTRAST);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->text(), QStringLiteral("Contrast"));
    // x 76 giving 50 and x 146 giving 99 below match AdjustValueFromX at this width, 152.
    EXPECT_EQ(slider->geometry(), QRect(0, 20, 152, 19));

    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(76, 9));
    EXPECT_EQ(panel.m_nContrast, 50);
    EXPECT_TRUE(slider->IsTracking());
    QTest::mouseMove(slider, QPoint(146, 9));
    EXPECT_EQ(panel.m_nContrast, 99);
    // The release point also counts: x 3 lies left of the track and clamps to 0, and tracking
    // ends.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(3, 9));
    EXPECT_EQ(panel.m_nContrast, 0);
    EXPECT_FALSE(slider->IsTracking());
    // A move without the button changes nothing.
    QTest::mouseMove(slider, QPoint(100, 9));
    EXPECT_EQ(panel.m_nContrast, 0);
    // The preview panel sends the values to the overlay of the mode's half.
    EXPECT_FALSE(Velta().Calls({"ENC_Set_Overlay_Parameter"}).empty());
}

TEST_F(AdjustSliderMouse, AnUnchangedValueIsNotSentAgain)
{
    CPreviewAdjustPanel panel;
    panel.show();
    panel.m_nSaturation = 50;
    // Calls are cleared after the value is set, so only the click's calls are seen; x 76 gives 50
    // again, equal to the stored value.
    Velta().ClearCalls();
    QTest::mouseClick(panel.Slider(IDC_PREVIEW_SATURATION), Qt::LeftButton, {}, QPoint(76, 9));
    EXPECT_TRUE(Velta().Calls({"ENC_Set_Overlay_Parameter"}).empty());
}

// --------------------------------------------------------- position slider

namespace {

// A host that records the slider's calls in order and models the play state, read in these tests
// as 2 playing, 1 paused and 0 stopped.
class RecordingHost : public IPositionSliderHost {
public:
    int nPlayState = 0;
    uint32_t nDuration = 120000;
    uint32_t nPosition = 0;
    bool bSeeking = false;
    std::vector<std::string> calls;

    int PlayState() const override { return nPlayState; }
    uint32_t Duration() const override { return nDuration; }
    void SetPosition(uint32_t n) override { nPosition = n; }
    void SetSeeking(bool b) override
    {
        bSeeking = b;
        calls.push_back(b ? "seeking" : "not seeking");
    }
    void TogglePause() override
    {
        calls.push_back("toggle pause");
        // Toggling turns 2 into 1 and leaves other states as they are, so a stopped host stays at
        // 0.
        nPlayState = nPlayState == 2 ? 1 : nPlayState;
    }
    void SeekTo(bool bPause) override
    {
        calls.push_back(bPause ? "seek paused" : "seek and play");
        // Seeking ends here, so the tests can check bSeeking after the release.
        bSeeking = false;
    }
    void UpdatePosition(int nFlag) override { calls.push_back("update " + std::to_string(nFlag)); }
};

} // namespace

TEST(PositionSliderDrag, PlayingPausesFollowsAndPlaysOnAfterTheSeek)
{
    QWidget parent;
    CPositionSlider slider(&parent);
    slider.setGeometry(0, 0, 152, 19);
    RecordingHost host;
    host.nPlayState = 2;
    slider.SetHost(&host);
    parent.show();

    // At x 76 with a duration of 120000, 71 of 141 track pixels gives 60425.5, rounded to 60426;
    // the play state at the press is saved.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(76, 9));
    EXPECT_TRUE(host.bSeeking);
    EXPECT_EQ(CPositionSlider::SavedPlayState(), 2);
    EXPECT_EQ(host.nPosition, 60426u);
    QTest::mouseMove(&slider, QPoint(146, 9));
    EXPECT_EQ(host.nPosition, 120000u);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(5, 9));
    EXPECT_EQ(host.nPosition, 0u);
    // While playing, seeking starts, the host is paused for the drag, the position is updated
    // twice, and play resumes after the seek; the saved state is then 0 again.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"seeking", "toggle pause", "update 0", "update 0", "seek and play"}));
    EXPECT_EQ(CPositionSlider::SavedPlayState(), 0);
}

TEST(PositionSliderDrag, PausedStaysPausedAndStoppedOnlyMovesThePosition)
{
    QWidget parent;
    CPositionSlider slider(&parent);
    slider.setGeometry(0, 0, 152, 19);
    parent.show();

    RecordingHost paused;
    paused.nPlayState = 1;
    slider.SetHost(&paused);
    // While paused, no pause toggle is asked for and the seek keeps the player paused.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(40, 9));
    EXPECT_EQ(paused.calls, (std::vector<std::string>{"seeking", "update 0", "seek paused"}));

    RecordingHost stopped;
    // The same slider gets a fresh host whose default play state, 0, is stopped.
    slider.SetHost(&stopped);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(40, 9));
    QTest::mouseMove(&slider, QPoint(100, 9));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(110, 9));
    // No seeking is entered when stopped, and the final position comes from the release point, x
    // 110.
    EXPECT_FALSE(stopped.bSeeking);
    EXPECT_EQ(stopped.nPosition, PositionFromX(110, 152, 120000));
    // Stopped is not paused: the press asks for a pause, the release seeks
    // and stays there.
    EXPECT_EQ(stopped.calls, (std::vector<std::string>{"toggle pause", "update 0", "update 0", "seek paused"}));
}
