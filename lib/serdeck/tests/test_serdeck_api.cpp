// The library's C API as a program uses it: deck types offered, instance
// lifecycle, argument checks, where COM ports lead, exclusive ports, four
// independent instances, and calls from many threads at once.
#include "DeckFixture.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

class ApiTest : public DeckTest {
protected:
    void TearDown() override
    {
        for (int32_t instance = 2; instance <= CPL_INSTANCE_MAX; ++instance)
            TIMED(api.Terminate(instance));
        DeckTest::TearDown();
        for (const char* name : {"SERDECK_COM2", "SERDECK_COM3", "SERDECK_COM4", "SERDECK_VIRTUAL_FPS"})
            unsetenv(name);
    }

    bool Open(int32_t instance, int32_t type, int32_t port)
    {
        TIMED(api.SetCallback(instance, &CDeckRecorder::OnStatus, &CDeckRecorder::OnError));
        return TIMED(api.Initialize(instance, type)) != 0 && TIMED(api.OpenConnection(instance, port)) != 0;
    }

    std::string LastErrorText(int32_t code)
    {
        std::string text;
        for (const auto& error : recorder.Errors())
            if (error.code == code)
                text = error.text;
        return text;
    }
};

TEST_F(ApiTest, OffersTheNinePinVtrThenTheVirtualVtrOnAnyInstance)
{
    for (int32_t instance = CPL_INSTANCE_MIN; instance <= CPL_INSTANCE_MAX; ++instance) {
        int32_t index = 0;
        ASSERT_NE(api.GetConfig(instance, &index, nullptr, nullptr), 0);
        ASSERT_EQ(index, 2);
        std::string names[2];
        for (int32_t i = 1; i <= 2; ++i) {
            int32_t entry = i, type = 0;
            char name[CPL_CONFIG_NAME_BYTES];
            std::memset(name, 'x', sizeof name);
            ASSERT_NE(api.GetConfig(instance, &entry, &type, name), 0);
            EXPECT_EQ(type, i) << "type 1 the 9-pin VTR, type 2 the virtual VTR";
            ASSERT_NE(std::memchr(name, '\0', sizeof name), nullptr);
            names[i - 1] = name;
            EXPECT_FALSE(names[i - 1].empty());
        }
        EXPECT_NE(names[0].find("9-pin"), std::string::npos) << names[0];
        EXPECT_NE(names[1].find("Virtual"), std::string::npos) << names[1];
        for (int32_t bad : {3, -1}) {
            int32_t entry = bad, type = 0;
            EXPECT_EQ(api.GetConfig(instance, &entry, &type, nullptr), 0);
        }
        EXPECT_EQ(api.GetConfig(instance, nullptr, nullptr, nullptr), 0);
    }
}

TEST_F(ApiTest, InstanceNumbersOutsideOneToFourAreRefusedEverywhere)
{
    for (int32_t instance : {0, 5, -1}) {
        int32_t index = 0, status = 0;
        CplTimecode tc{};
        EXPECT_EQ(api.SetCallback(instance, nullptr, nullptr), 0);
        EXPECT_EQ(api.Initialize(instance, CPL_DECK_VIRTUAL), 0);
        EXPECT_EQ(api.OpenConnection(instance, 1), 0);
        EXPECT_EQ(api.GetConfig(instance, &index, nullptr, nullptr), 0);
        EXPECT_EQ(api.Play(instance), 0);
        EXPECT_EQ(api.Forward(instance, 5), 0);
        EXPECT_EQ(api.GetStatus(instance, &status), 0);
        EXPECT_EQ(api.GetTimecode(instance, &tc), 0);
        EXPECT_EQ(api.Seek(instance, 0), 0);
        EXPECT_EQ(api.CanCommand(instance, CPL_CMD_STOP), 0);
        EXPECT_EQ(api.CloseConnection(instance), 0);
        EXPECT_EQ(api.Terminate(instance), 0);
    }
}

