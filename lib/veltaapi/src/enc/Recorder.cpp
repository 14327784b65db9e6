#include "enc/Recorder.h"

#include "enc/AudioEncoder.h"
#include "enc/RecordingFiles.h"
#include "enc/VideoEncoder.h"

namespace velta {

namespace {

// Pictures waiting for the encoder beyond this (two seconds at the NTSC
// rate) are lost. A desktop shared with other work starves the encoder now
// and then; the queue rides that out, a machine too slow for the encode
// still loses pictures.
constexpr int kMaxQueuedPictures = 60;
// A stop that no further picture confirms ends the recording after this.
constexpr auto kStopGrace = std::chrono::seconds(1);
// How long a hung encoder keeps reporting "recording" after a stop.
constexpr auto kHangTime = std::chrono::seconds(15);
// Without video, sound is made complete this often (in pictures).
constexpr int kAudioCheckpointPictures = 15;

} // namespace

Recorder::Recorder(const RecordingPlan& plan, SessionSlot& slot, Options options)
    : m_plan(plan), m_slot(slot), m_options(options)
{}

Recorder::~Recorder()
{
    Cancel();
    Finish();
    Join();
}

int Recorder::Open()
{
    if (m_plan.hasVideo) {
        m_video = std::make_unique<VideoEncoder>();
        if (!m_video->Open(m_plan.video))
            return VELTA_ERROR_BAD_PARAM;
    }
    if (m_plan.hasAudio) {
        m_audio = std::make_unique<AudioEncoder>();
        const auto order =
            m_plan.container == Container::Elementary ? AudioEncoder::PcmOrder::Little : AudioEncoder::PcmOrder::Big;
        if (!m_audio->Open(m_plan.audio, order))
            return VELTA_ERROR_BAD_PARAM;
    }
    m_files = std::make_unique<RecordingFiles>(m_plan, std::make_shared<DiskBudget>(m_options.diskBytes));
    if (!m_files->Open(m_video ? m_video->Context() : nullptr, m_audio ? m_audio->Context() : nullptr)) {
        // Disk full already while writing the headers counts as a file that
        // cannot be made.
        return VELTA_ERROR_SYSTEM_ERROR;
    }
    m_thread = std::thread([this] { Run(); });
    return VELTA_SUCCESS;
}

void Recorder::Begin(int64_t firstIndex, const TapeStamp& first)
{
    m_firstTimecode.store(first.Packed());
    if (m_video && m_plan.video.startTimecode >= 0 && first.timecode >= 0
        && first.fps == (m_plan.tvSystem == 1 ? 25 : 30)) {
        // The wait for the start time code ran out: the GOPs tell what the
        // file holds, not what was asked for. Set before any picture reaches
        // the encoder thread (the queue's lock orders it).
        m_video->ShiftGopTimecodes(first.timecode - m_plan.video.startTimecode);
    }
    m_begun = true;
    m_firstIndex = firstIndex;
    m_nextNumber = 0;
}

bool Recorder::WantsMore() const { return !m_stopRequested.load() && !m_failed.load() && !m_limitReached.load(); }

void Recorder::Push(CaptureFrame&& frame)
{
    const int64_t number = frame.index - m_firstIndex;
    if (number < m_nextNumber || !WantsMore())
        return;
    std::vector<Item> items;
    // Pictures the source skipped are lost; their sound is silence.
    for (int64_t missing = m_nextNumber; missing < number; ++missing) {
        if (m_plan.frameLimit && missing >= m_plan.frameLimit)
            break;
        Item gap;
        gap.number = missing;
        gap.audio.assign(static_cast<size_t>(m_plan.capture.SamplesForFrame(m_firstIndex + missing)) * 2, 0);
        items.push_back(std::move(gap));
        if (m_plan.hasVideo)
            m_lostSourceGap.fetch_add(1);
    }
    const bool withinLimit = !m_plan.frameLimit || number < m_plan.frameLimit;
    if (withinLimit) {
        Item item;
        item.number = number;
        item.video = std::move(frame.video);
        item.audio = std::move(frame.audio);
        items.push_back(std::move(item));
    }
    bool lost = false;
    {
        std::lock_guard lock(m_mutex);
        for (Item& item : items) {
            if (item.video) {
                if (!m_plan.hasVideo) {
                    item.video.reset();
                } else if (m_queuedPictures >= kMaxQueuedPictures) {
                    item.video.reset();
                    m_lostOverrun.fetch_add(1);
                    lost = true;
                } else {
                    ++m_queuedPictures;
                }
            }
            m_queue.push_back(std::move(item));
        }
    }
    m_wake.notify_one();
    const int64_t accepted = std::min(number + 1, m_plan.frameLimit ? m_plan.frameLimit : number + 1);
    m_nextNumber = number + 1;
    m_framesAccepted.store(accepted);
    if (m_plan.frameLimit && accepted >= m_plan.frameLimit)
        m_limitReached.store(true);
    if ((lost || FramesLost() > 0) && !m_lossReported) {
        m_lossReported = true;
        m_slot.PostError(VELTA_ERROR_EVENT_VIDEO_ENCODER_OVERRUN_STATE);
    }
}

void Recorder::Finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_wake.notify_one();
}

