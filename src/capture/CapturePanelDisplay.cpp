// The capture panel's display: record state, recorded time and the encoder's
// parameters, drawn from the skin's glyph bitmaps into the main window's back
// buffer. UI thread only (the watch thread's time updates arrive queued).
#include "capture/CapturePanel.h"

#include "capture/CapturePanelHealth.h"
#include "device/Sessions.h"
#include "device/VideoAdjust.h"
#include "mainframe/MainFrame.h"
#include "res/ResourceIds.h"
#include "skin/SkinBitmap.h"
#include "skin/SmallClock.h"

#include "VeltaApi.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Element rectangles in panel coordinates.
const QRect kRecordState(19, 9, 40, 11);
const QRect kTime(84, 5, 128, 20);
const QRect kStreamKind(237, 9, 41, 9);
const QRect kProfileLevel(19, 34, 46, 10);
const QRect kBitRate(QPoint(85, 34), QPoint(134, 44));
const QRect kInputSource(158, 34, 57, 11);
const QRect kInputClick(QPoint(158, 34), QPoint(214, 44));
const QRect kSamplingRate(232, 34, 47, 9);
const QRect kMute(63, 8, 14, 15);
const QRect kRepeat(217, 9, 13, 12);
const QSize kPanelSize(298, 48);

constexpr int kTimeCellWidth = 16;
constexpr int kTimeColon = 160;
constexpr int kBitRateDigit = 7;
constexpr int kBitRatePoint = 70;
constexpr int kBitRatePointWidth = 4;
constexpr int kBitRateUnit = 77;
constexpr int kBitRateUnitWidth = 29;

// The last drawn time, so that a refresh repaints only what changed. One
// panel exists; UI thread only.
int g_nShownHours = -1;
int g_nShownMinutes = -1;
int g_nShownSeconds = -1;

bool EncoderRecording()
{
    int nStatus = 0;
    ENC_Get_Status(g_nEncoderSession, &nStatus);
    return nStatus == VELTA_STATUS_RUNNING;
}

VideoEncodeParameter EncodeParameter()
{
    VideoEncodeParameter param{};
    ENC_Get_Video_Encode_Parameter(g_nEncoderSession, &param);
    return param;
}

} // namespace

// ------------------------------------------------------------ value rules

std::vector<CCapturePanel::BitRateGlyph> CCapturePanel::BitRateGlyphs(int nCodingMode, int nBitrate)
{
    std::vector<BitRateGlyph> glyphs;
    int64_t b = std::max(nBitrate, 0);
    if (nCodingMode == 2) {
        if (b / 10000000 != 0)
            glyphs.push_back({kBitRateDigit * static_cast<int>((b / 10000000) % 10), kBitRateDigit});
        b %= 10000000;
    }
    glyphs.push_back({kBitRateDigit * static_cast<int>((b / 1000000) % 10), kBitRateDigit});
    if (nCodingMode == 1) {
        const int d = static_cast<int>((b % 1000000) / 100000);
        if (d != 0) {
            glyphs.push_back({kBitRatePoint, kBitRatePointWidth});
            glyphs.push_back({kBitRateDigit * d, kBitRateDigit});
        }
    }
    glyphs.push_back({kBitRateUnit, kBitRateUnitWidth});
    return glyphs;
}

std::array<int, 8> CCapturePanel::TimeCells(int nHundredths)
{
    const int t = std::max(nHundredths, 0) / 100;
    const int hours = (t / 3600) % 100;
    const int minutes = (t % 3600) / 60;
    const int seconds = t % 60;
    const auto digit = [](int d) { return kTimeCellWidth * d; };
    return {digit(hours / 10),   digit(hours % 10), kTimeColon,          digit(minutes / 10),
            digit(minutes % 10), kTimeColon,        digit(seconds / 10), digit(seconds % 10)};
}

// ------------------------------------------------------------- drawing

