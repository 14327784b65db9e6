// Time stamps of the start-up steps, for finding where the time goes between
// exec and the main window's first paint. Silent unless the environment
// variable OSTREL_STARTUP_TRACE is set to something other than "" or "0";
// then each step prints one line to stderr:
//
//   ostrel startup: <ms since exec> ms clock <CLOCK_MONOTONIC ms> <step>
//
// The time since exec comes from the process's start time in /proc (10 ms
// steps); the monotonic clock is exact and shared by every process, so a
// parent that noted the clock before exec can measure exactly
// (bench/bench_startup does).
#pragma once

class QWidget;

namespace StartupTrace {

bool Enabled();
// Prints the step's line when tracing; costs one branch otherwise.
void Mark(const char* pszStep);
// Marks "first paint" when the window's first paint has reached the window
// system (the event loop's turn after the paint event), once.
void MarkFirstPaint(QWidget* pWindow);

} // namespace StartupTrace