void Recorder::Cancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_wake.notify_all();
}

void Recorder::Join()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

double Recorder::Seconds() const
{
    const AVRational d = m_plan.capture.FrameDuration();
    return double(m_framesAccepted.load()) * d.num / d.den;
}

bool Recorder::Pop(Item& item)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_queue.empty()) {
            item = std::move(m_queue.front());
            m_queue.pop_front();
            if (item.video)
                --m_queuedPictures;
            return true;
        }
        if (m_finished)
            return false;
        // A stop with no picture coming to confirm it (a stalled source)
        // still ends the recording.
        if (m_stopRequested.load() || m_cancelled) {
            const auto now = std::chrono::steady_clock::now();
            if (m_stopSeen == std::chrono::steady_clock::time_point{})
                m_stopSeen = now;
            else if (now - m_stopSeen >= kStopGrace)
                return false;
        }
        m_wake.wait_for(lock, std::chrono::milliseconds(100));
    }
}

AVFrame* Recorder::Scale(AVFrame* picture)
{
    if (picture->width == m_plan.video.width && picture->height == m_plan.video.height)
        return picture;
    m_sws.reset(sws_getCachedContext(m_sws.release(), picture->width, picture->height,
                                     static_cast<AVPixelFormat>(picture->format), m_plan.video.width,
                                     m_plan.video.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!m_sws)
        return nullptr;
    m_scaled = MakeFrame();
    m_scaled->format = AV_PIX_FMT_YUV420P;
    m_scaled->width = m_plan.video.width;
    m_scaled->height = m_plan.video.height;
    if (av_frame_get_buffer(m_scaled.get(), 0) < 0)
        return nullptr;
    sws_scale(m_sws.get(), picture->data, picture->linesize, 0, picture->height, m_scaled->data, m_scaled->linesize);
    return m_scaled.get();
}

bool Recorder::WriteVideoPacket(AVPacket* packet)
{
    // A new GOP: everything before it is complete, so that is a clean end.
    if (packet->flags & AV_PKT_FLAG_KEY) {
        if (!m_files->Flush(true))
            return false;
        m_framesAtCheckpoint = m_framesWritten.load();
        // The first complete GOP is worth more than what the names held.
        if (m_framesAtCheckpoint > 0 && !m_files->Commit())
            return false;
    }
    if (!m_files->WriteVideo(packet))
        return false;
    m_framesWritten.fetch_add(1);
    // Keeps libavformat's buffer small; the disk gets it at the next GOP.
    return m_files->Flush(false);
}

void Recorder::Fail()
{
    if (m_failed.exchange(true))
        return;
    m_failureCode =
        m_files->GetFailure() == OutputFile::Failure::DiskFull ? VELTA_ERROR_DISK_FULL : VELTA_ERROR_SYSTEM_ERROR;
}

void Recorder::Encode(Item& item)
{
    if (m_video && item.video && m_options.slowEncodeMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.slowEncodeMs));
    if (m_video && item.video) {
        AVFrame* picture = Scale(item.video.get());
        if (!picture) {
            Fail();
            return;
        }
        picture->pts = item.number;
        if (!m_video->Encode(picture, [this](AVPacket* p) { return WriteVideoPacket(p); })) {
            Fail();
            return;
        }
    }
    if (m_audio && !item.audio.empty()) {
        const int samples = static_cast<int>(item.audio.size() / 2);
        if (!m_audio->Push(item.audio.data(), samples, [this](AVPacket* p) { return m_files->WriteAudio(p); })) {
            Fail();
            return;
        }
        ++m_itemsEncoded;
        if (!m_video && ++m_itemsSinceCheckpoint >= kAudioCheckpointPictures) {
            m_itemsSinceCheckpoint = 0;
            if (m_files->Flush(true) && m_files->Commit())
                m_itemsAtCheckpoint = m_itemsEncoded;
            else
                Fail();
        }
    }
}

