// "Setup communication" as the deck panel's Option opens it: the deck types
// listed in the library's order, the stored type and port preselected, what
// OK and Cancel hand back, and the way the chosen values travel: from the
// capture settings into the deck binding when the capture panel is made, and
// back into the settings store when it goes. The fake deck library offers
// "Fake deck 1" to "Fake deck 3" with the types 10, 20 and 30.
#include "test_deck_panel_fixture.h"

#include "capture/CapturePanel.h"
#include "deck/CommSetupDlg.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// The port whose button is checked, 0 for none.
int CheckedPort(const CCommSetupDlg& dlg)
{
    int nChecked = 0;
    for (int nPort = 1; nPort <= 4; ++nPort) {
        if (dlg.PortButton(nPort)->isChecked()) {
            EXPECT_EQ(nChecked, 0) << "one port at a time";
            nChecked = nPort;
        }
    }
    return nChecked;
}

} // namespace

TEST_F(DeckPanelTest, SetupListsTheLibrarysTypesAndHandsBackTheChoiceOnOk)
{
    CFakeDeck fake = UseFakeLibrary();
    const struct {
        const char* name;
        int32_t nType, nPort; // stored
        int nShownPosition;   // preselected
        int nShownPort;       // checked, 0 none
        int nPickPosition;    // -1: leave the list alone
        int nPickPort;        // 0: leave the ports alone
        int32_t nOkType, nOkPort;
    } cases[] = {
        {"OK without changes keeps both", 20, 3, 1, 3, -1, 0, 20, 3},
        {"a type nobody offers opens on the first entry", 99, 2, 0, 2, -1, 0, 10, 2},
        {"a port outside 1..4 checks none; OK settles on COM 1", 30, 7, 2, 0, -1, 0, 30, 1},
        {"a new type and port", 10, 1, 0, 1, 2, 4, 30, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCommSetupDlg dlg;
        dlg.m_nDeckType = c.nType;
        dlg.m_nPort = c.nPort;
        dlg.OnInitDialog();
        ASSERT_EQ(dlg.DeckTypeList()->count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dlg.DeckTypeList()->itemText(i), QStringLiteral("Fake deck %1").arg(i + 1));
        EXPECT_EQ(dlg.DeckTypeList()->currentIndex(), c.nShownPosition);
        EXPECT_EQ(CheckedPort(dlg), c.nShownPort);
        if (c.nPickPosition >= 0)
            dlg.DeckTypeList()->setCurrentIndex(c.nPickPosition);
        if (c.nPickPort > 0)
            QTest::mouseClick(dlg.PortButton(c.nPickPort), Qt::LeftButton);
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_nDeckType, c.nOkType);
        EXPECT_EQ(dlg.m_nPort, c.nOkPort);
    }
}

TEST_F(DeckPanelTest, SetupWithALibraryOfferingNothingShowsAnEmptyListAndKeepsTheType)
{
    UseNoLibrary();
    // A binding without a library answers no configuration query.
    CCommSetupDlg dlg(nullptr, g_DeckControl);
    dlg.m_nDeckType = 7;
    dlg.m_nPort = 2;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.DeckTypeList()->count(), 0);
    dlg.OnOK();
    EXPECT_EQ(dlg.m_nDeckType, 7);
    EXPECT_EQ(dlg.m_nPort, 2);
}

TEST_F(DeckPanelTest, SetupTemplateTextsAndIds)
{
    UseNoLibrary();
    CCommSetupDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Setup communication"));
    const struct {
        int nId;
        const char* text;
    } buttons[] = {
        {IDC_COMM_COM1, "Com &1"},
        {IDC_COMM_COM2, "Com &2"},
        {IDC_COMM_COM3, "Com &3"},
        {IDC_COMM_COM4, "Com &4"},
        {IDOK, "OK"},
        {IDCANCEL, "Cancel"},
    };
    for (const auto& b : buttons) {
        auto* pButton = dlg.findChild<QAbstractButton*>(QString::number(b.nId));
        ASSERT_NE(pButton, nullptr) << b.nId;
        EXPECT_EQ(pButton->text().toStdString(), b.text);
    }
    EXPECT_NE(dlg.findChild<QComboBox*>(QString::number(IDC_COMM_DECK_TYPE)), nullptr);
    // The four ports side by side in template order, OK left of Cancel.
    for (int nPort = 2; nPort <= 4; ++nPort)
        EXPECT_GT(dlg.PortButton(nPort)->x(), dlg.PortButton(nPort - 1)->geometry().right());
    EXPECT_LT(dlg.findChild<QAbstractButton*>(QString::number(IDOK))->x(),
              dlg.findChild<QAbstractButton*>(QString::number(IDCANCEL))->x());
}

