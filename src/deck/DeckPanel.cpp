#include "deck/DeckPanel.h"

#include "deck/CommSetupDlg.h"
#include "mainframe/WaitCursor.h"
#include "res/HelpTopics.h"
#include "res/ResourceIds.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinHost.h"

#include <QImage>
#include <QPainter>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

struct CDeckPanel::ButtonDef {
    int nId;
    QRect rect;
    int nBitmapId;
    // The command asked about for enabling; none for Option.
    std::optional<DeckCommand> command;
};

const std::array<CDeckPanel::ButtonDef, 10> CDeckPanel::kButtons = {{
    {ID_DECK_STOP, QRect(104, 8, 41, 25), IDB_STOP_BUTTON, DeckCommand::Stop},
    {ID_DECK_PLAY, QRect(149, 8, 41, 25), IDB_PLAY_BUTTON, DeckCommand::Play},
    {ID_DECK_PAUSE, QRect(194, 8, 41, 25), IDB_PAUSE_BUTTON, DeckCommand::Pause},
    {ID_DECK_REWIND, QRect(239, 8, 41, 25), IDB_DECK_REWIND, DeckCommand::Rewind},
    {ID_DECK_REVERSE, QRect(284, 8, 41, 25), IDB_DECK_REVERSE, DeckCommand::Reverse},
    {ID_DECK_BACKWARD_FRAME, QRect(329, 8, 41, 25), IDB_DECK_BACKWARD_FRAME, DeckCommand::BackwardFrame},
    {ID_DECK_FORWARD_FRAME, QRect(374, 8, 41, 25), IDB_DECK_FORWARD_FRAME, DeckCommand::ForwardFrame},
    {ID_DECK_FORWARD, QRect(419, 8, 41, 25), IDB_DECK_FORWARD, DeckCommand::Forward},
    {ID_DECK_FAST_FORWARD, QRect(464, 8, 41, 25), IDB_DECK_FAST_FORWARD, DeckCommand::FastForward},
    {ID_DECK_OPTION, QRect(517, 7, 49, 26), IDB_OPTIONS_BUTTON, std::nullopt},
}};

namespace {

// The strip's own rows, and the display frame borrowed from the capture
// panel's display in the same bitmap.
constexpr int kStripRows = 130;
constexpr int kTimecodeCellX = 611;
constexpr int kTimecodeCellY = 15;
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 11;
constexpr int kSeparatorGlyph = 10;
constexpr int kLabelWidth = 79;
constexpr int kLabelHeight = 8;

void DrawStrip(QPainter& dc, int b)
{
    CSkinBitmap& skin = SkinBitmap();
    const int W = CDeckPanel::kWidth;
    skin.DrawCell(IDB_CONTROL_STRIP, dc, 0, b, W, 3, 0, 0);
    for (int y : {3, 15, 27, 39})
        skin.DrawCell(IDB_CONTROL_STRIP, dc, 0, b + y, W, 12, 0, 4);
    skin.DrawCell(IDB_CONTROL_STRIP, dc, 0, b + 37, W, 3, 0, kStripRows - 3);

    skin.DrawCell(IDB_CONTROL_STRIP, dc, 600, b + 5, 100, 24, 231, 21);
    skin.DrawCell(IDB_CONTROL_STRIP, dc, 600, b + 29, 100, 7, 231, 75);
    skin.DrawCell(IDB_CONTROL_STRIP, dc, 700, b + 5, 8, 24, 534, 21);
    skin.DrawCell(IDB_CONTROL_STRIP, dc, 700, b + 29, 8, 7, 534, 75);

    skin.DrawCell(IDB_DECK_LABEL, dc, 10, b + (CDeckPanel::kHeight - kLabelHeight) / 2, kLabelWidth, kLabelHeight, 0,
                  0);
}

} // namespace

CDeckPanel::CDeckPanel(QWidget* pParent, CDeckControl& deck) : CPanelWnd(pParent), m_deck(deck)
{
    setObjectName(QStringLiteral("WndDeck"));
    resize(kWidth, kHeight);
    hide();
    m_toolTip.Create(this, CSkinToolTip::kSkinStyle);
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const ButtonDef& def = kButtons[i];
        CSkinButton& button = m_buttons[i];
        button.Create(def.rect, this, def.nId, def.nBitmapId, 0, kSkinTransparent);
        AdoptControl(&button);
        button.setWhatsThis(HelpTopicText(HelpTopicOfControl(def.nId)));
        m_toolTip.AddToolById(&button, def.nId);
        const int nId = def.nId;
        connect(&button, &QAbstractButton::clicked, this, [this, nId] { OnCommand(nId); });
        if (def.command)
            button.setEnabled(false);
    }
    // Copies what the poller drew into the back buffer onto the window.
    m_repaintTimer.setInterval(kPollMilliseconds);
    connect(&m_repaintTimer, &QTimer::timeout, this, [this] {
        if (m_bRepaintDue.exchange(0))
            update(kTimecodeRect);
        if (m_bButtonsDue.exchange(0))
            FollowDeck();
    });
    m_toolTip.AddTool(this, DisplayTip(), &kTimecodeRect);
    // The Option buttons reach the dialog through the binding.
    static std::once_flag s_installed;
    std::call_once(s_installed, [] { CDeckControl::SetSetupDialog(&CCommSetupDlg::RunModal); });
}

