/*
 * A modal options dialog that shows four pages (General, MPEG, Video, Audio) as tabs above OK and
 * Cancel. The owner first fills the current and default parameter sets. DoModal then loads every
 * page from the current set, runs the dialog, and on acceptance has each page apply its values in
 * a fixed order. A page is created the first time it is shown, and OnSetActive runs on every
 * visit. F1 and What's This help are sent to the focused control's page by the control id stored
 * on each widget.
 */
#include "capture/SheetOption.h"

#include "res/ResourceIds.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

// Help ids for the sheet's own two buttons, closed by a pair of zeros.
const HelpListEntry kSheetHelpList[] = {
    {IDOK, HID_SHEET_OK},
    {IDCANCEL, HID_SHEET_CANCEL},
    {0, 0},
};

// Packs the long argument list into one set, so SetDefaults and SetCurrent fill theirs the same
// way.
CaptureParameterSet MakeSet(int nCaptureMode, int nVideoCD, int nAudioFormat, const VideoEncodeParameterEx& video,
                            const AudioEncodeParameter& audio, const VideoParameter& videoParam,
                            const AudioParameter& audioParam, int nRecordTime, int nTimeEnabled, int bIntegrated,
                            int bShowVideo, int bBatchCapture, int bShowDeckControl)
{
    CaptureParameterSet s;
    s.nCaptureMode = nCaptureMode;
    s.nVideoCD = nVideoCD;
    s.nAudioFormat = nAudioFormat;
    s.video = video;
    s.audio = audio;
    s.videoParam = videoParam;
    s.audioParam = audioParam;
    s.nRecordTime = nRecordTime;
    s.nTimeEnabled = nTimeEnabled;
    s.bIntegrated = bIntegrated;
    s.bShowVideo = bShowVideo;
    s.bBatchCapture = bBatchCapture;
    s.bShowDeckControl = bShowDeckControl;
    return s;
}

} // namespace

CSheetOption::CSheetOption(const QString& caption, QWidget* pParent, int nSelectPage)
    : QDialog(pParent), m_pageGeneral(this), m_pageMPEG(this), m_pageVideo(this), m_pageAudio(this),
      m_pTabs(new QTabWidget(this)), m_pOk(new QPushButton(tr("OK"), this)),
      m_pCancel(new QPushButton(tr("Cancel"), this)), m_nStartPage(nSelectPage)
{
    setWindowTitle(caption);
    setObjectName(QStringLiteral("SheetOption"));
    // No Apply and no Help button; the caption offers context help instead.
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    setSizeGripEnabled(false);

    // The tab indices follow this order (General 0, MPEG 1, Video 2, Audio 3), and GetPage and the
    // start page both depend on it.
    for (COptionPage* pPage : {static_cast<COptionPage*>(&m_pageGeneral), static_cast<COptionPage*>(&m_pageMPEG),
                               static_cast<COptionPage*>(&m_pageVideo), static_cast<COptionPage*>(&m_pageAudio)}) {
        pPage->setMinimumSize(pPage->PixelSize());
        m_pTabs->addTab(pPage, pPage->Title());
    }
    m_pTabs->setUsesScrollButtons(false);

    m_pOk->setDefault(true);
    m_pOk->setProperty(kControlIdProperty, int(IDOK));
    m_pCancel->setProperty(kControlIdProperty, int(IDCANCEL));
    connect(m_pOk, &QPushButton::clicked, this, &CSheetOption::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTabs);
    pLayout->addLayout(pButtons);
    // The dialog takes the layout's size hint and cannot be resized, so each page's minimum size
    // decides how big the sheet is.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_pTabs, &QTabWidget::currentChanged, this, &CSheetOption::OnPageChanged);

    // Ctrl+Tab and Ctrl+Page Down turn to the next page, with Shift or Page Up
    // to the previous one, wherever the focus is in the sheet.
    const auto turn = [this](int nStep) {
        const int n = m_pTabs->count();
        // Adding n keeps the sum non-negative before the modulo, so with four pages one step back
        // from index 0 gives (0 - 1 + 4) % 4 = 3.
        m_pTabs->setCurrentIndex((m_pTabs->currentIndex() + nStep + n) % n);
    };
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, [turn] { turn(1); });
    // Qt reports Shift+Tab as Backtab, so both key forms are listed.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, [turn] { turn(-1); });

    auto* pHelp = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(pHelp, &QShortcut::activated, this, &CSheetOption::OnHelpKey);
    auto* pWhatsThis = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), this);
    connect(pWhatsThis, &QShortcut::activated, this, [] { QWhatsThis::enterWhatsThisMode(); });
}

