// Faults of a 9-pin deck, injected through vtrsim: each ends in its error
// code, no call holds its caller for long, nothing crashes, and the deck is
// usable again once the fault is gone.
#include "DeckFixture.h"

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

class FaultTest : public DeckTest {
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        StartSim();
        ASSERT_TRUE(Connect(CPL_DECK_NINE_PIN));
    }

    void Inject(const std::string& command) { ASSERT_EQ(m_sim->Control(command), "ok " + command); }

    // The deck works again: a command is acknowledged and the status is fresh.
    void ExpectRecovered()
    {
        EXPECT_TRUE(Eventually([&] { return TIMED(api.Play(1)) != 0; }, 2s));
        EXPECT_TRUE(WaitForStatus(CPL_STATUS_PLAYING));
        EXPECT_NE(TIMED(api.CanCommand(1, CPL_CMD_STOP)), 0);
    }

    // Keeps calling every query from a second thread while fn runs.
    template <typename Fn>
    void WithBusyCallers(Fn&& fn)
    {
        std::atomic<bool> stop{false};
        std::thread caller([&] {
            while (!stop) {
                int32_t status = 0;
                CplTimecode tc{};
                TIMED(api.GetStatus(1, &status));
                TIMED(api.GetTimecode(1, &tc));
                TIMED(api.CanCommand(1, CPL_CMD_PLAY));
                std::this_thread::sleep_for(1ms);
            }
        });
        fn();
        stop = true;
        caller.join();
    }
};

TEST_F(FaultTest, EachNakBitEndsInItsErrorCode)
{
    // "Undefined" is aimed at the status sense: to a request for LTC it only
    // means "no LTC reader here", which is no fault.
    struct Case {
        const char* bits;
        int32_t code;
    };
    for (const Case c :
         {Case{"04", CPL_ERR_CHECKSUM}, Case{"10", CPL_ERR_PARITY}, Case{"20", CPL_ERR_OVERRUN},
          Case{"40", CPL_ERR_FRAMING}, Case{"80", CPL_ERR_SOFTWARE_OVERRUN}, Case{"01 status", CPL_ERR_COMMAND}}) {
        recorder.Clear();
        Inject(std::string("nak ") + c.bits);
        EXPECT_TRUE(recorder.WaitForError(c.code)) << c.bits;
        const auto errors = recorder.Errors();
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front().code, c.code) << c.bits;
        EXPECT_EQ(errors.front().detail, std::stoi(std::string(c.bits, 2), nullptr, 16));
        EXPECT_EQ(errors.front().instance, 1);
        EXPECT_NE(errors.front().text.find("COM1"), std::string::npos) << errors.front().text;
    }
    ExpectRecovered();
}

TEST_F(FaultTest, ANakedCommandFailsAndIsReported)
{
    Inject("nak 01 play");
    EXPECT_EQ(TIMED(api.Play(1)), 0);
    EXPECT_TRUE(recorder.WaitForError(CPL_ERR_COMMAND));
    EXPECT_EQ(Status(), CPL_STATUS_STOPPED) << "the deck did not move";
    ExpectRecovered();
}

TEST_F(FaultTest, APersistentFaultIsReportedOnceUntilItClears)
{
    Inject("nak 10 always");
    ASSERT_TRUE(recorder.WaitForError(CPL_ERR_PARITY));
    std::this_thread::sleep_for(300ms); // dozens of polls, all NAKed
    int parity = 0;
    for (const auto& error : recorder.Errors())
        parity += error.code == CPL_ERR_PARITY;
    EXPECT_EQ(parity, 1);
    Inject("nak off");
    ExpectRecovered();
    recorder.Clear();
    Inject("nak 10");
    EXPECT_TRUE(recorder.WaitForError(CPL_ERR_PARITY)) << "reported again after it had cleared";
}

