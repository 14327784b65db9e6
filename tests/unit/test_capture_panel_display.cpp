// The capture panel's display: the glyph rules of the bit rate and the time,
// each element drawn from its bitmap cell at its place, the partial time
// refresh, the input toggle by double click, and dragging through the panel.
#include "StudioTestFixture.h"

#include "MainFramePeer.h"
#include "capture/CapturePanel.h"
#include "mainframe/MainFrame.h"
#include "res/ResourceIds.h"
#include "skin/SkinBitmap.h"

#include <QPainter>
#include <QTest>

#include <memory>

using Glyphs = std::vector<std::pair<int, int>>;

// A main window that closes its video window before it goes, as the close
// protocol does (a separate video window outlives a bare delete).
struct CloseVideoFirst {
    void operator()(CMainFrame* p) const
    {
        p->CloseVideo();
        delete p;
    }
};
using FramePtr = std::unique_ptr<CMainFrame, CloseVideoFirst>;

namespace {

Glyphs AsPairs(const std::vector<CCapturePanel::BitRateGlyph>& glyphs)
{
    Glyphs out;
    for (const auto& g : glyphs)
        out.emplace_back(g.nSrcX, g.nWidth);
    return out;
}

// Source columns of the glyphs: digit d at 7 d (7 wide), point at 70 (4),
// the unit at 77 (29).
std::pair<int, int> Digit(int d) { return {7 * d, 7}; }
const std::pair<int, int> kPoint{70, 4};
const std::pair<int, int> kUnit{77, 29};

} // namespace

TEST(CapturePanelRules, BitRateGlyphs)
{
    const struct {
        int codingMode, bitrate;
        Glyphs glyphs;
    } cases[] = {
        {2, 6000000, {Digit(6), kUnit}},
        {2, 15000000, {Digit(1), Digit(5), kUnit}},
        {2, 4000000, {Digit(4), kUnit}},
        {2, 10000000, {Digit(1), Digit(0), kUnit}},
        {2, 6500000, {Digit(6), kUnit}}, // MPEG-2 shows whole megabits
        {1, 1800000, {Digit(1), kPoint, Digit(8), kUnit}},
        {1, 1150000, {Digit(1), kPoint, Digit(1), kUnit}},
        {1, 1000000, {Digit(1), kUnit}},
        {1, 1050000, {Digit(1), kUnit}},
        {1, 0, {Digit(0), kUnit}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AsPairs(CCapturePanel::BitRateGlyphs(c.codingMode, c.bitrate)), c.glyphs)
            << "MPEG-" << c.codingMode << " " << c.bitrate;
}

TEST(CapturePanelRules, TimeCells)
{
    const auto cells = [](int h, int m, int s) {
        const auto d = [](int v) { return 16 * v; };
        return std::array<int, 8>{d(h / 10), d(h % 10), 160, d(m / 10), d(m % 10), 160, d(s / 10), d(s % 10)};
    };
    const struct {
        int hundredths;
        std::array<int, 8> expected;
    } cases[] = {
        {0, cells(0, 0, 0)},
        {99, cells(0, 0, 0)},
        {100, cells(0, 0, 1)},
        {(9 * 3600 + 59 * 60 + 59) * 100 + 42, cells(9, 59, 59)},
        {(12 * 60 + 7) * 100, cells(0, 12, 7)},
        {(35 * 3600 + 59 * 60 + 59) * 100, cells(35, 59, 59)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCapturePanel::TimeCells(c.hundredths), c.expected) << c.hundredths;
}

// The number of separate strokes in a glyph cell: lit pixels (the bright
// amber core, not the halo) joined through their eight neighbours.
int Strokes(const QImage& cell)
{
    const auto lit = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < cell.width() && y < cell.height() && qRed(cell.pixel(x, y)) >= 0xc0;
    };
    std::vector<bool> seen(static_cast<size_t>(cell.width() * cell.height()));
    int strokes = 0;
    for (int y0 = 0; y0 < cell.height(); ++y0)
        for (int x0 = 0; x0 < cell.width(); ++x0) {
            if (!lit(x0, y0) || seen[y0 * cell.width() + x0])
                continue;
            ++strokes;
            std::vector<QPoint> todo{{x0, y0}};
            seen[y0 * cell.width() + x0] = true;
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x() + dx, y = p.y() + dy;
                        if (lit(x, y) && !seen[y * cell.width() + x]) {
                            seen[y * cell.width() + x] = true;
                            todo.push_back({x, y});
                        }
                    }
            }
        }
    return strokes;
}

