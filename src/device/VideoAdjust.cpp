#include "device/VideoAdjust.h"

#include "device/MulDiv.h"
#include "device/OverlayControl.h"
#include "device/Sessions.h"

#include "VeltaApi.h"

CVideoAdjust& VideoAdjust()
{
    static CVideoAdjust instance;
    return instance;
}

namespace {

// A record that could not be read is not written back (its zeros would reach
// the board).
int SetEncoderVideoField(int32_t VideoParameter::*field, int nValue)
{
    VideoParameter rec{};
    if (const int result = ENC_Get_Video_Parameter(g_nEncoderSession, &rec))
        return result;
    rec.*field = nValue;
    return ENC_Set_Video_Parameter(g_nEncoderSession, &rec);
}

} // namespace

void CVideoAdjust::GetImageSize(StudioMode nMode, int* pnWidth, int* pnHeight)
{
    if (IsPlaybackMode(nMode)) {
        DEC_Get_Image_Size(g_nDecoderSession, pnWidth, pnHeight);
        return;
    }
    VideoEncodeParameter rec{};
    ENC_Get_Video_Encode_Parameter(g_nEncoderSession, &rec);
    if (pnWidth)
        *pnWidth = static_cast<uint16_t>(rec.nImageWidth);
    if (pnHeight)
        *pnHeight = static_cast<uint16_t>(rec.nImageHeight);
}

int CVideoAdjust::GetInputSource()
{
    VideoParameter rec{};
    ENC_Get_Video_Parameter(g_nEncoderSession, &rec);
    return rec.nInputSource;
}

int CVideoAdjust::GetTvSystem(StudioMode nMode)
{
    if (IsPlaybackMode(nMode)) {
        DecVideoParameter rec{};
        DEC_Get_Video_Parameter(g_nDecoderSession, &rec);
        return rec.nTvSystem;
    }
    VideoParameter rec{};
    ENC_Get_Video_Parameter(g_nEncoderSession, &rec);
    return rec.nTvSystem;
}

void CVideoAdjust::GetSourceAndTvSystem(StudioMode nMode, int* pnSource, int* pnTvSystem)
{
    if (IsPlaybackMode(nMode)) {
        DecVideoParameter rec{};
        DEC_Get_Video_Parameter(g_nDecoderSession, &rec);
        if (pnTvSystem)
            *pnTvSystem = rec.nTvSystem;
        return;
    }
    VideoParameter rec{};
    ENC_Get_Video_Parameter(g_nEncoderSession, &rec);
    if (pnSource)
        *pnSource = rec.nInputSource;
    if (pnTvSystem)
        *pnTvSystem = rec.nTvSystem;
}

int CVideoAdjust::SetBrightness(int nValue)
{
    return SetEncoderVideoField(&VideoParameter::nBrightness, MulDiv(nValue, 255, 99));
}

int CVideoAdjust::SetContrast(int nValue)
{
    return SetEncoderVideoField(&VideoParameter::nContrast, MulDiv(nValue, 255, 99) - 128);
}

int CVideoAdjust::SetHue(int nValue)
{
    return SetEncoderVideoField(&VideoParameter::nHue, MulDiv(nValue, 255, 99) - 128);
}

int CVideoAdjust::SetSaturation(int nValue)
{
    return SetEncoderVideoField(&VideoParameter::nSaturation, MulDiv(nValue, 255, 99) - 128);
}

int CVideoAdjust::SetInputSource(StudioMode nMode, int nSource)
{
    PauseMonitor(nMode);
    const int result = SetEncoderVideoField(&VideoParameter::nInputSource, nSource);
    ResumeMonitor(nMode);
    return result;
}

int CVideoAdjust::SetTvSystem(StudioMode nMode, int nTvSystem)
{
    PauseMonitor(nMode);
    int result;
    if (IsPlaybackMode(nMode)) {
        DecVideoParameter rec{};
        result = DEC_Get_Video_Parameter(g_nDecoderSession, &rec);
        if (result == 0) {
            rec.nTvSystem = nTvSystem;
            result = DEC_Set_Video_Parameter(g_nDecoderSession, &rec);
        }
    } else {
        result = SetEncoderVideoField(&VideoParameter::nTvSystem, nTvSystem);
    }
    ResumeMonitor(nMode);
    return result;
}

int CVideoAdjust::SetVideoOut(StudioMode nMode, int nOn)
{
    PauseMonitor(nMode);
    const int result = SetEncoderVideoField(&VideoParameter::nVideoOut, nOn);
    ResumeMonitor(nMode);
    return result;
}

// Unlike the audio pause, the overlay is detached even when the monitor was
// not running, and then stays detached.
void CVideoAdjust::PauseMonitor(StudioMode nMode)
{
    OverlayControl().Detach();
    int bRunning = 0;
    OverlayControl().StopMonitor(nMode, &bRunning);
    m_bMonitorWasRunning = bRunning != 0;
}

void CVideoAdjust::ResumeMonitor(StudioMode nMode)
{
    if (m_bMonitorWasRunning) {
        OverlayControl().StartMonitor(nMode);
        OverlayControl().Attach(nMode, OverlayControl().ApplicationMainWindow());
    }
    m_bMonitorWasRunning = false;
}
