// A deck on a real serial port, as a person meets it: the machine's serial
// devices listed for the set-up (stable by-id names first), the port's device
// chosen there and stored where the deck library reads it, no message each
// time the deck strip shows without a deck but a clear "NO DECK" on its
// display, one message when the person asked for the connection and it
// failed, and buttons that follow the deck (REMOTE/LOCAL) without a press.
#include "test_deck_panel_fixture.h"

#include "deck/DeckPanel.h"
#include "deck/SerialPorts.h"
#include "res/ResourceIds.h"
#include "skin/SkinBitmap.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

const std::vector<int> kTransportIds = {ID_DECK_STOP,          ID_DECK_PLAY,    ID_DECK_PAUSE,
                                        ID_DECK_REWIND,        ID_DECK_REVERSE, ID_DECK_BACKWARD_FRAME,
                                        ID_DECK_FORWARD_FRAME, ID_DECK_FORWARD, ID_DECK_FAST_FORWARD};

bool MakeFile(const QString& path, const QByteArray& content = QByteArray())
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// vtrsim on a pseudo-terminal, steered through its standard input.
class CSimProcess {
public:
    // Starts vtrsim from the test binary folder (or the working folder), with --exit-with-parent
    // so it cannot outlive the test run. The first line it prints is taken as its
    // pseudo-terminal's path. If it does not start or print within 5 s each, Path() stays empty,
    // which the tests assert against before going on.
    explicit CSimProcess(const QStringList& args = {})
    {
        m_process.setProgram(qEnvironmentVariable("OSTREL_TEST_BINARY_DIR", QDir::currentPath())
                             + QStringLiteral("/vtrsim"));
        m_process.setArguments(QStringList{QStringLiteral("--exit-with-parent")} + args);
        m_process.start();
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000))
            m_strPath = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Asks the simulator to end and waits up to 3 s for it.
    ~CSimProcess()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    const QString& Path() const { return m_strPath; }
    // Sends one command line and returns the first answer line, trimmed, or an empty string when
    // nothing comes within 5 s; "local on" is answered "ok local on".
    QString Control(const QString& command)
    {
        m_process.write(command.toUtf8() + '\n');
        if (!m_process.waitForReadyRead(5000))
            return QString();
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    QProcess m_process;
    QString m_strPath;
};

} // namespace

// Builds a fake /dev and /sys in temporary folders and lists them. ttyUSB0 appears only under its
// by-id name. ttyUSB2 comes before ttyUSB10 although "10" sorts before "2" as text. ttyS1 and ttyX
// are left out, and so is the by-id link whose target does not exist.
TEST(SerialPortList, ByIdNamesFirstThenKernelNamesThatExist)
{
    QTemporaryDir dev, sys;
    ASSERT_TRUE(dev.isValid() && sys.isValid());
    const QString d = dev.path(), s = sys.path();
    for (const char* name : {"ttyUSB0", "ttyUSB2", "ttyUSB10", "ttyACM0", "ttyS0", "ttyS1", "ttyX"})
        ASSERT_TRUE(MakeFile(d + QStringLiteral("/") + QLatin1String(name)));
    ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("/serial/by-id")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("/ttyUSB0"),
                            d + QStringLiteral("/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0")));
    // A by-id link to a device that was never made; no entry of the expected list comes from it.
    ASSERT_TRUE(QFile::link(d + QStringLiteral("/ttyUSB9"), d + QStringLiteral("/serial/by-id/usb-Gone-if00")));
    // sysfs: a UART behind ttyS0 only; ttyUSB2's adapter names its maker.
    ASSERT_TRUE(MakeFile(s + QStringLiteral("/class/tty/ttyS0/type"), "4\n"));
    ASSERT_TRUE(MakeFile(s + QStringLiteral("/class/tty/ttyS1/type"), "0\n"));
    // ttyUSB2's sysfs device link points into the adapter's interface folder, whose parent "1-2"
    // carries manufacturer and product. Its description is the two joined with a space.
    ASSERT_TRUE(MakeFile(s + QStringLiteral("/devices/usb1/1-2/product"), "USB-Serial Controller\n"));
    ASSERT_TRUE(MakeFile(s + QStringLiteral("/devices/usb1/1-2/manufacturer"), "Prolific Technology Inc.\n"));
    ASSERT_TRUE(QDir().mkpath(s + QStringLiteral("/devices/usb1/1-2/1-2:1.0/ttyUSB2")));
    ASSERT_TRUE(QDir().mkpath(s + QStringLiteral("/class/tty/ttyUSB2")));
    ASSERT_TRUE(QFile::link(s + QStringLiteral("/devices/usb1/1-2/1-2:1.0/ttyUSB2"),
                            s + QStringLiteral("/class/tty/ttyUSB2/device")));

    // The first argument is the device root, the second the sysfs root, so no real machine state
    // takes part.
    const auto entries = ListSerialPorts(d, s);
    struct Expected {
        QString path;
        QString description;
    };
    // Entries without sysfs information have an empty description, while ttyS0 with a non-zero
    // UART type reads "serial port".
    const std::vector<Expected> expected = {
        {d + QStringLiteral("/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0"),
         QStringLiteral("FTDI FT232R USB UART A10K1ABC")},
        {d + QStringLiteral("/ttyUSB2"), QStringLiteral("Prolific Technology Inc. USB-Serial Controller")},
        {d + QStringLiteral("/ttyUSB10"), QString()},
        {d + QStringLiteral("/ttyACM0"), QString()},
        {d + QStringLiteral("/ttyS0"), QStringLiteral("serial port")},
    };
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].strPath, expected[i].path) << i;
        EXPECT_EQ(entries[i].strDescription, expected[i].description) << i;
        EXPECT_TRUE(entries[i].bAccessible) << i;
    }
}