// The small digits are one pixel thin: a digit whose bars do not join reads
// as dots, and the 1 of a Video CD's 1.1 Mbps as nothing at all.
TEST(CapturePanelRules, SmallDigitsAreOneStrokeEach)
{
    const struct {
        int nBitmap, nCellWidth, nHeight;
    } fonts[] = {{IDB_PANEL_BITRATE, 7, 11}, {IDB_DECK_TIMECODE_DIGITS, 8, 11}};
    for (const auto& f : fonts)
        for (int d = 0; d <= 9; ++d)
            EXPECT_EQ(Strokes(SkinBitmap().Bitmap(f.nBitmap).copy(f.nCellWidth * d, 0, f.nCellWidth, f.nHeight)), 1)
                << "bitmap " << f.nBitmap << " digit " << d;
}

class CapturePanelDisplay : public StudioTestFixture {
protected:
    FramePtr MakeFrame()
    {
        CIntSetting(QStringLiteral("Integrated"), 1).Write(SettingsSection::General, 0);
        FramePtr frame(new CMainFrame);
        EXPECT_TRUE(frame->Create());
        frame->show();
        return frame;
    }
    // The panel's area of the back buffer, panel coordinates.
    QImage Shown(CMainFrame& frame, const QRect& rect)
    {
        auto lock = frame.LockBackBuffer();
        return frame.BackBuffer().copy(rect.translated(237, 27 + frame.LowerSkinOffset()));
    }
    QImage Cell(int nBitmapId, int sx, int sy, int w, int h)
    {
        return SkinBitmap().Bitmap(nBitmapId).copy(sx, sy, w, h);
    }
    // Paints a rectangle of the panel's back-buffer area a colour nothing draws.
    void Mark(CMainFrame& frame, const QRect& rect)
    {
        auto lock = frame.LockBackBuffer();
        QPainter dc(&frame.BackBuffer());
        dc.fillRect(rect.translated(237, 27 + frame.LowerSkinOffset()), QColor(1, 250, 3));
    }
    bool Marked(CMainFrame& frame, const QRect& rect)
    {
        const QImage img = Shown(frame, rect);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != QColor(1, 250, 3).rgb())
                    return false;
        return true;
    }
};

