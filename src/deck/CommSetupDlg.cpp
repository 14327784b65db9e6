#include "deck/CommSetupDlg.h"

#include "fileinfo/DialogUnits.h"
#include "mainframe/MessageBox.h"
#include "res/ResourceIds.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;
constexpr int kFirstPort = 1;
constexpr int kLastPort = 4;

// The dialog template, in dialog units.
constexpr QRect kTemplate{0, 0, 190, 95};
constexpr QRect kTypeGroup{4, 4, 180, 32};
constexpr QRect kTypeList{8, 16, 172, 100};
constexpr QRect kPortGroup{4, 40, 180, 28};
constexpr QRect kPortButton{8, 52, 40, 8}; // COM n is 44 units right of COM n-1
constexpr int kPortStep = 44;
constexpr QRect kOkButton{100, 76, 40, 14};
constexpr QRect kCancelButton{144, 76, 40, 14};

} // namespace

CCommSetupDlg::CCommSetupDlg(QWidget* pParent, CDeckControl& deck) : QDialog(pParent), m_deck(deck)
{
    setObjectName(QString::number(IDD_COMM_SETUP));
    setWindowTitle(QStringLiteral("Setup communication"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);
    const auto units = [this](const QRect& r) { return DialogUnitRect(this, r.x(), r.y(), r.width(), r.height()); };
    setFixedSize(units(kTemplate).size());

    auto* typeGroup = new QGroupBox(QStringLiteral("Type"), this);
    typeGroup->setGeometry(units(kTypeGroup));
    m_pDeckType = new QComboBox(this);
    m_pDeckType->setObjectName(QString::number(IDC_COMM_DECK_TYPE));
    // The template's height is that of the open list; closed, the box is as
    // high as its font needs.
    const QRect list = units(kTypeList);
    m_pDeckType->setGeometry(list.x(), list.y(), list.width(), m_pDeckType->sizeHint().height());
    m_pDeckType->setMaxVisibleItems(std::max(1, list.height() / std::max(1, m_pDeckType->sizeHint().height())));
    connect(m_pDeckType, &QComboBox::currentIndexChanged, this, &CCommSetupDlg::EnablePorts);

    auto* portGroup = new QGroupBox(QStringLiteral("Port"), this);
    portGroup->setGeometry(units(kPortGroup));
    for (int nPort = kFirstPort; nPort <= kLastPort; ++nPort) {
        auto* button = new QRadioButton(QStringLiteral("Com &%1").arg(nPort), this);
        button->setObjectName(QString::number(IDC_COMM_PORT_BASE + nPort));
        const QRect r = units(kPortButton.translated((nPort - 1) * kPortStep, 0));
        button->setGeometry(r.x(), r.y(), r.width(), std::max(r.height(), button->sizeHint().height()));
        m_pPorts[nPort - 1] = button;
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(IDOK));
    ok->setGeometry(units(kOkButton));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &CCommSetupDlg::OnOK);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(IDCANCEL));
    cancel->setGeometry(units(kCancelButton));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QRadioButton* CCommSetupDlg::PortButton(int nPort) const
{
    if (nPort < kFirstPort || nPort > kLastPort)
        return nullptr;
    return m_pPorts[nPort - 1];
}

void CCommSetupDlg::showEvent(QShowEvent* e)
{
    if (!m_bInitialized)
        OnInitDialog();
    QDialog::showEvent(e);
}

void CCommSetupDlg::OnInitDialog()
{
    m_bInitialized = true;
    m_pDeckType->clear();
    int32_t nCount = 0;
    if (m_deck.GetConfig(&nCount, nullptr, nullptr) == 0)
        nCount = 0;
    int nSelect = 0;
    for (int32_t i = 1; i <= nCount; ++i) {
        int32_t nIndex = i;
        int32_t nType = 0;
        char name[kDeckConfigNameBytes] = {};
        m_deck.GetConfig(&nIndex, &nType, name);
        name[kDeckConfigNameBytes - 1] = '\0';
        m_pDeckType->addItem(QString::fromUtf8(name), nType);
        if (nType == m_nDeckType)
            nSelect = i - 1;
    }
    if (m_pDeckType->count() > 0)
        m_pDeckType->setCurrentIndex(nSelect);

    // A fresh dialog has no port checked; a stored port outside 1..4 leaves
    // it so.
    if (QRadioButton* button = PortButton(m_nPort))
        button->setChecked(true);
    EnablePorts();
    m_pDeckType->setFocus();
}

// The virtual deck is reached through no port: choosing one would suggest
// otherwise. The port stays as it was for when a real deck is chosen again.
void CCommSetupDlg::EnablePorts()
{
    const bool bVirtual = m_pDeckType->currentData().toInt() == kDeckTypeVirtual;
    for (QRadioButton* button : m_pPorts)
        button->setEnabled(!bVirtual);
}

void CCommSetupDlg::OnOK()
{
    const int nPosition = m_pDeckType->currentIndex();
    if (nPosition >= 0) {
        int32_t nIndex = nPosition + 1;
        int32_t nType = 0;
        char name[kDeckConfigNameBytes] = {};
        if (m_deck.GetConfig(&nIndex, &nType, name) != 0)
            m_nDeckType = nType;
    }
    // No button is checked only when the stored port was not one of the
    // four: the deck cannot be reached there, so OK settles on COM 1, the
    // setting's own default, rather than keep a port that always fails.
    m_nPort = kFirstPort;
    for (int nPort = kFirstPort; nPort <= kLastPort; ++nPort) {
        if (PortButton(nPort)->isChecked())
            m_nPort = nPort;
    }
    accept();
}

int CCommSetupDlg::DoModal() { return exec() == QDialog::Accepted ? kDialogOk : kDialogCancel; }

int CCommSetupDlg::RunModal(int32_t& nComPort, int32_t& nDeckType)
{
    CCommSetupDlg dlg(MessageOwnerWidget());
    dlg.m_nPort = nComPort;
    dlg.m_nDeckType = nDeckType;
    const int nResult = dlg.DoModal();
    if (nResult == kDialogOk) {
        nComPort = dlg.m_nPort;
        nDeckType = dlg.m_nDeckType;
    }
    return nResult;
}