TEST_F(ApiTest, LifecycleRefusesCallsOutOfOrder)
{
    int32_t status = 0;
    EXPECT_EQ(api.OpenConnection(1, 1), 0) << "not initialised";
    EXPECT_EQ(api.Terminate(1), 0) << "not initialised";
    EXPECT_EQ(api.Initialize(1, 0), 0) << "no deck type 0";
    EXPECT_EQ(api.Initialize(1, 3), 0) << "no deck type 3";
    ASSERT_NE(api.Initialize(1, CPL_DECK_VIRTUAL), 0);
    EXPECT_EQ(api.Initialize(1, CPL_DECK_VIRTUAL), 0) << "already initialised";
    EXPECT_EQ(api.GetStatus(1, &status), 0) << "not connected";
    EXPECT_EQ(api.Play(1), 0);
    EXPECT_EQ(api.CanCommand(1, CPL_CMD_PLAY), 0);
    EXPECT_EQ(api.CloseConnection(1), 0) << "not connected";
    ASSERT_NE(api.OpenConnection(1, 7), 0) << "the virtual VTR needs no port";
    EXPECT_NE(api.OpenConnection(1, 7), 0) << "already connected";
    EXPECT_NE(api.GetStatus(1, &status), 0);
    EXPECT_EQ(api.GetStatus(1, nullptr), 0);
    EXPECT_NE(api.CloseConnection(1), 0);
    EXPECT_NE(api.Terminate(1), 0);
    EXPECT_EQ(api.Terminate(1), 0);
    EXPECT_NE(api.Initialize(1, CPL_DECK_NINE_PIN), 0) << "usable again after Terminate";
}

TEST_F(ApiTest, PortsOutsideOneToFourFailWithParameterError)
{
    for (int32_t port : {0, 5}) {
        recorder.Clear();
        EXPECT_FALSE(Open(1, CPL_DECK_NINE_PIN, port));
        EXPECT_TRUE(recorder.WaitForError(CPL_ERR_PARAMETER)) << port;
        TIMED(api.Terminate(1));
    }
}

TEST_F(ApiTest, APortThatCannotBeOpenedIsReportedWithItsName)
{
    struct Case {
        const char* path;
        const char* reason;
    };
    for (const Case c : {Case{"/nonexistent/ttyX", "No such file"}, Case{"/dev/null", "not a serial port"}}) {
        recorder.Clear();
        setenv("SERDECK_COM3", c.path, 1);
        EXPECT_FALSE(Open(1, CPL_DECK_NINE_PIN, 3));
        ASSERT_TRUE(recorder.WaitForError(CPL_ERR_TEXT));
        const std::string text = LastErrorText(CPL_ERR_TEXT);
        EXPECT_NE(text.find("COM3"), std::string::npos) << text;
        EXPECT_NE(text.find(c.path), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        TIMED(api.Terminate(1));
    }
}

TEST_F(ApiTest, ALineWithoutADeckDoesNotConnect)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string path = ptsname(master);
    setenv("SERDECK_COM2", path.c_str(), 1);
    EXPECT_FALSE(Open(1, CPL_DECK_NINE_PIN, 2));
    ASSERT_TRUE(recorder.WaitForError(CPL_ERR_TEXT));
    EXPECT_NE(LastErrorText(CPL_ERR_TEXT).find("does not answer"), std::string::npos);
    // The device type request went out in the protocol's form.
    uint8_t sent[16] = {};
    const ssize_t n = read(master, sent, sizeof sent);
    ASSERT_GE(n, 3);
    EXPECT_EQ(sent[0], 0x00);
    EXPECT_EQ(sent[1], 0x11);
    EXPECT_EQ(sent[2], 0x11);
    close(master);
}

