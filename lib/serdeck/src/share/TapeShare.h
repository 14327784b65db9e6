// TapeShare - how the tape of a deck reaches the board: the deck that owns a
// tape model publishes its motion into a small shared-memory file, the board
// maps it read-only and works out for itself which frame is under the head at
// any moment. Motion is continuous between changes (positions are anchored in
// steady_clock time, which is CLOCK_MONOTONIC and so shared by every process
// of the machine), so the publisher writes only when the motion changes.
//
// One file, one tape: the last publisher wins; a publisher that ends marks
// the tape as gone, unless another has published since. A publisher that
// dies without ending is noticed by its process id.
//
// The file: $VELTA_TAPE when set, else $XDG_RUNTIME_DIR/pelmora-tape, else
// /tmp/pelmora-tape-<uid>. Layout and protocol: lib/serdeck/README.md.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace serdeck::tapeshare {

// The environment variable that names the file for both sides.
inline constexpr const char* kPathVariable = "VELTA_TAPE";

// Mode values (as the deck's tape model numbers them).
enum class Mode : int32_t { Stop, Play, Still, FastForward, Rewind, Shuttle, Cue };

struct TapeMotion {
    bool bPresent = false; // a tape is in a deck that publishes
    Mode mode = Mode::Stop;
    int32_t nFps = 30;          // time code rate: 30 (played at 30000/1001 a second) or 25
    int64_t nStartTimecode = 0; // time code of the tape's first frame, frames at nFps
    int64_t nLengthFrames = 0;
    int64_t nAnchorNs = 0;     // steady_clock time of the anchor, nanoseconds
    double dAnchorFrame = 0.0; // tape position then, frames from the tape's start
    double dSpeed = 0.0;       // signed multiple of play speed from the anchor on
    double dLowFrame = 0.0;    // the motion holds at these limits (an end of
    double dHighFrame = 0.0;   // the tape, the frame a cue-up winds to)

    bool operator==(const TapeMotion&) const = default;

    // Frames a second at play speed.
    double PlayRate() const { return nFps == 25 ? 25.0 : 30000.0 / 1001.0; }
    // The whole frame under the head at picture n of a source whose picture
    // 0 is due at nOriginNs and whose pictures last nPeriodNum/nPeriodDen
    // seconds. Exact for a source at the tape's own rate: in play, pictures
    // n and n+1 hold consecutive frames whatever the phase.
    int64_t FrameOfPicture(int64_t nOriginNs, int64_t n, int64_t nPeriodNum, int64_t nPeriodDen) const;
    // The frame under the head at a steady_clock time.
    int64_t FrameAt(int64_t nNs) const { return FrameOfPicture(nNs, 0, 1, 1); }
    // The time code of a tape frame, in frames at nFps, wrapping at 24 hours.
    int64_t TimecodeOfFrame(int64_t nFrame) const;
};

// The file both sides use.
std::string DefaultPath();

// The writing side, one per tape model. Opens the file at the first Publish;
// a file that cannot be made leaves the publisher quiet (the deck works on).
class CTapePublisher {
public:
    explicit CTapePublisher(std::string strPath = DefaultPath());
    ~CTapePublisher(); // marks the tape as gone when still the last publisher
    CTapePublisher(const CTapePublisher&) = delete;
    CTapePublisher& operator=(const CTapePublisher&) = delete;

    // Writes the motion when it differs from what this publisher wrote last.
    void Publish(const TapeMotion& motion);

private:
    bool Map();
    void Write(const TapeMotion& motion);

    std::string m_strPath;
    int m_fd = -1;
    void* m_pMap = nullptr;
    uint64_t m_nToken = 0; // who wrote: process id and a serial
    bool m_bFailed = false;
    bool m_bWritten = false;
    TapeMotion m_last;
};

// The reading side. Cheap to call for every picture.
class CTapeReader {
public:
    explicit CTapeReader(std::string strPath = DefaultPath());
    ~CTapeReader();
    CTapeReader(const CTapeReader&) = delete;
    CTapeReader& operator=(const CTapeReader&) = delete;

    // The motion now published; bPresent false when nothing is published,
    // the tape is gone or its publisher has died.
    TapeMotion Read();

private:
    bool Map();

    std::string m_strPath;
    int m_fd = -1;
    const void* m_pMap = nullptr;
};

} // namespace serdeck::tapeshare