TEST_F(CapturePanelDisplay, EveryElementFromItsCell)
{
    CIntSetting(QStringLiteral("Mute"), 0).Write(SettingsSection::General, 1);
    auto frame = MakeFrame();
    // The encoder as an options sheet and a recording leave it.
    Velta().With([](FakeVelta::Board& b) {
        b.encodeEx.nCodingMode = 2;
        b.encodeEx.nProfileAndLevel = 74;
        b.encodeEx.nBitrate = 15000000;
        b.encAudio.nSamplingFrequency = 44100;
        b.encVideo.nInputSource = 1;
        b.encStatus = VELTA_STATUS_RUNNING;
    });
    Peer(frame).m_nCaptureTime = (9 * 3600 + 59 * 60 + 59) * 100;
    frame->RepaintBackBuffer();
    EXPECT_EQ(Shown(*frame, QRect(19, 9, 40, 11)), Cell(IDB_PANEL_STATE, 0, 11, 40, 11)) << "Record";
    EXPECT_EQ(Shown(*frame, QRect(84, 5, 16, 20)), Cell(IDB_PANEL_TIME_DIGITS, 0, 0, 16, 20));
    EXPECT_EQ(Shown(*frame, QRect(100, 5, 16, 20)), Cell(IDB_PANEL_TIME_DIGITS, 144, 0, 16, 20));
    EXPECT_EQ(Shown(*frame, QRect(116, 5, 16, 20)), Cell(IDB_PANEL_TIME_DIGITS, 160, 0, 16, 20));
    EXPECT_EQ(Shown(*frame, QRect(196, 5, 16, 20)), Cell(IDB_PANEL_TIME_DIGITS, 144, 0, 16, 20));
    EXPECT_EQ(Shown(*frame, QRect(237, 9, 41, 9)), Cell(IDB_PANEL_MPEG_KIND, 0, 9, 41, 9)) << "MPEG2";
    // While recording, the profile's and bit rate's places (fixed for the
    // recording) show the pictures lost, dim at 0, and the disk label until
    // the disk time is known.
    EXPECT_EQ(Shown(*frame, QRect(19, 34, 23, 11)), Cell(IDB_PANEL_HEALTH, 0, 11, 23, 11)) << "LOST, dim";
    EXPECT_EQ(Shown(*frame, QRect(45, 34, 6, 11)), Cell(IDB_PANEL_HEALTH, 48, 11, 6, 11)) << "0, dim";
    EXPECT_EQ(Shown(*frame, QRect(85, 34, 23, 11)), Cell(IDB_PANEL_HEALTH, 24, 11, 23, 11)) << "DISK, dim";
    EXPECT_EQ(Shown(*frame, QRect(158, 34, 57, 11)), Cell(IDB_PANEL_INPUT, 0, 11, 57, 11)) << "S-Video";
    Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_IDLE; });
    frame->RepaintBackBuffer();
    EXPECT_EQ(Shown(*frame, QRect(19, 34, 46, 10)), Cell(IDB_PANEL_PROFILE, 0, 10, 46, 10)) << "MP@LL, bright";
    EXPECT_EQ(Shown(*frame, QRect(85, 34, 7, 11)), Cell(IDB_PANEL_BITRATE, 7, 0, 7, 11));
    EXPECT_EQ(Shown(*frame, QRect(92, 34, 7, 11)), Cell(IDB_PANEL_BITRATE, 35, 0, 7, 11));
    EXPECT_EQ(Shown(*frame, QRect(99, 34, 29, 11)), Cell(IDB_PANEL_BITRATE, 77, 0, 29, 11));
    EXPECT_EQ(Shown(*frame, QRect(232, 34, 47, 9)), Cell(IDB_PANEL_SAMPLING, 0, 9, 47, 9)) << "44.1 kHz";
    EXPECT_EQ(Shown(*frame, QRect(63, 8, 14, 15)), Cell(IDB_PANEL_MUTE, 0, 0, 14, 15));
    const QImage repeatArea = Shown(*frame, QRect(217, 9, 13, 12));
    EXPECT_EQ(repeatArea.pixel(6, 6), QColor(Qt::black).rgb()) << "no repeat: black";
}

TEST_F(CapturePanelDisplay, AudioOnlyDimsTheVideoAndVideoOnlyTheSound)
{
    auto frame = MakeFrame();
    Velta().With([](FakeVelta::Board& b) {
        b.encodeEx.nCodingMode = 2;
        b.encodeEx.nProfileAndLevel = 88;
        b.encodeEx.nBitrate = 6000000;
        b.encAudio.nSamplingFrequency = 32000;
    });
    frame->CapturePanel().m_nCaptureMode = VELTA_CAPTURE_AUDIO;
    frame->RepaintBackBuffer();
    EXPECT_EQ(Shown(*frame, QRect(19, 34, 46, 10)), Cell(IDB_PANEL_PROFILE, 46, 20, 46, 10)) << "SP@ML, dim";
    EXPECT_EQ(Shown(*frame, QRect(85, 34, 7, 11)), Cell(IDB_PANEL_BITRATE, 42, 11, 7, 11)) << "dim 6";
    EXPECT_EQ(Shown(*frame, QRect(232, 34, 47, 9)), Cell(IDB_PANEL_SAMPLING, 0, 0, 47, 9)) << "32 kHz, bright";

    frame->CapturePanel().m_nCaptureMode = VELTA_CAPTURE_VIDEO;
    frame->RepaintBackBuffer();
    EXPECT_EQ(Shown(*frame, QRect(19, 34, 46, 10)), Cell(IDB_PANEL_PROFILE, 0, 20, 46, 10));
    EXPECT_EQ(Shown(*frame, QRect(85, 34, 7, 11)), Cell(IDB_PANEL_BITRATE, 42, 0, 7, 11));
    EXPECT_EQ(Shown(*frame, QRect(232, 34, 47, 9)), Cell(IDB_PANEL_SAMPLING, 47, 0, 47, 9)) << "dim";

    // MPEG-1 has no profile: the profile is dim whatever the capture mode.
    Velta().With([](FakeVelta::Board& b) {
        b.encodeEx.nCodingMode = 1;
        b.encodeEx.nProfileAndLevel = 72;
        b.encodeEx.nBitrate = 1800000;
    });
    frame->CapturePanel().m_nCaptureMode = VELTA_CAPTURE_SYSTEM;
    frame->CapturePanel().RefreshProfileLevel();
    frame->CapturePanel().RefreshBitRate();
    frame->CapturePanel().RefreshStreamKind();
    EXPECT_EQ(Shown(*frame, QRect(19, 34, 46, 10)), Cell(IDB_PANEL_PROFILE, 46, 0, 46, 10));
    EXPECT_EQ(Shown(*frame, QRect(237, 9, 41, 9)), Cell(IDB_PANEL_MPEG_KIND, 0, 0, 41, 9)) << "MPEG1";
    EXPECT_EQ(Shown(*frame, QRect(92, 34, 4, 11)), Cell(IDB_PANEL_BITRATE, 70, 0, 4, 11)) << "1.8: the point";
    EXPECT_EQ(Shown(*frame, QRect(96, 34, 7, 11)), Cell(IDB_PANEL_BITRATE, 56, 0, 7, 11));
}

