/*
 * Builds the options sheet's pages, whose controls come from a template in dialog units and are
 * then addressed by integer control id. CreatePage measures the font once, sizes the page and
 * calls the subclass's BuildControls. Each Add* call there routes its control through Register,
 * which sets the pixel geometry and the id property and records the id in the map; OnInitDialog
 * runs afterwards. The dialog operations look controls up in that map and do nothing for an
 * unknown id or a widget of the wrong kind. Help and focus-out events are traced back to a control
 * id through the widget parents and then handed to the help list or OnKillFocus. CUpDown turns
 * arrow clicks and its buddy edit's Up and Down keys into DeltaPos signals.
 */
#include "capture/OptionPage.h"

#include "capture/SheetOption.h"
#include "res/HelpTopics.h"
#include "res/OptionHelpTexts.h"
#include "res/ResourceIds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWhatsThis>

// ---------------------------------------------------------------- CUpDown

CUpDown::CUpDown(QWidget* pParent) : QWidget(pParent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this))
{
    // Auto-repeat makes a held arrow emit clicked over and over, so each repeat becomes one more
    // DeltaPos step.
    for (QToolButton* p : {m_pUp, m_pDown}) {
        // The buddy edit keeps the focus while the arrows are used.
        p->setFocusPolicy(Qt::NoFocus);
        p->setAutoRepeat(true);
        p->setAutoRaise(false);
    }
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    // Up reports -1 and down +1, the same sign convention the duration step rules expect.
    connect(m_pUp, &QToolButton::clicked, this, [this] { Q_EMIT DeltaPos(-1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { Q_EMIT DeltaPos(1); });
}

// Only the key filter is installed; the edit is not stored, so the control never moves or resizes
// its buddy.
void CUpDown::SetBuddy(QLineEdit* pEdit) { pEdit->installEventFilter(this); }

bool CUpDown::eventFilter(QObject* pWatched, QEvent* e)
{
    // A disabled up-down lets the arrow keys through to the edit unchanged.
    if (e->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Q_EMIT DeltaPos(key == Qt::Key_Up ? -1 : 1);
            // Returning true consumes the key, so the edit never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, e);
}

void CUpDown::resizeEvent(QResizeEvent*)
{
    // On an odd height the lower arrow gets the extra pixel: a height of 15 gives 7 for up and 8
    // for down.
    const int h = height() / 2;
    m_pUp->setGeometry(0, 0, width(), h);
    m_pDown->setGeometry(0, h, width(), height() - h);
}

// ---------------------------------------------------------------- COptionPage

COptionPage::COptionPage(CSheetOption* pSheet, int nDialogId, const QString& title)
    : m_pSheet(pSheet), m_nDialogId(nDialogId), m_title(title)
{
    setObjectName(QStringLiteral("IDD_%1").arg(nDialogId));
}

void COptionPage::CreatePage()
{
    // A second call returns here, so the controls are never built twice.
    if (m_bCreated)
        return;
    // Dialog base units: the average character width and the height of the
    // page's font, as the platform's dialog manager measures them.
    const QFontMetrics fm(font());
    const int nAlphabet = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // With an alphabet 364 pixels wide: 364 / 26 = 14, (14 + 1) / 2 = 7.
    m_nBaseX = (nAlphabet / 26 + 1) / 2;
    m_nBaseY = fm.height();
    // The base units must be stored before BuildControls, because Register converts every
    // rectangle with them.
    setMinimumSize(PixelSize());
    BuildControls();
    // Set before OnInitDialog, so code it runs already sees IsCreated() as true.
    m_bCreated = true;
    OnInitDialog();
}

QSize COptionPage::PixelSize() const
{
    const QRect rc = DialogUnitsToPixels(QRect(QPoint(0, 0), TemplateSize()));
    return rc.size();
}

QRect COptionPage::DialogUnitsToPixels(const QRect& rc) const
{
    int nBaseX = m_nBaseX, nBaseY = m_nBaseY;
    // Before CreatePage the stored units are still zero, so they are measured on the spot; this
    // lets PixelSize be asked for before the page exists.
    if (nBaseX == 0) {
        const QFontMetrics fm(font());
        nBaseX =
            (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
        nBaseY = fm.height();
    }
    // Dialog units are quarters of the base width and eighths of the base height, rounded to
    // nearest: with units 6 and 13 the template's 238 x 199 comes to (1428 + 2) / 4 = 357 by (2587
    // + 4) / 8 = 323 pixels.
    const auto x = [nBaseX](int v) { return (v * nBaseX + 2) / 4; };
    const auto y = [nBaseY](int v) { return (v * nBaseY + 4) / 8; };
    // Width and height are taken from the converted right and bottom edges, so controls that touch
    // in dialog units still touch after rounding.
    return QRect(x(rc.x()), y(rc.y()), x(rc.x() + rc.width()) - x(rc.x()), y(rc.y() + rc.height()) - y(rc.y()));
}

void COptionPage::Register(QWidget* pControl, int nId, const QRect& rc)
{
    pControl->setGeometry(DialogUnitsToPixels(rc));
    pControl->setProperty(kControlIdProperty, nId);
    // Static controls still get the id property but stay out of the map, so GetDlgItem(IDC_STATIC)
    // gives null; a duplicate id replaces the earlier map entry.
    if (nId != IDC_STATIC) {
        pControl->setObjectName(QString::number(nId));
        m_items[nId] = pControl;
    }
    pControl->show();
}

QLabel* COptionPage::AddLabel(int nId, const QString& text, const QRect& rc, Qt::Alignment align)
{
    auto* p = new QLabel(text, this);
    p->setAlignment(align | Qt::AlignVCenter);
    Register(p, nId, rc);
    return p;
}

QGroupBox* COptionPage::AddGroupBox(int nId, const QString& text, const QRect& rc)
{
    // A frame only: the controls inside are siblings, so that each one is
    // enabled on its own, as the rules ask.
    auto* p = new QGroupBox(text, this);
    Register(p, nId, rc);
    // Lowered to the bottom of the stacking order, so a frame added after its controls does not
    // cover them or take their clicks.
    p->lower();
    return p;
}

QButtonGroup* COptionPage::RadioGroup(int nGroup)
{
    // A reference into the map, so a group created here is stored for the next radio with the same
    // number.
    QButtonGroup*& p = m_radioGroups[nGroup];
    if (!p) {
        p = new QButtonGroup(this);
        p->setExclusive(true);
    }
    return p;
}

QRadioButton* COptionPage::AddRadio(int nId, const QString& text, const QRect& rc, int nGroup)
{
    auto* p = new QRadioButton(text, this);
    // The control id doubles as the button's id within its group.
    RadioGroup(nGroup)->addButton(p, nId);
    Register(p, nId, rc);
    return p;
}

QCheckBox* COptionPage::AddCheckBox(int nId, const QString& text, const QRect& rc)
{
    auto* p = new QCheckBox(text, this);
    Register(p, nId, rc);
    return p;
}

QLineEdit* COptionPage::AddEdit(int nId, const QRect& rc, Qt::Alignment align)
{
    auto* p = new QLineEdit(this);
    p->setAlignment(align | Qt::AlignVCenter);
    // The page filters its own edits and lists to notice when they lose the focus.
    p->installEventFilter(this);
    Register(p, nId, rc);
    return p;
}

CUpDown* COptionPage::AddUpDown(int nId, const QRect& rc, QLineEdit* pBuddy)
{
    auto* p = new CUpDown(this);
    p->SetBuddy(pBuddy);
    Register(p, nId, rc);
    return p;
}

QComboBox* COptionPage::AddDropList(int nId, const QRect& rc)
{
    auto* p = new QComboBox(this);
    p->setEditable(false);
    p->setFocusPolicy(Qt::StrongFocus);
    p->installEventFilter(this);
    Register(p, nId, rc);
    return p;
}

QPushButton* COptionPage::AddButton(int nId, const QString& text, const QRect& rc)
{
    auto* p = new QPushButton(text, this);
    // Without auto-default, Enter in an edit does not press the last focused button.
    p->setAutoDefault(false);
    Register(p, nId, rc);
    return p;
}

void COptionPage::AddDefaultsAndRestore(int y)
{
    QPushButton* pDefaults = AddButton(IDC_OPTIONS_DEFAULTS, tr("&Defaults"), QRect(128, y, 50, 14));
    QPushButton* pRestore = AddButton(IDC_OPTIONS_RESTORE, tr("&Restore"), QRect(181, y, 50, 14));
    connect(pDefaults, &QPushButton::clicked, this, &COptionPage::OnDefaults);
    connect(pRestore, &QPushButton::clicked, this, &COptionPage::OnRestore);
}

void COptionPage::SetBuddy(int nLabelId, int nControlId)
{
    if (auto* pLabel = qobject_cast<QLabel*>(GetDlgItem(nLabelId)))
        pLabel->setBuddy(GetDlgItem(nControlId));
}

QWidget* COptionPage::GetDlgItem(int nId) const
{
    const auto it = m_items.find(nId);
    // QPointer makes a control deleted since Register read back as null.
    return it == m_items.end() ? nullptr : it->second.data();
}

bool COptionPage::IsDlgButtonChecked(int nId) const
{
    const auto* p = qobject_cast<QAbstractButton*>(GetDlgItem(nId));
    return p && p->isChecked();
}

QString COptionPage::GetDlgItemText(int nId) const
{
    QWidget* p = GetDlgItem(nId);
    // Edits are tested before buttons, labels, group boxes and lists; any other widget, or an
    // unknown id, gives an empty string.
    if (auto* pEdit = qobject_cast<QLineEdit*>(p))
        return pEdit->text();
    if (auto* pButton = qobject_cast<QAbstractButton*>(p))
        return pButton->text();
    if (auto* pLabel = qobject_cast<QLabel*>(p))
        return pLabel->text();
    if (auto* pBox = qobject_cast<QGroupBox*>(p))
        return pBox->title();
    if (auto* pCombo = qobject_cast<QComboBox*>(p))
        return pCombo->currentText();
    return {};
}

bool COptionPage::IsDlgItemEnabled(int nId) const
{
    const QWidget* p = GetDlgItem(nId);
    return p && p->isEnabled();
}

void COptionPage::CheckDlgButton(int nId, bool bCheck)
{
    if (auto* p = qobject_cast<QAbstractButton*>(GetDlgItem(nId)))
        p->setChecked(bCheck);
}

void COptionPage::CheckRadioButton(int nFirst, int nLast, int nCheck)
{
    // Ids in the range that are missing or not radio buttons are skipped.
    for (int nId = nFirst; nId <= nLast; ++nId) {
        auto* p = qobject_cast<QRadioButton*>(GetDlgItem(nId));
        if (!p)
            continue;
        // An exclusive group refuses to uncheck its checked button.
        QButtonGroup* pGroup = p->group();
        const bool bExclusive = pGroup && pGroup->exclusive();
        // Exclusivity is turned off only for this one call, so that setChecked(false) can clear a
        // checked radio.
        if (bExclusive)
            pGroup->setExclusive(false);
        p->setChecked(nId == nCheck);
        if (bExclusive)
            pGroup->setExclusive(true);
    }
}

void COptionPage::SetDlgItemText(int nId, const QString& text)
{
    QWidget* p = GetDlgItem(nId);
    if (auto* pEdit = qobject_cast<QLineEdit*>(p))
        pEdit->setText(text);
    else if (auto* pButton = qobject_cast<QAbstractButton*>(p))
        pButton->setText(text);
    else if (auto* pLabel = qobject_cast<QLabel*>(p))
        pLabel->setText(text);
    else if (auto* pBox = qobject_cast<QGroupBox*>(p))
        pBox->setTitle(text);
}

void COptionPage::EnableDlgItem(int nId, bool bEnable)
{
    if (QWidget* p = GetDlgItem(nId))
        p->setEnabled(bEnable);
}

void COptionPage::LimitText(int nId, int nChars)
{
    if (auto* p = qobject_cast<QLineEdit*>(GetDlgItem(nId)))
        p->setMaxLength(nChars);
}

void COptionPage::RedrawDlgItem(int nId)
{
    if (QWidget* p = GetDlgItem(nId))
        p->repaint();
}

void COptionPage::OnDefaults() { m_pSheet->LoadPageDefaults(m_nDialogId); }

void COptionPage::OnRestore() { m_pSheet->RestorePages(); }

int COptionPage::HelpTopicOf(int nControlId) const { return CContextHelp::FindHelpContext(nControlId, HelpList()); }

bool COptionPage::OnHelpInfo(int nControlId, QWidget* pControl, const QPoint& ptScreen)
{
    const int nTopic = HelpTopicOf(nControlId);
    // Zero means the help list does not name the control, so the request is declined.
    if (nTopic == 0)
        return false;
    // Control ids repeat between pages, so the page's own text comes first.
    QString text = OptionPageHelpText(m_nDialogId, nControlId);
    if (text.isEmpty())
        text = HelpTopicText(nTopic);
    // With a topic but no text, nothing is shown, yet the request still counts as handled.
    if (!text.isEmpty())
        QWhatsThis::showText(ptScreen, text, pControl);
    return true;
}

int COptionPage::ControlIdAt(QWidget* pWidget) const
{
    // The walk starts at the widget hit and stops at the page, so a child inside a compound
    // control reports the id of the control it belongs to.
    for (QWidget* p = pWidget; p && p != this; p = p->parentWidget()) {
        const QVariant id = p->property(kControlIdProperty);
        if (id.isValid())
            return id.toInt();
    }
    return 0;
}

bool COptionPage::event(QEvent* e)
{
    if (e->type() == QEvent::WhatsThis || e->type() == QEvent::QueryWhatsThis) {
        const auto* help = static_cast<QHelpEvent*>(e);
        QWidget* pChild = childAt(help->pos());
        const int nId = ControlIdAt(pChild);
        // Ignored and unhandled, so the event goes on to the parent when the page has no help for
        // the spot.
        if (nId == 0 || HelpTopicOf(nId) == 0) {
            e->ignore();
            return false;
        }
        // QueryWhatsThis only asks whether help exists; accepting it is the answer, and only
        // WhatsThis shows the text.
        if (e->type() == QEvent::WhatsThis)
            OnHelpInfo(nId, GetDlgItem(nId), help->globalPos());
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

bool COptionPage::eventFilter(QObject* pWatched, QEvent* e)
{
    // The focus leaving an edit or list; a list's own drop-down does not count.
    if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        // Only edits and lists have this filter installed, so only they send kill-focus notices.
        if (auto* pWidget = qobject_cast<QWidget*>(pWatched)) {
            const int nId = ControlIdAt(pWidget);
            if (nId != 0)
                OnKillFocus(nId);
        }
    }
    // The focus event is passed on unchanged in every case.
    return QWidget::eventFilter(pWatched, e);
}
