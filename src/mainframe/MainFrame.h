// The one main window and controller of the program: its persisted state, the
// two modes (capture with the encoder, playback with the decoder), the switch
// between them, the close protocol, the device callbacks and the encoder watch
// thread. Its operations live in files named for what they do:
//   MainFrameState.cpp    construction, persisted values, destruction
//   MainFrameModes.cpp    SwitchMode, InitMode, TermMode, InitEncoder/Decoder
//   MainFrameEvents.cpp   callbacks, error messages, watch thread, posted messages
//   MainFrameClose.cpp    QueryClose, the close request, session end, message boxes
//   MainFrameCommands.cpp output levels, files handed over or dropped
//   MainFrameVideo.cpp    the main window's side of the video window
//   MainFrameSkin.cpp     skin: back buffer and painting (with MainFrameLayout,
//                         MainFrameMouse, MainFrameStrip, MainFrameSystem)
//   MainFrameCommandTable.cpp  the command dispatch by id
// It owns the state of its parts in controllers with their own files:
//   PlaybackController    play state, after-stop action, clock, position timer
//   RecordingController   recording flag and time, files, watch thread, clip-end event
//   VideoGeometry         the video areas of both layouts, the separate window's place
//   FullScreenState       the full-screen flag and what an integrated one undoes
#pragma once

#include "batch/BatchCaptureHost.h"
#include "batch/BatchSequencer.h"
#include "device/OverlayControl.h"
#include "device/PlayState.h"
#include "device/Settings.h"
#include "device/StudioMode.h"
#include "mainframe/AutoResetEvent.h"
#include "mainframe/FullScreenState.h"
#include "mainframe/MessageBox.h"
#include "mainframe/PlaybackController.h"
#include "mainframe/RecordingController.h"
#include "mainframe/VideoGeometry.h"
#include "mainframe/WatchThread.h"
#include "skin/SkinHost.h"
#include "video/VideoHost.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CCapturePanel;
class CPlaybackPanel;
class CInputAdjustPanel;
class CPreviewAdjustPanel;
class CComponentAdjustPanel;
class CLevelMeter;
class CDeckPanel;
class COverlayFrame;
class QFileDialog;
class QMenu;
class QTimer;
class QImage;
class QPainter;

