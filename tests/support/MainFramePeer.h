// Tests read and set the main window's private state through this peer; the
// program itself goes through the window's functions.
#pragma once

#include "mainframe/MainFrame.h"

class CMainFramePeer {
public:
    explicit CMainFramePeer(CMainFrame& f)
        : m_bSeeking(f.m_playback.m_bSeeking), m_strCurrentFile(f.m_strCurrentFile),
          m_strEncodeParamFile(f.m_strEncodeParamFile), m_strPendingFile(f.m_playback.m_strPendingFile),
          m_nWindowWidth(f.m_nWindowWidth), m_nWindowHeight(f.m_nWindowHeight), m_nMode(f.m_nMode),
          m_nPrevMode(f.m_nPrevMode), m_bFixAspect(f.m_bFixAspect), m_nBaseSize(f.m_nBaseSize),
          m_bVolumeLock(f.m_bVolumeLock), m_nLeftAtt(f.m_nLeftAtt), m_nRightAtt(f.m_nRightAtt),
          m_bShowVideo(f.m_bShowVideo), m_bVideoWindowOpen(f.m_bVideoWindowOpen), m_bMute(f.m_bMute),
          m_bRepeat(f.m_bRepeat), m_bIntegrated(f.m_bIntegrated), m_bBatchCapture(f.m_bBatchCapture),
          m_bNeedResize(f.m_bNeedResize), m_bVideoShown(f.m_bVideoShown), m_bPal(f.m_bPal),
          m_bShowDeckControl(f.m_bShowDeckControl), m_bOverlayPossible(f.m_bOverlayPossible),
          m_bOverlayWarned(f.m_bOverlayWarned), m_bCloseVideoAfterStop(f.m_bCloseVideoAfterStop),
          m_bRepeatRestart(f.m_playback.m_bRepeatRestart), m_bEncoderOpen(f.m_bEncoderOpen),
          m_bDecoderOpen(f.m_bDecoderOpen), m_bOverlayPlacedByUser(f.m_geometry.m_bOverlayPlacedByUser),
          m_bStripOverVideo(f.m_geometry.m_bStripOverVideo), m_bStripMovedForVideo(f.m_geometry.m_bStripMovedForVideo),
          m_ptStripForVideo(f.m_geometry.m_ptStripForVideo), m_pVideoWnd(f.m_pVideoWnd),
          m_nOverlayWidth(f.m_geometry.m_nOverlayWidth), m_nOverlayHeight(f.m_geometry.m_nOverlayHeight),
          m_nIntegratedOverlayX(f.m_geometry.m_nIntegratedOverlayX),
          m_nIntegratedOverlayY(f.m_geometry.m_nIntegratedOverlayY),
          m_nIntegratedOverlayWidth(f.m_geometry.m_nIntegratedOverlayWidth),
          m_nIntegratedOverlayHeight(f.m_geometry.m_nIntegratedOverlayHeight), m_nMainPosX(f.m_nMainPosX),
          m_nMainPosY(f.m_nMainPosY), m_nOverlayPosX(f.m_geometry.m_nOverlayPosX),
          m_nOverlayPosY(f.m_geometry.m_nOverlayPosY), m_nIntegratedMainPosX(f.m_nIntegratedMainPosX),
          m_nIntegratedMainPosY(f.m_nIntegratedMainPosY), m_dwRecordStartTick(f.m_recording.m_dwRecordStartTick),
          m_nCaptureTime(f.m_recording.m_nCaptureTime), m_nPlayTime(f.m_playback.m_nPlayTime),
          m_nPlayState(f.m_playback.m_nPlayState), m_nAfterStop(f.m_playback.m_nAfterStop),
          m_nDuration(f.m_playback.m_nDuration), m_nPosition(f.m_playback.m_nPosition),
          m_bRecording(f.m_recording.m_bRecording), m_bFullScreen(f.m_fullScreen.m_bFullScreen),
          m_bCaptureSilent(f.m_recording.m_bCaptureSilent), m_bCloseAfterStop(f.m_bCloseAfterStop),
          m_bReinitAfterStop(f.m_bReinitAfterStop), m_evCaptureDone(f.m_recording.m_evCaptureDone)
    {}

    bool& m_bSeeking;
    QString& m_strCurrentFile;
    QString& m_strEncodeParamFile;
    QString& m_strPendingFile;
    int& m_nWindowWidth;
    int& m_nWindowHeight;
    StudioMode& m_nMode;
    StudioMode& m_nPrevMode;
    bool& m_bFixAspect;
    int& m_nBaseSize;
    bool& m_bVolumeLock;
    int& m_nLeftAtt;
    int& m_nRightAtt;
    bool& m_bShowVideo;
    bool& m_bVideoWindowOpen;
    bool& m_bMute;
    bool& m_bRepeat;
    bool& m_bIntegrated;
    bool& m_bBatchCapture;
    bool& m_bNeedResize;
    bool& m_bVideoShown;
    bool& m_bPal;
    bool& m_bShowDeckControl;
    bool& m_bOverlayPossible;
    bool& m_bOverlayWarned;
    bool& m_bCloseVideoAfterStop;
    bool& m_bRepeatRestart;
    bool& m_bEncoderOpen;
    bool& m_bDecoderOpen;
    bool& m_bOverlayPlacedByUser;
    bool& m_bStripOverVideo;
    bool& m_bStripMovedForVideo;
    QPoint& m_ptStripForVideo;
    COverlayFrame*& m_pVideoWnd;
    int& m_nOverlayWidth;
    int& m_nOverlayHeight;
    int& m_nIntegratedOverlayX;
    int& m_nIntegratedOverlayY;
    int& m_nIntegratedOverlayWidth;
    int& m_nIntegratedOverlayHeight;
    int& m_nMainPosX;
    int& m_nMainPosY;
    int& m_nOverlayPosX;
    int& m_nOverlayPosY;
    int& m_nIntegratedMainPosX;
    int& m_nIntegratedMainPosY;
    uint32_t& m_dwRecordStartTick;
    std::atomic<int32_t>& m_nCaptureTime;
    std::atomic<int32_t>& m_nPlayTime;
    std::atomic<PlayState>& m_nPlayState;
    std::atomic<AfterStop>& m_nAfterStop;
    std::atomic<uint32_t>& m_nDuration;
    std::atomic<uint32_t>& m_nPosition;
    std::atomic<bool>& m_bRecording;
    std::atomic<bool>& m_bFullScreen;
    std::atomic<bool>& m_bCaptureSilent;
    std::atomic<bool>& m_bCloseAfterStop;
    std::atomic<bool>& m_bReinitAfterStop;
    CAutoResetEvent& m_evCaptureDone;
};

inline CMainFramePeer Peer(CMainFrame& frame) { return CMainFramePeer(frame); }
// A pointer or an owning pointer to the window.
template <class Pointer>
CMainFramePeer Peer(const Pointer& pFrame)
{
    return CMainFramePeer(*pFrame);
}
