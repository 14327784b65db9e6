// DeviceSource - a Video4Linux2 capture device with an ALSA device for sound
// ("v4l2:/dev/video0", optionally ",alsa=hw:1,0"; the sound device defaults
// to "default"). The device's own clock paces the pictures; sound is read on
// a thread of its own and cut to the pictures, silence filling any gap.
#pragma once

#include "enc/MediaInput.h"
#include "enc/Source.h"

#include <mutex>
#include <thread>

namespace velta {

class DeviceSource : public Source {
public:
    DeviceSource(std::string videoDevice, std::string soundDevice);
    ~DeviceSource() override;
    bool Open(const CaptureFormat& format) override;
    bool Next(CaptureFrame& frame, int64_t& timecodeOrigin, const std::atomic<bool>& stop) override;
    std::string Describe() const override { return "v4l2:" + m_videoDevice + ",alsa=" + m_soundDevice; }

    // Parses "v4l2:DEVICE[,alsa=SOUND]"; false when it is not one.
    static bool ParseBinding(const std::string& binding, std::string& video, std::string& sound);

private:
    void SoundLoop();

    std::string m_videoDevice;
    std::string m_soundDevice;
    CaptureFormat m_format;
    MediaInput m_video;
    MediaInput m_sound;
    bool m_hasSound = false;
    std::mutex m_soundMutex; // guards the sound FIFO between the two threads
    AudioFifoPtr m_soundFifo;
    std::atomic<bool> m_stopSound{false};
    std::thread m_soundThread;
    double m_firstSeconds = -1;
    int64_t m_lastIndex = -1;
};

} // namespace velta
