// The `tape` input: the deck's tape as the board records it, read back from
// the files with ffmpeg and the tapeframes reader; the start time code in
// the GOP headers and the frame-exact first picture. Against the virtual VTR
// of libserdeck in this process and against vtrsim in another.
#include "BoardFixture.h"
#include "DeckApi.h"
#include "MediaProbe.h"
#include "VtrSim.h"

#include <cstdio>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

int32_t Pack(int64_t timecode, int fps)
{
    const int64_t s = timecode / fps;
    return Packed(static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60),
                  static_cast<int>(timecode % fps));
}

// The tape frame of every picture of a file, as the documented command line
// of the reader gives them.
std::vector<int64_t> TapeFrames(const std::string& file, const char* size)
{
    const std::string command =
        "ffmpeg -v error -i '" + file + "' -f rawvideo -pix_fmt gray - | '" + std::getenv("TAPEFRAMES") + "' " + size;
    std::vector<int64_t> frames;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return frames;
    long long n = 0;
    while (std::fscanf(pipe, "%lld", &n) == 1)
        frames.push_back(n);
    pclose(pipe);
    return frames;
}

std::string Describe(const std::vector<int64_t>& frames)
{
    std::string text;
    for (int64_t f : frames)
        text += std::to_string(f) + " ";
    return text;
}

// A deck whose video output is wired to the board: the library's virtual VTR
// in this process, or vtrsim in another. Its tape starts at 00:00:58:00.
class Deck {
public:
    enum class Kind { Virtual, VtrSim };
    static constexpr int64_t kStart = 58 * 30; // time code of the tape's first frame

    explicit Deck(Kind kind) : m_kind(kind)
    {
        if (kind == Kind::VtrSim) {
            m_sim = std::make_unique<CVtrSim>(std::vector<std::string>{"--start", "00:00:58:00"});
            return;
        }
        setenv("SERDECK_VIRTUAL_START", "00:00:58:00", 1);
        const DeckApi& api = DeckApi::Get();
        api.SetCallback(1, CDeckRecorder::OnStatus, CDeckRecorder::OnError);
        m_bOpen = api.Initialize(1, CPL_DECK_VIRTUAL) && api.OpenConnection(1, 1);
    }
    ~Deck()
    {
        if (m_kind == Kind::Virtual) {
            DeckApi::Get().CloseConnection(1);
            DeckApi::Get().Terminate(1);
        }
    }
    bool Ready() const { return m_kind == Kind::VtrSim ? m_sim->Running() : m_bOpen; }
    void Play()
    {
        if (m_kind == Kind::VtrSim)
            m_sim->Control("play");
        else
            DeckApi::Get().Play(1);
    }
    // The deck's time code in frames, as a controller reads it.
    int64_t Timecode()
    {
        if (m_kind == Kind::VtrSim) {
            int h = 0, m = 0, s = 0, f = 0;
            std::sscanf(m_sim->Timecode().c_str(), "%d:%d:%d:%d", &h, &m, &s, &f);
            return ((h * 60 + m) * 60 + s) * 30 + f;
        }
        CplTimecode tc{};
        DeckApi::Get().GetTimecode(1, &tc);
        return Frames(tc, 30);
    }
    // Waits until the tape has reached a time code (frames).
    bool WaitFor(int64_t timecode)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (Timecode() < timecode) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

private:
    Kind m_kind;
    std::unique_ptr<CVtrSim> m_sim;
    bool m_bOpen = false;
};

const char* Name(Deck::Kind kind) { return kind == Deck::Kind::Virtual ? "virtual VTR" : "vtrsim"; }

class TapeInputTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        setenv("VELTA_TAPE", Path("tape").c_str(), 1);
        setenv("VELTA_INPUT0", "tape", 1);
        setenv("VELTA_INPUT1", "tape", 1);
        CallbackLog::Instance().Clear();
    }

    // Opens the encoder with its files in the scratch folder.
    void Open(int videoCd = 0, int coding = 2)
    {
        ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
        VideoEncodeParameterEx ex{};
        ENC_Get_Video_Encode_Parameter_Ex(1, &ex);
        ex.nCodingMode = coding;
        ASSERT_EQ(ENC_Set_Video_Encode_Parameter_Ex(1, &ex), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_VideoCD_Mode(1, videoCd), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_SYSTEM, Path("clip.mpg").c_str()), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_VIDEO, Path("clip.mpv").c_str()), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_AUDIO, Path("clip.mpa").c_str()), VELTA_SUCCESS);
    }

    void Record(int mode, int seconds)
    {
        CallbackLog::Instance().Clear();
        RecordFor(1, mode, seconds);
    }
};