TEST_F(FaultTest, ASilentDeckIsReportedByPortAndNoCallWaitsForIt)
{
    WithBusyCallers([&] {
        Inject("silence on");
        ASSERT_TRUE(recorder.WaitForError(CPL_ERR_TEXT));
        const auto errors = recorder.Errors();
        const std::string text = errors.back().text;
        EXPECT_NE(text.find("COM1"), std::string::npos) << text;
        EXPECT_NE(text.find(m_sim->Path()), std::string::npos) << text;
        EXPECT_NE(text.find("does not answer"), std::string::npos) << text;

        int32_t status = 0;
        EXPECT_EQ(TIMED(api.GetStatus(1, &status)), 0);
        EXPECT_EQ(TIMED(api.CanCommand(1, CPL_CMD_STOP)), 0);
        EXPECT_EQ(TIMED(api.Play(1)), 0);
        EXPECT_EQ(TIMED(api.Seek(1, Packed(0, 0, 5, 0))), 0);
        Inject("silence off");
    });
    ExpectRecovered();
}

TEST_F(FaultTest, RepliesLaterThanTheProtocolAllowsCountAsSilence)
{
    Inject("latency 5");
    EXPECT_NE(TIMED(api.Play(1)), 0) << "a little late is fine";
    WithBusyCallers([&] {
        // Late enough that a retry cannot catch the first attempt's answer.
        Inject("latency 150");
        EXPECT_TRUE(recorder.WaitForError(CPL_ERR_TEXT));
        EXPECT_EQ(TIMED(api.Stop(1)), 0);
        Inject("latency 0");
    });
    ExpectRecovered();
}

TEST_F(FaultTest, DamagedRepliesAreCaughtAndHarmlessJunkIsSkipped)
{
    Inject("garbage 8");
    EXPECT_NE(TIMED(api.Play(1)), 0) << "junk ahead of a reply is skipped";
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(recorder.Errors().empty());

    struct Case {
        const char* fault;
        int32_t code;
    };
    for (const Case c : {Case{"corrupt", CPL_ERR_CHECKSUM}, Case{"partial", CPL_ERR_CHECKSUM},
                         Case{"garbage 200", CPL_ERR_OVERFLOW}}) {
        recorder.Clear();
        std::this_thread::sleep_for(50ms); // a clean exchange clears the last report
        Inject(c.fault);
        EXPECT_TRUE(recorder.WaitForError(c.code)) << c.fault;
    }
    ExpectRecovered();
}

TEST_F(FaultTest, LocalModeAndNoTapeRefuseCommandsWithoutReachingTheDeck)
{
    struct Case {
        const char* on;
        const char* off;
        int32_t status; // -1: any
    };
    for (const Case c :
         {Case{"local on", "local off", CPL_STATUS_STOPPED}, Case{"tape out", "tape in", CPL_STATUS_NO_TAPE}}) {
        recorder.Clear();
        Inject(c.on);
        ASSERT_TRUE(Eventually([&] { return TIMED(api.CanCommand(1, CPL_CMD_PLAY)) == 0; })) << c.on;
        for (int32_t command = CPL_CMD_PLAY; command <= CPL_CMD_BACKWARD_FRAME; ++command)
            EXPECT_EQ(TIMED(api.CanCommand(1, command)), 0) << c.on << " " << command;
        EXPECT_EQ(Status(), c.status) << c.on;
        EXPECT_EQ(TIMED(api.Play(1)), 0);
        EXPECT_EQ(TIMED(api.Seek(1, Packed(0, 0, 5, 0))), 0);
        EXPECT_TRUE(recorder.WaitForError(CPL_ERR_NOT_READY));
        EXPECT_FALSE(recorder.HasError(CPL_ERR_TEXT));
        Inject(c.off);
        EXPECT_TRUE(Eventually([&] { return TIMED(api.CanCommand(1, CPL_CMD_PLAY)) != 0; })) << c.off;
    }
    ExpectRecovered();
}

