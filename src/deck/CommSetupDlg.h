// "Setup communication": the small modal dialog in which the user picks the
// deck type the deck library offers and the serial port (COM 1 to 4) the deck
// is connected to, and points each port at a serial device of this machine
// (listed from the system, or typed). Shown only through
// CDeckControl::RunSetup; the chosen values take effect at the next Open.
// UI thread only.
#pragma once

#include "deck/DeckControl.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QComboBox;
class QLabel;
class QRadioButton;

class CCommSetupDlg : public QDialog {
    Q_OBJECT
public:
    // deck: where the deck types are listed from.
    explicit CCommSetupDlg(QWidget* pParent = nullptr, CDeckControl& deck = g_DeckControl);

    // Set before the dialog runs, read after OK.
    int32_t m_nPort = 1;     // 1..4
    int32_t m_nDeckType = 1; // as the library's configuration list names it

    // Fills the list and checks the port's button from m_nPort and
    // m_nDeckType (done when the dialog is shown).
    void OnInitDialog();
    // Takes the selected deck type and the checked port, then closes with OK.
    void OnOK();
    // The port choice, disabled while the virtual deck is chosen.
    void EnablePorts();
    // The device chooser shows the checked port's device and the machine's
    // serial devices.
    void ShowPortDevice();

    // The device each port leads to, as shown (and stored on OK when the
    // user changed it); a port whose device SERDECK_COM<n> sets is fixed.
    std::array<QString, 4> m_strDevices;
    std::array<bool, 4> m_bFixed{};

    // Runs the dialog modally: 1 OK, 2 Cancel.
    int DoModal();
    // The binding's set-up dialog (CDeckControl::SetSetupDialog): runs the
    // dialog over the main window starting from the two values, and leaves
    // the chosen ones in them after OK.
    static int RunModal(int32_t& nComPort, int32_t& nDeckType);

    QComboBox* DeckTypeList() const { return m_pDeckType; }
    QComboBox* DeviceList() const { return m_pDevice; }
    // The radio button of COM n (1..4), or null.
    QRadioButton* PortButton(int nPort) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    CDeckControl& m_deck;
    QComboBox* m_pDeckType = nullptr;
    QRadioButton* m_pPorts[4] = {};
    QLabel* m_pPortDevices[4] = {};
    QComboBox* m_pDevice = nullptr;
    QLabel* m_pDeckInfo = nullptr;
    std::array<QString, 4> m_strStored; // as the library had them
    int m_nShownPort = 0;               // whose device the chooser shows
    bool m_bInitialized = false;

    int CheckedPort() const;
    void TakeDeviceText();
    void ShowDeviceNames();
};