CSheetOption::~CSheetOption()
{
    // The pages are members: take them out of the tabs before the base class
    // deletes its children.
    disconnect(m_pTabs, nullptr, this, nullptr);
    // The signals were disconnected first so that removing tabs cannot call OnPageChanged and
    // create pages during teardown. Clearing each page's parent stops the base class from deleting
    // objects that are members.
    while (m_pTabs->count() > 0)
        m_pTabs->removeTab(0);
    for (COptionPage* pPage : {static_cast<COptionPage*>(&m_pageGeneral), static_cast<COptionPage*>(&m_pageMPEG),
                               static_cast<COptionPage*>(&m_pageVideo), static_cast<COptionPage*>(&m_pageAudio)})
        pPage->setParent(nullptr);
}

void CSheetOption::SetDefaults(int nCaptureMode, int nVideoCD, int nAudioFormat, const VideoEncodeParameterEx& video,
                               const AudioEncodeParameter& audio, const VideoParameter& videoParam,
                               const AudioParameter& audioParam, int nRecordTime, int nTimeEnabled, int bIntegrated,
                               int bShowVideo, int bBatchCapture, int bShowDeckControl)
{
    m_defaults = MakeSet(nCaptureMode, nVideoCD, nAudioFormat, video, audio, videoParam, audioParam, nRecordTime,
                         nTimeEnabled, bIntegrated, bShowVideo, bBatchCapture, bShowDeckControl);
}

void CSheetOption::SetCurrent(int nCaptureMode, int nVideoCD, int nAudioFormat, const VideoEncodeParameterEx& video,
                              const AudioEncodeParameter& audio, const VideoParameter& videoParam,
                              const AudioParameter& audioParam, int nRecordTime, int nTimeEnabled, int bIntegrated,
                              int bShowVideo, int bBatchCapture, int bShowDeckControl)
{
    m_current = MakeSet(nCaptureMode, nVideoCD, nAudioFormat, video, audio, videoParam, audioParam, nRecordTime,
                        nTimeEnabled, bIntegrated, bShowVideo, bBatchCapture, bShowDeckControl);
}

void CSheetOption::LoadCurrentPages()
{
    m_pageGeneral.LoadCurrent();
    m_pageMPEG.LoadCurrent();
    m_pageVideo.LoadCurrent();
    m_pageAudio.LoadCurrent();
}

// Returns IDOK or IDCANCEL. On cancel no page applies anything and the stored sets stay as they
// were. On OK the General page's four flags are copied into the current set right after that page
// applies.
int CSheetOption::DoModal()
{
    LoadCurrentPages();
    if (exec() != QDialog::Accepted)
        return IDCANCEL;
    m_pageGeneral.ApplyPage();
    m_current.bIntegrated = m_pageGeneral.m_bIntegrated;
    m_current.bShowVideo = m_pageGeneral.m_bShowVideo;
    m_current.bBatchCapture = m_pageGeneral.m_bBatchCapture;
    m_current.bShowDeckControl = m_pageGeneral.m_bShowDeckControl;
    m_pageMPEG.ApplyPage();
    m_pageVideo.ApplyPage();
    m_pageAudio.ApplyPage();
    return IDOK;
}

// Only the MPEG page is checked for creation first. The other three are refreshed whether or not
// they have been created.
void CSheetOption::RefreshCreatedPages()
{
    m_pageGeneral.RefreshPage(true);
    if (m_pageMPEG.IsCreated())
        m_pageMPEG.RefreshPage(true, true);
    m_pageVideo.RefreshPage(true);
    m_pageAudio.RefreshPage(true);
}

void CSheetOption::RestorePages()
{
    LoadCurrentPages();
    RefreshCreatedPages();
}

// An unknown dialog id returns without refreshing any page.
void CSheetOption::LoadPageDefaults(int nDialogId)
{
    switch (nDialogId) {
    case IDD_OPTIONS_GENERAL:
        m_pageGeneral.LoadDefaults();
        break;
    case IDD_OPTIONS_MPEG:
        m_pageMPEG.LoadDefaults();
        break;
    case IDD_OPTIONS_VIDEO:
        m_pageVideo.LoadDefaults();
        break;
    case IDD_OPTIONS_AUDIO:
        m_pageAudio.LoadDefaults();
        break;
    default:
        return;
    }
    RefreshCreatedPages();
}

