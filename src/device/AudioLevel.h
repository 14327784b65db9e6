// Output levels, mute and sampling frequency of whichever half of the board
// the mode word names. Levels are 0..99 for the user, 0..255 for the device.
#pragma once

#include "device/StudioMode.h"

class CAudioLevel {
public:
    int SetLeftLevel(StudioMode nMode, int nLevel);
    int SetRightLevel(StudioMode nMode, int nLevel);
    int SetMute(StudioMode nMode, bool bMute);
    // Encoder only; the monitor is paused around the change.
    int SetSamplingFrequency(StudioMode nMode, int nHz);

private:
    void PauseMonitor();
    void ResumeMonitor();

    // UI thread only.
    bool m_bMonitorWasRunning = false;
};

CAudioLevel& AudioLevel();