class CMainFrame : public QWidget,
                   public IOverlayHost,
                   public IBatchRecorder,
                   public ISkinHost,
                   public IVideoHost,
                   public IBatchCaptureHost,
                   public IMessageOwner {
    Q_OBJECT
public:
    // Loads the persisted values; the window is made by Create.
    CMainFrame();
    // Writes the persisted values back.
    ~CMainFrame() override;

    // Builds the window and enters the loaded mode (always capture).
    bool Create();

    // ----- modes
    bool SwitchMode(StudioMode nNextMode);
    bool InitMode();
    bool TermMode(StudioMode nNextMode, bool bForce);
    bool InitEncoder();
    bool InitDecoder();

    // ----- closing and messages
    // bMainWindow: TRUE for the main window, FALSE for the video window.
    bool QueryClose(bool bMainWindow) override;
    // SIGTERM, SIGINT and the session manager: close now, stopping and
    // completing a running recording first without asking.
    void EndSession();
    // The close protocol has run to its end: the window is gone from the
    // screen and the program only waits for its loop to end.
    bool IsClosed() const { return m_bDestroyed; }
    QMessageBox::StandardButton ShowMessage(const QString& text, QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok) override;
    QMessageBox::StandardButton ShowMessageId(int nStringId, QMessageBox::Icon icon,
                                              QMessageBox::StandardButtons buttons = QMessageBox::Ok) override;

    // ----- device events (callbacks run on library threads and only queue a
    // call to the UI thread, which runs everything else here)
    static void EncoderEventCallback(int32_t nParam, int32_t nCode);
    static void DecoderEventCallback(int32_t nParam, int32_t nCode);
    static void ErrorCallback(int32_t nParam, int32_t nCode);
    void OnError(int32_t nCode);
    bool StartWatchThread();
    bool JoinWatchThread();
    // Runs on the watch thread (and once at the end): the capture time from the
    // encoder, then a refresh of the capture panel's time on the UI thread.
    void UpdateCaptureTime(bool bForce);
    // The end of a recording, on the UI thread (queued by the encoder's end
    // report); signals the clip-end event last.
    void OnCaptureFinished();

    // ----- recording (MainFrameCapture.cpp)
    void OnRecord();
    void OnStopCapture();
    void StartRecording();
    void StopRecording();
    // "File Settings": a new current file and, in capture mode, capture files.
    bool ChooseCaptureFile();
    // The files the running (or last) recording writes, one a line: what the
    // result and disk-full messages name and the display's tool tip shows.
    // Any thread.
    QString RecordingFilesText() const;
    // For the batch sequencer's thread (EndBatchRecord also for the UI
    // thread's Stop and Skip).
    void BeginBatchRecord() override;
    void EndBatchRecord() override;
    // The clip-end event: the end of the recording BeginBatchRecord started.
    bool WaitCaptureDone(uint32_t nMilliseconds) override;
    // The Batch Capture dialog's host.
    IBatchRecorder& BatchRecorder() override { return *this; }
    int BatchCaptureMode() const override;
    bool IsDeckPanelShown() const override;
    static bool WaveOutputAvailable();
    // Record in batch mode: the Batch Capture dialog, modal, the video
    // window disabled meanwhile.
    void RunBatchCaptureDialog();

    // ----- levels and files
    void ApplyLeftLevel();
    void ApplyRightLevel();
    void ApplyMute();
    // A file handed over by a later start (already canonical).
    void OnHandOff(const QString& path);

    // ----- video window (MainFrameVideo.cpp)
    bool OpenVideo();
    void CloseVideo();
    bool OnVideoWindowGone();
    void FollowMainWindow();
    void EnableVideoWindow(bool bEnable) override;
    void RefreshVideoTitle();
    void SetVideoScale(int nScale);
    // The integrated or the separate layout: the video reopened in it and the
    // window laid out again (MainFrameIntegrated.cpp).
    void SetIntegrated(bool bIntegrated);
    void CheckOverlaySupport(int* pnWidth = nullptr, int* pnHeight = nullptr) override;
    // A separate video window the user has not placed goes above or beside
    // the strip on its monitor (moving the strip when nothing else fits):
    // it never opens over the controls. Sets the video window position for
    // a window of that outer size.
    void PlaceSeparateVideo(const QSize& video);
    // Where the two could not be kept apart, the strip stays in front.
    void KeepStripInFront();
    // A separate video window that is no longer where the program put it
    // was moved by the user: its place is kept from now on.
    void NoteUserPlacement();
    void SetVideoSourceSize(int nWidth, int nHeight);
    void GetVideoAreaLimit(int* pnWidth, int* pnHeight);
    void GetVideoOrigin(int* pnX, int* pnY) const override;
    void ToggleFullScreen() override;
    // Esc: full screen ends; nothing happens otherwise.
    void LeaveFullScreen() override;
    // A wheel turn that belongs to both channels (over the picture or the
    // display): one step up or down for each, as Lock volume moves them.
    // False for a turn without a vertical or horizontal part.
    bool TurnVolumeWheel(const QPoint& angleDelta) override;
    bool GetVideoClientSize(QSize* pSize) const override;

    // ----- video size, aspect ratio, full screen (MainFrameVideoSize.cpp)
    // The picture's base size: what the device reports (m_nBaseSize 0), or
    // 640 x 480, 720 x 405 for a 16:9 picture (1); other values leave the
    // outputs as they are.
    void GetVideoBaseSize(int* pnWidth, int* pnHeight) override;
    // The picture's display aspect ratio, 4:3 or 16:9 as the file or the
    // capture settings declare it; the base size when nothing is declared.
    void GetPictureAspect(int* pnX, int* pnY) override;
    // The picture is 16:9 by the base-size rule: the file's aspect ratio
    // without the decoder's conversion, or the encoder's aspect ratio code.
    bool IsWidePicture();
    // Whether the video window fits its limit at n times the base size.
    bool CanScaleVideo(int nScale);
    void FitVideoWindow();
    // The main window back from an integrated full screen whose video window
    // is going away.
    void RestoreFromFullScreen();

    // ----- menus 102 and 103, context menu (MainFrameMenus.cpp)
    // The video-size menu at a screen point; the chosen command is carried
    // out through OnCommand and returned (0: none).
    int ShowVideoMenu(const QPoint& ptScreen, QWidget* pOwner) override;
    // The menus as they are shown now: texts, marks and enable states; each
    // item's data is its command id.
    std::unique_ptr<QMenu> CreateVideoMenu(QWidget* pOwner);
    std::unique_ptr<QMenu> CreateHelpMenu(QWidget* pOwner);
    // The enable rule of a menu command; TRUE for commands without one.
    bool IsMenuCommandEnabled(int nId);
    // The video menu's own commands, 32773 to 32779.
    void OnVideoSizeCommand(int nId);
    // Open... (Ctrl+O): the playback file dialog, then the file plays as a
    // dropped one would. A recent file (32781 + n) plays the same way.
    void OnFileOpen();
    void OnRecentFile(int nId);

    // ----- skin: layout, back buffer, painting, mouse and the strip's own
    // commands (MainFrameSkin.cpp, MainFrameLayout.cpp, MainFrameMouse.cpp,
    // MainFrameStrip.cpp, MainFrameSystem.cpp). UI thread only, except the
    // back buffer, which the deck panel's poller draws into under its lock.
    //
    // Where the control strip starts: 486 (NTSC) or 582 (PAL) below the top
    // when the video is shown inside the window, else 0.
    int LowerSkinOffset() const override;
    // Window size, position and every child's place for the current mode,
    // layout and TV system; a new back buffer.
    void ApplyLayout();
    // The first placement after creation: the saved position of the layout,
    // pulled back onto a screen when no screen shows it.
    void PlaceMainWindow();
    // Composes the whole back buffer and repaints the window.
    void RepaintBackBuffer();
    // One control into the back buffer and, unless bBufferOnly, onto the
    // screen at once. Hidden or unknown controls are skipped.
    void RedrawButton(int nId, bool bBufferOnly);
    void RedrawVolume(int nId, bool bBufferOnly);
    void RedrawSlider(int nId, bool bBufferOnly);
    // Transport buttons for a running recording or playback (bBusy) or idle.
    void EnableTransport(bool bBusy);
    // Window dragging; points in client coordinates (panels convert theirs).
    void BeginDrag(const QPoint& ptClient) override;
    void DragTo(const QPoint& ptClient) override;
    void EndDrag(const QPoint& ptClient) override;
    bool IsDragging() const;
    // The back buffer (the whole window's image, W x H). Hold the lock while
    // drawing into it or copying from it; valid only while locked.
    std::unique_lock<std::recursive_mutex> LockBackBuffer() const override;
    QImage& BackBuffer() override;
    // Copies rect (client coordinates) of the back buffer to dc at ptTo.
    void CopyBackBuffer(QPainter& dc, const QRect& rect, const QPoint& ptTo) const override;
    // The rest of what the skinned panels and controls ask of the window.
    QWidget* HostWidget() override { return this; }
    // The rest of what the video window asks of its owner.
    IOverlayHost* OverlayHost() override { return this; }
    bool IsIntegratedLayout() const override { return m_bIntegrated; }
    bool IsFullScreen() const override { return m_fullScreen.IsOn(); }
    bool IsAspectFixed() const override { return m_bFixAspect; }
    bool HasPicture() override;
    QString VideoTitleFile() const override;
    void SetVideoShown(bool bShown) override { m_bVideoShown = bShown; }
    bool VideoWindowDestroyed(const COverlayFrame* pWnd) override;
    StudioMode CurrentMode() const override { return m_nMode; }
    bool IsRecording() const override { return m_recording.IsRecording(); }
    bool IsVolumeLocked() const override { return m_bVolumeLock; }
    int OutputLevel(bool bLeft) const override { return bLeft ? m_nLeftAtt : m_nRightAtt; }
    void SetOutputLevels(bool bLeft, bool bRight, int nLevel) override;
    // A control of the strip (1095 to 1109, volume 1096, slider 1117) or null.
    QWidget* SkinControl(int nId) const;
    // The tool-tip text of a strip control; empty for none.
    QString SkinToolTipText(int nId) const;
    // The position slider's tip: its own text, and in playback the elapsed
    // and the total time below it.
    void RefreshSliderToolTip();
    // The strip's commands (1095, 1097, 1100, 1101, 1108, 1109, 57664, 32772).
    void OnPower();
    void OnLockVolume();
    void OnMute();
    void OnRepeat();
    void OnDefaultPicture();
    void OnInputMode();
    void OnAbout();
    // Shift+F1: the next click on a control shows its pop-up help.
    void OnContextHelp();
    // The display settings changed: with a video window the program closes.
    void OnDisplayChange();
    // Takes or releases the refusal of system suspend, which is held while
    // the video window exists.
    void UpdateSuspendInhibit();
    bool IsSuspendInhibited() const;

protected:
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    // Tests reach the state through a peer; the slider's host and the
    // persisted-value table are the window's own parts.
    friend class CMainFramePeer;
    friend class CMainSliderHost;
    struct PersistedValue;
    struct Skin;
    struct SkinDeleter {
        void operator()(Skin* p) const;
    };
    std::unique_ptr<Skin, SkinDeleter> CreateSkin();
    void AttachPanels();
    void DrawBackground(QPainter& dc);
    void DrawButtonFace(QPainter& dc, int nId, int nFace);
    void DrawVolume(QPainter& dc);
    void DrawSlider(QPainter& dc);
    void DrawSkinItem(int nId, int nState, QPainter& dc);
    void PlaceChildren();
    void SetSkinCursor(const QPoint& ptClient);
    QRect AboutArea() const;
    // Made with the window: the controls exist before the panels do.
    std::unique_ptr<Skin, SkinDeleter> m_pSkin{CreateSkin()};

public:
    // ----- playback control (MainFramePlayback.cpp)
    // The Play command: a file that exists, playback mode, then Play.
    void OnPlayCommand();
    void Play(bool bFromPosition = false);
    void StartDecoder(bool bFromPosition);
    void TogglePause();
    // Stops and remembers what follows when the decoder has stopped.
    void StopPlayback(AfterStop nAction);
    void UpdatePosition(bool bOnlyIfChanged);
    void SeekTo(bool bPause);
    // 7 playing, 5 paused, 3 stopped.
    int GetPlayState() const;
    void OnDecoderStopped();
    void OnPlaybackEnded();
    void OnPlaybackTimer();
    // A dropped or handed-over file.
    void OnDropFile(const QString& path);

    // ----- user manual and dropped files (MainFrameHelp.cpp, MainFrameDrop.cpp)
    // Opens ostrel.pdf with the desktop's PDF application; without one, the
    // "install a viewer" message and false.
    bool OpenUserManual();
    static QString UserManualPath();
    // The first local file of a drop, or empty.
    static QString FirstDroppedFile(const class QMimeData* pData);

    // ----- commands: true when the id is handled (MainFrameCommandTable.cpp)
    bool OnCommand(int nId) override;
    // Accelerator table 100 (MainFrameAccelerators.cpp).
    void CreateAccelerators();

    // Owned panels.
    CCapturePanel& CapturePanel() { return *m_pCapturePanel; }
    CPlaybackPanel& PlaybackPanel() { return *m_pPlaybackPanel; }
    CInputAdjustPanel& InputAdjustPanel() { return *m_pInputAdjust; }
    CPreviewAdjustPanel& PreviewAdjustPanel() { return *m_pPreviewAdjust; }
    CComponentAdjustPanel& ComponentAdjustPanel() { return *m_pComponentAdjust; }
    CDeckPanel& DeckPanel() { return *m_pDeckPanel; }

    // ----- the window's values for the panels, the sheets and the start-up.
    // UI thread only, except the clocks (atomics, any thread).
    const QString& CurrentFile() const { return m_strCurrentFile; }
    void SetCurrentFile(const QString& path) { m_strCurrentFile = path; }
    void SetEncodeParamFile(const QString& path) { m_strEncodeParamFile = path; }
    QSize SavedWindowSize() const { return {m_nWindowWidth, m_nWindowHeight}; }
    // The saved main window position of the current layout.
    QPoint SavedMainPosition() const
    {
        return m_bIntegrated ? QPoint(m_nIntegratedMainPosX, m_nIntegratedMainPosY) : QPoint(m_nMainPosX, m_nMainPosY);
    }
    bool IsMuted() const { return m_bMute; }
    bool IsRepeatOn() const { return m_bRepeat; }
    int BaseSize() const { return m_nBaseSize; }
    int32_t CaptureTime() const { return m_recording.CaptureTime(); }
    // The recording's bookkeeping.
    CRecordingController& Recording() { return m_recording; }
    // The playback transport's state and clock.
    CPlaybackController& Playback() { return m_playback; }
    const CPlaybackController& Playback() const { return m_playback; }
    uint32_t Position() const { return m_playback.Position(); }
    uint32_t Duration() const { return m_playback.Duration(); }
    void SetDuration(uint32_t nMilliseconds) { m_playback.SetDuration(nMilliseconds); }
    // A new file: position, play time and length back to zero.
    void ResetPlayClock() { m_playback.ResetClock(); }
    PlayState CurrentPlayState() const { return m_playback.State(); }
    // The General page's choices.
    bool IsShowVideoOn() const { return m_bShowVideo; }
    bool IsBatchCaptureOn() const { return m_bBatchCapture; }
    bool IsDeckControlOn() const { return m_bShowDeckControl; }
    void SetBatchCapture(bool bOn) { m_bBatchCapture = bOn; }
    void SetShowOptions(bool bShowVideo, bool bShowDeckControl)
    {
        m_bShowVideo = bShowVideo;
        m_bShowDeckControl = bShowDeckControl;
    }
    bool IsVideoWindowOpen() const { return m_bVideoWindowOpen; }
    bool IsVideoShown() const { return m_bVideoShown; }
    // The next opening sizes the video window afresh.
    void RequestVideoResize() { m_bNeedResize = true; }
    // The video window's remembered sizes, kept with the capture settings.
    using VideoSizes = CVideoGeometry::Sizes;
    VideoSizes StoredVideoSizes() const { return m_geometry.StoredSizes(); }
    void SetStoredVideoSizes(const VideoSizes& v) { m_geometry.SetStoredSizes(v); }

    // The watch thread of the running recording, or none.
    std::shared_ptr<CWatchThread> WatchThread() const { return m_recording.WatchThread(); }
    bool HasWatchThread() const { return WatchThread() != nullptr; }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void LoadSettings();
    void SaveSettings() const;
    void ComputeWindowSize();
    // Typed follow-ups queued to the UI thread: they run after the current
    // handler has returned, so a handler never closes or re-initialises the
    // device it is still using.
    void PostClose();
    void PostReinitialize();
    void PostReturnToCapture();
    void ShowPanelsForMode();
    void OnReinitialize();
    void WatchProcedure(std::stop_token stop);
    // Level meters and recording health (MainFrameHealth.cpp).
    void AttachLevelMeter();
    void BeginRecordingHealth();
    void PollRecordingHealth();
    QString WithRecordingHealth(const QString& result) const;
    // The main window's part of an integrated full screen.
    void EnterIntegratedFullScreen();
    void LeaveIntegratedFullScreen();
    // The video window's remembered rectangle into the video rectangles.
    void StoreVideoRect(const COverlayFrame& wnd);

    // ----- state. UI thread only unless marked.
    QString m_strCurrentFile;
    QString m_strEncodeParamFile;
    int m_nWindowWidth = 744;
    int m_nWindowHeight = 616;
    StudioMode m_nMode = ModeAdjustInput;
    StudioMode m_nPrevMode = ModeAdjustInput;
    bool m_bFixAspect = false;
    int m_nBaseSize = 0;
    bool m_bVolumeLock = false;
    int m_nLeftAtt = 99;
    int m_nRightAtt = 99;
    bool m_bShowVideo = true;
    bool m_bVideoWindowOpen = false;
    bool m_bMute = false;
    bool m_bRepeat = false;
    bool m_bIntegrated = true;
    bool m_bBatchCapture = false;
    bool m_bNeedResize = false;
    bool m_bVideoShown = false;
    bool m_bPal = false;
    bool m_bShowDeckControl = false;
    bool m_bOverlayPossible = true;
    bool m_bOverlayWarned = false;
    bool m_bCloseVideoAfterStop = false;
    bool m_bEncoderOpen = false;
    bool m_bDecoderOpen = false;
    COverlayFrame* m_pVideoWnd = nullptr;
    // The video areas of both layouts and the separate window's place.
    CVideoGeometry m_geometry;
    // Full screen (the flag is read by the watch thread).
    CFullScreenState m_fullScreen;
    // Main window position (separate and integrated layout).
    int m_nMainPosX = 0;
    int m_nMainPosY = 0;
    int m_nIntegratedMainPosX = 0;
    int m_nIntegratedMainPosY = 0;
    // Recording flag and time, files, watch thread, the clip-end event.
    CRecordingController m_recording;
    // Play state, follow-up, clock and position timer.
    CPlaybackController m_playback{[this] { OnPlaybackTimer(); }};

    // Atomic, shared with the watch thread and the library's callback threads.
    std::atomic<bool> m_bCloseAfterStop{false};
    std::atomic<bool> m_bReinitAfterStop{false};

    std::unique_ptr<CCapturePanel> m_pCapturePanel;
    std::unique_ptr<CPlaybackPanel> m_pPlaybackPanel;
    std::unique_ptr<CInputAdjustPanel> m_pInputAdjust;
    std::unique_ptr<CPreviewAdjustPanel> m_pPreviewAdjust;
    std::unique_ptr<CComponentAdjustPanel> m_pComponentAdjust;
    std::unique_ptr<CDeckPanel> m_pDeckPanel;
    std::unique_ptr<CLevelMeter> m_pLevelMeter;
    // The File dialog's filter list, fixed when it is first shown.
    bool m_bCaptureFilterFixed = false;
    bool m_bCaptureFilterWithPcm = false;

    // The 20 persisted values, each with its name and built-in default.
    struct PersistedInt {
        CIntSetting setting;
        SettingsSection section;
    };
    std::vector<PersistedInt> m_intSettings;
    CStringSetting m_currentFileSetting;

    bool m_bDestroyed = false;
};

// The one main window; set while it exists. Read by callbacks and panels.
extern std::atomic<CMainFrame*> g_pMainFrame;
