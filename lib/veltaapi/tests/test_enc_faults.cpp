// Faults the board must survive and report: no signal, a full disk, an
// encoder that hangs on stop, a killed process; and where inputs get their
// signal from.
#include "BoardFixture.h"
#include "MediaProbe.h"

#include <QProcess>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

// Fixture for the fault tests; UseFiles names a file for each of the three capture targets, so a
// recording in any mode has somewhere to write.
class FaultTest : public BoardTest {
protected:
    // coding 1 picks the .mpv name for the video file; the system stream is always clip.m2p and
    // the audio always clip.wav.
    void UseFiles(int coding = 2)
    {
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_AUDIO, Path("clip.wav").c_str()), VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_VIDEO, Path(coding == 1 ? "clip.mpv" : "clip.m2v").c_str()),
                  VELTA_SUCCESS);
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_SYSTEM, Path("clip.m2p").c_str()), VELTA_SUCCESS);
    }
};

TEST_F(FaultTest, NoVideoRefusesTheRecordingAndTheDetection)
{
    // Under the novideo simulation the encoder still opens and ENC_Can_Record still succeeds; only
    // detection and the start of a recording report the missing source.
    SetSim("novideo");
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    UseFiles();
    int source = -1;
    EXPECT_EQ(ENC_Detect_Video_Input_Source(1, &source), VELTA_ERROR_NO_VIDEO_SOURCE);
    EXPECT_EQ(ENC_Can_Record(1), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_ERROR_NO_VIDEO_SOURCE);
    int status = 0;
    ENC_Get_Status(1, &status);
    EXPECT_EQ(status, VELTA_STATUS_IDLE);
    // The refused recording creates no file and raises no callback.
    EXPECT_FALSE(std::filesystem::exists(Path("clip.m2p")));
    EXPECT_TRUE(CallbackLog::Instance().Entries().empty());

    // With the simulation switched off, the same open encoder detects a source again, so the
    // setting is read at the call and not only when the encoder is opened.
    unsetenv("VELTA_SIM");
    EXPECT_EQ(ENC_Detect_Video_Input_Source(1, &source), VELTA_SUCCESS);
    EXPECT_EQ(source, 1); // both inputs live: the selected one stays
}

// mode is passed to ENC_Record_Movie and audioFormat to ENC_Set_Audio_Format; files are the names
// that mode writes and the test checks.
struct DiskFullCase {
    const char* name;
    int mode;
    int audioFormat;
    std::vector<const char*> files;
};

class DiskFull : public FaultTest, public ::testing::WithParamInterface<DiskFullCase> {};

