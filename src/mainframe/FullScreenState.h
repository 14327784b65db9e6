// Whether the picture fills a monitor, owned by the main window, with what an
// integrated full screen needs to undo itself: the main window's place before
// it, and a count of entries and exits so that a growth deferred to the event
// loop knows whether it is still wanted.
//
// Threads: the flag is an atomic (the watch thread reads it as a recording
// ends); the rest is UI thread only.
#pragma once

#include <QRect>

#include <atomic>

class CFullScreenState {
public:
    bool IsOn() const { return m_bFullScreen.load(); }
    // The flag flipped; the new value.
    bool Toggle()
    {
        const bool bOn = !m_bFullScreen.load();
        m_bFullScreen = bOn;
        return bOn;
    }
    // The video window went: nothing fills the monitor any more.
    void End() { m_bFullScreen = false; }

    // An integrated full screen begins with the main window at rcMain; the
    // token of this entry, for its deferred growth.
    unsigned BeginIntegrated(const QRect& rcMain)
    {
        m_rcMainBeforeFullScreen = rcMain;
        return ++m_nFullScreenEntry;
    }
    // The deferred growth of entry nEntry is still wanted.
    bool IsCurrentEntry(unsigned nEntry) const { return nEntry == m_nFullScreenEntry && IsOn(); }
    // An integrated full screen ends; where the main window goes back to.
    QRect EndIntegrated()
    {
        ++m_nFullScreenEntry;
        return m_rcMainBeforeFullScreen;
    }

private:
    // Tests read and set the flag through the window's peer.
    friend class CMainFramePeer;

    std::atomic<bool> m_bFullScreen{false};
    QRect m_rcMainBeforeFullScreen;
    unsigned m_nFullScreenEntry = 0;
};
