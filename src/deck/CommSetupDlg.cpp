#include "deck/CommSetupDlg.h"

#include "fileinfo/DialogUnits.h"
#include "mainframe/MessageBox.h"
#include "res/ResourceIds.h"

#include "deck/SerialPorts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;
constexpr int kFirstPort = 1;
constexpr int kLastPort = 4;

// The dialog template, in dialog units. Below the four port buttons: the
// device each port leads to, the chooser of the checked port's device, and
// the deck the binding is connected to.
constexpr QRect kTemplate{0, 0, 190, 140};
constexpr QRect kTypeGroup{4, 4, 180, 32};
constexpr QRect kTypeList{8, 16, 172, 100};
constexpr QRect kPortGroup{4, 40, 180, 60};
constexpr QRect kPortButton{8, 52, 40, 8}; // COM n is 44 units right of COM n-1
constexpr QRect kPortDevice{8, 62, 42, 8};
constexpr int kPortStep = 44;
constexpr QRect kDeviceLabel{8, 80, 26, 8};
constexpr QRect kDeviceList{36, 78, 144, 100};
constexpr QRect kDeckInfo{4, 104, 180, 10};
constexpr QRect kOkButton{100, 121, 40, 14};
constexpr QRect kCancelButton{144, 121, 40, 14};

QString Elided(const QWidget* pWidget, const QString& text, int nWidth)
{
    return pWidget->fontMetrics().elidedText(text, Qt::ElideLeft, nWidth);
}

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
        connect(button, &QRadioButton::toggled, this, [this](bool bChecked) {
            if (bChecked)
                ShowPortDevice();
        });
        auto* device = new QLabel(this);
        device->setObjectName(QString::number(IDC_COMM_PORT_DEVICE_BASE + nPort));
        const QRect d = units(kPortDevice.translated((nPort - 1) * kPortStep, 0));
        device->setGeometry(d.x(), d.y(), d.width(), std::max(d.height(), device->sizeHint().height()));
        QFont small = device->font();
        small.setPointSize(7);
        device->setFont(small);
        device->setForegroundRole(QPalette::PlaceholderText);
        m_pPortDevices[nPort - 1] = device;
    }

    auto* deviceLabel = new QLabel(QStringLiteral("&Device:"), this);
    deviceLabel->setObjectName(QString::number(IDC_COMM_DEVICE_LABEL));
    const QRect dl = units(kDeviceLabel);
    deviceLabel->setGeometry(dl.x(), dl.y(), std::max(dl.width(), deviceLabel->sizeHint().width()),
                             std::max(dl.height(), deviceLabel->sizeHint().height()));
    m_pDevice = new QComboBox(this);
    m_pDevice->setObjectName(QString::number(IDC_COMM_DEVICE));
    m_pDevice->setEditable(true);
    m_pDevice->setInsertPolicy(QComboBox::NoInsert);
    m_pDevice->setToolTip(QStringLiteral("The serial device of the checked port: pick one of this machine's, or "
                                         "type its path"));
    const QRect dv = units(kDeviceList);
    m_pDevice->setGeometry(dv.x(), dv.y(), dv.width(), m_pDevice->sizeHint().height());
    deviceLabel->setBuddy(m_pDevice);
    // A device picked from the list stands for its path.
    connect(m_pDevice, &QComboBox::activated, this, [this](int nIndex) {
        const QString path = m_pDevice->itemData(nIndex).toString();
        if (!path.isEmpty())
            m_pDevice->setEditText(path);
        TakeDeviceText();
    });
    connect(m_pDevice, &QComboBox::editTextChanged, this, [this] { TakeDeviceText(); });

    m_pDeckInfo = new QLabel(this);
    m_pDeckInfo->setObjectName(QString::number(IDC_COMM_DECK_INFO));
    m_pDeckInfo->setGeometry(units(kDeckInfo));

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

    // Where each port leads now, as the library will look it up.
    for (int nPort = kFirstPort; nPort <= kLastPort; ++nPort) {
        std::string path;
        int32_t nSource = kDeckPortDefault;
        if (m_deck.GetPortDevice(nPort, path, &nSource)) {
            m_strDevices[nPort - 1] = QString::fromStdString(path);
            m_bFixed[nPort - 1] = nSource == kDeckPortEnvironment;
        }
        m_strStored[nPort - 1] = m_strDevices[nPort - 1];
    }
    ShowDeviceNames();

    // A fresh dialog has no port checked; a stored port outside 1..4 leaves
    // it so.
    if (QRadioButton* button = PortButton(m_nPort))
        button->setChecked(true);
    ShowPortDevice();
    EnablePorts();

    if (m_deck.IsConnected()) {
        const std::string family = m_deck.DeckFamily();
        m_pDeckInfo->setText(QStringLiteral("Deck: %1")
                                 .arg(family.empty() ? QStringLiteral("connected") : QString::fromStdString(family)));
    } else {
        m_pDeckInfo->setText(QStringLiteral("Deck: none connected"));
    }
    m_pDeckType->setFocus();
}

