// Refuses system suspend while it is held: a "block" lock on sleep from
// org.freedesktop.login1 over the system bus. Without logind (or without a
// system bus) nothing is held and Acquire answers false.
#pragma once

#include <QDBusUnixFileDescriptor>

class CSuspendInhibitor {
public:
    CSuspendInhibitor() = default;
    ~CSuspendInhibitor() { Release(); }
    CSuspendInhibitor(const CSuspendInhibitor&) = delete;
    CSuspendInhibitor& operator=(const CSuspendInhibitor&) = delete;

    // True when the lock is held now.
    bool Acquire();
    void Release();
    bool IsHeld() const { return m_lock.isValid(); }

private:
    // The lock lasts as long as this descriptor stays open.
    QDBusUnixFileDescriptor m_lock;
    // No logind answered once: not asked again.
    bool m_bUnavailable = false;
};