TEST_F(FaultTest, MechanicalFaultsEndInTheirCodesAndLeaveOnlyStop)
{
    struct Case {
        const char* name;
        int32_t code;
    };
    for (const Case c : {Case{"frontloading", CPL_ERR_FRONT_LOADING}, Case{"loading", CPL_ERR_LOADING},
                         Case{"drum", CPL_ERR_DRUM_CAPSTAN}, Case{"reel", CPL_ERR_REEL},
                         Case{"tension", CPL_ERR_TENSION}, Case{"fan", CPL_ERR_FAN_MOTOR}, Case{"dew", CPL_ERR_DEW}}) {
        recorder.Clear();
        Inject(std::string("fault ") + c.name);
        EXPECT_TRUE(recorder.WaitForError(c.code)) << c.name;
        EXPECT_TRUE(Eventually([&] { return TIMED(api.CanCommand(1, CPL_CMD_PLAY)) == 0; }));
        EXPECT_NE(TIMED(api.CanCommand(1, CPL_CMD_STOP)), 0);
        EXPECT_EQ(TIMED(api.Play(1)), 0);
        EXPECT_NE(TIMED(api.Stop(1)), 0);
        Inject("fault none");
        EXPECT_TRUE(Eventually([&] { return TIMED(api.CanCommand(1, CPL_CMD_PLAY)) != 0; }));
    }
    ExpectRecovered();
}

TEST_F(FaultTest, ATimeCodeTheDeckCannotFindEndsTheCueUpNotFound)
{
    Inject("notfound on");
    recorder.Clear();
    ASSERT_NE(TIMED(api.Seek(1, Packed(0, 0, 4, 12))), 0);
    // The deck winds there, searches, and stands: "not found" once it has
    // shown no progress for the library's documented time.
    ASSERT_TRUE(recorder.WaitForState(CPL_SEEK_ENDED, 15s));
    const auto reported = recorder.Statuses();
    EXPECT_EQ(reported.front(), SeekReport(CPL_SEEK_RUNNING, CPL_SEEK_NOT_FOUND));
    EXPECT_EQ(reported.back(), SeekReport(CPL_SEEK_ENDED, CPL_SEEK_NOT_FOUND));
    EXPECT_TRUE(recorder.WaitForError(CPL_ERR_NOT_FOUND));
    EXPECT_EQ(Status(), CPL_STATUS_STOPPED);
    Inject("notfound off");
    EXPECT_EQ(SeekAndWait(Packed(0, 0, 4, 12)), CPL_SEEK_FOUND);
}

TEST_F(FaultTest, ADeckThatFallsSilentDuringACueUpEndsIt)
{
    recorder.Clear();
    ASSERT_NE(TIMED(api.Seek(1, Packed(1, 30, 0, 0))), 0);
    Inject("silence on");
    ASSERT_TRUE(recorder.WaitForState(CPL_SEEK_ENDED, 2s));
    EXPECT_EQ(recorder.Statuses().back().second, CPL_SEEK_NOT_FOUND);
    EXPECT_TRUE(recorder.WaitForError(CPL_ERR_TEXT));
}

TEST_F(FaultTest, ALostLineIsReportedAndEverythingStillReturns)
{
    m_sim->Kill();
    EXPECT_TRUE(recorder.WaitForError(CPL_ERR_TEXT));
    EXPECT_EQ(TIMED(api.Play(1)), 0);
    int32_t status = 0;
    EXPECT_EQ(TIMED(api.GetStatus(1, &status)), 0);
    EXPECT_NE(TIMED(api.CloseConnection(1)), 0);
}

TEST(FaultStartup, ADeckWithoutLtcIsReadThroughItsTimer)
{
    // With LTC the reading is the tape's own time code; without, the timer,
    // which counts the tape from its start.
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    const DeckApi& api = DeckApi::Get();
    for (const Case& c : {Case{{"--start", "01:00:00:00", "--position", "01:00:02:03"}, "01:00:02:03"},
                          Case{{"--start", "01:00:00:00", "--position", "01:00:02:03", "--no-ltc"}, "00:00:02:03"}}) {
        CVtrSim sim(c.args);
        setenv("SERDECK_COM2", sim.Path().c_str(), 1);
        ASSERT_NE(api.Initialize(2, CPL_DECK_NINE_PIN), 0);
        ASSERT_NE(api.OpenConnection(2, 2), 0);
        CplTimecode tc{};
        EXPECT_TRUE(Eventually([&] { return api.GetTimecode(2, &tc) != 0; }));
        EXPECT_EQ(Text(tc), c.expected);
        api.Terminate(2);
        unsetenv("SERDECK_COM2");
    }
}
