// The deck binding CDeckControl: where it finds the library, the instance it
// settles on, the guard on every call, the set-up dialog, the status report
// and the messages of the error table; against a scripted fake library and
// against the real one (virtual VTR and vtrsim).
#include "StudioTestFixture.h"
#include "VtrSim.h"

#include "deck/DeckControl.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The fake library's test controls, reached through its own handle (dlopen of
// the same path yields the binding's library).
class CFakeLibrary {
public:
    explicit CFakeLibrary(const QString& folder)
    {
        m_handle =
            dlopen(QFile::encodeName(folder + QStringLiteral("/") + QLatin1String(kDeckLibraryFileName)).constData(),
                   RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            return;
        Reset = reinterpret_cast<void (*)()>(dlsym(m_handle, "FakeSerdeck_Reset"));
        RefuseInstances = reinterpret_cast<void (*)(int)>(dlsym(m_handle, "FakeSerdeck_RefuseInstances"));
        SetOpenResult = reinterpret_cast<void (*)(int32_t)>(dlsym(m_handle, "FakeSerdeck_SetOpenResult"));
        CallLog = reinterpret_cast<const char* (*)()>(dlsym(m_handle, "FakeSerdeck_Calls"));
        RaiseError =
            reinterpret_cast<void (*)(int32_t, int32_t, const char*)>(dlsym(m_handle, "FakeSerdeck_RaiseError"));
        RaiseStatus = reinterpret_cast<void (*)(int32_t, int32_t, int32_t)>(dlsym(m_handle, "FakeSerdeck_RaiseStatus"));
        Reset();
    }
    ~CFakeLibrary()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    bool Loaded() const { return m_handle != nullptr; }
    std::string Calls() const { return CallLog(); }

    void (*Reset)() = nullptr;
    void (*RefuseInstances)(int) = nullptr;
    void (*SetOpenResult)(int32_t) = nullptr;
    const char* (*CallLog)() = nullptr;
    void (*RaiseError)(int32_t, int32_t, const char*) = nullptr;
    void (*RaiseStatus)(int32_t, int32_t, int32_t) = nullptr;

private:
    void* m_handle = nullptr;
};

QString EnvironmentFolder(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

} // namespace

class DeckControlTest : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_machineDir.isValid());
        m_bHadDirs = qEnvironmentVariableIsSet("XDG_CONFIG_DIRS");
        m_savedDirs = qgetenv("XDG_CONFIG_DIRS");
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_machineDir.path()));
    }

    void TearDown() override
    {
        CDeckControl::SetSetupDialog(nullptr);
        if (m_bHadDirs)
            qputenv("XDG_CONFIG_DIRS", m_savedDirs);
        else
            qunsetenv("XDG_CONFIG_DIRS");
        StudioTestFixture::TearDown();
    }

    // Writes the machine tree's "Shared" value naming the library's folder.
    void UseLibraryIn(const QString& folder)
    {
        ASSERT_TRUE(QDir().mkpath(m_machineDir.path() + QStringLiteral("/PELMORA")));
        QFile out(m_machineDir.path() + QStringLiteral("/PELMORA/Machine.reg"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Pelmora\\Serdeck]\r\n\"Shared\"=\""
                  + folder.toUtf8() + "\"\r\n");
    }

    // A connected binding over the fake library.
    void OpenOnFake(CDeckControl& deck, int32_t nDeckType = 1, int32_t nPort = 2)
    {
        deck.SetDeckType(nDeckType);
        deck.SetComPort(nPort);
        ASSERT_NE(deck.Open(), 0);
    }

    // Waits, handling events, until a message box with this text was shown.
    bool WaitForMessage(const std::string& text, int milliseconds = 3000)
    {
        for (int waited = 0; waited < milliseconds; waited += 20) {
            for (const auto& shown : Messages())
                if (shown == text)
                    return true;
            PumpEvents(20);
        }
        return false;
    }

    QString FakeFolder() const { return EnvironmentFolder("FAKE_SERDECK_DIR"); }

    QTemporaryDir m_machineDir;
    QByteArray m_savedDirs;
    bool m_bHadDirs = false;
};

