// Waits for a condition while the GUI thread keeps handling events (overlay
// windows and queued calls need it).
#pragma once

#include <chrono>
#include <functional>

// True once pred holds; false when limit passed first.
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(8));
