// Recordings that disc authoring tools take as they are: MPEG-2 program
// streams that fit DVD-Video go through dvdauthor (with the picture shape it
// reads from the file, not a guess), Video CD streams through vcdimager, and
// program streams outside DVD-Video stay plain (no navigation packs).
#include "BoardFixture.h"
#include "MediaProbe.h"

#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// One recording setup and what dvdauthor must print for it; standard, resolution and shape stay
// empty when dvd is false, because those cases return before the tool's report is read.
struct AuthoringCase {
    const char* name;
    int tv;      // 0 NTSC, 1 PAL
    int convert; // 0 full size, 2 half width (352 x 480/576)
    int aspect;  // 2 = 4:3, 3 = 16:9
    // Passed as the audio sampling frequency in hertz; the one case at 44100 is the one expected
    // to stay outside DVD-Video.
    int sampling;
    const char* standard; // what dvdauthor must report
    const char* resolution;
    const char* shape;
    // Decides both the expected tool outcome and the picture size the board's inspector must
    // report: when false, 720x480 is expected whatever resolution holds.
    bool dvd; // DVD-Video form expected
};

// Result of one external tool run; exitCode stays -1 when the tool does not finish within the wait
// or does not exit normally, and output stays empty on a timeout.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Runs program with dir as its working folder, so relative output names given to the tool land in
// the test's scratch folder.
ToolRun RunTool(const QString& program, const QStringList& arguments, const std::string& dir)
{
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(dir));
    // Standard output and standard error are merged so that the later searches for messages see
    // both streams.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    // Waits at most 60 seconds; on a timeout the default ToolRun is returned.
    if (!process.waitForFinished(60000))
        return run;
    // A crash reports as -1, so a crashed tool fails the exit-code checks instead of passing with
    // a code it never returned.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// Navigation packs (private stream 2) in the file: a DVD VOBU begins with one.
int CountNavigationPacks(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file into memory; a missing file reads as empty and counts zero.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int count = 0;
    // Steps in 2048-byte sectors, and a partial sector at the end is not examined; for a
    // two-sector file the start code is looked for at bytes 38 and 2086.
    for (size_t at = 0; at + 2048 <= bytes.size(); at += 2048) {
        // Pack header (14 bytes), system header (24), then the PCI packet.
        if (bytes.compare(at + 38, 4, std::string("\x00\x00\x01\xBF", 4)) == 0)
            ++count;
    }
    return count;
}

class Authoring : public BoardTest {
protected:
    // Each parameter block is read from encoder 1 first and written back with only the tested
    // fields changed, so every other setting keeps its current value. The output name follows
    // videoCd: clip.mpg for Video CD and clip.m2p otherwise, the names the tests read back.
    void Configure(int tv, int convert, int aspect, int sampling, int videoCd)
    {
        VideoParameter video{};
        ENC_Get_Video_Parameter(1, &video);
        video.nTvSystem = tv;
        ASSERT_EQ(ENC_Set_Video_Parameter(1, &video), VELTA_SUCCESS);
        AudioParameter audio{};
        ENC_Get_Audio_Parameter(1, &audio);
        audio.nSamplingFrequency = sampling;
        ASSERT_EQ(ENC_Set_Audio_Parameter(1, &audio), VELTA_SUCCESS);
        VideoEncodeParameterEx ex{};
        ENC_Get_Video_Encode_Parameter_Ex(1, &ex);
        ex.nConvertType = convert;
        ex.nAspectRatio = static_cast<int16_t>(aspect);
        ASSERT_EQ(ENC_Set_Video_Encode_Parameter_Ex(1, &ex), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_VideoCD_Mode(1, videoCd), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_SYSTEM, Path(videoCd ? "clip.mpg" : "clip.m2p").c_str()),
                  VELTA_SUCCESS);
    }
};

class DvdAuthoring : public Authoring, public ::testing::WithParamInterface<AuthoringCase> {};