// Returns null for an index with no tab or for a widget that is not an option page.
COptionPage* CSheetOption::GetPage(int nIndex) { return qobject_cast<COptionPage*>(m_pTabs->widget(nIndex)); }

int CSheetOption::GetActiveIndex() const { return m_pTabs->currentIndex(); }

// setCurrentIndex does not emit currentChanged when the index stays the same, so OnPageChanged is
// called directly to still run OnSetActive.
void CSheetOption::SetActivePage(int nIndex)
{
    if (nIndex == m_pTabs->currentIndex())
        OnPageChanged(nIndex);
    else
        m_pTabs->setCurrentIndex(nIndex);
}

// The page is created on its first visit, and OnSetActive runs on every visit, including the
// first.
void CSheetOption::OnPageChanged(int nIndex)
{
    COptionPage* pPage = GetPage(nIndex);
    if (!pPage)
        return;
    if (!pPage->IsCreated())
        pPage->CreatePage();
    pPage->OnSetActive();
}

void CSheetOption::showEvent(QShowEvent* e)
{
    // Runs once, on the first show requested by the application, not on a show that comes from the
    // window system.
    if (!m_bInitialized && !e->spontaneous())
        OnInitDialog();
    QDialog::showEvent(e);
}

void CSheetOption::OnInitDialog()
{
    m_bInitialized = true;
    // Signals are blocked so OnPageChanged runs exactly once below, even when the start page is
    // already the current one.
    m_pTabs->blockSignals(true);
    m_pTabs->setCurrentIndex(m_nStartPage);
    m_pTabs->blockSignals(false);
    OnPageChanged(m_pTabs->currentIndex());
    adjustSize();
    activateWindow();
    // Centred on the desktop: the sheet has no owner window.
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        QRect rc = frameGeometry();
        rc.moveCenter(pScreen->availableGeometry().center());
        move(rc.topLeft());
    }
}

// Only created pages get OnOK, because pages never visited have no controls to read.
void CSheetOption::OnOK()
{
    for (int i = 0; i < m_pTabs->count(); ++i) {
        COptionPage* pPage = GetPage(i);
        if (pPage && pPage->IsCreated())
            pPage->OnOK();
    }
    accept();
}

// Does nothing unless the focus is inside the sheet. For any other control it walks up from the
// focus toward its page, and the first widget that carries a control id answers.
void CSheetOption::OnHelpKey()
{
    QWidget* pFocus = QApplication::focusWidget();
    if (!pFocus || !isAncestorOf(pFocus))
        return;
    const QPoint pt = pFocus->mapToGlobal(pFocus->rect().center());
    const QVariant id = pFocus->property(kControlIdProperty);
    if (pFocus == m_pOk || pFocus == m_pCancel) {
        CContextHelp::ShowContextHelp({id.toInt(), pFocus, pt}, kSheetHelpList);
        return;
    }
    for (int i = 0; i < m_pTabs->count(); ++i) {
        COptionPage* pPage = GetPage(i);
        if (!pPage || !pPage->isAncestorOf(pFocus))
            continue;
        for (QWidget* p = pFocus; p && p != pPage; p = p->parentWidget()) {
            const QVariant controlId = p->property(kControlIdProperty);
            if (controlId.isValid()) {
                pPage->OnHelpInfo(controlId.toInt(), p, pt);
                return;
            }
        }
    }
}

// Other children pass on to QDialog. QueryWhatsThis is accepted for the buttons so that What's
// This mode treats them as having help.
bool CSheetOption::event(QEvent* e)
{
    if (e->type() == QEvent::WhatsThis || e->type() == QEvent::QueryWhatsThis) {
        const auto* help = static_cast<QHelpEvent*>(e);
        QWidget* pChild = childAt(help->pos());
        if (pChild == m_pOk || pChild == m_pCancel) {
            if (e->type() == QEvent::WhatsThis)
                CContextHelp::ShowContextHelp({pChild == m_pOk ? int(IDOK) : int(IDCANCEL), pChild, help->globalPos()},
                                              kSheetHelpList);
            e->accept();
            return true;
        }
    }
    return QDialog::event(e);
}
