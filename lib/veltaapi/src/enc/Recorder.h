// Recorder - one recording: takes the pictures and sound the capture thread
// hands it, encodes and writes them on a thread of its own, and reports the
// end to the session once every file is complete and closed.
//
// The capture thread calls Begin, Push and Finish in that order; WantsMore
// tells it when to finish (stop asked for, record-time limit reached, disk
// full). Pictures that arrive while the encoder is more than two seconds behind
// are counted as lost and reported once (error 51); their sound is kept.
#pragma once

#include "core/Board.h"
#include "enc/CaptureFormat.h"
#include "enc/OutputFile.h"
#include "enc/RecordingPlan.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velta {

class Recorder {
public:
    struct Options {
        bool hangStop = false;            // VELTA_SIM hangstop
        std::optional<int64_t> diskBytes; // VELTA_SIM diskfull=
        int slowEncodeMs = 0;             // VELTA_SIM slowencode=
    };

    Recorder(const RecordingPlan& plan, SessionSlot& slot, Options options);
    ~Recorder();

    // Sets up the encoders and makes the files: VELTA_SUCCESS,
    // VELTA_ERROR_SYSTEM_ERROR when a file cannot be made, or
    // VELTA_ERROR_BAD_PARAM when the encoder refuses the settings.
    int Open();
    const CaptureFormat& Format() const { return m_plan.capture; }
    bool RecordsSound() const { return m_plan.hasAudio; }

    // ---- capture thread
    // The recording begins with the picture of this index; `first` is what
    // the input's tape time code says of it.
    void Begin(int64_t firstIndex, const TapeStamp& first);
    bool Begun() const { return m_begun; }
    bool WantsMore() const;
    void Push(CaptureFrame&& frame);
    void Finish();

    // ---- any thread
    void RequestStop() { m_stopRequested.store(true); }
    // For the end of the session: no waiting beyond the work itself.
    void Cancel();
    void Join();
    double Seconds() const;
    uint32_t FramesWritten() const { return m_framesWritten.load(); }
    uint32_t FramesLost() const { return m_lostOverrun.load() + m_lostSourceGap.load(); }
    // Lost because the encoder fell behind / because the source never
    // delivered them (a gap in its picture clock).
    uint32_t FramesLostOverrun() const { return m_lostOverrun.load(); }
    uint32_t FramesLostSourceGap() const { return m_lostSourceGap.load(); }
    // Pictures of the recording's time so far, lost ones included.
    uint32_t FramesOffered() const { return static_cast<uint32_t>(m_framesAccepted.load()); }
    // Packed input time code of the first picture; -1 before it or without one.
    int32_t FirstTimecode() const { return m_firstTimecode.load(); }
    // The input picture to begin with (packed time code), -1 for the next one.
    int32_t StartTimecode() const { return m_plan.startTimecode; }

private:
    struct Item {
        int64_t number = 0; // picture number in the recording
        FramePtr video;     // null for a lost picture
        std::vector<int16_t> audio;
    };

    void Run();
    bool Pop(Item& item);
    void Encode(Item& item);
    bool WriteVideoPacket(AVPacket* packet);
    void Fail();
    // After a failure: the figures of what the cut files hold.
    void CountWhatTheFilesHold();
    void Report();
    AVFrame* Scale(AVFrame* picture);

    RecordingPlan m_plan;
    SessionSlot& m_slot;
    Options m_options;

    std::unique_ptr<class VideoEncoder> m_video;
    std::unique_ptr<class AudioEncoder> m_audio;
    std::unique_ptr<class RecordingFiles> m_files;
    SwsPtr m_sws;
    FramePtr m_scaled;

    // Capture thread state.
    bool m_begun = false;
    int64_t m_firstIndex = 0;
    int64_t m_nextNumber = 0;
    bool m_lossReported = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    int m_queuedPictures = 0;
    bool m_finished = false;
    bool m_cancelled = false;

    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_limitReached{false};
    std::atomic<int64_t> m_framesAccepted{0};
    std::atomic<uint32_t> m_framesWritten{0};
    std::atomic<uint32_t> m_lostOverrun{0};
    std::atomic<uint32_t> m_lostSourceGap{0};
    std::atomic<int32_t> m_firstTimecode{-1};
    int m_failureCode = 0;
    int m_itemsSinceCheckpoint = 0;
    uint32_t m_framesAtCheckpoint = 0; // pictures in complete GOPs
    int64_t m_itemsAtCheckpoint = 0;   // pictures of sound made complete (no video)
    int64_t m_itemsEncoded = 0;
    std::chrono::steady_clock::time_point m_stopSeen{};
    std::thread m_thread;
};

} // namespace velta
