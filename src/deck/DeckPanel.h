// The deck panel: a strip of deck controls under the main strip in capture
// mode. Nine transport buttons, an Option button that opens the
// communication set-up, and the deck's time code, which a poller thread keeps
// up to date while the deck is connected.
//
// Threads: everything here belongs to the UI thread except the poller. The
// poller reads the deck's time code through the binding, draws it into the
// main window's back buffer under the buffer's lock and raises a flag; a
// timer of the UI thread repaints the display when it finds the flag set.
// The poller never touches a widget, nor posts anything to the UI thread.
#pragma once

#include "deck/DeckControl.h"
#include "skin/PanelWnd.h"
#include "skin/SkinButton.h"
#include "skin/SkinToolTip.h"

#include <QRect>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <stop_token>
#include <thread>

class CDeckPanel : public CPanelWnd {
    Q_OBJECT
public:
    // Panel size and the time code display, in panel coordinates.
    static constexpr int kWidth = 744;
    static constexpr int kHeight = 40;
    static constexpr QRect kTimecodeRect{611, 15, 92, 17};
    // How often the poller refreshes the time code: while a recording runs
    // the deck is left alone but once a second.
    static constexpr int kPollMilliseconds = 10;
    static constexpr int kRecordingPollMilliseconds = 1000;

    // pParent: the main window. The panel is made hidden and disconnected.
    // The deck binding is the process's one unless a test hands in another.
    explicit CDeckPanel(QWidget* pParent = nullptr, CDeckControl& deck = g_DeckControl);
    // Stops the poller first.
    ~CDeckPanel() override;

    // Opens the deck connection, starts the poller when it opened, enables
    // the transport buttons the deck accepts and shows the panel. Returns the
    // result of Open (0: not connected; the panel shows anyway).
    int32_t Show();
    // Hides the panel, stops the poller, closes the connection and disables
    // the nine transport buttons.
    void Hide();
    // The enable rule: with bOn each transport button is enabled when the
    // deck accepts its command now; without, all nine are disabled. The
    // Option button is left as it is.
    void EnableDeckButtons(bool bOn);

    // A command offered by the main window's routing: the deck's ten
    // commands (1127 to 1136) are carried out and answered true, whether or
    // not the panel is shown; any other id is left to the next in line.
    bool OnCommand(int nId);
    // Option: the Setup communication dialog; after OK the connection is
    // made again with the chosen deck type and port.
    void OnOption();

    void DrawPanel(QPainter& dc) override;
    void DrawControl(int nId, int nState, QPainter& dc) override;

    // The time code the display shows (refreshed before every drawing; a
    // failed read keeps the last one). Without a connection the display
    // reads "NO DECK" instead.
    DeckTimecode ShownTimecode() const;
    // The display's tool tip: the connected deck's model family and device,
    // or why there is none.
    QString DisplayTip() const;
    bool IsPollerRunning() const { return m_poller.joinable(); }
    CSkinButton* Button(int nId);
    QString ToolTipText(int nId) const;

    // The source cell of bitmap 174 for each of the eleven display cells:
    // hh:mm:ss:ff, the separators as their own glyph.
    static std::array<int, 11> TimecodeGlyphs(const DeckTimecode& tc);

private:
    struct ButtonDef;
    static const std::array<ButtonDef, 10> kButtons;
    static const ButtonDef* FindButton(int nId);

    // Starts the poller unless one runs; stops it and waits for its end.
    void StartPoller();
    void StopPoller();
    // The poller thread: every 10 ms (every second while recording) the
    // deck's time code into the back buffer while connected and shown.
    void StatusPoller(std::stop_token stop, ISkinHost* pHost);
    // Refreshes the shown time code from the deck, then draws it at base
    // nBase (the panel's top in the back buffer). The caller holds the back
    // buffer's lock.
    void DrawTimecode(QPainter& dc, int nBase);
    // Draws the time code into the window's back buffer; false while the
    // layout has no room for the panel yet. Any thread.
    bool DrawIntoBackBuffer(ISkinHost& host);
    // The panel's top in the main window: the lower strip's offset + 130.
    int BaseInMainWindow() const;
    // Draws the display anew into the back buffer and onto the window, and
    // retells its tool tip: after the connection was made or dropped.
    void RefreshDisplay();
    // Re-applies the enable rule when the poller saw the deck's answers to
    // CanCommand change (REMOTE/LOCAL, a tape, a cue-up, a deck falling
    // silent); called by the repaint timer.
    void FollowDeck();
    // Transport command of a button; nothing for Option.
    void RunTransport(int nId);

    CDeckControl& m_deck;
    std::array<CSkinButton, 10> m_buttons;
    CSkinToolTip m_toolTip;

    // The shown time code, packed: written by whichever thread draws it.
    std::atomic<int32_t> m_nShownTimecode{0};
    // Where the poller draws: the panel's top in the back buffer, kept by the
    // UI thread whenever it draws the panel. Read under the buffer's lock.
    std::atomic<int32_t> m_nBase{0};
    // Set by Show, cleared by Hide; the poller draws only while it is set.
    std::atomic<int32_t> m_bShown{0};
    // The poller drew a new time code that the panel's window does not show
    // yet; the repaint timer (UI thread) takes it.
    std::atomic<int32_t> m_bRepaintDue{0};
    // The deck's CanCommand answers as the poller last saw them, and whether
    // they changed since the buttons were last set (poller writes, timer
    // takes).
    std::atomic<uint32_t> m_nCommandMask{0};
    std::atomic<int32_t> m_bButtonsDue{0};
    QTimer m_repaintTimer;
    // Started, stopped and joined by the UI thread only; its stop token ends
    // the poller's wait at once.
    std::jthread m_poller;
};
