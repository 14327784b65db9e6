// Library session numbers (1..8): the first argument of every ENC_ / DEC_
// call. The device probe and the device initialisation move them; callbacks
// and the watch thread read them, hence atomic.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> g_nEncoderSession;
extern std::atomic<int32_t> g_nDecoderSession;

// The session number after n, going from 8 back to 1.
inline int32_t NextSession(int32_t n) { return n >= 8 ? 1 : n + 1; }