// A by-id name loses its bus prefix and its trailing -ifNN and -portN parts, and its underscores
// become spaces. Hyphens inside the rest stay, as in "USB-Serial" and "USB2.0-Serial";
// "pci-Digi_Neo_4-if03" gives "Digi Neo 4".
TEST(SerialPortList, ByIdNamesReadAsTheAdapter)
{
    const struct {
        const char* name;
        const char* description;
    } cases[] = {
        {"usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0", "FTDI FT232R USB UART A10K1ABC"},
        {"usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0",
         "Prolific Technology Inc. USB-Serial Controller"},
        {"pci-Digi_Neo_4-if03", "Digi Neo 4"},
        {"usb-1a86_USB2.0-Serial-if00-port0", "1a86 USB2.0-Serial"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescriptionOfByIdName(QLatin1String(c.name)).toStdString(), c.description);
}

TEST_F(DeckPanelTest, WithoutADeckTheStripReadsNoDeckAndOnlyAnAskedForConnectionIsTold)
{
    UseRealLibrary();
    g_DeckControl.SetDeckType(kDeckTypeNinePin);
    g_DeckControl.SetComPort(1);
    // No environment override for COM1, so the device stored for the port is the one used.
    qunsetenv("SERDECK_COM1");
    // A stored device that does not exist, so every connection attempt fails with the system's "No
    // such file" text.
    ASSERT_TRUE(g_DeckControl.SetPortDevice(1, "/nonexistent/ttyUSB7"));

    DeckFramePtr frame = MakeFrame(true);
    CDeckPanel& panel = frame->DeckPanel();
    // Each entry into capture mode, each layout change, each Option OK shows
    // the strip again.
    for (int i = 0; i < 3; ++i) {
        panel.Hide();
        panel.Show();
        PumpEvents(100);
    }
    // Google Test evaluates the streamed front() only when the check fails, that is when there is
    // a message, so it never reads an empty list.
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    for (int nId : kTransportIds)
        EXPECT_FALSE(panel.Button(nId)->isEnabled()) << nId;
    // The display's tooltip names both the COM number and the device it stands for.
    EXPECT_NE(panel.DisplayTip().indexOf(QStringLiteral("COM1 (/nonexistent/ttyUSB7)")), -1)
        << panel.DisplayTip().toStdString();
    {
        // The back buffer is held locked while its deck display area is copied.
        auto lock = frame->LockBackBuffer();
        // Both images are converted to RGB32 so that a pixel format difference alone cannot fail
        // the comparison with the NO DECK bitmap.
        const QImage shown = frame->BackBuffer()
                                 .copy(611, frame->LowerSkinOffset() + 130 + 15, 88, 11)
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage noDeck = SkinBitmap().Bitmap(IDB_DECK_NO_DECK).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, noDeck) << "the display reads NO DECK";
    }

    // Option, OK: the person asked for this connection, so its failure is
    // told, once, in the library's words.
    CDeckControl::SetSetupDialog([](int32_t&, int32_t&) { return 1; });
    // The stub dialog answers OK with the values unchanged, so this is an asked-for connection on
    // the same failing device.
    panel.OnOption();
    PumpEvents(100);
    // Exactly one message, even after the three earlier silent shows.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages().front().find("COM1 (/nonexistent/ttyUSB7)"), std::string::npos) << Messages().front();
    EXPECT_NE(Messages().front().find("No such file"), std::string::npos) << Messages().front();
}