void ExpectConsecutive(const std::vector<int64_t>& frames, int64_t first, size_t count, const std::string& what)
{
    ASSERT_EQ(frames.size(), count) << what;
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], first + static_cast<int64_t>(i))
            << what << ": picture " << i << " of " << Describe(frames);
}

} // namespace

// In play every picture holds the next tape frame, readable after MPEG-2 and
// after Video CD coding; the first one is the frame the board says it began
// with.
TEST_F(TapeInputTest, RecordsConsecutiveTapeFramesInPlay)
{
    REQUIRE_REAL_TIME();
    struct Case {
        Deck::Kind kind;
        int videoCd;
        const char* size;
    };
    for (const Case c : {Case{Deck::Kind::Virtual, 0, "720x480"}, Case{Deck::Kind::Virtual, 1, "352x240"},
                         Case{Deck::Kind::VtrSim, 0, "720x480"}}) {
        const std::string what = std::string(Name(c.kind)) + (c.videoCd ? ", Video CD" : ", MPEG-2");
        Deck deck(c.kind);
        ASSERT_TRUE(deck.Ready()) << what;
        Open(c.videoCd);
        deck.Play();
        ASSERT_TRUE(deck.WaitFor(Deck::kStart + 10)) << what;
        Record(VELTA_CAPTURE_SYSTEM, 2);
        int32_t first = -1;
        ASSERT_EQ(ENC_Get_First_Timecode(1, &first), VELTA_SUCCESS);
        const auto frames = TapeFrames(Path("clip.mpg"), c.size);
        ASSERT_FALSE(frames.empty()) << what;
        ExpectConsecutive(frames, frames.front(), 60, what);
        EXPECT_EQ(first, Pack(Deck::kStart + frames.front(), 30)) << what;
        EXPECT_EQ(ENC_Terminate(1), VELTA_SUCCESS);
        m_open.clear();
    }
}

// The batch's case: the start time code is set and the recording started
// when the deck reaches it (or a little before, or a little after): the file
// begins with exactly that tape frame and its GOPs count on from that time
// code, whichever deck moves the tape.
TEST_F(TapeInputTest, BeginsWithTheTapeFrameOfTheStartTimecode)
{
    REQUIRE_REAL_TIME();
    const int64_t target = 60 * 30; // 00:01:00:00, 60 frames into the tape
    struct Case {
        Deck::Kind kind;
        int64_t recordAt; // deck time code when recording starts
    };
    for (const Case c : {Case{Deck::Kind::Virtual, target - 20}, Case{Deck::Kind::Virtual, target + 15},
                         Case{Deck::Kind::VtrSim, target - 20}, Case{Deck::Kind::VtrSim, target}}) {
        const std::string what = std::string(Name(c.kind)) + ", started at frame " + std::to_string(c.recordAt - target)
                                 + " from the start time code";
        Deck deck(c.kind);
        ASSERT_TRUE(deck.Ready()) << what;
        Open();
        ASSERT_EQ(ENC_Set_Start_Timecode(1, Packed(0, 1, 0, 0)), VELTA_SUCCESS);
        deck.Play();
        ASSERT_TRUE(deck.WaitFor(c.recordAt)) << what;
        Record(VELTA_CAPTURE_SYSTEM, 1);

        const auto frames = TapeFrames(Path("clip.mpg"), "720x480");
        ExpectConsecutive(frames, target - Deck::kStart, 30, what);
        int32_t first = -1;
        ENC_Get_First_Timecode(1, &first);
        EXPECT_EQ(first, Packed(0, 1, 0, 0)) << what;
        const auto gops = probe::GopHeaders(probe::ReadVideoStream(Path("clip.mpg")));
        ASSERT_EQ(gops.size(), 2u) << what;
        for (size_t i = 0; i < gops.size(); ++i) {
            EXPECT_FALSE(gops[i].dropFrame) << what;
            EXPECT_EQ(gops[i].minutes * 60 * 30 + gops[i].seconds * 30 + gops[i].frames, target + 15 * int64_t(i))
                << what << ": GOP " << i;
        }
        EXPECT_EQ(ENC_Terminate(1), VELTA_SUCCESS);
        m_open.clear();
    }
}

// Counted in deck time code, a second is 30 tape frames, not 29.97 pictures:
// from 34 s on the two differ by a picture, which a batch clip must not lose.
TEST_F(TapeInputTest, ARecordingCountedInTimecodeLastsWholeTimecodeSeconds)
{
    REQUIRE_REAL_TIME();
    Deck deck(Deck::Kind::Virtual);
    ASSERT_TRUE(deck.Ready());
    Open(1);
    ASSERT_EQ(ENC_Set_Start_Timecode(1, Packed(0, 1, 0, 0)), VELTA_SUCCESS);
    deck.Play();
    ASSERT_TRUE(deck.WaitFor(60 * 30 - 5));
    Record(VELTA_CAPTURE_SYSTEM, 34);
    const auto frames = TapeFrames(Path("clip.mpg"), "352x240");
    ExpectConsecutive(frames, 60 * 30 - Deck::kStart, 34 * 30, "34 s in time code");
}

