#include "enc/CaptureEngine.h"

#include "core/FramePresenter.h"
#include "core/InputBindings.h"
#include "core/SimFaults.h"
#include "enc/PictureAdjust.h"
#include "enc/Source.h"
#include "enc/TestSignal.h"

#include <algorithm>
#include <deque>

namespace velta {

namespace {

const bool g_registered = RegisterMediaFactory(Half::Encoder, [](SessionSlot& slot) -> std::shared_ptr<SessionMedia> {
    return std::make_shared<CaptureEngine>(slot);
});

// How long a recording waits for the tape picture it should begin with
// before it begins with the next one.
constexpr int kStartWaitSeconds = 2;

// Whether a tape moving on shows a picture beyond a packed time code, so
// that waiting for it is in vain (time codes compared within the day).
bool MovedPast(const TapeStamp& tape, int32_t packed)
{
    if (tape.timecode < 0 || tape.speed == 0.0)
        return false;
    const uint32_t v = static_cast<uint32_t>(packed);
    const int64_t want =
        ((int64_t{v & 0xFF} * 60 + ((v >> 8) & 0xFF)) * 60 + ((v >> 16) & 0xFF)) * tape.fps + (v >> 24);
    return tape.speed > 0 ? tape.timecode > want : tape.timecode < want;
}

int PicturesPerSecond(const CaptureFormat& format) { return format.tvSystem == 1 ? 25 : 30; }

// Another reference to the same picture (no copy of the pixels: nobody
// writes to a picture once it is adjusted).
CaptureFrame SharedCopy(const CaptureFrame& frame)
{
    CaptureFrame copy;
    copy.index = frame.index;
    copy.video.reset(av_frame_clone(frame.video.get()));
    copy.audio = frame.audio;
    copy.tape = frame.tape;
    return copy;
}

CaptureFormat FormatOf(const EncoderParams& p)
{
    CaptureFormat f;
    f.tvSystem = p.video.nTvSystem;
    f.sampleRate = p.audio.nSamplingFrequency;
    return f;
}

} // namespace

CaptureEngine::CaptureEngine(SessionSlot& slot) : m_slot(slot) { (void)g_registered; }

CaptureEngine::~CaptureEngine() { Shutdown(); }

void CaptureEngine::Shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop.store(true);
    }
    if (m_thread.joinable())
        m_thread.join();
    // The capture thread finished any recording; wait until it is written.
    std::shared_ptr<Recorder> last = LastRecorder();
    if (last) {
        last->Cancel();
        last->Finish();
        last->Join();
    }
}

void CaptureEngine::MonitorChanged(bool running)
{
    if (running)
        EnsureCaptureThread();
    // Without the monitor the thread ends by itself once nothing records.
}

void CaptureEngine::EnsureCaptureThread()
{
    std::lock_guard lock(m_mutex);
    if (m_threadRunning || m_stop.load())
        return;
    if (m_thread.joinable())
        m_thread.join(); // it has decided to end and no longer needs the lock
    m_threadRunning = true;
    m_thread = std::thread([this] { CaptureLoop(); });
}

std::shared_ptr<Recorder> CaptureEngine::LastRecorder() const
{
    std::lock_guard lock(m_mutex);
    return m_last;
}

int CaptureEngine::CanRecord() const
{
    return m_slot.Status() == VELTA_STATUS_RUNNING ? VELTA_ERROR_INVALID_STATE : VELTA_SUCCESS;
}

int CaptureEngine::InitMovie()
{
    if (int rc = CanRecord())
        return rc;
    // Check what can be checked before the capture mode is known.
    RecordingPlan plan;
    const int rc = MakeRecordingPlan(m_slot.Encoder(), VELTA_CAPTURE_VIDEO, plan);
    return rc == VELTA_ERROR_SYSTEM_ERROR ? VELTA_SUCCESS : rc;
}

