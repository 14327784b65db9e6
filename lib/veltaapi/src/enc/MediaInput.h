// MediaInput - reads a file or a capture device with libavformat and turns
// what it decodes into the capture format: pictures scaled to the full TV
// size in YUV 4:2:0, sound resampled to 16-bit stereo at the sampling rate.
#pragma once

#include "enc/CaptureFormat.h"

#include <deque>
#include <map>
#include <string>

namespace velta {

class MediaInput {
public:
    struct Picture {
        double seconds = 0; // presentation time from the input's start
        FramePtr frame;
    };

    enum class Want { No, Optional, Required };

    // inputFormat: e.g. "video4linux2", "alsa"; empty to probe a file. False
    // when the input cannot be read or lacks a required stream.
    bool Open(const std::string& url, const std::string& inputFormat, const std::map<std::string, std::string>& options,
              const CaptureFormat& format, Want video, Want audio);
    bool HasVideo() const { return m_videoIndex >= 0; }
    bool HasAudio() const { return m_audioIndex >= 0; }

    // Reads and decodes one packet. False at the end of the input or on a
    // read error (then Ended() tells which).
    bool ReadOne();
    bool Ended() const { return m_ended; }
    // Back to the start for looping; false when the input cannot seek.
    bool Rewind();

    // Decoded pictures, oldest first.
    std::deque<Picture>& Pictures() { return m_pictures; }
    // Decoded sound (interleaved stereo samples).
    AVAudioFifo* Sound() { return m_fifo.get(); }
    // Time just past the last picture decoded, in seconds from the start.
    double VideoEnd() const { return m_videoEnd; }

private:
    void DecodeVideo(AVPacket* packet);
    void DecodeAudio(AVPacket* packet);
    void TakeVideoFrame(AVFrame* decoded);
    void TakeAudioFrame(AVFrame* decoded);
    double Seconds(int64_t pts, AVRational timeBase) const;

    CaptureFormat m_format;
    InputPtr m_input;
    CodecPtr m_video;
    CodecPtr m_audio;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    SwsPtr m_sws;
    SwrPtr m_swr;
    AudioFifoPtr m_fifo;
    FramePtr m_decoded;
    PacketPtr m_packet;
    std::deque<Picture> m_pictures;
    double m_videoEnd = 0;
    double m_lastPictureDuration = 0;
    bool m_ended = false;
};

} // namespace velta
