// RecordingFiles - the files of one recording and how packets reach them:
// elementary video and MPEG audio through libavformat's raw muxers, PCM as
// a WAV file, or both streams in one MPEG-1 system, MPEG-2 program or Video
// CD stream. Flush(true) is called at every GOP; it leaves each file ending
// in complete data, with a WAV header that already tells its true length.
// The files take their names together, at Commit() (once the first GOP is
// complete) or at a clean end; a recording that fails before that leaves
// nothing and replaces nothing.
#pragma once

#include "enc/OutputFile.h"
#include "enc/RecordingPlan.h"

#include <memory>
#include <vector>

namespace velta {

class RecordingFiles {
public:
    // The codec contexts describe the streams (either may be null).
    RecordingFiles(const RecordingPlan& plan, std::shared_ptr<DiskBudget> budget);
    ~RecordingFiles();

    // Creates the files and writes their headers. False when a file cannot
    // be made.
    bool Open(const AVCodecContext* video, const AVCodecContext* audio);
    // Puts every file under its name; false (with a failure) when one cannot.
    bool Commit();
    bool Committed() const { return m_committed; }

    bool WriteVideo(AVPacket* packet);
    bool WriteAudio(AVPacket* packet);
    // Pushes written data to the files; `complete` marks a clean end (GOP).
    bool Flush(bool complete);
    // Ends the streams and puts the files under their names. After a
    // failure, each file is cut back to its last clean end instead, or
    // dropped when none was ever committed. The files stay open.
    void End();
    // The whole samples of the WAV file (0 without one), and cutting it to
    // fewer of them; after End().
    int64_t WavSamples() const;
    int WavSampleRate() const;
    void CutWav(int64_t samples);
    // End() if not done, then closes the files.
    void Close();

    // The first failure of any file: None, DiskFull or WriteError.
    OutputFile::Failure GetFailure() const;

private:
    struct Muxed;
    struct Wav;
    bool OpenMuxed(std::unique_ptr<Muxed>& out, const std::string& path, const char* format,
                   const AVCodecContext* video, const AVCodecContext* audio);
    bool OpenWav(const std::string& path, const AVCodecContext* audio);
    bool OpenFiles(const AVCodecContext* video, const AVCodecContext* audio);
    bool Write(Muxed& mux, int stream, AVPacket* packet, AVRational timeBase);
    bool Failed() const { return GetFailure() != OutputFile::Failure::None; }

    RecordingPlan m_plan;
    std::shared_ptr<DiskBudget> m_budget;
    std::unique_ptr<Muxed> m_system; // the multiplexed file
    std::unique_ptr<Muxed> m_video;  // elementary video
    std::unique_ptr<Muxed> m_audio;  // elementary MPEG audio
    std::unique_ptr<Wav> m_wav;      // PCM audio file
    AVRational m_videoTimeBase{1, 1};
    AVRational m_audioTimeBase{1, 1};
    bool m_opened = false;
    bool m_committed = false;
    bool m_ended = false;
    bool m_closed = false;
};

} // namespace velta