// Every kind of file carries the start time code in its first GOP and counts
// on in the later ones.
TEST_F(TapeInputTest, EveryFileKindCarriesTheStartTimecode)
{
    REQUIRE_REAL_TIME();
    struct Case {
        const char* name;
        int mode, videoCd, coding;
        const char* file;
        const char* size;
    };
    const Case cases[] = {
        {"MPEG-2 program stream", VELTA_CAPTURE_SYSTEM, 0, 2, "clip.mpg", "720x480"},
        {"MPEG-1 system stream", VELTA_CAPTURE_SYSTEM, 0, 1, "clip.mpg", "720x480"},
        {"elementary video", VELTA_CAPTURE_VIDEO, 0, 2, "clip.mpv", "720x480"},
        {"Video CD", VELTA_CAPTURE_SYSTEM, 1, 1, "clip.mpg", "352x240"},
    };
    Deck deck(Deck::Kind::Virtual);
    ASSERT_TRUE(deck.Ready());
    deck.Play();
    for (const Case& c : cases) {
        Open(c.videoCd, c.coding);
        // A little ahead of the tape, so the board waits for it.
        const int64_t target = deck.Timecode() + 10;
        ASSERT_EQ(ENC_Set_Start_Timecode(1, Pack(target, 30)), VELTA_SUCCESS);
        Record(c.mode, 1);
        ExpectConsecutive(TapeFrames(Path(c.file), c.size), target - Deck::kStart, 30, c.name);
        const auto gops = probe::GopHeaders(probe::ReadVideoStream(Path(c.file)));
        ASSERT_GE(gops.size(), 2u) << c.name;
        const int64_t perGop = 15; // N of a fresh board
        for (size_t i = 0; i < gops.size(); ++i) {
            const auto& g = gops[i];
            EXPECT_FALSE(g.dropFrame) << c.name;
            EXPECT_EQ(((g.hours * 60 + g.minutes) * 60 + g.seconds) * 30 + g.frames, target + perGop * int64_t(i))
                << c.name << ": GOP " << i;
        }
        EXPECT_EQ(ENC_Terminate(1), VELTA_SUCCESS);
        m_open.clear();
    }
}

// A tape that never brings the time code (stopped short of it) holds the
// recording back only for a while; the board then says what it began with.
TEST_F(TapeInputTest, AStoppedTapeLetsTheRecordingBeginAndTellsWhatItBeganWith)
{
    REQUIRE_REAL_TIME();
    Deck deck(Deck::Kind::Virtual); // stopped at its first frame, 00:00:58:00
    ASSERT_TRUE(deck.Ready());
    Open();
    ASSERT_EQ(ENC_Set_Start_Timecode(1, Packed(0, 1, 0, 0)), VELTA_SUCCESS);
    Record(VELTA_CAPTURE_SYSTEM, 1);
    const auto frames = TapeFrames(Path("clip.mpg"), "720x480");
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(frames, std::vector<int64_t>(30, 0)) << "the still tape";
    int32_t first = -1;
    ENC_Get_First_Timecode(1, &first);
    EXPECT_EQ(first, Packed(0, 0, 58, 0));
    // The GOPs tell what the file holds, counting on from there.
    const auto gops = probe::GopHeaders(probe::ReadVideoStream(Path("clip.mpg")));
    ASSERT_EQ(gops.size(), 2u);
    EXPECT_EQ(gops[0].seconds * 100 + gops[0].frames, 5800);
    EXPECT_EQ(gops[1].seconds * 100 + gops[1].frames, 5815);
    EXPECT_EQ(gops[0].minutes, 0);
}

// A time code the tape passed longer ago than the board keeps pictures: the
// recording begins at once, and the board and the GOPs say with which frame.
TEST_F(TapeInputTest, ATimecodePassedLongAgoBeginsAtOnceAndSaysWhere)
{
    REQUIRE_REAL_TIME();
    Deck deck(Deck::Kind::Virtual);
    ASSERT_TRUE(deck.Ready());
    Open();
    ASSERT_EQ(ENC_Set_Start_Timecode(1, Packed(0, 0, 58, 10)), VELTA_SUCCESS);
    deck.Play();
    ASSERT_TRUE(deck.WaitFor(Deck::kStart + 70));
    const int64_t asked = deck.Timecode();
    Record(VELTA_CAPTURE_SYSTEM, 1);
    const auto frames = TapeFrames(Path("clip.mpg"), "720x480");
    ASSERT_EQ(frames.size(), 30u);
    ExpectConsecutive(frames, frames.front(), 30, "in play");
    EXPECT_GE(Deck::kStart + frames.front(), asked);
    EXPECT_LT(Deck::kStart + frames.front(), asked + 30) << "no waiting for a time code long gone";
    int32_t first = -1;
    ENC_Get_First_Timecode(1, &first);
    EXPECT_EQ(first, Pack(Deck::kStart + frames.front(), 30));
    const auto gops = probe::GopHeaders(probe::ReadVideoStream(Path("clip.mpg")));
    ASSERT_FALSE(gops.empty());
    EXPECT_EQ(Packed(gops[0].hours, gops[0].minutes, gops[0].seconds, gops[0].frames), first);
}

