// CaptureEngine - the encoder half of one session: runs the selected input's
// source on a capture thread while the monitor runs or a recording is on,
// applies the input picture adjustment, feeds the live picture to the
// overlay (with the overlay adjustment) and the recorder.
#pragma once

#include "core/Board.h"
#include "core/LevelMeter.h"
#include "enc/Recorder.h"

#include <memory>
#include <mutex>
#include <thread>

namespace velta {

class CaptureEngine : public SessionMedia {
public:
    explicit CaptureEngine(SessionSlot& slot);
    ~CaptureEngine() override;

    void Shutdown() override;
    void MonitorChanged(bool running) override;

    int CanRecord() const;
    int InitMovie();
    int Record(int captureMode);
    int Stop();
    double Seconds() const;
    uint32_t FramesWritten() const;
    uint32_t FramesLost() const;
    void LostFrames(VeltaLostFrames& lost) const;
    void AudioLevels(VeltaAudioLevels& levels) const { m_meter.Read(levels); }
    int32_t FirstTimecode() const;
    int DetectInput(int& input) const;

private:
    void EnsureCaptureThread();
    void CaptureLoop();
    std::shared_ptr<Recorder> LastRecorder() const;

    SessionSlot& m_slot;

    mutable std::mutex m_mutex; // the thread and the hand-over of a recording
    std::thread m_thread;
    bool m_threadRunning = false;
    std::atomic<bool> m_stop{false};
    std::shared_ptr<Recorder> m_pending; // recording waiting for its first picture
    std::shared_ptr<Recorder> m_last;    // the running or last recording
    LevelMeter m_meter;                  // analysed on the capture thread
};

} // namespace velta