TEST_F(DeckControlTest, WithoutALibraryEveryOperationYieldsZeroAndNothingIsShown)
{
    UseLibraryIn(QStringLiteral("/nonexistent/pelmora"));
    CDeckControl deck;
    deck.SetDeckType(1);
    deck.SetComPort(1);
    bool bDialogShown = false;
    CDeckControl::SetSetupDialog([&](int32_t&, int32_t&) {
        bDialogShown = true;
        return 1;
    });
    EXPECT_FALSE(deck.IsLoaded());
    EXPECT_EQ(deck.Open(), 0);
    EXPECT_FALSE(deck.IsConnected());
    int32_t index = 0, status = 0;
    DeckTimecode tc{};
    EXPECT_EQ(deck.GetConfig(&index, nullptr, nullptr), 0);
    EXPECT_EQ(deck.Play(), 0);
    EXPECT_EQ(deck.Forward(), 0);
    EXPECT_EQ(deck.GetStatus(&status), 0);
    EXPECT_EQ(deck.GetTimecode(&tc), 0);
    EXPECT_EQ(deck.Seek(0), 0);
    EXPECT_EQ(deck.CanCommand(DeckCommand::Stop), 0);
    EXPECT_EQ(deck.RunSetup(), 2);
    EXPECT_FALSE(bDialogShown);
    deck.Close();
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DeckControlTest, ALibraryLackingAnEntryPointCountsAsMissing)
{
    UseLibraryIn(EnvironmentFolder("FAKE_SERDECK_INCOMPLETE_DIR"));
    CDeckControl deck;
    deck.SetDeckType(1);
    EXPECT_FALSE(deck.IsLoaded());
    EXPECT_EQ(deck.Open(), 0);
    EXPECT_EQ(deck.RunSetup(), 2);
}

TEST_F(DeckControlTest, InstanceOneRefusingEndsOnTheFirstInstanceThatInitialises)
{
    CFakeLibrary fake(FakeFolder());
    ASSERT_TRUE(fake.Loaded());
    fake.RefuseInstances(0b0011);
    UseLibraryIn(FakeFolder());
    CDeckControl deck;
    ASSERT_TRUE(deck.IsLoaded());
    OpenOnFake(deck);
    EXPECT_EQ(deck.GetInstance(), 3);
    EXPECT_EQ(fake.Calls(),
              "SetCallback 1\nInitialize 1 1\n"
              "SetCallback 1\nInitialize 1 1\nSetCallback 2\nInitialize 2 1\nSetCallback 3\nInitialize 3 1\n"
              "OpenConnection 3 2\n");

    fake.Reset();
    EXPECT_NE(deck.Play(), 0);
    EXPECT_NE(deck.Seek(PackDeckTimecode({1, 2, 3, 4})), 0);
    EXPECT_EQ(fake.Calls(), "Play 3\nSeek 3 " + std::to_string(PackDeckTimecode({1, 2, 3, 4})) + "\n")
        << "every later call uses instance 3";

    fake.Reset();
    EXPECT_EQ(deck.Open(), 1) << "already connected";
    EXPECT_EQ(fake.Calls(), "");
    deck.Close();
    EXPECT_EQ(fake.Calls(), "CloseConnection 3\nTerminate 3\n");
    EXPECT_FALSE(deck.IsConnected());

    fake.Reset();
    fake.RefuseInstances(0);
    EXPECT_EQ(deck.Open(), 7) << "the library's connection value";
    EXPECT_EQ(fake.Calls(), "SetCallback 3\nInitialize 3 1\nOpenConnection 3 2\n") << "starts from the instance found";
}