CDeckPanel::~CDeckPanel() { StopPoller(); }

const CDeckPanel::ButtonDef* CDeckPanel::FindButton(int nId)
{
    for (const ButtonDef& def : kButtons) {
        if (def.nId == nId)
            return &def;
    }
    return nullptr;
}

CSkinButton* CDeckPanel::Button(int nId)
{
    for (CSkinButton& button : m_buttons) {
        if (button.ControlId() == nId)
            return &button;
    }
    return nullptr;
}

QString CDeckPanel::ToolTipText(int nId) const
{
    for (const CSkinButton& button : m_buttons) {
        if (button.ControlId() == nId)
            return m_toolTip.ToolText(&button, QPoint(0, 0));
    }
    return QString();
}

// ------------------------------------------------------------ show and hide

int CDeckPanel::BaseInMainWindow() const
{
    if (const ISkinHost* pHost = SkinHost())
        return pHost->LowerSkinOffset() + kStripRows;
    return y();
}

int32_t CDeckPanel::Show()
{
    const int32_t nConnected = m_deck.Open();
    {
        // The poller reads the base under the buffer's lock.
        std::unique_lock<std::recursive_mutex> lock;
        if (const ISkinHost* pHost = SkinHost())
            lock = pHost->LockBackBuffer();
        m_nBase.store(BaseInMainWindow());
    }
    if (nConnected != 0)
        StartPoller();
    EnableDeckButtons(nConnected != 0);
    setVisible(true);
    m_bShown.store(1);
    RefreshDisplay();
    return nConnected;
}

void CDeckPanel::Hide()
{
    m_bShown.store(0);
    setVisible(false);
    StopPoller();
    m_deck.Close();
    for (const ButtonDef& def : kButtons) {
        if (def.command)
            Button(def.nId)->setEnabled(false);
    }
}

void CDeckPanel::FollowDeck()
{
    if (m_bShown.load())
        EnableDeckButtons(m_deck.IsConnected());
}

void CDeckPanel::EnableDeckButtons(bool bOn)
{
    m_nCommandMask.store(bOn ? m_deck.CommandMask() : 0);
    for (const ButtonDef& def : kButtons) {
        if (!def.command)
            continue;
        Button(def.nId)->setEnabled(bOn && m_deck.CanCommand(*def.command) != 0);
        RedrawControl(def.nId);
    }
}

// ----------------------------------------------------------------- commands

bool CDeckPanel::OnCommand(int nId)
{
    const ButtonDef* pDef = FindButton(nId);
    if (!pDef)
        return false;
    if (nId == ID_DECK_OPTION)
        OnOption();
    else
        RunTransport(nId);
    return true;
}

void CDeckPanel::RunTransport(int nId)
{
    if (!m_deck.RunButtonCommand(nId))
        return;
    EnableDeckButtons(true);
}

void CDeckPanel::OnOption()
{
    if (m_deck.RunSetup() != 1)
        return;
    int32_t nConnected = 0;
    {
        CWaitCursor wait;
        StopPoller();
        m_deck.Close();
        nConnected = m_deck.Open();
        if (nConnected != 0)
            StartPoller();
        EnableDeckButtons(nConnected != 0);
        RefreshDisplay();
    }
    // The user asked for this connection: a failure is told, once.
    if (nConnected == 0)
        m_deck.TellOpenFailure();
}

QString CDeckPanel::DisplayTip() const
{
    if (m_deck.IsConnected()) {
        QString tip = QStringLiteral("Deck: %1")
                          .arg(QString::fromStdString(m_deck.DeckFamily().empty() ? std::string("connected")
                                                                                  : m_deck.DeckFamily()));
        if (!m_deck.DeckDevice().empty())
            tip += QStringLiteral("\non COM%1 (%2)")
                       .arg(m_deck.GetComPort())
                       .arg(QString::fromStdString(m_deck.DeckDevice()));
        return tip;
    }
    if (!m_deck.IsLoaded())
        return QStringLiteral("No deck: the deck-control library is not installed.");
    if (!m_deck.LastOpenFailure().empty())
        return QStringLiteral("No deck. %1\nOption sets up the connection.")
            .arg(QString::fromStdString(m_deck.LastOpenFailure()));
    return QStringLiteral("No deck. Option sets up the connection.");
}

