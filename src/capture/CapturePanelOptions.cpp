// The options command in capture mode: the options sheet over the encoder's
// live values and the built-in defaults, and what its OK changes outside the
// encoder (capture files, video window, layout, panel).
#include "capture/CapturePanel.h"

#include "capture/SheetOption.h"
#include "device/OverlayControl.h"
#include "device/Sessions.h"
#include "mainframe/MainFrame.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include "VeltaApi.h"

void CCapturePanel::ShowOptions()
{
    auto* pFrame = qobject_cast<CMainFrame*>(parentWidget());
    if (!pFrame)
        return;
    const int s = g_nEncoderSession;

    CSheetOption sheet(LoadStringId(IDS_OPTIONS_TITLE), nullptr, 0);
    sheet.SetMainFrameMode(pFrame->CurrentMode());
    const int nOldCaptureMode = m_nCaptureMode;

    CaptureParameterSet defaults;
    GetDefaults(&defaults);
    sheet.SetDefaults(defaults.nCaptureMode, defaults.nVideoCD, defaults.nAudioFormat, defaults.video, defaults.audio,
                      defaults.videoParam, defaults.audioParam, defaults.nRecordTime, defaults.nTimeEnabled,
                      defaults.bIntegrated, defaults.bShowVideo, defaults.bBatchCapture, 0);

    CaptureParameterSet current;
    ReadDevice(&current.nCaptureMode, &current.nVideoCD, &current.nAudioFormat, &current.video, &current.audio,
               &current.videoParam, &current.audioParam);
    ENC_Get_Record_Time(s, &current.nRecordTime, &current.nTimeEnabled);
    sheet.SetCurrent(current.nCaptureMode, current.nVideoCD, current.nAudioFormat, current.video, current.audio,
                     current.videoParam, current.audioParam, current.nRecordTime, current.nTimeEnabled,
                     pFrame->IsIntegratedLayout(), pFrame->IsShowVideoOn(), pFrame->IsBatchCaptureOn(),
                     pFrame->IsDeckControlOn());

    // What decides, after OK, whether the picture or the overlay must follow.
    const VideoParameter oldVideoParam = current.videoParam;
    const int nOldSampling = current.audioParam.nSamplingFrequency;
    const int16_t nOldWidth = current.video.nImageWidth;
    const int16_t nOldHeight = current.video.nImageHeight;
    const int16_t nOldAspect = current.video.nAspectRatio;

    pFrame->EnableVideoWindow(false);
    const int nResult = sheet.DoModal();
    const bool bIntegrated = sheet.m_current.bIntegrated != 0;
    const bool bShowVideo = sheet.m_current.bShowVideo != 0;
    const bool bBatchCapture = sheet.m_current.bBatchCapture != 0;
    const bool bShowDeckControl = sheet.m_current.bShowDeckControl != 0;
    pFrame->EnableVideoWindow(true);
    // The sheet has no owner to hand the focus back to.
    pFrame->activateWindow();
    if (nResult != IDOK)
        return;

    m_nCaptureMode = sheet.m_current.nCaptureMode;
    RebuildFileNames();
    pFrame->RefreshVideoTitle();

    VideoEncodeParameterEx video{};
    ENC_Get_Video_Encode_Parameter_Ex(s, &video);
    if (video.nImageWidth != nOldWidth || video.nImageHeight != nOldHeight || video.nAspectRatio != nOldAspect) {
        pFrame->SetVideoScale(1);
        pFrame->RequestVideoResize();
    }

    VideoParameter videoParam{};
    AudioParameter audioParam{};
    ENC_Get_Video_Parameter(s, &videoParam);
    ENC_Get_Audio_Parameter(s, &audioParam);
    const bool bTvSystemChanged = videoParam.nTvSystem != oldVideoParam.nTvSystem;
    if (bTvSystemChanged || videoParam.nInputSource != oldVideoParam.nInputSource
        || videoParam.nVideoOut != oldVideoParam.nVideoOut || audioParam.nSamplingFrequency != nOldSampling) {
        // The monitor pauses of those changes may have left the overlay
        // detached; one pair puts the double-click handling back.
        OverlayControl().Detach();
        OverlayControl().Attach(pFrame->CurrentMode(), pFrame);
    }

    pFrame->SetBatchCapture(bBatchCapture);

    if (bIntegrated != pFrame->IsIntegratedLayout() || bShowVideo != pFrame->IsShowVideoOn()
        || bShowDeckControl != pFrame->IsDeckControlOn()) {
        pFrame->SetShowOptions(bShowVideo, bShowDeckControl);
        pFrame->SetIntegrated(bIntegrated);
        return;
    }

    if (pFrame->IsVideoWindowOpen()) {
        const bool bOldAudioOnly = nOldCaptureMode == VELTA_CAPTURE_AUDIO;
        const bool bNewAudioOnly = m_nCaptureMode == VELTA_CAPTURE_AUDIO;
        if (bOldAudioOnly != bNewAudioOnly) {
            // The picture appears or goes away.
            if (pFrame->IsIntegratedLayout()) {
                pFrame->SetIntegrated(pFrame->IsIntegratedLayout());
                return;
            }
            pFrame->CloseVideo();
            pFrame->OpenVideo();
        } else if (!bOldAudioOnly && pFrame->IsIntegratedLayout() && pFrame->IsVideoShown() && bTvSystemChanged) {
            // The integrated video area has the new picture's line count.
            pFrame->SetIntegrated(pFrame->IsIntegratedLayout());
            return;
        }
    }

    RefreshStreamKind();
    RefreshProfileLevel();
    RefreshBitRate();
    RefreshInputSource();
    RefreshSamplingRate();
}
