// FileSource - a media file played in real time and looped, as if a player
// were connected to the input. Pictures are taken by time (a 24 fps file
// repeats pictures at the NTSC rate), sound follows the same clock.
#pragma once

#include "enc/FrameClock.h"
#include "enc/MediaInput.h"
#include "enc/Source.h"

namespace velta {

class FileSource : public Source {
public:
    explicit FileSource(std::string path) : m_path(std::move(path)) {}
    bool Open(const CaptureFormat& format) override;
    bool Next(CaptureFrame& frame, int64_t& timecodeOrigin, const std::atomic<bool>& stop) override;
    std::string Describe() const override { return "file:" + m_path; }

private:
    bool DecodeUntil(double seconds);
    bool Loop();

    std::string m_path;
    CaptureFormat m_format;
    FrameClock m_clock;
    MediaInput m_input;
    FramePtr m_current;      // the picture on screen now
    double m_loopOffset = 0; // where the current pass of the file began
    int64_t m_firstIndex = -1;
    int m_emptyLoops = 0;
};

} // namespace velta