// Without a start time code a recording keeps the board's own GOP time code
// (drop-frame from 00:00:00;00) and still tells which tape frame it began with.
TEST_F(TapeInputTest, WithoutAStartTimecodeTheGopsKeepTheBoardsOwn)
{
    REQUIRE_REAL_TIME();
    Deck deck(Deck::Kind::Virtual);
    ASSERT_TRUE(deck.Ready());
    Open();
    int32_t start = 0;
    ASSERT_EQ(ENC_Get_Start_Timecode(1, &start), VELTA_SUCCESS);
    EXPECT_EQ(start, -1) << "a fresh board";
    deck.Play();
    Record(VELTA_CAPTURE_SYSTEM, 1);
    const auto frames = TapeFrames(Path("clip.mpg"), "720x480");
    ASSERT_EQ(frames.size(), 30u);
    ExpectConsecutive(frames, frames.front(), 30, "in play");
    int32_t first = -1;
    ENC_Get_First_Timecode(1, &first);
    EXPECT_EQ(first, Pack(Deck::kStart + frames.front(), 30));
    const auto gops = probe::GopHeaders(probe::ReadVideoStream(Path("clip.mpg")));
    ASSERT_FALSE(gops.empty());
    EXPECT_TRUE(gops[0].dropFrame);
    EXPECT_EQ(gops[0].hours + gops[0].minutes + gops[0].seconds + gops[0].frames, 0);
}

// Without a deck publishing, the input is a plain blue screen: no tape frame,
// no input time code, even with a start time code set.
TEST_F(TapeInputTest, WithoutATapeTheInputIsBlue)
{
    REQUIRE_REAL_TIME();
    Open();
    ASSERT_EQ(ENC_Set_Start_Timecode(1, Packed(0, 1, 0, 0)), VELTA_SUCCESS);
    Record(VELTA_CAPTURE_SYSTEM, 1);
    EXPECT_EQ(TapeFrames(Path("clip.mpg"), "720x480"), std::vector<int64_t>(30, -1));
    int32_t first = 0;
    ENC_Get_First_Timecode(1, &first);
    EXPECT_EQ(first, -1);
    const auto gops = probe::GopHeaders(probe::ReadVideoStream(Path("clip.mpg")));
    ASSERT_FALSE(gops.empty());
    EXPECT_EQ(gops[0].minutes, 1) << "the start time code is still written";
}

TEST_F(TapeInputTest, RefusesTimecodesOutsideTheDayOrTheTvSystem)
{
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Set_Start_Timecode(1, Packed(1, 2, 3, 4)), VELTA_SUCCESS);
    for (const int32_t bad :
         {Packed(24, 0, 0, 0), Packed(0, 60, 0, 0), Packed(0, 0, 60, 0), Packed(0, 0, 0, 30), int32_t{-2}}) {
        EXPECT_EQ(ENC_Set_Start_Timecode(1, bad), VELTA_ERROR_BAD_PARAM) << std::hex << bad;
        int32_t kept = 0;
        ENC_Get_Start_Timecode(1, &kept);
        EXPECT_EQ(kept, Packed(1, 2, 3, 4)) << "a refused value changes nothing";
    }
    EXPECT_EQ(ENC_Set_Start_Timecode(1, Packed(23, 59, 59, 29)), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Get_Start_Timecode(1, nullptr), VELTA_ERROR_INVALID_ADDRESS);

    // 625 lines count 25 frames a second; a value set for 525 lines that no
    // longer fits is refused when the recording starts.
    VideoParameter video{};
    ENC_Get_Video_Parameter(1, &video);
    video.nTvSystem = 1;
    ASSERT_EQ(ENC_Set_Video_Parameter(1, &video), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_SYSTEM, Path("clip.mpg").c_str()), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_ERROR_BAD_PARAM);
    EXPECT_EQ(ENC_Set_Start_Timecode(1, Packed(0, 0, 0, 25)), VELTA_ERROR_BAD_PARAM);
    EXPECT_EQ(ENC_Set_Start_Timecode(1, Packed(0, 0, 0, 24)), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Set_Start_Timecode(1, -1), VELTA_SUCCESS);
}