// Records five seconds, checks the file with the decoder and with the board's own inspector, then
// runs dvdauthor on the file unchanged.
TEST_P(DvdAuthoring, DvdauthorBuildsATitleFromTheFileAsItIs)
{
    REQUIRE_REAL_TIME();
    if (QStandardPaths::findExecutable(QStringLiteral("dvdauthor")).isEmpty())
        GTEST_SKIP() << "dvdauthor is not installed (./build.sh test installs it)";
    const AuthoringCase& c = GetParam();
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(c.tv, c.convert, c.aspect, c.sampling, 0);
    RecordFor(1, VELTA_CAPTURE_SYSTEM, 5);

    const std::string file = Path("clip.m2p");
    const int navigationPacks = CountNavigationPacks(file);
    // Every file plays, in either form, and the board's own inspector reads it.
    EXPECT_EQ(probe::DecodeVideo(file).errors, 0);
    FileInfoRecord info{};
    ASSERT_EQ(DEC_Get_File_Information(2, file.c_str(), &info), VELTA_SUCCESS);
    EXPECT_EQ(info.nStreamType, VELTA_STREAM_MPEG2_PROGRAM);
    // The plain-stream case has an empty resolution, so 720x480, the full NTSC size it records at,
    // is expected in its place.
    EXPECT_EQ(QStringLiteral("%1x%2").arg(info.nPictureWidth).arg(info.nPictureHeight),
              c.dvd ? QLatin1String(c.resolution) : QStringLiteral("720x480"));
    // The inspector's value 48 must appear for the 16:9 cases and only for them.
    EXPECT_EQ(info.nAspectRatio == 48, c.aspect == 3);
    // Only the DVD-form cases have their mux rate checked.
    if (c.dvd)
        EXPECT_EQ(info.nMuxRate, 10080000);
    // Five seconds recorded, to within 100 ms.
    EXPECT_NEAR(info.nDurationMs, 5000, 100);

    // dvdauthor writes its title into the dvd folder under m_dir, where the final existence check
    // looks for it.
    const ToolRun run = RunTool(
        QStringLiteral("dvdauthor"),
        {QStringLiteral("-o"), QStringLiteral("dvd"), QStringLiteral("-t"), QString::fromStdString(file)}, m_dir);
    // Outside DVD-Video, dvdauthor finding no VOBUs is the expected outcome, so the exit code and
    // report checks below are skipped.
    if (!c.dvd) {
        EXPECT_EQ(navigationPacks, 0);
        EXPECT_TRUE(run.output.contains(QStringLiteral("no VOBUs found"))) << run.output.toStdString();
        return;
    }
    // A VOBU at least every second: five seconds make five or more.
    EXPECT_GE(navigationPacks, 5);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("ERR:"))) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("WARN:"))) << run.output.toStdString();
    // The report must name the standard, resolution and shape it read from the file, each matched
    // against the case's expected text.
    EXPECT_TRUE(run.output.contains(QStringLiteral("TV standard: ") + QLatin1String(c.standard)))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Resolution: ") + QLatin1String(c.resolution)))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Aspect ratio: ") + QLatin1String(c.shape)))
        << run.output.toStdString();
    EXPECT_TRUE(std::filesystem::exists(Path("dvd/VIDEO_TS/VTS_01_1.VOB")));
}

// The last argument turns each case's name into the test name suffix.
INSTANTIATE_TEST_SUITE_P(Recordings, DvdAuthoring,
                         ::testing::Values(AuthoringCase{"Ntsc720x480", 0, 0, 2, 48000, "ntsc", "720x480", "4:3", true},
                                           AuthoringCase{"Pal720x576", 1, 0, 2, 48000, "pal", "720x576", "4:3", true},
                                           AuthoringCase{"NtscWide", 0, 0, 3, 48000, "ntsc", "720x480", "16:9", true},
                                           AuthoringCase{"PalWide", 1, 0, 3, 48000, "pal", "720x576", "16:9", true},
                                           AuthoringCase{"Ntsc352x480", 0, 2, 2, 48000, "ntsc", "352x480", "4:3", true},
                                           // DVD-Video has no 44.1 kHz sound: the plain program stream stays.
                                           AuthoringCase{"Sound44kStaysPlain", 0, 0, 2, 44100, "", "", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Records five seconds of NTSC at full size in Video CD mode to clip.mpg, then builds a cue and
// bin image from it.
TEST_F(Authoring, VcdimagerMakesADiscImageOfAVideoCdRecording)
{
    REQUIRE_REAL_TIME();
    if (QStandardPaths::findExecutable(QStringLiteral("vcdimager")).isEmpty())
        GTEST_SKIP() << "vcdimager is not installed (./build.sh test installs it)";
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    Configure(0, 0, 2, 48000, 1);
    RecordFor(1, VELTA_CAPTURE_SYSTEM, 5);
    // disc.cue and disc.bin are relative names, so they are written into m_dir, where Path later
    // finds disc.bin.
    const ToolRun run =
        RunTool(QStringLiteral("vcdimager"),
                {QStringLiteral("-t"), QStringLiteral("vcd2"), QStringLiteral("-c"), QStringLiteral("disc.cue"),
                 QStringLiteral("-b"), QStringLiteral("disc.bin"), QString::fromStdString(Path("clip.mpg"))},
                m_dir);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("finished ok"))) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("WARN"))) << run.output.toStdString();
    // A non-empty bin shows that the image was actually written, beyond the success message.
    EXPECT_GT(std::filesystem::file_size(Path("disc.bin")), 0u);
}

} // namespace