TEST_F(DeckControlTest, NoInstanceInitialisingLeavesItDisconnectedOnInstanceOne)
{
    CFakeLibrary fake(FakeFolder());
    fake.RefuseInstances(0b1111);
    UseLibraryIn(FakeFolder());
    CDeckControl deck;
    deck.SetDeckType(2);
    deck.SetComPort(4);
    EXPECT_EQ(deck.Open(), 0);
    EXPECT_EQ(deck.GetInstance(), 1);
    EXPECT_FALSE(deck.IsConnected());
    EXPECT_EQ(fake.Calls().find("OpenConnection"), std::string::npos);
    fake.Reset();
    EXPECT_EQ(deck.Play(), 0);
    deck.Close();
    EXPECT_EQ(fake.Calls(), "") << "nothing reaches the library while not connected";
}

TEST_F(DeckControlTest, AFailedConnectionTerminatesTheInstance)
{
    CFakeLibrary fake(FakeFolder());
    fake.SetOpenResult(0);
    UseLibraryIn(FakeFolder());
    CDeckControl deck;
    deck.SetDeckType(1);
    deck.SetComPort(3);
    EXPECT_EQ(deck.Open(), 0);
    EXPECT_EQ(fake.Calls(), "SetCallback 1\nInitialize 1 1\nOpenConnection 1 3\nTerminate 1\n");
    EXPECT_FALSE(deck.IsConnected());
}

TEST_F(DeckControlTest, GuardedCallsReachTheLibraryWithTheirArguments)
{
    CFakeLibrary fake(FakeFolder());
    UseLibraryIn(FakeFolder());
    CDeckControl deck;
    OpenOnFake(deck);
    struct Case {
        const char* expected;
        int32_t (*call)(CDeckControl&);
    };
    const Case cases[] = {
        {"Play 1", [](CDeckControl& d) { return d.Play(); }},
        {"Stop 1", [](CDeckControl& d) { return d.Stop(); }},
        {"Pause 1", [](CDeckControl& d) { return d.Pause(); }},
        {"Rewind 1", [](CDeckControl& d) { return d.Rewind(); }},
        {"FastForward 1", [](CDeckControl& d) { return d.FastForward(); }},
        {"ForwardFrame 1", [](CDeckControl& d) { return d.ForwardFrame(); }},
        {"BackwardFrame 1", [](CDeckControl& d) { return d.BackwardFrame(); }},
        {"Seek 1 -1", [](CDeckControl& d) { return d.Seek(-1); }},
        {"CanCommand 1 8", [](CDeckControl& d) { return d.CanCommand(DeckCommand::BackwardFrame); }},
    };
    for (const auto& c : cases) {
        fake.Reset();
        c.call(deck);
        EXPECT_EQ(fake.Calls(), std::string(c.expected) + "\n");
    }
    EXPECT_EQ(deck.CanCommand(DeckCommand::Stop), 1) << "the library's answer";

    int32_t status = -1;
    DeckTimecode tc{};
    EXPECT_NE(deck.GetStatus(&status), 0);
    EXPECT_EQ(status, 1);
    EXPECT_NE(deck.GetTimecode(&tc), 0);
    EXPECT_EQ(tc.nHours, 1);
    EXPECT_EQ(tc.nMinutes, 2);
    EXPECT_EQ(tc.nSeconds, 3);
    EXPECT_EQ(tc.nFrame, 4);
}

TEST_F(DeckControlTest, ShuttleSpeedFollowsTheDeckType)
{
    CFakeLibrary fake(FakeFolder());
    UseLibraryIn(FakeFolder());
    struct Case {
        int32_t type;
        const char* expected;
    };
    for (const Case c : {Case{1, "Forward 1 5\nReverse 1 5\n"}, Case{2, "Forward 1 48\nReverse 1 48\n"},
                         Case{3, "Forward 1 48\nReverse 1 48\n"}}) {
        CDeckControl deck;
        OpenOnFake(deck, c.type);
        fake.Reset();
        deck.Forward();
        deck.Reverse();
        EXPECT_EQ(fake.Calls(), c.expected) << c.type;
    }
}

