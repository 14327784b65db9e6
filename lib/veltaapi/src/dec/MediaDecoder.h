// Demuxing and decoding of one MPEG file with libavformat/libavcodec: video
// frames in display order, sound as interleaved 16-bit samples in the format
// the sound output asked for, both stamped with media time (seconds from the
// file's first time stamp). No Qt, no threads: the player drives it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern "C" {
struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
}

namespace velta::dec {

struct FrameDeleter {
    void operator()(AVFrame* p) const;
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

struct VideoPicture {
    FramePtr frame;
    double dPts = 0; // media seconds
};

struct AudioChunk {
    std::vector<int16_t> samples; // interleaved
    double dPts = 0;              // media seconds of the first sample
};

class MediaDecoder {
public:
    MediaDecoder();
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // nStreamType (VeltaStreamType) picks the demuxer, so that nothing is
    // guessed twice. VELTA_SUCCESS, VELTA_ERROR_SYSTEM_ERROR (cannot open) or
    // VELTA_ERROR_INVALID_FORMAT (no MPEG video or audio stream inside).
    int Open(const std::string& strPath, int nStreamType);
    void Close();

    bool HasVideo() const { return m_pVideo != nullptr; }
    bool HasAudio() const { return m_pAudio != nullptr; }
    int SourceSampleRate() const;
    int SourceChannels() const;
    double FrameDuration() const { return m_dFrameDuration; }

    // Sound comes out at this rate and channel count (1 or 2); false when
    // the resampler cannot be made. Without a call (or after DisableAudio)
    // the audio stream is read but not decoded.
    bool EnableAudio(int nRate, int nChannels);
    void DisableAudio();
    int OutputRate() const { return m_nOutRate; }
    int OutputChannels() const { return m_nOutChannels; }

    enum class Output { Video, Audio, End };
    // Next decoded output; End once the file is exhausted and the decoders
    // drained. Pictures and sound before a seek target are not returned.
    Output Next(VideoPicture& picture, AudioChunk& chunk);

    // Positions at dSeconds: reading restarts at the I picture at or before
    // it, and what lies before it is decoded but not returned.
    bool Seek(double dSeconds);

    // Latest media time of anything read so far, end of its duration included.
    double MediaEnd() const { return m_dMediaEnd; }

private:
    bool ReadPacket();
    void DrainVideo();
    void EmitPicture(FramePtr frame, double dPts);
    void StampWaitingPictures();
    void DrainAudio();
    void Flush();
    double ToSeconds(int64_t nTs, int nStream) const;

    AVFormatContext* m_pFormat = nullptr;
    AVCodecContext* m_pVideo = nullptr;
    AVCodecContext* m_pAudio = nullptr;
    SwrContext* m_pResampler = nullptr;
    AVPacket* m_pPacket = nullptr;
    AVFrame* m_pFrame = nullptr;
    int m_nVideoStream = -1;
    int m_nAudioStream = -1;
    int64_t m_nOrigin = 0; // AV_TIME_BASE units
    double m_dFrameDuration = 1.0 / 25;
    int m_nOutRate = 0;
    int m_nOutChannels = 0;
    bool m_bAudioEnabled = false;
    bool m_bEof = false;
    bool m_bDrained = false;
    double m_dDropBefore = -1; // seek target while pictures before it are skipped
    double m_dNextAudioPts = 0;
    double m_dLastVideoPts = -1;
    double m_dMediaEnd = 0;
    std::deque<VideoPicture> m_pictures;
    std::deque<FramePtr> m_unstamped; // decoded, time not yet known
    bool m_bStampsKnown = false;      // m_dLastVideoPts is a picture's real time
    std::optional<double> m_firstPictureAfterSeek;
    bool m_bFirstPictureGuessed = false; // its time was guessed, not stamped
    std::deque<AudioChunk> m_chunks;
};

} // namespace velta::dec
