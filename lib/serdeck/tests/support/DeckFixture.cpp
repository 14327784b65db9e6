#include "DeckFixture.h"

#include <cstdlib>
#include <thread>

void DeckTest::SetUp()
{
    recorder.Clear();
    m_clock.Reset();
}

void DeckTest::TearDown()
{
    TIMED(api.CloseConnection(1));
    TIMED(api.Terminate(1));
    EXPECT_LT(m_clock.Longest(), kCallerBound)
        << "held its caller too long: " << m_clock.LongestCall() << " (" << m_clock.Longest().count() << " ms)";
    m_sim.reset();
    unsetenv("SERDECK_COM1");
}

void DeckTest::StartSim(const std::vector<std::string>& args)
{
    m_sim = std::make_unique<CVtrSim>(args);
    setenv("SERDECK_COM1", m_sim->Path().c_str(), 1);
}

bool DeckTest::Connect(int32_t deckType, int32_t port)
{
    TIMED(api.SetCallback(1, &CDeckRecorder::OnStatus, &CDeckRecorder::OnError));
    return TIMED(api.Initialize(1, deckType)) != 0 && TIMED(api.OpenConnection(1, port)) != 0;
}

int32_t DeckTest::Status()
{
    int32_t status = -1;
    if (!TIMED(api.GetStatus(1, &status)))
        return -1;
    return status;
}

CplTimecode DeckTest::Timecode()
{
    CplTimecode tc{};
    EXPECT_NE(TIMED(api.GetTimecode(1, &tc)), 0) << "no time code";
    return tc;
}

bool DeckTest::WaitForStatus(int32_t status, std::chrono::milliseconds timeout)
{
    return Eventually([&] { return Status() == status; }, timeout);
}

int32_t DeckTest::SeekAndWait(int32_t packed, std::chrono::milliseconds timeout)
{
    recorder.Clear();
    if (!TIMED(api.Seek(1, packed)))
        return -1;
    if (!recorder.WaitForState(CPL_SEEK_ENDED, timeout))
        return -2;
    return recorder.Statuses().back().second;
}

void DeckTest::ExpectSpeed(double minSpeed, double maxSpeed, std::chrono::milliseconds span, bool bReverse)
{
    constexpr double kStale = 0.5;
    constexpr double kPlayRate = 30000.0 / 1001.0;
    ASSERT_GT(span.count() / 1000.0, kStale);
    const auto t0 = std::chrono::steady_clock::now();
    const int64_t from = Frame();
    std::this_thread::sleep_for(span);
    const int64_t to = Frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double moved = static_cast<double>(bReverse ? from - to : to - from);
    EXPECT_GE(moved, (seconds - kStale) * minSpeed * kPlayRate)
        << "from " << from << " to " << to << " in " << seconds << " s";
    EXPECT_LE(moved, (seconds + kStale) * maxSpeed * kPlayRate)
        << "from " << from << " to " << to << " in " << seconds << " s";
}