TEST_F(DeckPanelTest, ButtonsFollowTheDecksRemoteSwitchWithoutAPress)
{
    CSimProcess sim;
    ASSERT_FALSE(sim.Path().isEmpty());
    // The pseudo-terminal is set for COM1 before the library is loaded and the panel shown.
    qputenv("SERDECK_COM1", sim.Path().toUtf8());
    UseRealLibrary();
    g_DeckControl.SetDeckType(kDeckTypeNinePin);
    g_DeckControl.SetComPort(1);
    CDeckPanel panel;
    ASSERT_NE(panel.Show(), 0);
    // True only when every transport button's enabled state matches bEnabled.
    auto all = [&](bool bEnabled) {
        for (int nId : kTransportIds)
            if (panel.Button(nId)->isEnabled() != bEnabled)
                return false;
        return true;
    };
    EXPECT_TRUE(all(true));
    EXPECT_NE(panel.DisplayTip().indexOf(QStringLiteral("Pelmora simulated VTR")), -1)
        << panel.DisplayTip().toStdString();

    // Each change is made inside the simulator and answered "ok ..."; the panel must notice it by
    // itself, so each check waits up to 3 s while handling events.
    ASSERT_EQ(sim.Control(QStringLiteral("local on")), QStringLiteral("ok local on"));
    EXPECT_TRUE(WaitFor([&] { return all(false); })) << "switched to LOCAL";
    ASSERT_EQ(sim.Control(QStringLiteral("local off")), QStringLiteral("ok local off"));
    EXPECT_TRUE(WaitFor([&] { return all(true); })) << "back at REMOTE";
    ASSERT_EQ(sim.Control(QStringLiteral("tape out")), QStringLiteral("ok tape out"));
    EXPECT_TRUE(WaitFor([&] { return all(false); })) << "no tape";
    ASSERT_EQ(sim.Control(QStringLiteral("tape in")), QStringLiteral("ok tape in"));
    EXPECT_TRUE(WaitFor([&] { return all(true); })) << "a tape again";
    panel.Hide();
    // Unset so that later tests do not reach for a pseudo-terminal whose simulator is gone.
    qunsetenv("SERDECK_COM1");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DeckPanelTest, SetupListsTheMachinesSerialDevicesAndStoresThePortsChoice)
{
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    // A stable by-id link to a fake ttyUSB0 inside the temporary device root.
    const QString byId = dev.path() + QStringLiteral("/serial/by-id/usb-Pelmora_Test_Deck_0001-if00-port0");
    ASSERT_TRUE(MakeFile(dev.path() + QStringLiteral("/ttyUSB0")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(byId).path()));
    ASSERT_TRUE(QFile::link(dev.path() + QStringLiteral("/ttyUSB0"), byId));
    // Makes the set-up dialog list this temporary folder instead of the machine's devices.
    qputenv("OSTREL_DEV_ROOT", QFile::encodeName(dev.path()));
    qunsetenv("SERDECK_COM2");
    // COM3 is fixed by the environment to a path that need not exist; COM2 has neither an override
    // nor a stored device.
    qputenv("SERDECK_COM3", "/dev/pts/77");
    UseRealLibrary();

    CCommSetupDlg dlg;
    dlg.m_nPort = 2;
    dlg.m_nDeckType = kDeckTypeNinePin;
    dlg.OnInitDialog();
    QComboBox* devices = dlg.DeviceList();
    ASSERT_GE(devices->count(), 1);
    EXPECT_EQ(devices->itemData(0).toString(), byId) << "the stable name first";
    EXPECT_NE(devices->itemText(0).indexOf(QStringLiteral("Pelmora Test Deck 0001")), -1)
        << devices->itemText(0).toStdString();
    // With nothing stored, the chosen COM2 shows its default device, /dev/ttyS1.
    EXPECT_EQ(devices->currentText(), QStringLiteral("/dev/ttyS1")) << "COM2 leads to its default now";
    EXPECT_TRUE(devices->isEnabled());

    // COM3 is fixed by the environment: shown, not changeable.
    dlg.PortButton(3)->setChecked(true);
    EXPECT_EQ(devices->currentText(), QStringLiteral("/dev/pts/77"));
    EXPECT_FALSE(devices->isEnabled());

    dlg.PortButton(2)->setChecked(true);
    devices->setCurrentIndex(0);
    // Qt emits activated only on user interaction, not on setCurrentIndex, so the signal the
    // dialog reacts to is raised by hand.
    Q_EMIT devices->activated(0);
    EXPECT_EQ(devices->currentText(), byId);
    // Each port's device label is found by IDC_COMM_PORT_DEVICE_BASE plus the port number.
    auto* label = dlg.findChild<QLabel*>(QString::number(IDC_COMM_PORT_DEVICE_BASE + 2));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->toolTip(), byId);
    dlg.OnOK();

    std::string path;
    int32_t nSource = -1;
    // The source tells where the path came from: stored configuration for COM2 after OK.
    ASSERT_TRUE(g_DeckControl.GetPortDevice(2, path, &nSource));
    EXPECT_EQ(QString::fromStdString(path), byId);
    EXPECT_EQ(nSource, kDeckPortConfig);
    ASSERT_TRUE(g_DeckControl.GetPortDevice(3, path, &nSource));
    EXPECT_EQ(nSource, kDeckPortEnvironment) << "nothing stored for a port the environment sets";
    EXPECT_EQ(dlg.m_nPort, 2);
    qunsetenv("OSTREL_DEV_ROOT");
    qunsetenv("SERDECK_COM3");
}
