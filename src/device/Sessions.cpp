#include "device/Sessions.h"

std::atomic<int32_t> g_nEncoderSession{1};
std::atomic<int32_t> g_nDecoderSession{2};