void Recorder::Run()
{
    Item item;
    while (Pop(item)) {
        if (!m_failed.load())
            Encode(item);
        item = Item{};
    }
    if (!m_failed.load()) {
        bool ok = true;
        if (m_video)
            ok = m_video->Encode(nullptr, [this](AVPacket* p) { return WriteVideoPacket(p); });
        if (ok && m_audio)
            ok = m_audio->Drain([this](AVPacket* p) { return m_files->WriteAudio(p); });
        if (!ok)
            Fail();
    }
    m_files->End();
    if (!m_failed.load() && m_files->GetFailure() != OutputFile::Failure::None)
        Fail();
    if (m_failed.load())
        CountWhatTheFilesHold();
    m_files->Close();
    Report();
}

void Recorder::CountWhatTheFilesHold()
{
    if (!m_files->Committed()) {
        // Nothing was kept.
        m_framesWritten.store(0);
        m_framesAccepted.store(0);
        return;
    }
    // The files were cut back to their last complete GOP.
    int64_t pictures = m_video ? m_framesAtCheckpoint : m_itemsAtCheckpoint;
    if (const int rate = m_files->WavSampleRate()) {
        // A WAV file keeps every whole sample it got, which need not end
        // with a picture: it keeps the sound of whole pictures, none beyond
        // the video file's last one.
        const AVRational d = m_plan.capture.FrameDuration();
        // Counted as the source cuts sound into pictures (CaptureFormat).
        auto sampleAt = [&](int64_t index) {
            return av_rescale_rnd(index, int64_t(rate) * d.num, d.den, AV_ROUND_DOWN);
        };
        auto samplesOf = [&](int64_t n) { return sampleAt(m_firstIndex + n) - sampleAt(m_firstIndex); };
        const int64_t held = m_files->WavSamples();
        int64_t whole = av_rescale(held, d.den, int64_t(rate) * d.num);
        while (whole > 0 && samplesOf(whole) > held)
            --whole;
        while (samplesOf(whole + 1) <= held)
            ++whole;
        if (!m_video)
            pictures = whole;
        m_files->CutWav(samplesOf(std::min(pictures, whole)));
    }
    m_framesWritten.store(m_video ? m_framesAtCheckpoint : 0);
    m_framesAccepted.store(pictures);
}

void Recorder::Report()
{
    if (m_options.hangStop) {
        // A board that hangs on stop keeps saying "recording" for a while.
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, kHangTime, [this] { return m_cancelled; });
    }
    m_slot.SetStatus(VELTA_STATUS_IDLE);
    if (m_failed.load())
        m_slot.PostError(m_failureCode);
    m_slot.PostEvent(VELTA_EVENT_END);
}

} // namespace velta
