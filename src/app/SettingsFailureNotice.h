// Tells the user, once a run, that the settings file cannot be written, so
// that changes are not lost without a word. Installed by the application
// object as the settings store's failure handler for its lifetime.
#pragma once

#include <QString>

#include <atomic>

class CSettingsFailureNotice {
public:
    CSettingsFailureNotice();
    ~CSettingsFailureNotice();
    CSettingsFailureNotice(const CSettingsFailureNotice&) = delete;
    CSettingsFailureNotice& operator=(const CSettingsFailureNotice&) = delete;

    // Whether the message has been shown (or queued) in this run.
    bool Told() const { return m_bTold.load(); }

private:
    void OnFailure(const QString& strFile);

    std::atomic<bool> m_bTold{false};
};