CMainFrame* CCapturePanel::MainFrame() const { return qobject_cast<CMainFrame*>(parentWidget()); }

void CCapturePanel::DrawPanel(QPainter& dc, int x, int y)
{
    if (!MainFrame())
        return;
    const QPoint origin(x, y);
    dc.fillRect(QRect(origin, kPanelSize), Qt::black);
    DrawRecordState(dc, origin);
    g_nShownHours = g_nShownMinutes = g_nShownSeconds = -1;
    DrawTime(dc, origin);
    DrawStreamKind(dc, origin);
    DrawProfileLevel(dc, origin);
    DrawBitRate(dc, origin);
    DrawInputSource(dc, origin);
    DrawSamplingRate(dc, origin);
    DrawMute(dc, origin);
    DrawRepeat(dc, origin);
}

void CCapturePanel::DrawRecordState(QPainter& dc, const QPoint& o)
{
    int nStatus = 0;
    ENC_Get_Status(g_nEncoderSession, &nStatus);
    const int row = nStatus == VELTA_STATUS_RUNNING ? 11 : 0;
    SkinBitmap().DrawCell(IDB_PANEL_STATE, dc, o.x() + kRecordState.x(), o.y() + kRecordState.y(), kRecordState.width(),
                          kRecordState.height(), 0, row);
}

// Only the digits that differ from the last drawing; the colons stay.
void CCapturePanel::DrawTime(QPainter& dc, const QPoint& o)
{
    const int nHundredths = MainFrame()->CaptureTime();
    const int t = std::max(nHundredths, 0) / 100;
    const int shown[3] = {(t / 3600) % 100, (t % 3600) / 60, t % 60};
    int* last[3] = {&g_nShownHours, &g_nShownMinutes, &g_nShownSeconds};
    const std::array<int, 8> cells = TimeCells(nHundredths);
    for (int part = 0; part < 3; ++part) {
        const bool bFull = *last[part] < 0;
        for (int k = 0; k < 2; ++k) {
            const int divisor = k == 0 ? 10 : 1;
            const int nDigit = (shown[part] / divisor) % 10;
            if (!bFull && ((*last[part] / divisor) % 10) == nDigit)
                continue;
            const int cell = part * 3 + k;
            SkinBitmap().DrawCell(IDB_PANEL_TIME_DIGITS, dc, o.x() + kTime.x() + kTimeCellWidth * cell,
                                  o.y() + kTime.y(), kTimeCellWidth, kTime.height(), cells[cell], 0);
        }
        if (bFull && part < 2) {
            const int cell = part * 3 + 2;
            SkinBitmap().DrawCell(IDB_PANEL_TIME_DIGITS, dc, o.x() + kTime.x() + kTimeCellWidth * cell,
                                  o.y() + kTime.y(), kTimeCellWidth, kTime.height(), kTimeColon, 0);
        }
        *last[part] = shown[part];
    }
}

void CCapturePanel::DrawStreamKind(QPainter& dc, const QPoint& o)
{
    const int row = EncodeParameter().nCodingMode == 2 ? 9 : 0;
    SkinBitmap().DrawCell(IDB_PANEL_MPEG_KIND, dc, o.x() + kStreamKind.x(), o.y() + kStreamKind.y(),
                          kStreamKind.width(), kStreamKind.height(), 0, row);
}

void CCapturePanel::DrawProfileLevel(QPainter& dc, const QPoint& o)
{
    if (EncoderRecording()) {
        DrawLostPictures(dc, o);
        return;
    }
    dc.fillRect(HealthLostCell().translated(o), Qt::black);
    const VideoEncodeParameter param = EncodeParameter();
    int row = 0;
    if (param.nProfileAndLevel == 74)
        row = 10;
    else if (param.nProfileAndLevel == 88)
        row = 20;
    const int column = (m_nCaptureMode == VELTA_CAPTURE_AUDIO || param.nCodingMode == 1) ? 46 : 0;
    SkinBitmap().DrawCell(IDB_PANEL_PROFILE, dc, o.x() + kProfileLevel.x(), o.y() + kProfileLevel.y(),
                          kProfileLevel.width(), kProfileLevel.height(), column, row);
}

