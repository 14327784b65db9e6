// What a real deck on a real adapter does and the simulator used to hide,
// each switched on in vtrsim: user bits sent beside the time code, a tape
// that threads for seconds before a cue-up moves it, a cue-up that never gets
// anywhere, a slow USB adapter, a deck of another make (its device type, and
// no fault byte). Also where the ports lead and why a connection failed.
#include "DeckFixture.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

CplDeckInfo Info(const DeckApi& api, int32_t instance = 1)
{
    CplDeckInfo info{};
    EXPECT_NE(api.GetDeckInfo(instance, &info), 0);
    return info;
}

} // namespace

class RealDeckTest : public DeckTest {
protected:
    void ConnectSim(const std::vector<std::string>& args)
    {
        StartSim(args);
        ASSERT_TRUE(Connect(CPL_DECK_NINE_PIN));
    }
};

TEST_F(RealDeckTest, UserBitsAreNeverTakenForTheTimeCode)
{
    // vtrsim sends LTC user bits reading "12:34:56:07" ahead of every time reply.
    ConnectSim({"--start", "01:00:00:00", "--user-bits"});
    ASSERT_TRUE(Eventually([&] { return Text(Timecode()) == "01:00:00:00"; }));
    ASSERT_NE(TIMED(api.Play(1)), 0);
    ASSERT_TRUE(WaitForStatus(CPL_STATUS_PLAYING));
    std::set<std::string> seen;
    const auto until = std::chrono::steady_clock::now() + 600ms;
    while (std::chrono::steady_clock::now() < until) {
        seen.insert(Text(Timecode()));
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(seen.count("12:34:56:07"), 0u) << "the user bits were read as time code";
    for (const auto& text : seen)
        EXPECT_EQ(text.substr(0, 6), "01:00:") << text;
    EXPECT_GT(seen.size(), 3u) << "the time code runs";
    EXPECT_FALSE(recorder.HasError(CPL_ERR_TEXT));
}

TEST_F(RealDeckTest, ACueUpThatThreadsForSecondsShowingStopIsFound)
{
    ConnectSim({"--threading", "3"});
    recorder.Clear();
    ASSERT_NE(TIMED(api.Seek(1, Packed(0, 0, 40, 12))), 0);
    // The deck shows STOP while it threads; the cue-up is not over for that.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(m_sim->Control("state").rfind("ok state stop", 0), 0u);
    EXPECT_EQ(recorder.Statuses().size(), 1u) << "ended while the tape threaded";
    ASSERT_TRUE(recorder.WaitForState(CPL_SEEK_ENDED, 15s));
    EXPECT_EQ(recorder.Statuses().back(), SeekReport(CPL_SEEK_ENDED, CPL_SEEK_FOUND));
    EXPECT_EQ(Text(Timecode()), "00:00:40:12");
    EXPECT_FALSE(recorder.HasError(CPL_ERR_NOT_FOUND));
}

TEST_F(RealDeckTest, ACueUpThatNeverProgressesIsNotFound)
{
    // The tape never gets threaded: STOP for ever, the time code stands.
    ConnectSim({"--threading", "600"});
    recorder.Clear();
    ASSERT_NE(TIMED(api.Seek(1, Packed(0, 0, 40, 12))), 0);
    ASSERT_TRUE(recorder.WaitForState(CPL_SEEK_ENDED, 20s));
    EXPECT_EQ(recorder.Statuses().back(), SeekReport(CPL_SEEK_ENDED, CPL_SEEK_NOT_FOUND));
    EXPECT_TRUE(recorder.WaitForError(CPL_ERR_NOT_FOUND));
    EXPECT_NE(TIMED(api.CanCommand(1, CPL_CMD_PLAY)), 0) << "the deck is free again";
}

TEST_F(RealDeckTest, AHardErrorEndsACueUpAtOnce)
{
    ConnectSim({"--threading", "600"});
    recorder.Clear();
    ASSERT_NE(TIMED(api.Seek(1, Packed(0, 0, 40, 12))), 0);
    ASSERT_EQ(m_sim->Control("fault reel"), "ok fault reel");
    ASSERT_TRUE(recorder.WaitForState(CPL_SEEK_ENDED, 2s));
    EXPECT_EQ(recorder.Statuses().back().second, CPL_SEEK_NOT_FOUND);
}

TEST_F(RealDeckTest, ASlowAdapterStillCarriesEveryExchange)
{
    // Every reply 28 ms late: a deck's 9 ms, a USB adapter's 16 ms latency
    // timer and its USB frames. Opening asks three questions, each a round
    // trip: it is timed on its own.
    m_sim = std::make_unique<CVtrSim>(std::vector<std::string>{"--start", "01:00:00:00", "--latency", "28"});
    setenv("SERDECK_COM1", m_sim->Path().c_str(), 1);
    ASSERT_NE(api.SetCallback(1, &CDeckRecorder::OnStatus, &CDeckRecorder::OnError), 0);
    ASSERT_NE(api.Initialize(1, CPL_DECK_NINE_PIN), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_NE(api.OpenConnection(1, 1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms);

    EXPECT_EQ(Text(Timecode()), "01:00:00:00");
    EXPECT_NE(TIMED(api.CanCommand(1, CPL_CMD_PLAY)), 0);
    // On a busy machine a command may miss its 80 ms budget (a note, code 1);
    // the deck itself is heard all the time.
    ASSERT_TRUE(Eventually([&] { return TIMED(api.Play(1)) != 0; }));
    EXPECT_TRUE(WaitForStatus(CPL_STATUS_PLAYING));
    ASSERT_TRUE(Eventually([&] { return TIMED(api.Stop(1)) != 0; }));
    int32_t result = -1;
    for (int attempt = 0; attempt < 3 && result < 0; ++attempt)
        result = SeekAndWait(Packed(1, 0, 12, 3));
    EXPECT_EQ(result, CPL_SEEK_FOUND);
    EXPECT_EQ(Text(Timecode()), "01:00:12:03");
    std::this_thread::sleep_for(300ms);
    for (const auto& error : recorder.Errors())
        EXPECT_NE(error.code, CPL_ERR_TEXT) << error.text;
}

TEST_F(RealDeckTest, TheDeviceTypeNamesTheFamily)
{
    struct Case {
        std::vector<std::string> args;
        uint8_t high, low;
        const char* family;
    };
    for (const Case& c : {Case{{}, 0xF0, 0x30, "Pelmora simulated VTR (525 lines)"},
                          Case{{"--device-type", "2025"}, 0x20, 0x25, "Sony BVW-75 (525 lines)"},
                          Case{{"--device-type", "2125", "--fps", "25"}, 0x21, 0x25, "Sony BVW-75 (625 lines)"},
                          Case{{"--device-type", "1234"}, 0x12, 0x34, "unknown deck (device type 12 34)"}}) {
        ConnectSim(c.args);
        const CplDeckInfo info = Info(api);
        EXPECT_NE(info.connected, 0);
        EXPECT_NE(info.hasDeviceType, 0);
        EXPECT_EQ(info.deviceType[0], c.high);
        EXPECT_EQ(info.deviceType[1], c.low);
        EXPECT_STREQ(info.family, c.family);
        EXPECT_EQ(std::string(info.device), m_sim->Path());
        TIMED(api.Terminate(1));
        EXPECT_EQ(Info(api).connected, 0);
    }
}

TEST_F(RealDeckTest, OnlyOwnDecksAreAskedForTheFaultByte)
{
    struct Case {
        const char* type;
        int32_t code;
        int32_t other;
    };
    // Another make's byte 10 means something else, or nothing.
    for (const Case c :
         {Case{"own", CPL_ERR_DRUM_CAPSTAN, CPL_ERR_TEXT}, Case{"2025", CPL_ERR_TEXT, CPL_ERR_DRUM_CAPSTAN}}) {
        ConnectSim({"--device-type", c.type});
        recorder.Clear();
        ASSERT_EQ(m_sim->Control("fault drum"), "ok fault drum");
        ASSERT_TRUE(recorder.WaitForError(c.code)) << c.type;
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(recorder.HasError(c.other)) << c.type;
        EXPECT_TRUE(Eventually([&] { return TIMED(api.CanCommand(1, CPL_CMD_PLAY)) == 0; })) << c.type;
        TIMED(api.Terminate(1));
    }
}

TEST_F(RealDeckTest, AFailedConnectionIsTaggedAndToldByTheDeckInfo)
{
    struct Case {
        std::string path;
        const char* reason;
    };
    for (const Case& c : {Case{"/nonexistent/ttyUSB9", "No such file"}, Case{"/dev/null", "not a serial port"}}) {
        recorder.Clear();
        setenv("SERDECK_COM1", c.path.c_str(), 1);
        TIMED(api.SetCallback(1, &CDeckRecorder::OnStatus, &CDeckRecorder::OnError));
        ASSERT_NE(TIMED(api.Initialize(1, CPL_DECK_NINE_PIN)), 0);
        EXPECT_EQ(TIMED(api.OpenConnection(1, 1)), 0);
        const CplDeckInfo info = Info(api);
        EXPECT_EQ(info.connected, 0);
        const std::string text = info.lastError;
        EXPECT_NE(text.find("COM1 (" + c.path + ")"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        ASSERT_TRUE(recorder.WaitForError(CPL_ERR_TEXT));
        EXPECT_EQ(recorder.Errors().back().detail, CPL_DETAIL_CONNECTING);
        EXPECT_EQ(recorder.Errors().back().text, text);
        TIMED(api.Terminate(1));
        EXPECT_EQ(std::string(Info(api).lastError), text) << "kept for the program to show";
    }
    // A connection that works clears it.
    StartSim();
    ASSERT_TRUE(Connect(CPL_DECK_NINE_PIN));
    EXPECT_STREQ(Info(api).lastError, "");
}

TEST_F(RealDeckTest, PortDevicesAreStoredWhereTheLibraryReadsThem)
{
    char dir[] = "/tmp/serdeck-ports-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const char* oldHome = getenv("XDG_CONFIG_HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("XDG_CONFIG_HOME", dir, 1);
    const std::string file = std::string(dir) + "/PELMORA/Serdeck.conf";
    unsetenv("SERDECK_COM2");

    auto device = [&](int32_t port, int32_t* source) {
        char path[CPL_TEXT_BYTES] = {};
        EXPECT_NE(api.GetPortDevice(1, port, path, source), 0);
        return std::string(path);
    };
    int32_t source = -1;
    EXPECT_EQ(device(2, &source), "/dev/ttyS1");
    EXPECT_EQ(source, CPL_PORT_DEFAULT);

    // The folder is made; a setting of the virtual VTR in the file stays.
    ASSERT_NE(api.SetPortDevice(1, 2, "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"), 0);
    {
        std::ofstream(file, std::ios::app) << "VirtualFps=25\n";
    }
    ASSERT_NE(api.SetPortDevice(1, 2, "/dev/ttyUSB3"), 0);
    EXPECT_EQ(device(2, &source), "/dev/ttyUSB3");
    EXPECT_EQ(source, CPL_PORT_CONFIG);
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_EQ(text.str(), "COM2=/dev/ttyUSB3\nVirtualFps=25\n");

    setenv("SERDECK_COM2", "/dev/pts/99", 1);
    EXPECT_EQ(device(2, &source), "/dev/pts/99") << "the environment wins";
    EXPECT_EQ(source, CPL_PORT_ENVIRONMENT);
    unsetenv("SERDECK_COM2");

    for (const char* bad : {"ttyUSB0", "/dev/tty\nCOM1=/x"})
        EXPECT_EQ(api.SetPortDevice(1, 2, bad), 0) << bad;
    EXPECT_EQ(api.SetPortDevice(1, 5, "/dev/ttyUSB0"), 0);
    EXPECT_EQ(api.GetPortDevice(1, 0, nullptr, nullptr), 0);

    ASSERT_NE(api.SetPortDevice(1, 2, ""), 0);
    EXPECT_EQ(device(2, &source), "/dev/ttyS1") << "an empty path restores the default";

    std::remove(file.c_str());
    rmdir((std::string(dir) + "/PELMORA").c_str());
    rmdir(dir);
    if (oldHome)
        setenv("XDG_CONFIG_HOME", savedHome.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
