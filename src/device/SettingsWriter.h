// Every write of the user's settings store goes through here. A write that
// fails is tried again (the lock may be held by other writers past its
// timeout, a rename may race with another process), and one that still fails
// is handed to the failure handler instead of being dropped: the program
// tells the user (see CSettingsFailureNotice) and goes on with the values it
// holds in memory.
#pragma once

#include <QString>

#include <functional>

// Attempts of one write, the first included.
inline constexpr int kSettingsWriteAttempts = 3;

// Runs write (a regfile write returning 0 or an errno) until it succeeds or
// has been tried kSettingsWriteAttempts times (once while the file's last
// write failed for good); returns its last result. A write refused as
// malformed (EINVAL) is neither repeated nor reported. Any thread.
int WriteSettingsRetried(const QString& strFile, const std::function<int()>& write);

// Called with the file and the errno of every write that failed for good, on
// the thread that wrote. Process-wide; an empty handler only drops the
// report.
using SettingsFailureHandler = std::function<void(const QString& strFile, int nError)>;
void SetSettingsFailureHandler(SettingsFailureHandler handler);
