// The main window's skin: its controls, the back buffer that holds the whole
// window's image, and the painting of the window and its controls from it.
#include "mainframe/MainFrameSkinParts.h"

#include "app/StartupTrace.h"
#include "app/StudioApp.h"
#include "capture/CapturePanel.h"
#include "deck/DeckPanel.h"
#include "playback/PlaybackPanel.h"
#include "res/HelpTopics.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "skin/AdjustPanels.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinGeometry.h"
#include "skin/StartScreen.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>

namespace StripGeometry {

const std::array<StripControl, 13> kPushButtons = {{
    {ID_LOCK_VOLUME, QRect(126, 90, 13, 13), IDB_SMALL_BUTTON},
    {ID_FILE, QRect(166, 22, 49, 26), IDB_FILE_BUTTON},
    {ID_OPTIONS, QRect(166, 55, 49, 26), IDB_OPTIONS_BUTTON},
    {ID_MUTE, QRect(166, 88, 49, 26), IDB_MUTE_BUTTON},
    {ID_REPEAT, QRect(235, 89, 41, 25), IDB_REPEAT_BUTTON},
    {ID_REWIND, QRect(279, 89, 41, 25), IDB_REWIND_BUTTON},
    {ID_PLAY, QRect(323, 89, 41, 25), IDB_PLAY_BUTTON},
    {ID_PAUSE, QRect(367, 89, 41, 25), IDB_PAUSE_BUTTON},
    {ID_STOP, QRect(411, 89, 41, 25), IDB_STOP_BUTTON},
    {ID_FORWARD, QRect(455, 89, 41, 25), IDB_FORWARD_BUTTON},
    {ID_RECORD, QRect(499, 89, 41, 25), IDB_RECORD_BUTTON},
    {ID_DEFAULT_PICTURE, QRect(557, 91, 13, 13), IDB_SMALL_BUTTON},
    {ID_INPUT_MODE, QRect(557, 107, 13, 13), IDB_SMALL_BUTTON},
}};
const StripControl kPower{ID_POWER, QRect(15, 21, 29, 29), IDB_POWER_BUTTON};
const StripControl kVolume{IDC_VOLUME, QRect(73, 15, 46, 108), IDB_VOLUME_BACKGROUND};
const StripControl kPositionSlider{IDC_POSITION_SLIDER, QRect(577, 71, 152, 19), IDB_SLIDER_TRACK};

const StripControl* FindStripControl(int nId)
{
    if (nId == kPower.nId)
        return &kPower;
    if (nId == kVolume.nId)
        return &kVolume;
    if (nId == kPositionSlider.nId)
        return &kPositionSlider;
    for (const StripControl& c : kPushButtons) {
        if (c.nId == nId)
            return &c;
    }
    return nullptr;
}

} // namespace StripGeometry

using namespace StripGeometry;

// ------------------------------------------------------------ construction

