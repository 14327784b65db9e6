// Fixtures of the library tests: instance 1 connected to a deck, every call
// timed, the callbacks recorded, and the instance released afterwards.
#pragma once

#include "DeckApi.h"
#include "VtrSim.h"

#include <gtest/gtest.h>

#include <memory>

// Times one library call through the fixture's clock.
#define TIMED(expr) m_clock(#expr, [&] { return (expr); })

class DeckTest : public ::testing::Test {
protected:
    static constexpr auto kCallerBound = std::chrono::milliseconds(100);

    void SetUp() override;
    void TearDown() override;

    // Sets the recorder's callbacks, initialises and connects instance 1.
    bool Connect(int32_t deckType, int32_t port = 1);
    // Starts vtrsim and names its terminal as COM1.
    void StartSim(const std::vector<std::string>& args = {});

    // The current status, or -1 when there is no fresh one.
    int32_t Status();
    // The current time code; a failed read fails the test.
    CplTimecode Timecode();
    int64_t Frame(int fps = 30) { return Frames(Timecode(), fps); }
    // Lets the tape run for `span` and expects it to have moved at between
    // minSpeed and maxSpeed times play speed (30000/1001 frames a second),
    // forwards or (bReverse) backwards. The span is measured, not assumed,
    // so a slow build stretches it without failing; and each reading may be
    // up to the library's freshness bound (500 ms) old, which the bounds
    // allow for. The span must exceed that bound for the test to mean
    // anything.
    void ExpectSpeed(double minSpeed, double maxSpeed, std::chrono::milliseconds span, bool bReverse = false);
    // Waits for a status value.
    bool WaitForStatus(int32_t status, std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // Cues up and waits for the end of the cue-up; the result reported.
    int32_t SeekAndWait(int32_t packed, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    const DeckApi& api = DeckApi::Get();
    CDeckRecorder& recorder = CDeckRecorder::Instance();
    CCallClock m_clock;
    std::unique_ptr<CVtrSim> m_sim;
};
