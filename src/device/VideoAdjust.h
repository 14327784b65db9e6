// TV system, input source, input picture adjustment and video output.
// Input adjustments (0..99) exist on the encoder only.
#pragma once

#include "device/StudioMode.h"

class CVideoAdjust {
public:
    void GetImageSize(StudioMode nMode, int* pnWidth, int* pnHeight);
    int GetInputSource();
    int GetTvSystem(StudioMode nMode);
    // In playback mode only the TV system is written.
    void GetSourceAndTvSystem(StudioMode nMode, int* pnSource, int* pnTvSystem);

    int SetBrightness(int nValue);
    int SetContrast(int nValue);
    int SetHue(int nValue);
    int SetSaturation(int nValue);

    // The monitor is paused around these.
    int SetInputSource(StudioMode nMode, int nSource);
    int SetTvSystem(StudioMode nMode, int nTvSystem);
    int SetVideoOut(StudioMode nMode, int nOn);

private:
    void PauseMonitor(StudioMode nMode);
    void ResumeMonitor(StudioMode nMode);

    // UI thread only.
    bool m_bMonitorWasRunning = false;
};

CVideoAdjust& VideoAdjust();
