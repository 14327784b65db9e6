/*
 * Captures live pictures from a video4linux2 device and sound from an ALSA device, as named by a
 * "v4l2:" binding. Open opens the video with the TV standard and picture rate, retrying without
 * the standard, then opens sound and, if that works, starts a thread that moves decoded sound into
 * a shared FIFO under m_soundMutex. Next numbers each picture by its device timestamp relative to
 * the first one, drops repeated numbers, and takes exactly that picture's share of samples from
 * the FIFO, with silence filling any shortfall. The destructor stops and joins the sound thread.
 */
#include "enc/DeviceSource.h"

#include <cmath>

namespace velta {

namespace {
// Sound kept waiting for pictures beyond this is dropped (the clocks drift).
constexpr double kMaxSoundBacklog = 0.5;
} // namespace

DeviceSource::DeviceSource(std::string videoDevice, std::string soundDevice)
    : m_videoDevice(std::move(videoDevice)), m_soundDevice(std::move(soundDevice))
{}

DeviceSource::~DeviceSource()
{
    m_stopSound.store(true);
    if (m_soundThread.joinable())
        m_soundThread.join();
}

// Example: "v4l2:/dev/video0,alsa=hw:1" gives video "/dev/video0" and sound "hw:1". Without
// ",alsa=", sound is "default".
bool DeviceSource::ParseBinding(const std::string& binding, std::string& video, std::string& sound)
{
    if (binding.rfind("v4l2:", 0) != 0)
        return false;
    std::string rest = binding.substr(5);
    sound = "default";
    const auto comma = rest.find(",alsa=");
    if (comma != std::string::npos) {
        sound = rest.substr(comma + 6);
        rest = rest.substr(0, comma);
    }
    video = rest;
    // An empty device name on either side rejects the binding, as in "v4l2:,alsa=x".
    return !video.empty() && !sound.empty();
}

bool DeviceSource::Open(const CaptureFormat& format)
{
    m_format = format;
    const AVRational rate = format.FrameRate();
    std::map<std::string, std::string> videoOptions = {
        {"standard", format.tvSystem == 1 ? "PAL" : "NTSC"},
        {"framerate", std::to_string(rate.num) + "/" + std::to_string(rate.den)},
    };
    if (!m_video.Open(m_videoDevice, "video4linux2", videoOptions, format, MediaInput::Want::Required,
                      MediaInput::Want::No)) {
        // Not every device knows analogue standards; try without.
        m_video = MediaInput();
        videoOptions.erase("standard");
        if (!m_video.Open(m_videoDevice, "video4linux2", videoOptions, format, MediaInput::Want::Required,
                          MediaInput::Want::No))
            return false;
    }
    // The FIFO starts at one second of stereo and grows on write.
    m_soundFifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, 2, format.sampleRate));
    const std::map<std::string, std::string> soundOptions = {{"sample_rate", std::to_string(format.sampleRate)},
                                                             {"channels", "2"}};
    // A device without sound still gives pictures, with silence.
    m_hasSound =
        m_sound.Open(m_soundDevice, "alsa", soundOptions, format, MediaInput::Want::No, MediaInput::Want::Required);
    if (m_hasSound)
        m_soundThread = std::thread([this] { SoundLoop(); });
    return true;
}

void DeviceSource::SoundLoop()
{
    std::vector<int16_t> buffer;
    while (!m_stopSound.load()) {
        // The loop ends only when the sound input has ended; a failed read otherwise just tries
        // again.
        if (!m_sound.ReadOne() && m_sound.Ended())
            return;
        AVAudioFifo* decoded = m_sound.Sound();
        const int n = av_audio_fifo_size(decoded);
        if (n <= 0)
            continue;
        buffer.resize(static_cast<size_t>(n) * 2);
        void* planes[1] = {buffer.data()};
        av_audio_fifo_read(decoded, planes, n);
        // The lock covers only the write, since Next reads and drains under the same mutex.
        std::lock_guard lock(m_soundMutex);
        av_audio_fifo_write(m_soundFifo.get(), planes, n);
    }
}

// The time code origin is ignored, since a device carries no tape time code.
bool DeviceSource::Next(CaptureFrame& frame, int64_t&, const std::atomic<bool>& stop)
{
    const AVRational d = m_format.FrameDuration();
    for (;;) {
        if (stop.load())
            return false;
        auto& pictures = m_video.Pictures();
        if (pictures.empty()) {
            if (!m_video.ReadOne() && m_video.Ended())
                return false; // the device went away
            continue;
        }
        MediaInput::Picture picture = std::move(pictures.front());
        pictures.pop_front();
        if (m_firstSeconds < 0)
            m_firstSeconds = picture.seconds;
        // The picture's number by the device's clock; a device running fast
        // gives two pictures one number, and the second is dropped.
        const int64_t index = std::llround((picture.seconds - m_firstSeconds) * d.den / d.num);
        if (index <= m_lastIndex)
            continue;
        m_lastIndex = index;
        frame.index = index;
        frame.video = std::move(picture.frame);
        break;
    }
    const int need = m_format.SamplesForFrame(frame.index);
    // The samples are zeroed first, so a short FIFO read leaves silence at the end of the
    // picture's sound.
    frame.audio.assign(static_cast<size_t>(need) * 2, 0);
    if (m_hasSound) {
        std::lock_guard lock(m_soundMutex);
        void* planes[1] = {frame.audio.data()};
        av_audio_fifo_read(m_soundFifo.get(), planes, need);
        const int backlog = av_audio_fifo_size(m_soundFifo.get());
        // Example at 48 kHz: a backlog of 30000 exceeds 24000, so the oldest 28080 samples are
        // dropped, keeping 1920.
        if (backlog > kMaxSoundBacklog * m_format.sampleRate)
            av_audio_fifo_drain(m_soundFifo.get(), backlog - need);
    }
    return true;
}

} // namespace velta
