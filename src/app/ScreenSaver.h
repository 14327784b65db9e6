// Keeps the screen saver off while the program runs, through the desktop's
// org.freedesktop.ScreenSaver service when there is one; nothing otherwise.
#pragma once

#include <cstdint>

class CScreenSaverInhibitor {
public:
    CScreenSaverInhibitor() = default;
    ~CScreenSaverInhibitor() { Release(); }
    CScreenSaverInhibitor(const CScreenSaverInhibitor&) = delete;
    CScreenSaverInhibitor& operator=(const CScreenSaverInhibitor&) = delete;

    // True when the screen saver was active (a service answered) and is now held off.
    bool Inhibit();
    void Release();
    bool IsInhibited() const { return m_bInhibited; }

private:
    uint32_t m_nCookie = 0;
    bool m_bInhibited = false;
};
