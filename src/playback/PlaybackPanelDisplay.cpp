// The playback panel's indicators, drawn from the skin bitmaps into the main
// window's back buffer.
#include "playback/PlaybackPanel.h"

#include "mainframe/MainFrame.h"
#include "res/ResourceIds.h"
#include "skin/SkinBitmap.h"
#include "skin/SmallClock.h"

#include <QPainter>

namespace {

// This is the panel's place in the main window's back buffer. Refresh and paintEvent add
// LowerSkinOffset to its y.
constexpr QPoint kPanelOrigin(237, 27); // plus the lower-skin offset
constexpr QSize kPanelSize(298, 48);

// Indicator rectangles are relative to the panel. Draw calls add x0 and y0, while Refresh passes
// them unshifted to update(), because the panel widget's coordinates match the panel's.
const QRect kPlayState(19, 9, 40, 11);
const QRect kTime(84, 5, 128, 20);
const QRect kStreamKind(237, 9, 41, 9);
const QRect kProfileLevel(19, 34, 46, 10);
const QRect kBitRate(85, 34, 50, 11);
const QRect kInputSource(158, 34, 57, 11);
const QRect kSamplingRate(232, 34, 47, 9);
const QRect kMute(63, 8, 14, 15);
const QRect kRepeat(217, 9, 13, 12);

// Files of these stream types carry a video bit rate of their own. For all others the capture
// setting is shown dimmed.
bool HasVideoBitRate(int type) { return type == 2 || type == 3 || type == 5 || type == 6; }

} // namespace

// Bit-rate digits: whole megabits (tens only when not 0), tenths below 4 Mbps
// when they are not 0, then "Mbps". Returns the x after the label.
int DrawBitRateDigits(QPainter& dc, int x, int y, uint32_t nRate, bool bBright)
{
    // Row 0 of the bit-rate bitmap holds the bright cells and row 11 the dim ones. Digit d sits at
    // x 7*d, 7 wide.
    const int row = bBright ? 0 : 11;
    CSkinBitmap& skin = SkinBitmap();
    // For 12,000,000, tens is 1 and is drawn, then 2, then the label: 7+7+29, so the result is
    // x+43. For 3,500,000 the result is "3", the 4-wide cell at 70, then "5". For 3,000,000 the
    // tenths are 0 and skipped.
    if (nRate >= 4000000) {
        const uint32_t tens = nRate / 10000000;
        nRate %= 10000000;
        if (tens != 0) {
            skin.DrawCell(IDB_PANEL_BITRATE, dc, x, y, 7, 11, 7 * static_cast<int>(tens % 10), row);
            x += 7;
        }
        // At 4 Mbps and above the tenths are dropped, so 4,900,000 shows as 4 followed by the
        // label.
        skin.DrawCell(IDB_PANEL_BITRATE, dc, x, y, 7, 11, 7 * static_cast<int>(nRate / 1000000), row);
        x += 7;
    } else {
        skin.DrawCell(IDB_PANEL_BITRATE, dc, x, y, 7, 11, 7 * static_cast<int>(nRate / 1000000), row);
        x += 7;
        const uint32_t tenths = (nRate % 1000000) / 100000;
        if (tenths != 0) {
            skin.DrawCell(IDB_PANEL_BITRATE, dc, x, y, 4, 11, 70, row);
            x += 4;
            skin.DrawCell(IDB_PANEL_BITRATE, dc, x, y, 7, 11, 7 * static_cast<int>(tenths), row);
            x += 7;
        }
    }
    skin.DrawCell(IDB_PANEL_BITRATE, dc, x, y, 29, 11, 77, row);
    return x + 29;
}

void CPlaybackPanel::DrawPanel(QPainter& dc, int x0, int y0)
{
    // The panel is cleared black and every indicator drawn over it. The input-source place shows
    // the total time.
    dc.fillRect(QRect(QPoint(x0, y0), kPanelSize), Qt::black);
    DrawPlayState(dc, x0, y0);
    DrawTime(dc, x0, y0);
    DrawStreamKind(dc, x0, y0);
    DrawProfileLevel(dc, x0, y0);
    DrawBitRate(dc, x0, y0);
    DrawTotalTime(dc, x0, y0);
    DrawSamplingRate(dc, x0, y0);
    DrawMute(dc, x0, y0);
    DrawRepeat(dc, x0, y0);
}