TEST_P(DiskFull, StopsWithErrorThenEndLeavingWholeFiles)
{
    const DiskFullCase& c = GetParam();
    // The simulated disk holds 900000 bytes, far less than ten seconds of recording, so the limit
    // is reached before the record time ends.
    SetSim("diskfull=900000");
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    UseFiles();
    ASSERT_EQ(ENC_Set_Audio_Format(1, c.audioFormat), VELTA_SUCCESS);
    // Ten-second limit, waited on for up to 15 seconds, which leaves five seconds of margin for
    // the end event.
    ASSERT_EQ(ENC_Set_Record_Time(1, 10, 1), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Record_Movie(1, c.mode), VELTA_SUCCESS);
    ASSERT_TRUE(CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, std::chrono::seconds(15)));

    // The error first, then the end; the files complete by then. (A slow
    // machine may also report lost pictures; they are beside the point.)
    std::vector<CallbackLog::Entry> entries;
    for (const auto& e : CallbackLog::Instance().Entries())
        if (e.event || e.code != VELTA_ERROR_EVENT_VIDEO_ENCODER_OVERRUN_STATE)
            entries.push_back(e);
    // Exactly the disk-full error followed by the end event, with the board idle by the end.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].event);
    EXPECT_EQ(entries[0].code, VELTA_ERROR_DISK_FULL);
    EXPECT_TRUE(entries[1].event);
    EXPECT_EQ(entries[1].code, VELTA_EVENT_END);
    EXPECT_EQ(entries[1].status, VELTA_STATUS_IDLE);

    int64_t total = 0;
    for (const char* name : c.files)
        total += static_cast<int64_t>(std::filesystem::file_size(Path(name)));
    // All files together stay within the simulated disk size.
    EXPECT_LE(total, 900000);
    uint32_t frames = 0, lost = 0;
    ENC_Get_Frame_Count(1, &frames);
    ENC_Get_Lost_Frame_Count(1, &lost);
    EXPECT_GT(frames, 0u);
    // Ten seconds are 10 × 30000/1001 ≈ 299.7 pictures, so a count below 300 shows the recording
    // stopped before its time limit; lost pictures are added so a slow machine is judged the same
    // way.
    EXPECT_LT(frames + lost, 300u);
    for (const char* name : c.files) {
        const auto media = probe::Probe(Path(name));
        ASSERT_TRUE(media) << name;
        if (media->video) {
            const probe::DecodedVideo decoded = probe::DecodeVideo(Path(name));
            EXPECT_EQ(decoded.errors, 0) << name;
            // Each video file decodes without error and holds exactly the pictures the board
            // counted, so the count describes what was kept.
            EXPECT_EQ(decoded.frames, static_cast<int>(frames)) << name;
        }
        if (media->audio) {
            const probe::DecodedAudio sound = probe::DecodeAudio(Path(name));
            EXPECT_EQ(sound.errors, 0) << name;
            EXPECT_GT(sound.samples, 0) << name;
        }
    }
    // The board can record again at once.
    EXPECT_EQ(ENC_Can_Record(1), VELTA_SUCCESS);
}

// A program stream with audio format 0, and a video file plus a WAV file with audio format 2; each
// case name becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Board, DiskFull,
                         ::testing::Values(DiskFullCase{"ProgramStream", VELTA_CAPTURE_SYSTEM, 0, {"clip.m2p"}},
                                           DiskFullCase{
                                               "VideoAndWav", VELTA_CAPTURE_AUDIO_VIDEO, 2, {"clip.m2v", "clip.wav"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultTest, HangStopKeepsReportingRecordingAfterTheStop)
{
    // hangstop makes the stop never complete; half a second of recording first gives the file some
    // content.
    SetSim("hangstop");
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    UseFiles();
    ASSERT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_SUCCESS);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Stop returns at once, the board goes on saying "recording".
    ASSERT_EQ(ENC_Stop(1), VELTA_SUCCESS);
    int status = 0;
    ENC_Get_Status(1, &status);
    EXPECT_EQ(status, VELTA_STATUS_RUNNING);
    EXPECT_FALSE(CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, std::chrono::seconds(3)));
    ENC_Get_Status(1, &status);
    EXPECT_EQ(status, VELTA_STATUS_RUNNING);
    // While the hung stop is still pending, a new recording is refused with an invalid-state
    // error.
    EXPECT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_ERROR_INVALID_STATE);
    // The files are complete meanwhile.
    EXPECT_EQ(probe::DecodeVideo(Path("clip.m2p")).errors, 0);
    // Closing the session does not wait for the hang, and reports nothing.
    ASSERT_EQ(ENC_Terminate(1), VELTA_SUCCESS);
    m_open.clear();
    // Terminating raises neither an end event nor an error.
    EXPECT_TRUE(CallbackLog::Instance().Entries().empty());
}