// The whole way: stored values into the binding, the dialog run by the
// binding (as the Option buttons run it), the choice back into the store.
TEST_F(DeckPanelTest, ChosenValuesReachTheBindingAndTheSettings)
{
    CFakeDeck fake = UseFakeLibrary();
    CIntSetting(QStringLiteral("CplType"), 1).Write(SettingsSection::Capture, 20);
    CIntSetting(QStringLiteral("CurComPort"), 1).Write(SettingsSection::Capture, 3);
    auto pCapture = std::make_unique<CCapturePanel>();
    EXPECT_EQ(g_DeckControl.GetDeckType(), 20) << "the stored type reached the binding";
    EXPECT_EQ(g_DeckControl.GetComPort(), 3);

    // Cancel: the dialog's changes go nowhere.
    const auto drive = [](int nPosition, int nPort, bool bOk) {
        QTimer::singleShot(0, [=] {
            auto* pDlg = qobject_cast<CCommSetupDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            EXPECT_EQ(pDlg->DeckTypeList()->currentIndex(), 1) << "opened on the binding's type";
            EXPECT_TRUE(pDlg->PortButton(3)->isChecked()) << "and its port";
            pDlg->DeckTypeList()->setCurrentIndex(nPosition);
            QTest::mouseClick(pDlg->PortButton(nPort), Qt::LeftButton);
            const int nButton = bOk ? IDOK : IDCANCEL;
            QTest::mouseClick(pDlg->findChild<QPushButton*>(QString::number(nButton)), Qt::LeftButton);
        });
    };
    drive(2, 1, false);
    EXPECT_EQ(g_DeckControl.RunSetup(), 2);
    EXPECT_EQ(g_DeckControl.GetDeckType(), 20);
    EXPECT_EQ(g_DeckControl.GetComPort(), 3);

    drive(2, 4, true);
    EXPECT_EQ(g_DeckControl.RunSetup(), 1);
    EXPECT_EQ(g_DeckControl.GetDeckType(), 30);
    EXPECT_EQ(g_DeckControl.GetComPort(), 4);
    EXPECT_EQ(CIntSetting(QStringLiteral("CplType"), 1).Read(SettingsSection::Capture), 20)
        << "stored only when the capture panel goes";

    pCapture.reset();
    EXPECT_EQ(CIntSetting(QStringLiteral("CplType"), 1).Read(SettingsSection::Capture), 30);
    EXPECT_EQ(CIntSetting(QStringLiteral("CurComPort"), 1).Read(SettingsSection::Capture), 4);
}

// The virtual deck needs no port: the port choice is greyed while it is the
// chosen type and comes back, unchanged, with a deck on a serial line.
TEST_F(DeckPanelTest, PortsAreDisabledWhileTheVirtualDeckIsChosen)
{
    UseRealLibrary();
    CCommSetupDlg dlg;
    dlg.m_nDeckType = kDeckTypeVirtual;
    dlg.m_nPort = 2;
    dlg.OnInitDialog();
    const auto portsEnabled = [&] {
        int nEnabled = 0;
        for (int nPort = 1; nPort <= 4; ++nPort)
            nEnabled += dlg.PortButton(nPort)->isEnabled() ? 1 : 0;
        return nEnabled;
    };
    const int nVirtual = dlg.DeckTypeList()->currentIndex();
    EXPECT_EQ(dlg.DeckTypeList()->currentData().toInt(), kDeckTypeVirtual);
    EXPECT_EQ(portsEnabled(), 0);
    EXPECT_TRUE(dlg.PortButton(2)->isChecked()) << "the stored port stays chosen";

    const int nSerial = dlg.DeckTypeList()->findData(kDeckTypeNinePin);
    ASSERT_GE(nSerial, 0);
    dlg.DeckTypeList()->setCurrentIndex(nSerial);
    EXPECT_EQ(portsEnabled(), 4);
    dlg.DeckTypeList()->setCurrentIndex(nVirtual);
    EXPECT_EQ(portsEnabled(), 0);
    dlg.OnOK();
    EXPECT_EQ(dlg.m_nDeckType, kDeckTypeVirtual);
    EXPECT_EQ(dlg.m_nPort, 2);
}
