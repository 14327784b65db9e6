/*
 * Waits for a condition while keeping the Qt event loop running, polling roughly every 5 ms, until
 * the condition holds or the limit passes.
 */
#include "PumpUntil.h"

#include <QApplication>

#include <thread>

bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The predicate is checked before the clock, so a condition already true returns true even
    // with a zero limit.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
