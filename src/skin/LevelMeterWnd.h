// CLevelMeter: the left and right peak meters beside the power button. It
// reads the board's levels (a reader the main window hands it: the encoder
// in capture mode, the decoder in playback mode) every 50 ms on the UI
// thread, without waiting, and draws the faces of bitmap 180.
//
// Ballistics: a bar jumps up to a new peak and falls back at 24 dB a second;
// the peak-hold mark stays 1.5 s, then falls the same way; the clip lamp of
// a side lights at a full-scale peak and stays lit until the meter is
// clicked or the next recording starts (ResetClip). Muted shows the muted
// face, a mode without sound the dark face.
#pragma once

#include "VeltaApi.h"

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class CLevelMeter : public QWidget {
    Q_OBJECT
public:
    using Reader = std::function<bool(VeltaAudioLevels&)>;
    using Clock = std::chrono::steady_clock;
    enum class Face { Idle = 0, Lit = 1, Muted = 2, Off = 3 };

    static constexpr int kWidth = 44;
    static constexpr int kHeight = 54;
    static constexpr int kSegments = 18;
    static constexpr int kSpanCentiDb = 4800; // the ladder shows -48..0 dBFS
    static constexpr int kClipCentiDb = -10;  // a peak this close to full scale clips
    static constexpr std::chrono::milliseconds kHold{1500};
    static constexpr int kFallCentiDbPerSecond = 2400;

    explicit CLevelMeter(QWidget* pParent = nullptr);

    // Where the levels come from (none: the meter rests dark).
    void SetReader(Reader reader);
    // Asked at every reading; false (a capture mode without sound) shows the
    // dark face. None: sound is always expected.
    void SetSoundExpected(std::function<bool()> expected);
    void ResetClip();

    // One reading at `now` (the timer passes the steady clock); public so a
    // test can drive the ballistics on a made-up clock.
    void Tick(Clock::time_point now);

    Face CurrentFace() const;
    // Lit segments (0..18) of a side (0 left, 1 right), the hold mark's
    // segment (-1 none), and whether the clip lamp is lit.
    int LitSegments(int nSide) const;
    int HoldSegment(int nSide) const;
    bool Clipped(int nSide) const { return m_side[nSide].bClip; }

    static int SegmentsFor(double dCentiDb);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    struct Side {
        double dLevel = -10000;    // centi-dB shown by the bar
        double dHold = -10000;     // centi-dB of the hold mark
        Clock::time_point tHeld{}; // when the hold mark was set
        bool bClip = false;
    };

    // UI thread only.
    Reader m_reader;
    std::function<bool()> m_soundExpected;
    bool m_bSoundExpected = true;
    bool m_bSound = false;
    bool m_bMuted = false;
    Side m_side[2];
    Clock::time_point m_tLast{};
    QTimer m_timer;
};