TEST_F(FaultTest, PicturesTheEncoderCannotTakeInTimeAreCountedAndReportedOnce)
{
    // Three times a picture's time: the encoder falls two seconds behind
    // after three seconds.
    SetSim("slowencode=100");
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    UseFiles();
    // The expected total is 120 pictures, and 120 × 1001/30000 gives the 4.004 s checked below.
    ASSERT_EQ(ENC_Set_Record_Time(1, 4, 1), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_SUCCESS);
    ASSERT_TRUE(CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, std::chrono::seconds(30)));
    const auto entries = CallbackLog::Instance().Entries();
    // The overrun is reported once, not once per lost picture, and the end event follows it.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].event);
    EXPECT_EQ(entries[0].code, VELTA_ERROR_EVENT_VIDEO_ENCODER_OVERRUN_STATE);
    EXPECT_TRUE(entries[1].event);

    uint32_t frames = 0, lost = 0;
    double seconds = 0;
    ENC_Get_Frame_Count(1, &frames);
    ENC_Get_Lost_Frame_Count(1, &lost);
    ENC_Get_Time(1, &seconds);
    // The recording still lasts its time; what is missing is counted.
    EXPECT_NEAR(seconds, 120 * 1001 / 30000.0, 1e-9);
    EXPECT_GT(lost, 0u);
    EXPECT_EQ(frames + lost, 120u);
    const probe::DecodedVideo decoded = probe::DecodeVideo(Path("clip.m2p"));
    EXPECT_EQ(decoded.errors, 0);
    // Only the encoded pictures are in the file.
    EXPECT_EQ(decoded.frames, static_cast<int>(frames));
    // The sound is whole.
    const probe::DecodedAudio sound = probe::DecodeAudio(Path("clip.m2p"));
    // At 48 kHz, 4.004 s is 192192 samples, and the sound must cover at least that.
    EXPECT_GE(sound.samples, static_cast<int64_t>(seconds * 48000));
}

// Reads the stderr of a running veltactl until it says it records.
bool WaitForRecording(QProcess& process)
{
    QByteArray seen;
    process.setReadChannel(QProcess::StandardError);
    while (process.waitForReadyRead(10000)) {
        seen += process.readAllStandardError();
        if (seen.contains("veltactl: recording"))
            return true;
    }
    return false;
}

TEST_F(FaultTest, AKilledRecordingLeavesFilesReadableToWithinASecond)
{
    REQUIRE_REAL_TIME();
    // Path of the veltactl binary; without it the test is skipped.
    const char* tool = std::getenv("VELTACTL");
    if (!tool)
        GTEST_SKIP() << "VELTACTL is not set";
    struct Case {
        const char* mode;
        const char* format;
        std::vector<const char*> files;
    } cases[] = {{"16", "0", {"kill.m2p"}}, {"3", "2", {"kill.m2v", "kill.wav"}}};
    for (const Case& c : cases) {
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QString::fromLocal8Bit(tool),
                      {QStringLiteral("capture"), QStringLiteral("--out"), QString::fromStdString(Path("kill")),
                       QStringLiteral("--mode"), QString::fromLatin1(c.mode), QStringLiteral("--audio-format"),
                       QString::fromLatin1(c.format), QStringLiteral("--size"), QStringLiteral("1")});
        ASSERT_TRUE(process.waitForStarted());
        // The three-second wait counts from the moment veltactl reports that it records, not from
        // process start.
        ASSERT_TRUE(WaitForRecording(process));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        process.kill(); // SIGKILL
        process.waitForFinished();
        for (const char* name : c.files) {
            double seconds = 0;
            const auto media = probe::Probe(Path(name));
            ASSERT_TRUE(media) << name;
            if (media->video) {
                const probe::DecodedVideo decoded = probe::DecodeVideo(Path(name));
                // Duration from the decoded pictures, for example 90 pictures × 1001/30000 ≈ 3.003
                // s.
                seconds = decoded.frames * 1001 / 30000.0;
            } else {
                const probe::DecodedAudio sound = probe::DecodeAudio(Path(name));
                seconds = double(sound.samples) / sound.sampleRate;
            }
            // Killed about three seconds into the recording, so what decodes must last between two
            // and four seconds.
            EXPECT_GT(seconds, 2.0) << name;
            EXPECT_LT(seconds, 4.0) << name;
        }
    }
}

