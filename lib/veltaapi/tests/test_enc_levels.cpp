// The encoder's level meters and lost-picture counts, read through the board
// extensions while the test signal (a 1 kHz tone at a quarter of full scale,
// -12.04 dBFS) runs: levels during preview and recording, none while a
// recording without sound runs, the mute flag; exact lost counts by cause.
#include "BoardFixture.h"
#include "MediaProbe.h"

#include <thread>

namespace {

using namespace std::chrono_literals;

class EncoderMeters : public BoardTest {
protected:
    // Samples the meters for a while: the loudest levels with sound, how
    // many distinct updates were seen, and the flags of the last reading.
    struct Sampled {
        int32_t nLeft = VELTA_LEVEL_SILENCE, nRight = VELTA_LEVEL_SILENCE;
        int nUpdates = 0;
        int nFlags = 0;
    };
    Sampled Sample(std::chrono::milliseconds span)
    {
        Sampled s;
        uint32_t last = 0;
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            VeltaAudioLevels meter{};
            EXPECT_EQ(ENC_Get_Audio_Levels(1, &meter), VELTA_SUCCESS);
            s.nFlags = meter.nFlags;
            if (meter.nFlags & VELTA_LEVELS_SOUND) {
                s.nLeft = std::max(s.nLeft, meter.nPeakLeft);
                s.nRight = std::max(s.nRight, meter.nPeakRight);
            } else {
                EXPECT_EQ(meter.nPeakLeft, VELTA_LEVEL_SILENCE);
            }
            if (meter.nUpdate != last)
                ++s.nUpdates;
            last = meter.nUpdate;
            std::this_thread::sleep_for(10ms);
        }
        return s;
    }
    void UseFiles()
    {
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_AUDIO, Path("clip.m2a").c_str()), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_VIDEO, Path("clip.m2v").c_str()), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_SYSTEM, Path("clip.m2p").c_str()), VELTA_SUCCESS);
    }
};

TEST_F(EncoderMeters, ShowTheToneInPreviewAndRecordingAndNothingWithoutSound)
{
    REQUIRE_REAL_TIME();
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    UseFiles();
    // Preview: the monitor runs from the initialisation.
    Sampled preview = Sample(1000ms);
    EXPECT_TRUE(preview.nFlags & VELTA_LEVELS_SOUND);
    EXPECT_NEAR(preview.nLeft, -1204, 5);
    EXPECT_NEAR(preview.nRight, -1204, 5);
    EXPECT_GE(preview.nUpdates, 10); // about 20 a second
    EXPECT_FALSE(preview.nFlags & VELTA_LEVELS_MUTED);

    struct ModeCase {
        int mode;
        bool sound;
    };
    for (const ModeCase c : {ModeCase{VELTA_CAPTURE_SYSTEM, true}, ModeCase{VELTA_CAPTURE_VIDEO, false},
                             ModeCase{VELTA_CAPTURE_AUDIO, true}}) {
        CallbackLog::Instance().Clear();
        ASSERT_EQ(ENC_Set_Record_Time(1, 2, 1), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Record_Movie(1, c.mode), VELTA_SUCCESS);
        std::this_thread::sleep_for(300ms);
        const Sampled recording = Sample(1000ms);
        EXPECT_EQ((recording.nFlags & VELTA_LEVELS_SOUND) != 0, c.sound) << "mode " << c.mode;
        if (c.sound) {
            EXPECT_NEAR(recording.nLeft, -1204, 5) << "mode " << c.mode;
        }
        ASSERT_TRUE(CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, 10s));
    }
    // Back to preview: sound again.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(Sample(300ms).nFlags & VELTA_LEVELS_SOUND);

    AudioParameter audio{};
    ASSERT_EQ(ENC_Get_Audio_Parameter(1, &audio), VELTA_SUCCESS);
    audio.nMute = 1;
    ASSERT_EQ(ENC_Set_Audio_Parameter(1, &audio), VELTA_SUCCESS);
    const Sampled muted = Sample(300ms);
    EXPECT_TRUE(muted.nFlags & VELTA_LEVELS_MUTED);
}

TEST_F(EncoderMeters, ReadingNeedsAnOpenEncoderAndARecord)
{
    VeltaAudioLevels meter{};
    EXPECT_EQ(ENC_Get_Audio_Levels(1, &meter), VELTA_ERROR_INVALID_CODEC_STATE);
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Get_Audio_Levels(1, nullptr), VELTA_ERROR_INVALID_ADDRESS);
    EXPECT_EQ(ENC_Get_Lost_Frames(1, nullptr), VELTA_ERROR_INVALID_ADDRESS);
    VeltaLostFrames lost{1, 1, 1, 1};
    ASSERT_EQ(ENC_Get_Lost_Frames(1, &lost), VELTA_SUCCESS);
    EXPECT_EQ(lost.nEncoderOverrun + lost.nSourceGap + lost.nOffered + lost.nReserved, 0u);
}

struct LostCase {
    const char* name;
    const char* sim;
    bool overrun;       // lost to the encoder (count not known beforehand)
    uint32_t sourceGap; // exactly this many never delivered
};

class LostPictures : public EncoderMeters, public ::testing::WithParamInterface<LostCase> {};

TEST_P(LostPictures, AreCountedByCauseAndMissingFromTheFile)
{
    REQUIRE_REAL_TIME();
    const LostCase& c = GetParam();
    SetSim(c.sim);
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    UseFiles();
    ASSERT_EQ(ENC_Set_Record_Time(1, 4, 1), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_SUCCESS);
    ASSERT_TRUE(CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, 30s));

    VeltaLostFrames lost{};
    ASSERT_EQ(ENC_Get_Lost_Frames(1, &lost), VELTA_SUCCESS);
    uint32_t frames = 0, total = 0;
    ENC_Get_Frame_Count(1, &frames);
    ENC_Get_Lost_Frame_Count(1, &total);
    EXPECT_EQ(lost.nOffered, 120u); // 4 s at 29.97
    EXPECT_EQ(lost.nSourceGap, c.sourceGap);
    EXPECT_EQ(lost.nEncoderOverrun > 0, c.overrun);
    EXPECT_EQ(total, lost.nEncoderOverrun + lost.nSourceGap);
    // Pictures in the file = pictures offered - lost.
    EXPECT_EQ(frames, lost.nOffered - total);
    const probe::DecodedVideo decoded = probe::DecodeVideo(Path("clip.m2p"));
    EXPECT_EQ(decoded.errors, 0);
    EXPECT_EQ(decoded.frames, static_cast<int>(lost.nOffered - total));
    // The first loss is reported once.
    int overruns = 0;
    for (const auto& e : CallbackLog::Instance().Entries())
        overruns += !e.event && e.code == VELTA_ERROR_EVENT_VIDEO_ENCODER_OVERRUN_STATE;
    EXPECT_EQ(overruns, 1);
}

INSTANTIATE_TEST_SUITE_P(Causes, LostPictures,
                         ::testing::Values(LostCase{"SourceGap", "sourcegap=17", false, 17},
                                           LostCase{"SlowEncoder", "slowencode=100", true, 0},
                                           LostCase{"Both", "slowencode=100,sourcegap=9", true, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