int CCommSetupDlg::CheckedPort() const
{
    for (int nPort = kFirstPort; nPort <= kLastPort; ++nPort) {
        if (m_pPorts[nPort - 1]->isChecked())
            return nPort;
    }
    return 0;
}

void CCommSetupDlg::ShowDeviceNames()
{
    for (int nPort = kFirstPort; nPort <= kLastPort; ++nPort) {
        QLabel* label = m_pPortDevices[nPort - 1];
        const QString& path = m_strDevices[nPort - 1];
        label->setText(Elided(label, QFileInfo(path).fileName(), label->width()));
        label->setToolTip(m_bFixed[nPort - 1] ? QStringLiteral("%1 (set by SERDECK_COM%2)").arg(path).arg(nPort)
                                              : path);
    }
}

void CCommSetupDlg::ShowPortDevice()
{
    const int nPort = CheckedPort();
    m_nShownPort = 0; // no edits taken while the chooser is filled
    m_pDevice->clear();
    if (nPort == 0 || !m_deck.CanChoosePorts()) {
        m_pDevice->setEnabled(false);
        return;
    }
    for (const SerialPortEntry& entry : ListSerialPorts()) {
        QString text = entry.strPath;
        if (!entry.strDescription.isEmpty())
            text += QStringLiteral("  \u2014 ") + entry.strDescription;
        if (!entry.bAccessible)
            text += QStringLiteral("  (no access)");
        m_pDevice->addItem(text, entry.strPath);
    }
    // The open list is as wide as its longest entry (within reason): the
    // by-id names and descriptions are long.
    int nWidest = m_pDevice->width();
    for (int i = 0; i < m_pDevice->count(); ++i)
        nWidest = std::max(nWidest, m_pDevice->fontMetrics().horizontalAdvance(m_pDevice->itemText(i)) + 24);
    m_pDevice->view()->setMinimumWidth(std::min(nWidest, 640));
    // The list's own position follows the device, so the arrow keys move
    // from it (from before the first entry when it is not listed).
    m_pDevice->setCurrentIndex(m_pDevice->findData(m_strDevices[nPort - 1]));
    m_pDevice->setEditText(m_strDevices[nPort - 1]);
    m_pDevice->setEnabled(!m_bFixed[nPort - 1] && m_pPorts[nPort - 1]->isEnabled());
    m_nShownPort = nPort;
}

void CCommSetupDlg::TakeDeviceText()
{
    if (m_nShownPort == 0)
        return;
    QString text = m_pDevice->currentText().trimmed();
    // A list entry shows its description after the path.
    const int nIndex = m_pDevice->findText(text);
    if (nIndex >= 0)
        text = m_pDevice->itemData(nIndex).toString();
    m_strDevices[m_nShownPort - 1] = text;
    ShowDeviceNames();
}

// The virtual deck is reached through no port: choosing one would suggest
// otherwise. The port stays as it was for when a real deck is chosen again.
void CCommSetupDlg::EnablePorts()
{
    const bool bVirtual = m_pDeckType->currentData().toInt() == kDeckTypeVirtual;
    for (QRadioButton* button : m_pPorts)
        button->setEnabled(!bVirtual);
    for (QLabel* label : m_pPortDevices)
        label->setEnabled(!bVirtual);
    const int nPort = CheckedPort();
    m_pDevice->setEnabled(!bVirtual && nPort != 0 && !m_bFixed[nPort - 1] && m_deck.CanChoosePorts());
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
    // Ports pointed elsewhere are stored where the library reads them; the
    // next Open uses them. A path that cannot be one is left unstored.
    for (int nPort = kFirstPort; nPort <= kLastPort; ++nPort) {
        QString& path = m_strDevices[nPort - 1];
        // "ttyUSB0" typed alone is the device of that name.
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
            path.prepend(QStringLiteral("/dev/"));
        if (m_bFixed[nPort - 1] || path == m_strStored[nPort - 1] || !m_deck.CanChoosePorts())
            continue;
        m_deck.SetPortDevice(nPort, path.toStdString());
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
