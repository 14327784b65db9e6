// The headless batch: runs a batch list without the dialog and without any
// window, on the board and the deck the settings name (or the deck the
// command line names). One line per clip on standard output as it finishes,
// then a summary; the messages the dialog would show go to standard error
// with their own texts. SIGINT and SIGTERM stop the running clip cleanly and
// end the batch.
//
// Needs a QApplication (the offscreen platform will do) and the settings
// profile configured; runs the event loop itself.
#pragma once

#include "app/BatchCommandLine.h"

#include <functional>

// Exit statuses.
enum HeadlessBatchStatus : int {
    kBatchAllWhole = 0, // every row of the list was recorded whole
    kBatchNotWhole = 1, // a clip is missing or not whole, or the batch was stopped or ended early
    kBatchBadList = 2,  // usage error, or a list that cannot be read or holds no clips
    kBatchNoBoard = 3,  // the encoder cannot be used
};

// findEncoder: the start-up's device probe (moves g_nEncoderSession to a
// usable session; false without one).
int RunHeadlessBatch(const HeadlessBatchOptions& options, const std::function<bool()>& findEncoder);
