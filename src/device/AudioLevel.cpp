#include "device/AudioLevel.h"

#include "device/MulDiv.h"
#include "device/OverlayControl.h"
#include "device/Sessions.h"

#include "VeltaApi.h"

CAudioLevel& AudioLevel()
{
    static CAudioLevel instance;
    return instance;
}

namespace {

// Read the whole record, change one field, write it back: fields the program
// does not name keep what the device reported. A record that could not be
// read is not written: its zeros would reach the board.
int SetDecAudio(void (*change)(DecAudioParameter&, int), int nValue)
{
    DecAudioParameter rec{};
    if (const int result = DEC_Get_Audio_Parameter(g_nDecoderSession, &rec))
        return result;
    change(rec, nValue);
    return DEC_Set_Audio_Parameter(g_nDecoderSession, &rec);
}

int SetEncAudio(void (*change)(AudioParameter&, int), int nValue)
{
    AudioParameter rec{};
    if (const int result = ENC_Get_Audio_Parameter(g_nEncoderSession, &rec))
        return result;
    change(rec, nValue);
    return ENC_Set_Audio_Parameter(g_nEncoderSession, &rec);
}

} // namespace

int CAudioLevel::SetLeftLevel(StudioMode nMode, int nLevel)
{
    const int v = MulDiv(nLevel, 255, 99);
    if (IsPlaybackMode(nMode))
        return SetDecAudio([](DecAudioParameter& r, int x) { r.nLeftLevel = x; }, v);
    return SetEncAudio([](AudioParameter& r, int x) { r.nLeftLevel = x; }, v);
}

int CAudioLevel::SetRightLevel(StudioMode nMode, int nLevel)
{
    const int v = MulDiv(nLevel, 255, 99);
    if (IsPlaybackMode(nMode))
        return SetDecAudio([](DecAudioParameter& r, int x) { r.nRightLevel = x; }, v);
    return SetEncAudio([](AudioParameter& r, int x) { r.nRightLevel = x; }, v);
}

int CAudioLevel::SetMute(StudioMode nMode, bool bMute)
{
    if (IsPlaybackMode(nMode))
        return SetDecAudio([](DecAudioParameter& r, int x) { r.nMute = x; }, bMute ? 1 : 0);
    return SetEncAudio([](AudioParameter& r, int x) { r.nMute = x; }, bMute ? 1 : 0);
}

int CAudioLevel::SetSamplingFrequency(StudioMode nMode, int nHz)
{
    if (IsPlaybackMode(nMode))
        return 0;
    PauseMonitor();
    const int result = SetEncAudio([](AudioParameter& r, int x) { r.nSamplingFrequency = x; }, nHz);
    ResumeMonitor();
    return result;
}

void CAudioLevel::PauseMonitor()
{
    int bRunning = 0;
    ENC_Get_Monitor_Status(g_nEncoderSession, &bRunning);
    m_bMonitorWasRunning = bRunning != 0;
    if (m_bMonitorWasRunning) {
        OverlayControl().Detach();
        ENC_Stop_Monitor(g_nEncoderSession);
    }
}

void CAudioLevel::ResumeMonitor()
{
    if (m_bMonitorWasRunning) {
        ENC_Start_Monitor(g_nEncoderSession);
        OverlayControl().Attach(ModeCapture, OverlayControl().ApplicationMainWindow());
    }
    m_bMonitorWasRunning = false;
}