TEST_F(ApiTest, ComPortsComeFromTheConfigurationFileUnlessTheEnvironmentNamesThem)
{
    StartSim();
    unsetenv("SERDECK_COM1");
    char dir[] = "/tmp/serdeck-conf-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string config = std::string(dir) + "/PELMORA";
    ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
    {
        std::ofstream file(config + "/Serdeck.conf");
        file << "# decks of this desk\n[Ports]\n  com4 = " << m_sim->Path() << "\nCOM2=/nonexistent/tty\n";
    }
    const char* oldHome = getenv("XDG_CONFIG_HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("XDG_CONFIG_HOME", dir, 1);

    EXPECT_TRUE(Open(1, CPL_DECK_NINE_PIN, 4)) << "COM4 from the file";
    TIMED(api.Terminate(1));
    setenv("SERDECK_COM4", "/nonexistent/tty", 1);
    EXPECT_FALSE(Open(1, CPL_DECK_NINE_PIN, 4)) << "the environment overrides the file";
    TIMED(api.Terminate(1));

    if (oldHome)
        setenv("XDG_CONFIG_HOME", savedHome.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::remove((config + "/Serdeck.conf").c_str());
    rmdir(config.c_str());
    rmdir(dir);
}

TEST_F(ApiTest, APortIsHeldByOneInstanceAtATime)
{
    StartSim();
    ASSERT_TRUE(Open(1, CPL_DECK_NINE_PIN, 1));
    EXPECT_FALSE(Open(2, CPL_DECK_NINE_PIN, 1));
    ASSERT_TRUE(recorder.WaitForError(CPL_ERR_TEXT));
    EXPECT_NE(LastErrorText(CPL_ERR_TEXT).find("in use"), std::string::npos);
    TIMED(api.CloseConnection(1));
    EXPECT_NE(TIMED(api.OpenConnection(2, 1)), 0) << "free again once closed: " << LastErrorText(CPL_ERR_TEXT);
}

TEST_F(ApiTest, FourInstancesDriveFourDecksIndependently)
{
    for (int32_t instance = 1; instance <= 4; ++instance)
        ASSERT_TRUE(Open(instance, CPL_DECK_VIRTUAL, instance));
    ASSERT_NE(TIMED(api.Play(2)), 0);
    ASSERT_NE(TIMED(api.FastForward(4)), 0);
    auto status = [&](int32_t instance) {
        int32_t value = -1;
        TIMED(api.GetStatus(instance, &value));
        return value;
    };
    EXPECT_TRUE(Eventually([&] { return status(2) == CPL_STATUS_PLAYING; }));
    EXPECT_EQ(status(4), CPL_STATUS_FAST_FORWARD);
    EXPECT_EQ(status(1), CPL_STATUS_STOPPED);
    EXPECT_EQ(status(3), CPL_STATUS_STOPPED);
}

TEST_F(ApiTest, TheVirtualVtrRunsAtTwentyFiveFramesWhenAskedTo)
{
    setenv("SERDECK_VIRTUAL_FPS", "25", 1);
    ASSERT_TRUE(Open(1, CPL_DECK_VIRTUAL, 1));
    EXPECT_EQ(SeekAndWait(Packed(0, 0, 1, 24)), CPL_SEEK_FOUND);
    EXPECT_EQ(Text(Timecode()), "00:00:01:24");
    recorder.Clear();
    EXPECT_EQ(TIMED(api.Seek(1, Packed(0, 0, 1, 25))), 0) << "no frame 25 at 25 fps";
    EXPECT_TRUE(recorder.WaitForError(CPL_ERR_COMMAND));
}

TEST_F(ApiTest, CallsFromManyThreadsWhileTheConnectionComesAndGoes)
{
    ASSERT_NE(api.SetCallback(1, &CDeckRecorder::OnStatus, &CDeckRecorder::OnError), 0);
    ASSERT_NE(api.Initialize(1, CPL_DECK_VIRTUAL), 0);
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        callers.emplace_back([&, t] {
            while (!stop) {
                int32_t status = 0;
                CplTimecode tc{};
                TIMED(api.GetStatus(1, &status));
                TIMED(api.GetTimecode(1, &tc));
                TIMED(api.CanCommand(1, t));
                TIMED(t == 0 ? api.Play(1) : t == 1 ? api.Seek(1, Packed(0, 0, 2, t)) : api.Stop(1));
                // As busy as a program gets (its poller runs every 10 ms),
                // without starving the library's own thread of the CPU.
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    for (int round = 0; round < 20; ++round) {
        TIMED(api.OpenConnection(1, 1));
        std::this_thread::sleep_for(20ms);
        TIMED(api.CloseConnection(1));
    }
    stop = true;
    for (auto& caller : callers)
        caller.join();
    // Every cue-up that started also ended.
    int running = 0;
    for (const auto& [state, result] : recorder.Statuses())
        running += state == CPL_SEEK_RUNNING ? 1 : -1;
    EXPECT_EQ(running, 0);
}
