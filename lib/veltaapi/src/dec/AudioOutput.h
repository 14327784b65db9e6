// Sound of the player through Qt Multimedia (the sound module, SoundSink.h): a
// sink fed from a queue the player fills, with the decoder's levels and mute applied. It is also the
// playback clock: Clock() is the media time of the sample being heard.
//
// It lives on the player thread and is fed from there (Feed), between
// pictures: a thread of its own would wake the machine some fifty times a
// second for the sink's timer alone, which costs more than the sound.
#pragma once

#include "VeltaApi.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velta::dec {

class AudioOutput {
public:
    // nullptr when sound cannot be played: no application object, no output
    // device (no sound server) or no usable format. Rate and channels are what
    // the source has; the device may ask for others (Rate(), Channels()).
    static std::unique_ptr<AudioOutput> Create(int nRate, int nChannels);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    int Rate() const;
    int Channels() const;

    // All calls on the thread that created it. Samples are interleaved
    // 16-bit at Rate()/Channels(), dPts the media time of the first one; gaps
    // and overlaps are taken as they come (MPEG audio frames follow each other).
    void Queue(const std::vector<int16_t>& samples, double dPts);
    double QueuedSeconds() const;
    // Starts the device with what is queued; the clock starts at dPts.
    void Start(double dPts);
    // Hands the device what it has room for; to be called at least every
    // 100 ms while playing (more often costs nothing).
    void Feed();
    void Pause();
    void Resume();
    // Drops everything queued and stops the device; the clock holds dPts.
    void Reset(double dPts);
    // No more samples will come; Drained() once the last one was heard.
    void SetEndOfStream();
    bool Drained() const;
    double Clock() const;

    void SetLevels(const DecAudioParameter& levels);

private:
    struct State;
    AudioOutput();
    std::unique_ptr<State> m_state;
};

} // namespace velta::dec