CMainFrame::Skin::Skin(CMainFrame& frame) : volume(&frame, &frame), sliderHost(frame), overlayFilter(frame)
{
    // Only the window itself exists yet: its state members are initialised
    // after this. The start screen covers the device's initialisation.
    const CStudioApp* app = CStudioApp::Instance();
    CStartScreen::EnableStartScreen(app && app->m_bShowSplash);
    CStartScreen::ShowStartScreen(&frame);
    StartupTrace::Mark("start screen");

    const auto ownerDraw = [&frame](COwnerDrawButton& control, int nState, QPainter& dc) {
        frame.DrawSkinItem(control.ControlId(), nState, dc);
    };
    const auto command = [&frame](COwnerDrawButton& control) {
        const int nId = control.ControlId();
        QObject::connect(&control, &QAbstractButton::clicked, &frame, [&frame, nId] { frame.OnCommand(nId); });
    };

    power.Create(kPower.rect, &frame, kPower.nId);
    power.setText(QStringLiteral("Power"));
    command(power);
    volume.SetControlId(kVolume.nId);
    volume.setText(QStringLiteral("Volume"));
    volume.setGeometry(kVolume.rect);
    for (size_t i = 0; i < kPushButtons.size(); ++i) {
        buttons[i].Create(kPushButtons[i].rect, &frame, kPushButtons[i].nId, kPushButtons[i].nBitmapId, 0,
                          kSkinTransparent);
        command(buttons[i]);
    }
    slider.setParent(&frame);
    slider.SetControlId(kPositionSlider.nId);
    slider.setText(QStringLiteral("TimePt"));
    slider.setGeometry(kPositionSlider.rect);
    slider.SetHost(&sliderHost);
    slider.hide();
    slider.setEnabled(false);

    toolTip.Create(&frame, CSkinToolTip::kSkinStyle);
    std::vector<COwnerDrawButton*> controls{&power, &volume};
    for (CSkinButton& b : buttons)
        controls.push_back(&b);
    controls.push_back(&slider);
    for (COwnerDrawButton* pControl : controls) {
        pControl->SetDrawItem(ownerDraw);
        pControl->setCursor(SkinPointerCursor());
        pControl->setWhatsThis(HelpTopicText(HelpTopicOfControl(pControl->ControlId())));
        toolTip.AddToolById(pControl, pControl->ControlId());
    }

    pAltF4 = std::make_unique<QShortcut>(QKeySequence(Qt::ALT | Qt::Key_F4), &frame);
    pAltF4->setContext(Qt::WindowShortcut);
    QObject::connect(pAltF4.get(), &QShortcut::activated, &frame, [&frame] { frame.OnCommand(ID_POWER); });

    // The About area shows the skin's cursor: moves without a button count.
    frame.setMouseTracking(true);
    qApp->installEventFilter(&overlayFilter);

    const auto watchScreen = [&frame](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, &frame, [&frame] { frame.OnDisplayChange(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, &frame, [&frame, watchScreen](QScreen* screen) {
        watchScreen(screen);
        frame.OnDisplayChange();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, &frame, [&frame] { frame.OnDisplayChange(); });
}

CMainFrame::Skin::~Skin() { qApp->removeEventFilter(&overlayFilter); }

std::unique_ptr<CMainFrame::Skin, CMainFrame::SkinDeleter> CMainFrame::CreateSkin()
{
    return std::unique_ptr<Skin, SkinDeleter>(new Skin(*this));
}

void CMainFrame::SkinDeleter::operator()(Skin* p) const { delete p; }

void CMainFrame::AttachPanels()
{
    if (m_pSkin->bPanelsAttached)
        return;
    m_pSkin->bPanelsAttached = true;
    m_pCapturePanel->setWhatsThis(HelpTopicText(HID_CAPTURE_PANEL));
    m_pPlaybackPanel->setWhatsThis(HelpTopicText(HID_PLAYBACK_PANEL));
    // The skin's cursor covers the preview and component panels; the input
    // panel, the display panels and the deck strip keep the arrow.
    m_pPreviewAdjust->setCursor(SkinPointerCursor());
    m_pComponentAdjust->setCursor(SkinPointerCursor());
    m_pInputAdjust->CreatePanel(m_pInputAdjust->geometry(), this, IDC_INPUT_ADJUST_PANEL);
    m_pPreviewAdjust->CreatePanel(m_pPreviewAdjust->geometry(), this, IDC_PREVIEW_ADJUST_PANEL);
    m_pComponentAdjust->CreatePanel(m_pComponentAdjust->geometry(), this, IDC_COMPONENT_ADJUST_PANEL);
    PlaceChildren();
}

QWidget* CMainFrame::SkinControl(int nId) const
{
    if (nId == ID_POWER)
        return &m_pSkin->power;
    if (nId == IDC_VOLUME)
        return &m_pSkin->volume;
    if (nId == IDC_POSITION_SLIDER)
        return &m_pSkin->slider;
    for (size_t i = 0; i < kPushButtons.size(); ++i) {
        if (kPushButtons[i].nId == nId)
            return &m_pSkin->buttons[i];
    }
    return nullptr;
}

QString CMainFrame::SkinToolTipText(int nId) const
{
    const QWidget* pControl = SkinControl(nId);
    return pControl ? m_pSkin->toolTip.ToolText(pControl, QPoint(0, 0)) : QString();
}

void CMainFrame::RefreshSliderToolTip()
{
    const QWidget* pSlider = SkinControl(IDC_POSITION_SLIDER);
    if (!pSlider)
        return;
    QString text = LoadStringId(IDC_POSITION_SLIDER);
    const uint32_t nDuration = m_playback.Duration();
    if (IsPlaybackMode(m_nMode) && nDuration != 0) {
        // Rounded as the display rounds its time.
        const auto clock = [](uint32_t ms) {
            const uint32_t s = (ms + 500) / 1000;
            return FormatString(QStringLiteral("%02d:%02d:%02d"), s / 3600, s % 3600 / 60, s % 60);
        };
        text += u'\n' + clock(std::min(m_playback.Position(), nDuration)) + QStringLiteral(" / ") + clock(nDuration);
    }
    m_pSkin->toolTip.UpdateToolText(pSlider, text);
}

// ------------------------------------------------------------- back buffer

std::unique_lock<std::recursive_mutex> CMainFrame::LockBackBuffer() const
{
    return std::unique_lock<std::recursive_mutex>(m_pSkin->bufferMutex);
}

QImage& CMainFrame::BackBuffer() { return m_pSkin->backBuffer; }

void CMainFrame::CopyBackBuffer(QPainter& dc, const QRect& rect, const QPoint& ptTo) const
{
    auto lock = LockBackBuffer();
    const QImage& buffer = m_pSkin->backBuffer;
    if (buffer.isNull()) {
        dc.fillRect(QRect(ptTo, rect.size()), Qt::black);
        return;
    }
    dc.drawImage(ptTo, buffer, rect);
}

int CMainFrame::LowerSkinOffset() const
{
    if (!m_bIntegrated || !m_bVideoShown)
        return 0;
    return m_bPal ? 582 : 486;
}

void CMainFrame::paintEvent(QPaintEvent* e)
{
    QPainter dc(this);
    CopyBackBuffer(dc, e->rect(), e->rect().topLeft());
    // The window is opaque (no background fill of its own before this): what
    // the back buffer does not cover, while a size change is under way, gets
    // the background Qt would have filled.
    QSize bufferSize;
    {
        auto lock = LockBackBuffer();
        bufferSize = m_pSkin->backBuffer.size();
    }
    for (const QRect& r : QRegion(e->rect()) - QRegion(QRect(QPoint(0, 0), bufferSize)))
        dc.fillRect(r, palette().window());
}

// -------------------------------------------------------------- composition

void CMainFrame::DrawBackground(QPainter& dc)
{
    const int H = m_nWindowHeight;
    const int D = (!IsPlaybackMode(m_nMode) && m_bShowDeckControl) ? kDeckHeight : 0;
    const int W = kWidth;
    CSkinBitmap& skin = SkinBitmap();
    if (m_bIntegrated && m_bVideoShown) {
        skin.DrawCell(IDB_CONTROL_STRIP, dc, 0, H - D - kStripHeight, W, kStripHeight, 0, 0);
        skin.DrawCell(IDB_VIDEO_FRAME, dc, 0, 0, W, 12, 0, 0);
        // The frame's sides repeat in steps that divide the picture height.
        const int step = m_bPal ? 5 : 6;
        for (int y = 0; y < H - D - 142; y += step)
            skin.DrawCell(IDB_VIDEO_FRAME, dc, 0, y + 12, W, step, 0, 12);
        skin.DrawCell(IDB_VIDEO_FRAME, dc, 0, H - D - kStripHeight, W, 10, 0, 18);
    } else {
        skin.DrawCell(IDB_CONTROL_STRIP, dc, 0, 0, W, kStripHeight, 0, 0);
    }
    const int L = LowerSkinOffset();
    const StudioMode adjust = m_nMode & ModeAdjustMask;
    if (!IsPlaybackMode(m_nMode) && adjust == ModeAdjustInput)
        skin.DrawCell(IDB_INPUT_ADJUST_LABEL, dc, kAdjustLabelX, L + 18, 14, 67, 0, 0);
    else if (!IsPlaybackMode(m_nMode) && adjust == ModeAdjustComponent)
        skin.DrawCell(IDB_COMPONENT_ADJUST_LABEL, dc, kAdjustLabelX, L + 15, 14, 72, 0, 0);
    else if (IsPlaybackMode(m_nMode) || adjust == ModeAdjustPreview)
        skin.DrawCell(IDB_PREVIEW_ADJUST_LABEL, dc, kAdjustLabelX, L + 18, 14, 67, 0, 0);
}

void CMainFrame::DrawButtonFace(QPainter& dc, int nId, int nFace)
{
    const StripControl* pControl = FindStripControl(nId);
    if (!pControl || pControl->nBitmapId == 0 || nId == IDC_VOLUME || nId == IDC_POSITION_SLIDER)
        return;
    if (nFace == 0) {
        const bool bLatched =
            (nId == ID_LOCK_VOLUME && m_bVolumeLock) || (nId == ID_MUTE && m_bMute) || (nId == ID_REPEAT && m_bRepeat)
            || (nId == ID_INPUT_MODE && !IsPlaybackMode(m_nMode) && (m_nMode & ModeAdjustMask) == ModeAdjustInput);
        if (bLatched)
            nFace = 2;
    }
    const QRect r = pControl->rect.translated(0, LowerSkinOffset());
    const QRect strip = pControl->rect;
    // What lies behind the button's cut-out pixels is the strip itself.
    SkinBitmap().DrawCell(IDB_CONTROL_STRIP, dc, r.x(), r.y(), r.width(), r.height(), strip.x(), strip.y());
    SkinBitmap().DrawCellTransparent(pControl->nBitmapId, kSkinTransparent, dc, r.x(), r.y(), r.width(), r.height(), 0,
                                     nFace * r.height());
}

void CMainFrame::DrawVolume(QPainter& dc)
{
    const QRect r = kVolume.rect.translated(0, LowerSkinOffset());
    CSkinBitmap& skin = SkinBitmap();
    skin.DrawCell(IDB_VOLUME_BACKGROUND, dc, r.x(), r.y(), r.width(), r.height(), 0, 0);
    using SkinGeometry::kKnobHeight;
    using SkinGeometry::kKnobWidth;
    skin.DrawCellTransparent(IDB_KNOB, kSkinTransparent, dc, r.x() + 2, r.y() + SkinGeometry::VolumeKnobY(m_nLeftAtt),
                             kKnobWidth, kKnobHeight, 0, 0);
    skin.DrawCellTransparent(IDB_KNOB, kSkinTransparent, dc, r.x() + 33, r.y() + SkinGeometry::VolumeKnobY(m_nRightAtt),
                             kKnobWidth, kKnobHeight, 0, 0);
}

void CMainFrame::DrawSlider(QPainter& dc)
{
    const QRect r = kPositionSlider.rect.translated(0, LowerSkinOffset());
    CSkinBitmap& skin = SkinBitmap();
    skin.DrawCell(IDB_SLIDER_TRACK, dc, r.x(), r.y(), r.width(), r.height(), 0, 0);
    skin.DrawCellTransparent(IDB_KNOB, kSkinTransparent, dc,
                             r.x() + SkinGeometry::PositionThumbX(m_playback.Position(), m_playback.Duration()), r.y(),
                             SkinGeometry::kKnobWidth, SkinGeometry::kKnobHeight, 0, 0);
}

void CMainFrame::RepaintBackBuffer()
{
    AttachPanels();
    {
        auto lock = LockBackBuffer();
        QImage& buffer = m_pSkin->backBuffer;
        if (buffer.size() != QSize(m_nWindowWidth, m_nWindowHeight)) {
            buffer = QImage(m_nWindowWidth, m_nWindowHeight, QImage::Format_RGB32);
            buffer.fill(Qt::black);
        }
        QPainter dc(&buffer);
        DrawBackground(dc);
        const int L = LowerSkinOffset();
        if (IsPlaybackMode(m_nMode)) {
            m_pPreviewAdjust->DrawPanel(dc);
            if (m_pSkin->slider.isVisibleTo(this))
                DrawSlider(dc);
            m_pPlaybackPanel->DrawPanel(dc, kDisplayPanel.x(), L + kDisplayPanel.y());
        } else {
            const StudioMode adjust = m_nMode & ModeAdjustMask;
            if (adjust == ModeAdjustPreview)
                m_pPreviewAdjust->DrawPanel(dc);
            else if (adjust == ModeAdjustComponent)
                m_pComponentAdjust->DrawPanel(dc);
            else
                m_pInputAdjust->DrawPanel(dc);
            m_pCapturePanel->DrawPanel(dc, kDisplayPanel.x(), L + kDisplayPanel.y());
            // The deck strip draws itself once the deck panel is a skinned panel.
            if (m_bShowDeckControl) {
                if (auto* pDeck = qobject_cast<CPanelWnd*>(static_cast<QWidget*>(m_pDeckPanel.get())))
                    pDeck->DrawPanel(dc);
            }
        }
        const auto faceOf = [](const QWidget* pControl) { return pControl->isEnabled() ? 0 : 3; };
        DrawButtonFace(dc, ID_POWER, faceOf(&m_pSkin->power));
        for (size_t i = 0; i < kPushButtons.size(); ++i) {
            if (m_pSkin->buttons[i].isVisibleTo(this))
                DrawButtonFace(dc, kPushButtons[i].nId, faceOf(&m_pSkin->buttons[i]));
        }
        DrawVolume(dc);
    }
    update();
    // Every mode or layout change ends here, after the video window opened
    // or closed.
    UpdateSuspendInhibit();
}

void CMainFrame::RedrawButton(int nId, bool bBufferOnly)
{
    QWidget* pControl = SkinControl(nId);
    if (!pControl || !pControl->isVisibleTo(this) || nId == IDC_VOLUME || nId == IDC_POSITION_SLIDER)
        return;
    {
        auto lock = LockBackBuffer();
        if (m_pSkin->backBuffer.isNull())
            return;
        QPainter dc(&m_pSkin->backBuffer);
        DrawButtonFace(dc, nId, pControl->isEnabled() ? 0 : 3);
    }
    if (!bBufferOnly)
        pControl->repaint();
}

void CMainFrame::RedrawVolume(int nId, bool bBufferOnly)
{
    QWidget* pControl = SkinControl(nId);
    if (nId != IDC_VOLUME || !pControl || !pControl->isVisibleTo(this))
        return;
    {
        auto lock = LockBackBuffer();
        if (m_pSkin->backBuffer.isNull())
            return;
        QPainter dc(&m_pSkin->backBuffer);
        DrawVolume(dc);
    }
    if (!bBufferOnly)
        pControl->repaint();
}

void CMainFrame::RedrawSlider(int nId, bool bBufferOnly)
{
    QWidget* pControl = SkinControl(nId);
    if (nId != IDC_POSITION_SLIDER || !pControl || !pControl->isVisibleTo(this))
        return;
    {
        auto lock = LockBackBuffer();
        if (m_pSkin->backBuffer.isNull())
            return;
        QPainter dc(&m_pSkin->backBuffer);
        DrawSlider(dc);
    }
    if (!bBufferOnly)
        pControl->repaint();
}

// An owner-draw request of a strip control: its face into the back buffer,
// then its rectangle of the back buffer onto the control.
void CMainFrame::DrawSkinItem(int nId, int nState, QPainter& dc)
{
    QWidget* pControl = SkinControl(nId);
    if (!pControl)
        return;
    auto lock = LockBackBuffer();
    if (m_pSkin->backBuffer.isNull()) {
        dc.fillRect(pControl->rect(), Qt::black);
        return;
    }
    {
        QPainter buffer(&m_pSkin->backBuffer);
        if (nId == IDC_VOLUME)
            DrawVolume(buffer);
        else if (nId == IDC_POSITION_SLIDER)
            DrawSlider(buffer);
        else
            DrawButtonFace(buffer, nId, nState);
    }
    dc.drawImage(QPoint(0, 0), m_pSkin->backBuffer, pControl->geometry());
}
