// Keeps the screen saver off while the program runs, through the desktop's
// org.freedesktop.ScreenSaver service when there is one; nothing otherwise.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QDBusServiceWatcher;

class CScreenSaverInhibitor {
public:
    CScreenSaverInhibitor();
    ~CScreenSaverInhibitor();
    CScreenSaverInhibitor(const CScreenSaverInhibitor&) = delete;
    CScreenSaverInhibitor& operator=(const CScreenSaverInhibitor&) = delete;

    // True when the screen saver was active (a service answered) and is now held off.
    bool Inhibit();
    void Release();
    bool IsInhibited() const { return m_bInhibited; }

    // The desktop's settings changed: when a screen saver has become active
    // that this program does not hold off (its service started, or was
    // restarted and forgot the hold), hold it off again. True when it did.
    bool Reassert();
    // Calls Reassert whenever the screen saver service appears or changes
    // hands, for as long as this object lives. UI thread.
    void KeepOff();

private:
    uint32_t m_nCookie = 0;
    bool m_bInhibited = false;
    QString m_strOwner; // the service's owner that holds the cookie
    std::unique_ptr<QDBusServiceWatcher> m_pWatcher;
};
