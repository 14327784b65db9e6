// The playback transport's state, owned by the main window: the play state,
// what a stop is followed by, the clock (position, length, play time) and the
// 200 ms position timer. It does not talk to the decoder or the panels; the
// window drives it and reads it.
//
// Threads: the play state, the follow-up and the clock are atomics, because
// the decoder's callback thread reads them (NoteDecoderEnd) and the panels
// read the clock while painting. Everything else is UI thread only.
#pragma once

#include "device/PlayState.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

class CPlaybackController {
public:
    // onTick runs on the UI thread every 200 ms while the timer runs.
    explicit CPlaybackController(std::function<void()> onTick);
    ~CPlaybackController();
    CPlaybackController(const CPlaybackController&) = delete;
    CPlaybackController& operator=(const CPlaybackController&) = delete;

    // ----- state and follow-up (any thread)
    PlayState State() const { return m_nPlayState.load(); }
    void SetState(PlayState nState) { m_nPlayState = nState; }
    AfterStop PendingAction() const { return m_nAfterStop.load(); }
    void SetPendingAction(AfterStop nAction) { m_nAfterStop = nAction; }

    // ----- clock, milliseconds (any thread)
    uint32_t Position() const { return m_nPosition.load(); }
    void SetPosition(uint32_t nMilliseconds) { m_nPosition = nMilliseconds; }
    uint32_t Duration() const { return m_nDuration.load(); }
    void SetDuration(uint32_t nMilliseconds) { m_nDuration = nMilliseconds; }
    int32_t PlayTime() const { return m_nPlayTime.load(); }
    void SetPlayTime(int32_t nMilliseconds) { m_nPlayTime = nMilliseconds; }
    // A new file: position, play time and length back to zero.
    void ResetClock();
    // The decoder's end report, on its callback thread: a file that played to
    // its end starts again from the beginning; a stop that a seek asked for
    // keeps the position the seek chose.
    void NoteDecoderEnd();
    // The position follows the play time unless the slider is being dragged.
    // False when bOnlyIfChanged and nothing moved (nothing to redraw).
    bool FollowPlayTime(bool bOnlyIfChanged);

    // ----- UI thread only
    bool IsSeeking() const { return m_bSeeking; }
    void SetSeeking(bool bSeeking) { m_bSeeking = bSeeking; }
    // Repeat is playing the file again: the panel and the scale stay as they are.
    bool IsRepeatRestart() const { return m_bRepeatRestart; }
    void SetRepeatRestart(bool bRestart) { m_bRepeatRestart = bRestart; }
    // The file dropped while playing, opened once the decoder has stopped.
    const QString& PendingFile() const { return m_strPendingFile; }
    void SetPendingFile(const QString& path) { m_strPendingFile = path; }
    void StartTimer();
    void StopTimer();
    bool IsTimerActive() const;

private:
    // Tests read and set the state through the window's peer.
    friend class CMainFramePeer;

    std::function<void()> m_onTick;
    std::unique_ptr<QTimer> m_pTimer; // made on the first start
    bool m_bSeeking = false;
    bool m_bRepeatRestart = false;
    QString m_strPendingFile;

    std::atomic<PlayState> m_nPlayState{PlayState::Stopped};
    std::atomic<AfterStop> m_nAfterStop{AfterStop::None};
    std::atomic<int32_t> m_nPlayTime{0};  // decoder time, ms
    std::atomic<uint32_t> m_nDuration{0}; // ms
    std::atomic<uint32_t> m_nPosition{0}; // ms, what the slider shows
};
