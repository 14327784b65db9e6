// Runs widget work on the GUI thread, whatever thread called the library.
#pragma once

#include <functional>

namespace velta {

// Runs fn on the GUI thread and returns its result: directly when called
// there, else through a blocking queued call. VELTA_ERROR_SYSTEM_ERROR when
// the process has no QApplication (widgets need one).
int RunOnGuiThread(const std::function<int()>& fn);

} // namespace velta
