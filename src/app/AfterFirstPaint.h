// Start-up work the user does not see (holding the screen saver off, asking
// the sound server for its outputs) waits until the main window's first
// paint has reached the screen, so that the window appears sooner.
#pragma once

#include <functional>

class QWidget;

// Runs the work once on the UI thread: on the event loop's turn after the
// window's first paint, or after a second when no paint comes (a window
// that is covered or never shown). Nothing runs once the window is gone.
void RunAfterFirstPaint(QWidget* pWindow, std::function<void()> work);