// A recording goes only to regular files: opening a FIFO for writing waits
// for a reader for ever (on the caller's thread), a device would swallow
// the recording. The name is refused and left as it was.
TEST_F(FaultTest, ARecordingIsRefusedWhereNoRegularFileCanBeWritten)
{
    const std::string fifo = Path("fifo.m2p");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(Path("folder.m2p"));
    std::filesystem::create_symlink(fifo, Path("to_fifo.m2p"));
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    UseFiles();
    // A FIFO, a symbolic link to it, a folder and a device node are each refused before anything
    // is written, and the board stays idle.
    for (const std::string& target : {fifo, Path("to_fifo.m2p"), Path("folder.m2p"), std::string("/dev/null")}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_SYSTEM, target.c_str()), VELTA_SUCCESS);
        EXPECT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_ERROR_SYSTEM_ERROR);
        int status = 0;
        ENC_Get_Status(1, &status);
        EXPECT_EQ(status, VELTA_STATUS_IDLE);
    }
    // The FIFO is still a FIFO: the refused recordings neither replaced nor removed it.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(CallbackLog::Instance().Entries().empty());

    // veltactl says so by name, before it records anything.
    const char* tool = std::getenv("VELTACTL");
    if (!tool)
        GTEST_SKIP() << "VELTACTL is not set";
    QProcess process;
    // Started with the FIFO as its output, for a one-second recording.
    process.start(QString::fromLocal8Bit(tool),
                  {QStringLiteral("capture"), QStringLiteral("--out"), QString::fromStdString(fifo),
                   QStringLiteral("--mode"), QStringLiteral("16"), QStringLiteral("--seconds"), QStringLiteral("1")});
    ASSERT_TRUE(process.waitForStarted());
    // Generous: a veltactl that waits on the FIFO never ends by itself.
    ASSERT_TRUE(process.waitForFinished(120000)) << "veltactl waits on the FIFO";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // veltactl exits normally, with the board's error code as its exit status.
    EXPECT_EQ(process.exitCode(), VELTA_ERROR_SYSTEM_ERROR);
    const QByteArray errors = process.readAllStandardError();
    // The message names the path and comes without the recording line, so the refusal happened
    // before any recording began.
    EXPECT_TRUE(errors.contains(QByteArray::fromStdString(fifo + " is not a regular file"))) << errors.constData();
    EXPECT_FALSE(errors.contains("veltactl: recording")) << errors.constData();
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

class InputTest : public FaultTest {
protected:
    // A half-second dark blue clip made by the ffmpeg command line.
    std::string MakeClip()
    {
        // Half a second of 320x240 picture at 24 pictures per second with a 440 Hz tone, stored as
        // lossless ffv1 video and FLAC audio.
        const std::string clip = Path("source.mkv");
        const std::string command = "ffmpeg -v error -y -f lavfi -i color=c=0x204080:size=320x240:rate=24:duration=0.5 "
                                    "-f lavfi -i sine=frequency=440:duration=0.5 -c:v ffv1 -c:a flac "
                                    + clip;
        // Needs ffmpeg on the PATH; a failure shows only as a failed expectation here, and the
        // test goes on.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return clip;
    }
};

TEST_F(InputTest, DetectionFindsTheInputThatHasASignal)
{
    REQUIRE_REAL_TIME();
    const std::string clip = MakeClip();
    // Input 0 is bound to the clip and input 1 to a video device path that does not exist.
    setenv("VELTA_INPUT0", ("file:" + clip).c_str(), 1);
    setenv("VELTA_INPUT1", "v4l2:/dev/no-such-video", 1);
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    int source = -1;
    EXPECT_EQ(ENC_Detect_Video_Input_Source(1, &source), VELTA_SUCCESS);
    // Detection picks the input that has a signal, input 0.
    EXPECT_EQ(source, 0);
    // Input 1 (the default) has no signal.
    UseFiles();
    // Detection reports the live input without switching to it: recording still uses input 1 and
    // fails.
    EXPECT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_SYSTEM), VELTA_ERROR_NO_VIDEO_SOURCE);

    // A binding without a known scheme and a file binding to a missing file both leave no source;
    // the bindings are read again at each detection.
    setenv("VELTA_INPUT0", "bogus", 1);
    EXPECT_EQ(ENC_Detect_Video_Input_Source(1, &source), VELTA_ERROR_NO_VIDEO_SOURCE);
    setenv("VELTA_INPUT0", ("file:" + Path("missing.mkv")).c_str(), 1);
    EXPECT_EQ(ENC_Detect_Video_Input_Source(1, &source), VELTA_ERROR_NO_VIDEO_SOURCE);
}