void CCapturePanel::DrawBitRate(QPainter& dc, const QPoint& o)
{
    if (EncoderRecording()) {
        DrawDiskLeft(dc, o);
        return;
    }
    const VideoEncodeParameter param = EncodeParameter();
    dc.fillRect(HealthDiskCell().translated(o), Qt::black);
    dc.fillRect(kBitRate.translated(o), Qt::black);
    const int row = m_nCaptureMode == VELTA_CAPTURE_AUDIO ? 11 : 0;
    int x = o.x() + kBitRate.x();
    for (const BitRateGlyph& glyph : BitRateGlyphs(param.nCodingMode, param.nBitrate)) {
        SkinBitmap().DrawCell(IDB_PANEL_BITRATE, dc, x, o.y() + kBitRate.y(), glyph.nWidth, 11, glyph.nSrcX, row);
        x += glyph.nWidth;
    }
}

void CCapturePanel::DrawInputSource(QPainter& dc, const QPoint& o)
{
    // While a recording with an armed duration runs, the input cannot
    // change: its place counts down what is left of the duration.
    int nLimit = 0;
    int bEnabled = 0;
    if (EncoderRecording() && ENC_Get_Record_Time(g_nEncoderSession, &nLimit, &bEnabled) == 0 && bEnabled) {
        const int nElapsed = std::max(MainFrame()->CaptureTime(), 0) / 100;
        dc.fillRect(kInputSource.translated(o), Qt::black);
        SmallClock::Draw(dc, o.x() + kInputSource.x(), o.y() + kInputSource.y(),
                         static_cast<uint32_t>(std::max(nLimit - nElapsed, 0)));
        return;
    }
    const int row = VideoAdjust().GetInputSource() == 1 ? 11 : 0;
    SkinBitmap().DrawCell(IDB_PANEL_INPUT, dc, o.x() + kInputSource.x(), o.y() + kInputSource.y(), kInputSource.width(),
                          kInputSource.height(), 0, row);
}

void CCapturePanel::DrawSamplingRate(QPainter& dc, const QPoint& o)
{
    AudioParameter audio{};
    ENC_Get_Audio_Parameter(g_nEncoderSession, &audio);
    int row = 0;
    if (audio.nSamplingFrequency == 44100)
        row = 9;
    else if (audio.nSamplingFrequency == 48000)
        row = 18;
    const int column = m_nCaptureMode == VELTA_CAPTURE_VIDEO ? 47 : 0;
    SkinBitmap().DrawCell(IDB_PANEL_SAMPLING, dc, o.x() + kSamplingRate.x(), o.y() + kSamplingRate.y(),
                          kSamplingRate.width(), kSamplingRate.height(), column, row);
}

void CCapturePanel::DrawMute(QPainter& dc, const QPoint& o)
{
    if (MainFrame()->IsMuted())
        SkinBitmap().DrawCell(IDB_PANEL_MUTE, dc, o.x() + kMute.x(), o.y() + kMute.y(), kMute.width(), kMute.height(),
                              0, 0);
    else
        dc.fillRect(kMute.translated(o), Qt::black);
}

void CCapturePanel::DrawRepeat(QPainter& dc, const QPoint& o)
{
    if (MainFrame()->IsRepeatOn())
        SkinBitmap().DrawCell(IDB_PANEL_REPEAT, dc, o.x() + kRepeat.x(), o.y() + kRepeat.y(), kRepeat.width(),
                              kRepeat.height(), 0, 0);
    else
        dc.fillRect(kRepeat.translated(o), Qt::black);
}

// ------------------------------------------------------------ refreshes