int CaptureEngine::Record(int captureMode)
{
    if (int rc = CanRecord())
        return rc;
    const EncoderParams params = m_slot.Encoder();
    RecordingPlan plan;
    if (int rc = MakeRecordingPlan(params, captureMode, plan))
        return rc;
    const SimFaults faults = SimFaults::Current();
    if (faults.noVideo || !ProbeSignal(InputBinding(params.video.nInputSource), plan.capture))
        return VELTA_ERROR_NO_VIDEO_SOURCE;

    auto recorder = std::make_shared<Recorder>(
        plan, m_slot, Recorder::Options{faults.hangStop, faults.diskFullBytes, faults.slowEncodeMs});
    if (int rc = recorder->Open())
        return rc;
    // The last recording's thread has reported its end (the status said so);
    // let it go before the new one takes its place.
    std::shared_ptr<Recorder> previous;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop.load())
            return VELTA_ERROR_INVALID_CODEC_STATE;
        previous = std::move(m_last);
        m_last = recorder;
        m_pending = recorder;
        m_slot.SetStatus(VELTA_STATUS_RUNNING);
    }
    if (previous)
        previous->Join();
    EnsureCaptureThread();
    return VELTA_SUCCESS;
}

int CaptureEngine::Stop()
{
    if (m_slot.Status() != VELTA_STATUS_RUNNING)
        return VELTA_ERROR_INVALID_STATE;
    if (auto last = LastRecorder())
        last->RequestStop();
    return VELTA_SUCCESS;
}

double CaptureEngine::Seconds() const
{
    auto last = LastRecorder();
    return last ? last->Seconds() : 0.0;
}

uint32_t CaptureEngine::FramesWritten() const
{
    auto last = LastRecorder();
    return last ? last->FramesWritten() : 0;
}

uint32_t CaptureEngine::FramesLost() const
{
    auto last = LastRecorder();
    return last ? last->FramesLost() : 0;
}

void CaptureEngine::LostFrames(VeltaLostFrames& lost) const
{
    lost = VeltaLostFrames{};
    if (auto last = LastRecorder()) {
        lost.nEncoderOverrun = last->FramesLostOverrun();
        lost.nSourceGap = last->FramesLostSourceGap();
        lost.nOffered = last->FramesOffered();
    }
}

int32_t CaptureEngine::FirstTimecode() const
{
    auto last = LastRecorder();
    return last ? last->FirstTimecode() : -1;
}

int CaptureEngine::DetectInput(int& input) const
{
    if (SimFaults::Current().noVideo)
        return VELTA_ERROR_NO_VIDEO_SOURCE;
    const EncoderParams params = m_slot.Encoder();
    const CaptureFormat format = FormatOf(params);
    // The selected input first: with both inputs live it stays selected.
    const int selected = params.video.nInputSource;
    for (int candidate : {selected, 1 - selected}) {
        if (ProbeSignal(InputBinding(candidate), format)) {
            input = candidate;
            return VELTA_SUCCESS;
        }
    }
    return VELTA_ERROR_NO_VIDEO_SOURCE;
}