TEST_F(CapturePanelDisplay, TimeRefreshRepaintsOnlyTheDigitsThatChanged)
{
    auto frame = MakeFrame();
    Peer(frame).m_nCaptureTime = (1 * 3600 + 2 * 60 + 3) * 100;
    frame->RepaintBackBuffer();
    // Cover the whole time: what a refresh leaves covered was not repainted.
    Mark(*frame, QRect(84, 5, 128, 20));
    Peer(frame).m_nCaptureTime = (1 * 3600 + 2 * 60 + 14) * 100;
    frame->CapturePanel().RefreshTime();
    for (int cell = 0; cell < 6; ++cell)
        EXPECT_TRUE(Marked(*frame, QRect(84 + 16 * cell, 5, 16, 20))) << "cell " << cell;
    EXPECT_EQ(Shown(*frame, QRect(84 + 16 * 6, 5, 16, 20)), Cell(IDB_PANEL_TIME_DIGITS, 16, 0, 16, 20));
    EXPECT_EQ(Shown(*frame, QRect(84 + 16 * 7, 5, 16, 20)), Cell(IDB_PANEL_TIME_DIGITS, 64, 0, 16, 20));

    // Full screen: nothing is drawn.
    Peer(frame).m_bFullScreen = true;
    Mark(*frame, QRect(84, 5, 128, 20));
    Peer(frame).m_nCaptureTime = (2 * 3600) * 100;
    frame->CapturePanel().RefreshTime();
    EXPECT_TRUE(Marked(*frame, QRect(84, 5, 128, 20)));
    Peer(frame).m_bFullScreen = false;
    // A full drawing paints the colons too.
    frame->RepaintBackBuffer();
    EXPECT_EQ(Shown(*frame, QRect(84 + 16 * 2, 5, 16, 20)), Cell(IDB_PANEL_TIME_DIGITS, 160, 0, 16, 20));
    EXPECT_EQ(Shown(*frame, QRect(84 + 16 * 1, 5, 16, 20)), Cell(IDB_PANEL_TIME_DIGITS, 32, 0, 16, 20));
}

TEST_F(CapturePanelDisplay, RecordStateMuteAndRepeatRefreshAlone)
{
    auto frame = MakeFrame();
    Mark(*frame, QRect(0, 0, 298, 48));
    Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_RUNNING; });
    frame->CapturePanel().RefreshRecordState();
    EXPECT_EQ(Shown(*frame, QRect(19, 9, 40, 11)), Cell(IDB_PANEL_STATE, 0, 11, 40, 11));
    EXPECT_TRUE(Marked(*frame, QRect(84, 5, 128, 20)));
    EXPECT_TRUE(frame->OnCommand(ID_REPEAT));
    EXPECT_EQ(Shown(*frame, QRect(217, 9, 13, 12)), Cell(IDB_PANEL_REPEAT, 0, 0, 13, 12));
    EXPECT_TRUE(frame->OnCommand(ID_MUTE));
    EXPECT_EQ(Shown(*frame, QRect(63, 8, 14, 15)), Cell(IDB_PANEL_MUTE, 0, 0, 14, 15));
    EXPECT_TRUE(frame->OnCommand(ID_MUTE));
    EXPECT_EQ(Shown(*frame, QRect(63, 8, 14, 15)).pixel(7, 7), QColor(Qt::black).rgb());
    EXPECT_TRUE(Marked(*frame, QRect(237, 9, 41, 9))) << "other elements stay as they were";
}