void CCapturePanel::RefreshElement(const QRect& area, void (CCapturePanel::*draw)(QPainter&, const QPoint&))
{
    CMainFrame* pMain = MainFrame();
    if (!pMain)
        return;
    {
        auto lock = pMain->LockBackBuffer();
        QImage& buffer = pMain->BackBuffer();
        if (buffer.isNull())
            return;
        QPainter dc(&buffer);
        (this->*draw)(dc, QPoint(237, 27 + pMain->LowerSkinOffset()));
    }
    update(area);
}

void CCapturePanel::RefreshTime()
{
    const CMainFrame* pMain = MainFrame();
    if (!pMain || pMain->IsFullScreen())
        return;
    RefreshElement(kTime, &CCapturePanel::DrawTime);
    RefreshInputSource(); // the countdown
    RefreshHealth();
}

void CCapturePanel::RefreshRecordState()
{
    RefreshElement(kRecordState, &CCapturePanel::DrawRecordState);
    RefreshInputSource(); // the countdown starts or ends
    RefreshHealth();      // the health cells come or go
}

void CCapturePanel::RefreshHealth()
{
    RefreshElement(HealthLostCell(), &CCapturePanel::DrawProfileLevel);
    RefreshElement(HealthDiskCell(), &CCapturePanel::DrawBitRate);
}
void CCapturePanel::RefreshStreamKind() { RefreshElement(kStreamKind, &CCapturePanel::DrawStreamKind); }
void CCapturePanel::RefreshProfileLevel() { RefreshElement(kProfileLevel, &CCapturePanel::DrawProfileLevel); }
void CCapturePanel::RefreshBitRate() { RefreshElement(kBitRate, &CCapturePanel::DrawBitRate); }
void CCapturePanel::RefreshInputSource() { RefreshElement(kInputSource, &CCapturePanel::DrawInputSource); }
void CCapturePanel::RefreshSamplingRate() { RefreshElement(kSamplingRate, &CCapturePanel::DrawSamplingRate); }
void CCapturePanel::RefreshMute() { RefreshElement(kMute, &CCapturePanel::DrawMute); }
void CCapturePanel::RefreshRepeat() { RefreshElement(kRepeat, &CCapturePanel::DrawRepeat); }

// ------------------------------------------------------------ window

void CCapturePanel::paintEvent(QPaintEvent* e)
{
    QPainter dc(this);
    if (CMainFrame* pMain = MainFrame())
        pMain->CopyBackBuffer(dc, e->rect().translated(pos()), e->rect().topLeft());
    else
        dc.fillRect(e->rect(), Qt::black);
}

// The whole strip drags the main window.
void CCapturePanel::mousePressEvent(QMouseEvent* e)
{
    CMainFrame* pMain = MainFrame();
    if (pMain && e->button() == Qt::LeftButton)
        pMain->BeginDrag(mapTo(pMain, e->position().toPoint()));
    // Taken here: passed on, the main window would drag a second time.
    e->accept();
}

void CCapturePanel::mouseMoveEvent(QMouseEvent* e)
{
    if (CMainFrame* pMain = MainFrame())
        pMain->DragTo(mapTo(pMain, e->position().toPoint()));
    e->accept();
}

void CCapturePanel::mouseReleaseEvent(QMouseEvent* e)
{
    CMainFrame* pMain = MainFrame();
    if (pMain && e->button() == Qt::LeftButton)
        pMain->EndDrag(mapTo(pMain, e->position().toPoint()));
    e->accept();
}

void CCapturePanel::mouseDoubleClickEvent(QMouseEvent* e)
{
    CMainFrame* pMain = MainFrame();
    if (pMain && !pMain->IsFullScreen() && e->button() == Qt::LeftButton
        && kInputClick.contains(e->position().toPoint())) {
        const int nSource = VideoAdjust().GetInputSource() == 0 ? 1 : 0;
        VideoAdjust().SetInputSource(pMain->CurrentMode(), nSource);
        RefreshInputSource();
    }
    // As a second press: the strip drags on.
    mousePressEvent(e);
}