TEST_F(DeckControlTest, DeckTypesAreListedWithoutAConnection)
{
    CFakeLibrary fake(FakeFolder());
    UseLibraryIn(FakeFolder());
    CDeckControl deck;
    int32_t index = 0;
    ASSERT_NE(deck.GetConfig(&index, nullptr, nullptr), 0);
    EXPECT_EQ(index, 3);
    int32_t entry = 2, type = 0;
    char name[kDeckConfigNameBytes] = {};
    ASSERT_NE(deck.GetConfig(&entry, &type, name), 0);
    EXPECT_EQ(type, 20);
    EXPECT_STREQ(name, "Fake deck 2");
    EXPECT_FALSE(deck.IsConnected());
}

TEST_F(DeckControlTest, RunSetupStartsFromTheBindingAndTakesValuesOnlyOnOk)
{
    CFakeLibrary fake(FakeFolder());
    UseLibraryIn(FakeFolder());
    CDeckControl deck;
    deck.SetComPort(2);
    deck.SetDeckType(1);
    EXPECT_EQ(deck.RunSetup(), 2) << "no dialog to show";

    int32_t seenPort = 0, seenType = 0;
    int answer = 2;
    CDeckControl::SetSetupDialog([&](int32_t& nPort, int32_t& nType) {
        seenPort = nPort;
        seenType = nType;
        nPort = 4;
        nType = 2;
        return answer;
    });
    EXPECT_EQ(deck.RunSetup(), 2);
    EXPECT_EQ(seenPort, 2);
    EXPECT_EQ(seenType, 1);
    EXPECT_EQ(deck.GetComPort(), 2) << "Cancel changes nothing";
    EXPECT_EQ(deck.GetDeckType(), 1);

    answer = 1;
    EXPECT_EQ(deck.RunSetup(), 1);
    EXPECT_EQ(deck.GetComPort(), 4);
    EXPECT_EQ(deck.GetDeckType(), 2);
    EXPECT_EQ(fake.Calls(), "") << "the new values wait for the next Open";
}

TEST_F(DeckControlTest, ErrorReportsFromALibraryThreadShowTheTableMessage)
{
    CFakeLibrary fake(FakeFolder());
    UseLibraryIn(FakeFolder());
    CDeckControl deck;
    OpenOnFake(deck);
    struct Case {
        int32_t code;
        const char* text;
        QString shown; // empty: nothing shown
    };
    const Case cases[] = {
        {20, "The deck on COM2 (/dev/ttyUSB0) does not answer.",
         QStringLiteral("The deck on COM2 (/dev/ttyUSB0) does not answer.")},
        {12, "ignored", QStringLiteral("Overflow error.")},
        {8, "", QStringLiteral("Checksum error.")},
        {3, "", QStringLiteral("Parameter incorrect.")},
        {19, "", QStringLiteral("DEW error.")},
        {IDS_TIMECODE_NOT_FOUND, "", LoadStringId(IDS_TIMECODE_NOT_FOUND)}, // outside the table: a string id
        {4, "note", QString()},
        {0, "", QString()},
        {1, "", QString()},
        {5, "", QString()},
        {20, "", QString()},
        {9999, "", QString()}, // no such string
    };
    for (const auto& c : cases) {
        const size_t before = Messages().size();
        RunOnLibraryThread([&] { fake.RaiseError(deck.GetInstance(), c.code, c.text); });
        PumpEvents(20);
        const auto shown = Messages();
        if (c.shown.isEmpty()) {
            EXPECT_EQ(shown.size(), before) << c.code;
        } else {
            ASSERT_EQ(shown.size(), before + 1) << c.code;
            EXPECT_EQ(shown.back(), c.shown.toStdString());
        }
    }
}

TEST_F(DeckControlTest, TheStatusReportPublishesResultWithState)
{
    CFakeLibrary fake(FakeFolder());
    UseLibraryIn(FakeFolder());
    CDeckControl deck;
    OpenOnFake(deck);
    struct Case {
        int32_t state;
        int32_t result;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{0, 0}, Case{1, 0}}) {
        fake.RaiseStatus(deck.GetInstance(), c.state, c.result);
        EXPECT_EQ(g_nDeckState.load(), c.state);
        EXPECT_EQ(g_nDeckResult.load(), c.result);
    }
}

// ------------------------------------------------------- the real library