void CPlaybackPanel::DrawPlayState(QPainter& dc, int x0, int y0)
{
    CMainFrame* pFrame = MainFrame();
    // Row 22 of the state bitmap is used while playback runs, and row 33 otherwise, including when
    // there is no main window.
    const bool bPlaying = pFrame && pFrame->GetPlayState() == VELTA_STATUS_RUNNING;
    SkinBitmap().DrawCell(IDB_PANEL_STATE, dc, x0 + kPlayState.x(), y0 + kPlayState.y(), 40, 11, 0, bPlaying ? 22 : 33);
}

void CPlaybackPanel::DrawTime(QPainter& dc, int x0, int y0)
{
    CMainFrame* pFrame = MainFrame();
    const uint32_t position = pFrame ? pFrame->Position() : 0;
    const uint32_t duration = pFrame ? pFrame->Duration() : 0;
    // Position is held at the duration, then 500 ms are added to round to the nearest second. For
    // 3,723,600 ms this gives 3724 s, shown as 01:02:04. Hours keep only two digits, and cell 10
    // separates the pairs.
    const uint32_t t = qMin(position, duration) + 500;
    const uint32_t S = t / 1000;
    const uint32_t H = S / 3600, M = (S % 3600) / 60, s = S % 60;
    const int cells[8] = {int(H / 10 % 10), int(H % 10), 10, int(M / 10), int(M % 10), 10, int(s / 10), int(s % 10)};
    CSkinBitmap& skin = SkinBitmap();
    // Drawing without the DrawDib flag applies only to the eight digit cells. Afterwards the flag
    // is 1 whatever it was before.
    skin.m_bUseDrawDib = 0;
    for (int i = 0; i < 8; ++i)
        skin.DrawCell(IDB_PANEL_TIME_DIGITS, dc, x0 + kTime.x() + 16 * i, y0 + kTime.y(), 16, 20, 16 * cells[i], 0);
    skin.m_bUseDrawDib = 1;
}

void CPlaybackPanel::DrawStreamKind(QPainter& dc, int x0, int y0)
{
    const int type = m_info.nStreamType;
    // Stream types 4 to 6 use the bitmap's second row at y 9; all others use row 0.
    SkinBitmap().DrawCell(IDB_PANEL_MPEG_KIND, dc, x0 + kStreamKind.x(), y0 + kStreamKind.y(), 41, 9, 0,
                          (type >= 4 && type <= 6) ? 9 : 0);
}

void CPlaybackPanel::DrawProfileLevel(QPainter& dc, int x0, int y0)
{
    const int type = m_info.nStreamType;
    // The file's value wins unless it is 0. Value 74 selects row 10, 88 row 20 and anything else
    // row 0. Stream types 5 and 6 take column 0, others column 46.
    const int value = m_info.nProfileAndLevel != 0 ? m_info.nProfileAndLevel : m_nProfileAndLevel;
    const int row = value == 74 ? 10 : value == 88 ? 20 : 0;
    SkinBitmap().DrawCell(IDB_PANEL_PROFILE, dc, x0 + kProfileLevel.x(), y0 + kProfileLevel.y(), 46, 10,
                          (type == 5 || type == 6) ? 0 : 46, row);
}

void CPlaybackPanel::DrawBitRate(QPainter& dc, int x0, int y0)
{
    // The digit string varies in width, so the area is cleared first so a shorter rate leaves no
    // old cells behind.
    dc.fillRect(kBitRate.translated(x0, y0), Qt::black);
    const bool bFromFile = HasVideoBitRate(m_info.nStreamType);
    // The file's value is scaled by 400 into the units DrawBitRateDigits expects. For example,
    // 10,000 becomes 4,000,000 and shows bright as 4.
    const uint32_t rate =
        bFromFile ? static_cast<uint32_t>(m_info.nVideoBitRate) * 400u : static_cast<uint32_t>(m_nVideoBitrate);
    DrawBitRateDigits(dc, x0 + kBitRate.x(), y0 + kBitRate.y(), rate, bFromFile);
}

void CPlaybackPanel::DrawInputSource(QPainter& dc, int x0, int y0)
{
    // Column 57 is always used, with row 11 when the input source is 1 and row 0 otherwise.
    SkinBitmap().DrawCell(IDB_PANEL_INPUT, dc, x0 + kInputSource.x(), y0 + kInputSource.y(), 57, 11, 57,
                          m_nInputSource == 1 ? 11 : 0);
}

// The input source means nothing to a file being played: its place shows
// how long the file is, beside the elapsed time above.
void CPlaybackPanel::DrawTotalTime(QPainter& dc, int x0, int y0)
{
    CMainFrame* pFrame = MainFrame();
    const uint32_t duration = pFrame ? pFrame->Duration() : 0;
    // A duration of 0, with no main window or no length set yet, shows the input source instead.
    if (duration == 0) {
        DrawInputSource(dc, x0, y0);
        return;
    }
    dc.fillRect(kInputSource.translated(x0, y0), Qt::black);
    // Milliseconds are rounded to the nearest second, so 59,500 ms shows as 60 seconds.
    SmallClock::Draw(dc, x0 + kInputSource.x(), y0 + kInputSource.y(), (duration + 500) / 1000);
}