TEST_F(CapturePanelDisplay, DoubleClickOnTheInputTogglesTheSourceUnlessFullScreen)
{
    auto frame = MakeFrame();
    Velta().With([](FakeVelta::Board& b) { b.encVideo.nInputSource = 0; });
    CCapturePanel& panel = frame->CapturePanel();
    QTest::mouseDClick(&panel, Qt::LeftButton, {}, QPoint(170, 38));
    VideoParameter video{};
    ENC_Get_Video_Parameter(1, &video);
    EXPECT_EQ(video.nInputSource, 1);
    EXPECT_EQ(Shown(*frame, QRect(158, 34, 57, 11)), Cell(IDB_PANEL_INPUT, 0, 11, 57, 11));
    // Outside the element nothing changes.
    QTest::mouseDClick(&panel, Qt::LeftButton, {}, QPoint(100, 38));
    ENC_Get_Video_Parameter(1, &video);
    EXPECT_EQ(video.nInputSource, 1);
    Peer(frame).m_bFullScreen = true;
    QTest::mouseDClick(&panel, Qt::LeftButton, {}, QPoint(170, 38));
    ENC_Get_Video_Parameter(1, &video);
    EXPECT_EQ(video.nInputSource, 1);
    Peer(frame).m_bFullScreen = false;
    QTest::mouseDClick(&panel, Qt::LeftButton, {}, QPoint(214, 44));
    ENC_Get_Video_Parameter(1, &video);
    EXPECT_EQ(video.nInputSource, 0);
}

TEST_F(CapturePanelDisplay, PaintsFromTheBackBuffer)
{
    auto frame = MakeFrame();
    frame->RepaintBackBuffer();
    const QImage painted = frame->CapturePanel().grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted, Shown(*frame, QRect(0, 0, 298, 48)));
}

// An armed capture duration counts down on the display while the recording
// runs (where the input source shows otherwise), and the input is back after.
TEST_F(CapturePanelDisplay, ArmedDurationCountsDownWhileRecording)
{
    auto frame = MakeFrame();
    const auto clock = [&](std::array<int, 7> cells) {
        QImage img(56, 11, QImage::Format_RGB32);
        QPainter dc(&img);
        for (int i = 0; i < 7; ++i)
            SkinBitmap().DrawCell(IDB_DECK_TIMECODE_DIGITS, dc, 8 * i, 0, 8, 11, cells[i], 0);
        return img;
    };
    Velta().With([](FakeVelta::Board& b) {
        b.recordSeconds = 60;
        b.recordEnabled = 1;
        b.encStatus = VELTA_STATUS_RUNNING;
    });
    Peer(frame).m_nCaptureTime = 1250; // 12.5 s recorded: 47.5 s left, 0:00:48 shown
    frame->CapturePanel().RefreshTime();
    EXPECT_EQ(Shown(*frame, QRect(158, 34, 56, 11)).convertToFormat(QImage::Format_RGB32),
              clock({0, 80, 0, 0, 80, 32, 64}));

    // Not armed, or not recording: the input source.
    const QImage input = Cell(IDB_PANEL_INPUT, 0, Velta().board.encVideo.nInputSource == 1 ? 11 : 0, 57, 11);
    Velta().With([](FakeVelta::Board& b) { b.recordEnabled = 0; });
    frame->CapturePanel().RefreshTime();
    EXPECT_EQ(Shown(*frame, QRect(158, 34, 57, 11)), input);
    Velta().With([](FakeVelta::Board& b) {
        b.recordEnabled = 1;
        b.encStatus = VELTA_STATUS_IDLE;
    });
    frame->CapturePanel().RefreshRecordState();
    EXPECT_EQ(Shown(*frame, QRect(158, 34, 57, 11)), input);
}