TEST_F(DeckControlTest, DrivesTheVirtualVtrThroughTheRealLibrary)
{
    UseLibraryIn(EnvironmentFolder("SERDECK_DIR"));
    CDeckControl deck;
    ASSERT_TRUE(deck.IsLoaded());
    deck.SetDeckType(2);
    deck.SetComPort(1);
    ASSERT_NE(deck.Open(), 0);

    int32_t index = 0;
    ASSERT_NE(deck.GetConfig(&index, nullptr, nullptr), 0);
    EXPECT_EQ(index, 2);
    for (auto command : {DeckCommand::Play, DeckCommand::Stop, DeckCommand::Forward, DeckCommand::BackwardFrame})
        EXPECT_NE(deck.CanCommand(command), 0);

    ASSERT_NE(deck.Play(), 0);
    DeckTimecode first{}, later{};
    ASSERT_NE(deck.GetTimecode(&first), 0);
    // However slow the build: the time code moves on, and the deck reports play.
    const auto moved = std::chrono::steady_clock::now() + 5s;
    do {
        std::this_thread::sleep_for(20ms);
        ASSERT_NE(deck.GetTimecode(&later), 0);
    } while (later.nSeconds * 30 + later.nFrame <= first.nSeconds * 30 + first.nFrame
             && std::chrono::steady_clock::now() < moved);
    EXPECT_GT(later.nSeconds * 30 + later.nFrame, first.nSeconds * 30 + first.nFrame) << "the tape plays";
    int32_t status = -1;
    for (const auto until = std::chrono::steady_clock::now() + 3s;
         (deck.GetStatus(&status) == 0 || status != kDeckStatusPlaying) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(status, kDeckStatusPlaying);

    // The state of the last cue-up is replaced before Seek returns.
    g_nDeckState.store(kDeckSeekEnded);
    const DeckTimecode target{0, 0, 20, 13};
    ASSERT_NE(deck.Seek(PackDeckTimecode(target)), 0);
    EXPECT_NE(g_nDeckState.load(), kDeckSeekEnded);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (g_nDeckState.load() != kDeckSeekEnded && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(g_nDeckState.load(), kDeckSeekEnded);
    EXPECT_NE(g_nDeckResult.load(), kDeckSeekNotFound);
    DeckTimecode landed{};
    ASSERT_NE(deck.GetTimecode(&landed), 0);
    EXPECT_EQ(PackDeckTimecode(landed), PackDeckTimecode(target));

    // A time code the library refuses comes back as the table's message.
    EXPECT_EQ(deck.Seek(PackDeckTimecode({0, 0, 0, 40})), 0);
    EXPECT_TRUE(WaitForMessage("Parameter incorrect."));

    deck.Close();
    EXPECT_FALSE(deck.IsConnected());
    EXPECT_EQ(deck.Play(), 0);
}

TEST_F(DeckControlTest, ASilentNinePinDeckIsNamedInAWarning)
{
    CVtrSim sim;
    qputenv("SERDECK_COM2", sim.Path().c_str());
    UseLibraryIn(EnvironmentFolder("SERDECK_DIR"));
    CDeckControl deck;
    deck.SetDeckType(1);
    deck.SetComPort(2);
    ASSERT_NE(deck.Open(), 0);
    EXPECT_NE(deck.CanCommand(DeckCommand::Play), 0);
    ASSERT_EQ(sim.Control("silence on"), "ok silence on");
    EXPECT_TRUE(WaitForMessage("The deck on COM2 (" + sim.Path() + ") does not answer."));
    EXPECT_EQ(deck.CanCommand(DeckCommand::Play), 0);
    deck.Close();
    qunsetenv("SERDECK_COM2");
}

TEST_F(DeckControlTest, AFailedConnectionIsToldOnlyWhenItWasAskedFor)
{
    CFakeLibrary fake(FakeFolder());
    fake.SetOpenResult(0);
    UseLibraryIn(FakeFolder());
    CDeckControl deck;
    deck.SetDeckType(1);
    deck.SetComPort(3);
    // What the library reports while it connects is left to the caller.
    RunOnLibraryThread([] {
        CDeckControl::DeckErrorCallback(1, kDeckErrorText, kDeckDetailConnecting,
                                        "Cannot open COM3 (/dev/ttyUSB0): gone.");
    });
    EXPECT_EQ(deck.Open(), 0);
    PumpEvents(50);
    EXPECT_TRUE(Messages().empty());
    // The same text as a fault of a connection that was made is shown.
    RunOnLibraryThread(
        [] { CDeckControl::DeckErrorCallback(1, kDeckErrorText, 0, "The deck on COM3 does not answer."); });
    EXPECT_TRUE(WaitForMessage("The deck on COM3 does not answer."));

    // The user pressed OK in the set-up: one message, in the library's
    // words when it has them (this library gives none).
    const size_t before = Messages().size();
    EXPECT_EQ(deck.OpenAndTell(), 0);
    PumpEvents(50);
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_EQ(Messages().back(), "The deck on COM3 cannot be reached.");
}

// A chatty deck: reports keep coming while the first box is open. Each box
// runs its own event loop, so without coalescing every report opened a box
// inside the last one until the stack ran out.
TEST_F(DeckControlTest, DeckReportsOpenOneBoxAtATimeAndARepeatOfTheOpenOneIsDropped)
{
    const char* burst[] = {"Fan motor error.", "Tension error.", "Fan motor error.", "Tension error.",
                           "Servo error.",     "Tension error.", "Fan motor error."};
    int nDepth = 0;
    int nDeepest = 0;
    std::vector<std::string> shown;
    bool bFired = false;
    SetMessageBoxHook([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        ++nDepth;
        nDeepest = std::max(nDeepest, nDepth);
        shown.push_back(text.toStdString());
        if (!bFired) {
            bFired = true;
            // As a modal box does: the reports queued meanwhile are delivered
            // inside this box's loop.
            std::thread library([&] {
                for (const char* pszText : burst)
                    CDeckControl::DeckErrorCallback(1, kDeckErrorText, 0, pszText);
            });
            library.join();
            PumpEvents(50);
        }
        --nDepth;
        return QMessageBox::Ok;
    });
    CDeckControl::DeckErrorCallback(1, kDeckErrorText, 0, "Fan motor error.");
    PumpEvents(50);

    EXPECT_EQ(nDeepest, 1);
    // The open box's fault is not shown again; the others once each, in order.
    EXPECT_EQ(shown, (std::vector<std::string>{"Fan motor error.", "Tension error.", "Servo error."}));
}

TEST_F(DeckControlTest, TheRealLibraryTellsWhyAndWhatDeckItFound)
{
    UseLibraryIn(EnvironmentFolder("SERDECK_DIR"));
    qputenv("SERDECK_COM2", "/nonexistent/ttyACM4");
    CDeckControl deck;
    deck.SetDeckType(1);
    deck.SetComPort(2);
    EXPECT_EQ(deck.Open(), 0);
    PumpEvents(100);
    EXPECT_TRUE(Messages().empty()) << "a deck that is not there is not announced";
    EXPECT_NE(deck.LastOpenFailure().find("COM2 (/nonexistent/ttyACM4)"), std::string::npos) << deck.LastOpenFailure();
    EXPECT_EQ(deck.OpenAndTell(), 0);
    EXPECT_TRUE(WaitForMessage(deck.LastOpenFailure()));

    CVtrSim sim({"--device-type", "2125", "--fps", "25"});
    qputenv("SERDECK_COM2", sim.Path().c_str());
    ASSERT_NE(deck.Open(), 0);
    EXPECT_EQ(deck.DeckFamily(), "Sony BVW-75 (625 lines)");
    EXPECT_EQ(deck.DeckDevice(), sim.Path());
    EXPECT_TRUE(deck.LastOpenFailure().empty());
    EXPECT_NE(deck.CommandMask(), 0u);
    deck.Close();
    EXPECT_EQ(deck.CommandMask(), 0u);
    qunsetenv("SERDECK_COM2");
}