void CaptureEngine::CaptureLoop()
{
    std::unique_ptr<Source> source;
    CaptureFormat format;
    int input = -1;
    bool fresh = true;
    PictureAdjust adjust;
    FramePresenter presenter;
    std::shared_ptr<Recorder> active;
    std::shared_ptr<Recorder> arming; // starts with the next picture, or the one it waits for
    int64_t timecodeOrigin = 0;
    std::deque<CaptureFrame> recent;  // input with tape time code: the last second of pictures
    int64_t armedAt = -1;             // first picture seen while waiting for a time code
    const Recorder* gapFor = nullptr; // VELTA_SIM sourcegap: the recording it applies to,
    int gapLeft = 0;                  // pictures still to leave out,
    int64_t gapAt = 0;                // from this picture on

    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (!arming && m_pending)
                arming = std::move(m_pending);
            const bool stopping = m_stop.load();
            if (stopping || (!active && !arming && !m_slot.MonitorRunning())) {
                if (active)
                    active->Finish();
                if (arming)
                    arming->Finish();
                m_meter.Reset();
                m_threadRunning = false;
                return;
            }
        }
        if (active && !active->WantsMore()) {
            active->Finish();
            active.reset();
            continue;
        }

        const EncoderParams params = m_slot.Encoder();
        const Recorder* owner = active ? active.get() : arming.get();
        const CaptureFormat wanted = owner ? owner->Format() : FormatOf(params);
        if (fresh || wanted != format || params.video.nInputSource != input) {
            // (Re)open the input; one without a signal shows black.
            fresh = false;
            format = wanted;
            timecodeOrigin = 0;
            recent.clear();
            input = params.video.nInputSource;
            source = SimFaults::Current().noVideo ? nullptr : MakeSource(InputBinding(input));
            if (!source || !source->Open(format)) {
                source = std::make_unique<BlankSource>();
                source->Open(format);
            }
        }

        CaptureFrame frame;
        // A recording told which tape picture to begin with looks for it; any
        // other begins with the next picture.
        const bool seeking = arming && source->HasTapeTimecode() && arming->StartTimecode() != -1;
        if (arming && !seeking)
            timecodeOrigin = kTimecodeStartsHere;
        if (!source->Next(frame, timecodeOrigin, m_stop)) {
            if (m_stop.load())
                continue;
            // The signal went away (device unplugged, file unreadable).
            recent.clear();
            source = std::make_unique<BlankSource>();
            source->Open(format);
            continue;
        }

        adjust.Apply(frame.video.get(), params.video);
        if (m_slot.MonitorRunning())
            presenter.Present(m_slot.Overlay(), frame.video.get(), params.overlay);

        if (arming) {
            bool beginHere = !seeking;
            if (seeking) {
                const int32_t want = arming->StartTimecode();
                if (armedAt < 0)
                    armedAt = frame.index;
                // Already passed: the latest picture that carried it (a still
                // tape repeats it) and everything since.
                const auto passed = std::find_if(recent.rbegin(), recent.rend(),
                                                 [&](const CaptureFrame& c) { return c.tape.Packed() == want; });
                if (passed != recent.rend()) {
                    active = std::move(arming);
                    auto it = std::prev(passed.base());
                    active->Begin(it->index, it->tape);
                    for (; it != recent.end(); ++it)
                        active->Push(SharedCopy(*it));
                } else {
                    // Still to come: this picture if it is the one, else wait
                    // (bounded: a stopped tape never brings it) unless the
                    // recording was stopped meanwhile or the moving tape is
                    // already past it (passed before the kept second).
                    beginHere = frame.tape.Packed() == want || !arming->WantsMore() || MovedPast(frame.tape, want)
                                || frame.index - armedAt >= kStartWaitSeconds * PicturesPerSecond(format);
                }
            }
            if (beginHere) {
                // The recording starts with this picture; its time code with it.
                active = std::move(arming);
                active->Begin(frame.index, frame.tape);
                timecodeOrigin = frame.index;
            }
            if (active)
                armedAt = -1;
        }
        if (source->HasTapeTimecode()) {
            recent.push_back(SharedCopy(frame));
            while (recent.size() > static_cast<size_t>(PicturesPerSecond(format)))
                recent.pop_front();
        }
        // The meters show what a recording takes, and nothing while one
        // without sound runs.
        m_meter.SetMuted(params.audio.nMute == 1);
        if (active && !active->RecordsSound())
            m_meter.Reset();
        else
            m_meter.Analyse(frame.audio.data(), static_cast<int>(frame.audio.size() / 2), 2, format.sampleRate, 0.0,
                            true);
        if (active && active.get() != gapFor) {
            gapFor = active.get();
            gapLeft = SimFaults::Current().sourceGapFrames;
            gapAt = frame.index + PicturesPerSecond(format);
        }
        if (active && gapLeft > 0 && frame.index >= gapAt) {
            --gapLeft; // never delivered: the recorder sees the gap in the indices
            continue;
        }
        if (active)
            active->Push(std::move(frame));
    }
}

} // namespace velta