void CPlaybackPanel::DrawSamplingRate(QPainter& dc, int x0, int y0)
{
    const int type = m_info.nStreamType;
    const int hz = m_info.nAudioSamplingFrequency;
    // Stream types 2 and 5 take column 47. The row follows the frequency: 44100 gives 9, 48000
    // gives 18, and any other value 0.
    SkinBitmap().DrawCell(IDB_PANEL_SAMPLING, dc, x0 + kSamplingRate.x(), y0 + kSamplingRate.y(), 47, 9,
                          (type == 2 || type == 5) ? 47 : 0,
                          hz == 44100   ? 9
                          : hz == 48000 ? 18
                                        : 0);
}

void CPlaybackPanel::DrawMute(QPainter& dc, int x0, int y0)
{
    CMainFrame* pFrame = MainFrame();
    // When off, the icon's area is filled black so an earlier icon does not remain.
    if (pFrame && pFrame->IsMuted())
        SkinBitmap().DrawCell(IDB_PANEL_MUTE, dc, x0 + kMute.x(), y0 + kMute.y(), 14, 15, 0, 0);
    else
        dc.fillRect(kMute.translated(x0, y0), Qt::black);
}

void CPlaybackPanel::DrawRepeat(QPainter& dc, int x0, int y0)
{
    CMainFrame* pFrame = MainFrame();
    if (pFrame && pFrame->IsRepeatOn())
        SkinBitmap().DrawCell(IDB_PANEL_REPEAT, dc, x0 + kRepeat.x(), y0 + kRepeat.y(), 13, 12, 0, 0);
    else
        dc.fillRect(kRepeat.translated(x0, y0), Qt::black);
}

void CPlaybackPanel::Refresh(void (CPlaybackPanel::*draw)(QPainter&, int, int), const QRect& indicator)
{
    CMainFrame* pFrame = MainFrame();
    if (!pFrame)
        return;
    const QPoint origin = kPanelOrigin + QPoint(0, pFrame->LowerSkinOffset());
    {
        // The back buffer is drawn under the main window's lock, and a null buffer is skipped.
        // update() follows so that paintEvent copies the new pixels to the screen.
        auto lock = pFrame->LockBackBuffer();
        QImage& buffer = pFrame->BackBuffer();
        if (!buffer.isNull()) {
            QPainter dc(&buffer);
            (this->*draw)(dc, origin.x(), origin.y());
        }
    }
    update(indicator);
}

void CPlaybackPanel::RefreshPlayState() { Refresh(&CPlaybackPanel::DrawPlayState, kPlayState); }

void CPlaybackPanel::RefreshTime()
{
    CMainFrame* pFrame = MainFrame();
    // In full screen the time indicator is not redrawn.
    if (pFrame && pFrame->IsFullScreen())
        return;
    Refresh(&CPlaybackPanel::DrawTime, kTime);
}

void CPlaybackPanel::RefreshStreamKind() { Refresh(&CPlaybackPanel::DrawStreamKind, kStreamKind); }
void CPlaybackPanel::RefreshProfileLevel() { Refresh(&CPlaybackPanel::DrawProfileLevel, kProfileLevel); }
void CPlaybackPanel::RefreshBitRate() { Refresh(&CPlaybackPanel::DrawBitRate, kBitRate); }
void CPlaybackPanel::RefreshSamplingRate() { Refresh(&CPlaybackPanel::DrawSamplingRate, kSamplingRate); }
void CPlaybackPanel::RefreshMute() { Refresh(&CPlaybackPanel::DrawMute, kMute); }
void CPlaybackPanel::RefreshRepeat() { Refresh(&CPlaybackPanel::DrawRepeat, kRepeat); }

void CPlaybackPanel::paintEvent(QPaintEvent*)
{
    CMainFrame* pFrame = MainFrame();
    if (!pFrame)
        return;
    QPainter dc(this);
    const QPoint origin = kPanelOrigin + QPoint(0, pFrame->LowerSkinOffset());
    // The widget shows the panel-sized part of the back buffer at the panel's origin. Every
    // indicator therefore reaches the screen only through Refresh or DrawPanel drawing into that
    // buffer.
    pFrame->CopyBackBuffer(dc, QRect(origin, kPanelSize), QPoint(0, 0));
}
