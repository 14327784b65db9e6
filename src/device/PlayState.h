// The playback transport's own state and what a stop is followed by. Stored
// in atomics the decoder's callback thread reads, so each is a plain int.
#pragma once

#include <cstdint>

enum class PlayState : int32_t {
    Stopped = 0,
    Paused = 1,
    Playing = 2,
};

// What runs when the decoder reports that it stopped.
enum class AfterStop : int32_t {
    None = 0,
    PlayPendingFile = 2,  // the file dropped while playing
    PlayFromPosition = 3, // a seek while playing: play on from there
    SeekAndPause = 4,     // a seek while paused: show the picture there, paused
};