TEST_F(InputTest, AFileInputIsRecordedInRealTimeAndLooped)
{
    REQUIRE_REAL_TIME();
    const std::string clip = MakeClip();
    setenv("VELTA_INPUT1", ("file:" + clip).c_str(), 1);
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    UseFiles();
    VideoEncodeParameterEx ex{};
    ENC_Get_Video_Encode_Parameter_Ex(1, &ex);
    ex.nConvertType = 1;
    ASSERT_EQ(ENC_Set_Video_Encode_Parameter_Ex(1, &ex), VELTA_SUCCESS);
    // Two seconds of a half-second clip, so the clip plays four times over.
    RecordFor(1, VELTA_CAPTURE_SYSTEM, 2);
    const probe::DecodedVideo decoded = probe::DecodeVideo(Path("clip.m2p"));
    // The file holds 60 pictures for the two seconds although the clip has 24 per second, so
    // pictures come at the recording's rate and not the clip's.
    EXPECT_EQ(decoded.frames, 60);
    EXPECT_EQ(decoded.errors, 0);
    // The clip's picture, not the colour bars (luma about 110 on average).
    for (double luma : decoded.upperLuma)
        EXPECT_NEAR(luma, 68.0, 6.0);
    const probe::DecodedAudio sound = probe::DecodeAudio(Path("clip.m2p"));
    EXPECT_EQ(sound.errors, 0);
    // 2 × 48000 = 96000 samples less one 1152-sample frame: 94848 is the boundary, and the sample
    // count must exceed it.
    EXPECT_GT(sound.samples, 2 * 48000 - 1152);
}

TEST_F(InputTest, BindingsComeFromTheEnvironmentThenTheSettingsThenTheDefault)
{
    // The environment bindings are removed so the settings file is the first place consulted.
    unsetenv("VELTA_INPUT0");
    unsetenv("VELTA_INPUT1");
    std::filesystem::create_directories(Path("config/PELMORA"));
    // Settings file in registry-export text form, binding only Input0.
    std::ofstream(Path("config/PELMORA/Ostrel.reg")) << "Windows Registry Editor Version 5.00\r\n\r\n"
                                                        "[HKEY_CURRENT_USER\\Software\\PELMORA\\VeltaBoard]\r\n"
                                                        "\"Input0\"=\"v4l2:/dev/video7,alsa=hw:1,0\"\r\n";
    char source[VELTA_MAX_PATH];
    ASSERT_EQ(Velta_Get_Input_Binding(0, source, sizeof source), VELTA_SUCCESS);
    EXPECT_STREQ(source, "v4l2:/dev/video7,alsa=hw:1,0");
    ASSERT_EQ(Velta_Get_Input_Binding(1, source, sizeof source), VELTA_SUCCESS);
    // Input 1 has no environment or settings binding and gets the default testsignal.
    EXPECT_STREQ(source, "testsignal");
    setenv("VELTA_INPUT0", "file:/media/tape.mpg", 1);
    ASSERT_EQ(Velta_Get_Input_Binding(0, source, sizeof source), VELTA_SUCCESS);
    // The environment variable takes precedence over the settings file.
    EXPECT_STREQ(source, "file:/media/tape.mpg");
    char small[5];
    // A five-byte buffer cannot hold the binding and its terminating null, which gives an
    // invalid-buffer error.
    EXPECT_EQ(Velta_Get_Input_Binding(0, small, sizeof small), VELTA_ERROR_INVALID_BUFFER);
    // Only inputs 0 and 1 exist; index 2 is a bad parameter.
    EXPECT_EQ(Velta_Get_Input_Binding(2, source, sizeof source), VELTA_ERROR_BAD_PARAM);
}

} // namespace
