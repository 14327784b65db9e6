#include "skin/LevelMeterWnd.h"

#include "res/ResourceIds.h"
#include "skin/SkinBitmap.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kIntervalMs = 50;
// Cell grid of bitmap 180.
constexpr int kBarX[2] = {12, 25};
constexpr int kBarWidth = 7;
constexpr int kBarTop = 8;
constexpr int kSegmentPitch = 2;
constexpr int kClipTop = 1;
constexpr int kClipHeight = 4;
constexpr double kFloor = -10000.0;

} // namespace

CLevelMeter::CLevelMeter(QWidget* pParent) : QWidget(pParent)
{
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(tr("Sound levels, left and right (click to clear the clip lamps)"));
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(Clock::now()); });
}

void CLevelMeter::SetReader(Reader reader)
{
    m_reader = std::move(reader);
    m_side[0] = m_side[1] = Side{};
    m_bSound = m_bMuted = false;
    if (m_reader)
        m_timer.start();
    else
        m_timer.stop();
    update();
}

void CLevelMeter::SetSoundExpected(std::function<bool()> expected)
{
    m_soundExpected = std::move(expected);
    m_bSoundExpected = !m_soundExpected || m_soundExpected();
    update();
}

void CLevelMeter::ResetClip()
{
    m_side[0].bClip = m_side[1].bClip = false;
    update();
}

int CLevelMeter::SegmentsFor(double dCentiDb)
{
    const double dAbove = dCentiDb + kSpanCentiDb;
    if (dAbove <= 0)
        return 0;
    return std::clamp(static_cast<int>(std::ceil(dAbove * kSegments / kSpanCentiDb - 1e-9)), 0, kSegments);
}

void CLevelMeter::Tick(Clock::time_point now)
{
    m_bSoundExpected = !m_soundExpected || m_soundExpected();
    VeltaAudioLevels levels{VELTA_LEVEL_SILENCE, VELTA_LEVEL_SILENCE, 0, 0};
    const bool bRead = m_reader && m_reader(levels);
    m_bSound = bRead && (levels.nFlags & VELTA_LEVELS_SOUND);
    m_bMuted = bRead && (levels.nFlags & VELTA_LEVELS_MUTED);
    const double dElapsed = m_tLast == Clock::time_point{} ? 0.0 : std::chrono::duration<double>(now - m_tLast).count();
    m_tLast = now;
    const double dFall = kFallCentiDbPerSecond * dElapsed;
    const int32_t peaks[2] = {m_bSound ? levels.nPeakLeft : VELTA_LEVEL_SILENCE,
                              m_bSound ? levels.nPeakRight : VELTA_LEVEL_SILENCE};
    for (int i = 0; i < 2; ++i) {
        Side& s = m_side[i];
        const double dPeak = peaks[i];
        s.dLevel = std::max(dPeak, std::max(s.dLevel - dFall, kFloor));
        if (dPeak >= s.dHold) {
            s.dHold = dPeak;
            s.tHeld = now;
        } else if (now - s.tHeld >= kHold) {
            s.dHold = std::max(std::max(s.dHold - dFall, dPeak), kFloor);
        }
        if (m_bSound && dPeak >= kClipCentiDb)
            s.bClip = true;
    }
    update();
}

CLevelMeter::Face CLevelMeter::CurrentFace() const
{
    if (!m_bSoundExpected || !m_reader)
        return Face::Off;
    if (m_bMuted)
        return Face::Muted;
    return Face::Idle;
}

int CLevelMeter::LitSegments(int nSide) const
{
    return CurrentFace() == Face::Idle ? SegmentsFor(m_side[nSide].dLevel) : 0;
}

int CLevelMeter::HoldSegment(int nSide) const
{
    if (CurrentFace() != Face::Idle)
        return -1;
    const int n = SegmentsFor(m_side[nSide].dHold);
    return n > 0 ? n - 1 : -1;
}

void CLevelMeter::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const Face face = CurrentFace();
    SkinBitmap().DrawCell(IDB_LEVEL_METER, dc, 0, 0, kWidth, kHeight, 0, static_cast<int>(face) * kHeight);
    if (face == Face::Off)
        return;
    const int lit = static_cast<int>(Face::Lit) * kHeight;
    for (int i = 0; i < 2; ++i) {
        // The bar from the bottom up, and the hold mark above it.
        const int n = LitSegments(i);
        if (n > 0) {
            const int y = kBarTop + (kSegments - n) * kSegmentPitch;
            SkinBitmap().DrawCell(IDB_LEVEL_METER, dc, kBarX[i], y, kBarWidth, n * kSegmentPitch, kBarX[i], lit + y);
        }
        const int hold = HoldSegment(i);
        if (hold >= n) {
            const int y = kBarTop + (kSegments - 1 - hold) * kSegmentPitch;
            SkinBitmap().DrawCell(IDB_LEVEL_METER, dc, kBarX[i], y, kBarWidth, kSegmentPitch, kBarX[i], lit + y);
        }
        if (m_side[i].bClip)
            SkinBitmap().DrawCell(IDB_LEVEL_METER, dc, kBarX[i], kClipTop, kBarWidth, kClipHeight, kBarX[i],
                                  lit + kClipTop);
    }
}

void CLevelMeter::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        ResetClip();
    e->accept();
}