bool CDeckPanel::DrawIntoBackBuffer(ISkinHost& host)
{
    auto lock = host.LockBackBuffer();
    QImage& buffer = host.BackBuffer();
    const int nBase = m_nBase.load();
    // Until the window's layout makes room for the panel there is nothing of
    // it in the buffer to draw into.
    if (buffer.height() < nBase + kHeight || buffer.width() < kWidth)
        return false;
    QPainter dc(&buffer);
    DrawTimecode(dc, nBase);
    return true;
}

void CDeckPanel::RefreshDisplay()
{
    m_toolTip.UpdateToolText(this, DisplayTip());
    if (ISkinHost* pHost = SkinHost())
        DrawIntoBackBuffer(*pHost);
    update(kTimecodeRect);
}

// ------------------------------------------------------------------ drawing

std::array<int, 11> CDeckPanel::TimecodeGlyphs(const DeckTimecode& tc)
{
    return {tc.nHours / 10,   tc.nHours % 10,   kSeparatorGlyph, tc.nMinutes / 10, tc.nMinutes % 10, kSeparatorGlyph,
            tc.nSeconds / 10, tc.nSeconds % 10, kSeparatorGlyph, tc.nFrame / 10,   tc.nFrame % 10};
}

DeckTimecode CDeckPanel::ShownTimecode() const { return UnpackDeckTimecode(m_nShownTimecode.load()); }

void CDeckPanel::DrawTimecode(QPainter& dc, int nBase)
{
    CSkinBitmap& skin = SkinBitmap();
    if (!m_deck.IsConnected()) {
        skin.DrawCell(IDB_DECK_NO_DECK, dc, kTimecodeCellX, nBase + kTimecodeCellY, 11 * kGlyphWidth, kGlyphHeight, 0,
                      0);
        return;
    }
    DeckTimecode tc{};
    if (m_deck.GetTimecode(&tc) != 0)
        m_nShownTimecode.store(PackDeckTimecode(tc));
    const auto glyphs = TimecodeGlyphs(ShownTimecode());
    std::array<SkinCell, 12> cells{};
    for (size_t k = 0; k < glyphs.size(); ++k) {
        cells[k] = SkinCell{1,
                            kTimecodeCellX + kGlyphWidth * static_cast<int32_t>(k),
                            nBase + kTimecodeCellY,
                            kGlyphWidth,
                            kGlyphHeight,
                            kGlyphWidth * glyphs[k],
                            0};
    }
    // The digits are plain copies, as the display has always drawn them.
    skin.m_bUseDrawDib.store(0);
    skin.DrawCells(IDB_DECK_TIMECODE_DIGITS, dc, cells.data());
    skin.m_bUseDrawDib.store(1);
}

void CDeckPanel::DrawPanel(QPainter& dc)
{
    const int b = BaseInMainWindow();
    m_nBase.store(b);
    DrawStrip(dc, b);
    DrawTimecode(dc, b);
}

void CDeckPanel::DrawControl(int nId, int nState, QPainter& dc)
{
    const ButtonDef* pDef = FindButton(nId);
    if (!pDef)
        return;
    const QRect r = pDef->rect;
    // Behind the cut-out corners lies the panel's own strip.
    if (const ISkinHost* pHost = SkinHost())
        pHost->CopyBackBuffer(dc, r.translated(pos()), QPoint(0, 0));
    SkinBitmap().DrawCellTransparent(pDef->nBitmapId, kSkinTransparent, dc, 0, 0, r.width(), r.height(), 0,
                                     nState * r.height());
}

// ------------------------------------------------------------------- poller

void CDeckPanel::StartPoller()
{
    if (m_poller.joinable())
        return;
    m_poller = std::jthread([this, pHost = SkinHost()](std::stop_token stop) { StatusPoller(stop, pHost); });
    m_repaintTimer.start();
}

void CDeckPanel::StopPoller()
{
    if (!m_poller.joinable())
        return;
    m_poller.request_stop();
    m_poller.join();
    m_repaintTimer.stop();
    // The last drawing reaches the window too.
    if (m_bRepaintDue.exchange(0))
        update(kTimecodeRect);
}

void CDeckPanel::StatusPoller(std::stop_token stop, ISkinHost* pHost)
{
    using namespace std::chrono;
    std::mutex waitMutex;
    std::condition_variable_any wake;
    while (!stop.stop_requested()) {
        if (m_deck.IsConnected() && m_bShown.load() && pHost) {
            if (DrawIntoBackBuffer(*pHost))
                m_bRepaintDue.store(1);
        }
        // The buttons follow what the deck accepts now.
        if (m_deck.IsConnected() && m_bShown.load() && m_deck.CommandMask() != m_nCommandMask.load())
            m_bButtonsDue.store(1);
        const bool bRecording = pHost && pHost->IsRecording();
        const auto pause = milliseconds(bRecording ? kRecordingPollMilliseconds : kPollMilliseconds);
        // A stop request ends the wait at once, also a whole second's.
        std::unique_lock<std::mutex> lock(waitMutex);
        wake.wait_for(lock, stop, pause, [] { return false; });
    }
}
