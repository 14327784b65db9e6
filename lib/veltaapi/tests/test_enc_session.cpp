// Sessions, parameter records, the overlay window and the monitor of the
// board, through the public API.
#include "BoardFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

// Drives the public encoder and decoder API against the board fixture: which session numbers and
// board halves can be opened, the defaults and range checks of every parameter record, movie-file
// paths, encode-parameter files, and the Qt overlay window with its live monitor picture. SetSim
// switches the board into fault modes such as "nodevice" and "nooverlay". SessionTest adds nothing
// to BoardTest. OverlayTest adds a shown host QWidget for overlays to live in, and a PumpUntil
// helper that keeps the Qt event loop turning while a test waits for the picture to change.
class SessionTest : public BoardTest {};

// Spot-checks a few fixed code-to-name pairs, then requires a non-null name starting with
// VELTA_ERROR_ for every code from 1 to VELTA_ERROR_LAST, so code 0 alone is named VELTA_SUCCESS;
// -1 and 52 lie outside the table and give null.
TEST(ErrorNames, CoverEveryCodeAndNothingElse)
{
    EXPECT_STREQ(Velta_Error_Name(0), "VELTA_SUCCESS");
    EXPECT_STREQ(Velta_Error_Name(15), "VELTA_ERROR_BUSY");
    EXPECT_STREQ(Velta_Error_Name(26), "VELTA_ERROR_TIMEOUT");
    EXPECT_STREQ(Velta_Error_Name(37), "VELTA_ERROR_DISK_FULL");
    EXPECT_STREQ(Velta_Error_Name(41), "VELTA_ERROR_NO_VIDEO_SOURCE");
    EXPECT_STREQ(Velta_Error_Name(51), "VELTA_ERROR_EVENT_VIDEO_ENCODER_OVERRUN_STATE");
    for (int code = 1; code <= VELTA_ERROR_LAST; ++code) {
        ASSERT_NE(Velta_Error_Name(code), nullptr) << code;
        EXPECT_EQ(std::strncmp(Velta_Error_Name(code), "VELTA_ERROR_", 12), 0) << code;
    }
    EXPECT_EQ(Velta_Error_Name(-1), nullptr);
    EXPECT_EQ(Velta_Error_Name(52), nullptr);
}

TEST_F(SessionTest, SessionNumbersHalvesAndBoards)
{
    // Sessions 0 and 9 lie outside the accepted range for both halves. Status of the unopened
    // session 3 is refused as INVALID_CODEC_STATE even with a null out pointer, so the session
    // check runs before the address check.
    EXPECT_EQ(ENC_Can_Initialize(0), VELTA_ERROR_INVALID_TYPE);
    EXPECT_EQ(DEC_Can_Initialize(9), VELTA_ERROR_INVALID_TYPE);
    EXPECT_EQ(ENC_Get_Status(3, nullptr), VELTA_ERROR_INVALID_CODEC_STATE);

    ASSERT_EQ(ENC_Can_Initialize(1), VELTA_SUCCESS);
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    // The number is taken, for either half.
    EXPECT_EQ(ENC_Can_Initialize(1), VELTA_ERROR_BUSY);
    EXPECT_EQ(ENC_Initialize(1), VELTA_ERROR_BUSY);
    EXPECT_EQ(DEC_Initialize(1), VELTA_ERROR_BUSY);
    // The board has one encoder: another number on the same board is busy,
    // on another board it is free.
    EXPECT_EQ(ENC_Can_Initialize(3), VELTA_ERROR_BUSY);
    // Moving session 3 to codec number 2 puts it on another board, where the encoder is free; it
    // is set back to 0 at the end so later tests see the usual mapping.
    ASSERT_EQ(ENC_Set_Codec_Number(3, 2), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Can_Initialize(3), VELTA_SUCCESS);
    // Its decoder is a half of its own.
    EXPECT_EQ(OpenDecoder(2), VELTA_SUCCESS);
    // Session 4 shares session 2's board, whose single decoder is already taken.
    EXPECT_EQ(DEC_Can_Initialize(4), VELTA_ERROR_BUSY);
    // The wrong half's calls do not reach a session.
    int status = 0;
    // Session 1 is open only as an encoder and session 2 only as a decoder, so calls from the
    // other half find no session.
    EXPECT_EQ(DEC_Get_Status(1, &status), VELTA_ERROR_INVALID_CODEC_STATE);
    EXPECT_EQ(ENC_Get_Status(2, &status), VELTA_ERROR_INVALID_CODEC_STATE);

    // A negative codec number is refused at once, while 99 is stored and fails only when a session
    // is initialised on that board, which does not exist.
    EXPECT_EQ(ENC_Set_Codec_Number(5, -1), VELTA_ERROR_BAD_PARAM);
    ASSERT_EQ(ENC_Set_Codec_Number(5, 99), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Can_Initialize(5), VELTA_ERROR_DEVICE_NOT_FOUND);
    ENC_Set_Codec_Number(5, 0);

    // Once terminated, the number is free again and a second terminate reports no open session;
    // m_open's first entry is dropped because session 1 was ended here.
    EXPECT_EQ(ENC_Terminate(1), VELTA_SUCCESS);
    m_open.erase(m_open.begin());
    EXPECT_EQ(ENC_Terminate(1), VELTA_ERROR_INVALID_CODEC_STATE);
    EXPECT_EQ(ENC_Can_Initialize(1), VELTA_SUCCESS);
    ENC_Set_Codec_Number(3, 0);
}

TEST_F(SessionTest, NoDeviceRefusesEveryInitialisation)
{
    // With no board, every session number in range fails both the capability check and the real
    // open, for both halves.
    SetSim("nodevice");
    for (int s = VELTA_SESSION_MIN; s <= VELTA_SESSION_MAX; ++s) {
        EXPECT_EQ(ENC_Can_Initialize(s), VELTA_ERROR_DEVICE_NOT_FOUND);
        EXPECT_EQ(DEC_Can_Initialize(s), VELTA_ERROR_DEVICE_NOT_FOUND);
    }
    EXPECT_EQ(OpenEncoder(1), VELTA_ERROR_DEVICE_NOT_FOUND);
    EXPECT_EQ(OpenDecoder(2), VELTA_ERROR_DEVICE_NOT_FOUND);
}

TEST_F(SessionTest, EncoderReservedArgumentsMustBeZero)
{
    // The fifth argument is reserved: any non-zero value is refused with INVALID_OPTION, and
    // session 0 is refused as INVALID_TYPE.
    EXPECT_EQ(ENC_Set_Callback(1, nullptr, nullptr, 0, 1, 0), VELTA_ERROR_INVALID_OPTION);
    EXPECT_EQ(ENC_Set_Callback(0, nullptr, nullptr, 0, 0, 0), VELTA_ERROR_INVALID_TYPE);
    EXPECT_EQ(ENC_Set_Callback(1, nullptr, nullptr, 0, 0, 0), VELTA_SUCCESS);
}

TEST_F(SessionTest, FreshEncoderReportsTheCaptureDefaults)
{
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    // These are the values a newly opened encoder reports before any set call; the legacy encode
    // record read below must agree with the Ex record on size and bit rate.
    VideoParameter video{};
    ASSERT_EQ(ENC_Get_Video_Parameter(1, &video), VELTA_SUCCESS);
    EXPECT_EQ(video.nTvSystem, 0);
    EXPECT_EQ(video.nInputSource, 1);
    EXPECT_EQ(video.nBrightness, 128);
    EXPECT_EQ(video.nContrast, 0);
    EXPECT_EQ(video.nVideoOut, 0);
    AudioParameter audio{};
    ASSERT_EQ(ENC_Get_Audio_Parameter(1, &audio), VELTA_SUCCESS);
    EXPECT_EQ(audio.nSamplingFrequency, 48000);

    VideoEncodeParameterEx ex{};
    ASSERT_EQ(ENC_Get_Video_Encode_Parameter_Ex(1, &ex), VELTA_SUCCESS);
    EXPECT_EQ(ex.nCodingMode, 2);
    EXPECT_EQ(ex.nProfileAndLevel, 72);
    EXPECT_EQ(ex.nConvertType, 0);
    EXPECT_EQ(ex.nImageWidth, 720);
    EXPECT_EQ(ex.nImageHeight, 480);
    EXPECT_EQ(ex.nBitrate, 6000000);
    EXPECT_EQ(ex.nEncodeType, 0);
    EXPECT_EQ(ex.nGopPattern, 1);
    EXPECT_EQ(ex.nPictureInterval, 3);
    EXPECT_EQ(ex.nPicturePerGop, 15);
    EXPECT_EQ(ex.nVbrPeak, 8000000);
    EXPECT_EQ(ex.nClosedGop, 0);
    EXPECT_EQ(ex.nGopComplete, 0);
    EXPECT_EQ(ex.nAspectRatio, 2);
    VideoEncodeParameter legacy{};
    ASSERT_EQ(ENC_Get_Video_Encode_Parameter(1, &legacy), VELTA_SUCCESS);
    EXPECT_EQ(legacy.nImageWidth, 720);
    EXPECT_EQ(legacy.nImageHeight, 480);
    EXPECT_EQ(legacy.nBitrate, 6000000);

    AudioEncodeParameter ae{};
    ASSERT_EQ(ENC_Get_Audio_Encode_Parameter(1, &ae), VELTA_SUCCESS);
    EXPECT_EQ(ae.nLayer, 2);
    EXPECT_EQ(ae.nBitrate, 224000);
    EXPECT_EQ(ae.nChannelNum, 0);
    EXPECT_EQ(ae.nProtection, 0);

    int value = -1, enabled = -1;
    EXPECT_EQ(ENC_Get_VideoCD_Mode(1, &value), VELTA_SUCCESS);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ENC_Get_Audio_Format(1, &value), VELTA_SUCCESS);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ENC_Get_Record_Time(1, &value, &enabled), VELTA_SUCCESS);
    EXPECT_EQ(value, 180);
    EXPECT_EQ(enabled, 0);
    // The three default movie files share one base name and differ by extension, one per capture
    // type.
    char path[VELTA_MAX_PATH];
    ASSERT_EQ(ENC_Get_Movie_File(1, VELTA_CAPTURE_SYSTEM, path, sizeof path), VELTA_SUCCESS);
    EXPECT_STREQ(path, "capture.m2p");
    ASSERT_EQ(ENC_Get_Movie_File(1, VELTA_CAPTURE_VIDEO, path, sizeof path), VELTA_SUCCESS);
    EXPECT_STREQ(path, "capture.m2v");
    ASSERT_EQ(ENC_Get_Movie_File(1, VELTA_CAPTURE_AUDIO, path, sizeof path), VELTA_SUCCESS);
    EXPECT_STREQ(path, "capture.m2a");

    int status = 0, monitor = -1;
    EXPECT_EQ(ENC_Get_Status(1, &status), VELTA_SUCCESS);
    EXPECT_EQ(status, VELTA_STATUS_IDLE);
    // A fresh encoder shows its input, as the hardware does.
    EXPECT_EQ(ENC_Get_Monitor_Status(1, &monitor), VELTA_SUCCESS);
    EXPECT_EQ(monitor, 1);
    // An idle fresh encoder can record, and its time and frame counters start at zero; the out
    // values are preset to non-zero so a call that wrote nothing would fail.
    EXPECT_EQ(ENC_Can_Record(1), VELTA_SUCCESS);
    double seconds = -1;
    uint32_t frames = 1;
    EXPECT_EQ(ENC_Get_Time(1, &seconds), VELTA_SUCCESS);
    EXPECT_EQ(seconds, 0.0);
    EXPECT_EQ(ENC_Get_Frame_Count(1, &frames), VELTA_SUCCESS);
    EXPECT_EQ(frames, 0u);
}

TEST_F(SessionTest, EveryGetReturnsTheLastSetAndBadValuesChangeNothing)
{
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);

    // Each record is set to valid values, then a copy with one bad field is refused, and a memcmp
    // of the read-back against the original proves the refused set changed no byte.
    VideoParameter video{1, 0, 200, -20, 30, 127, 1};
    ASSERT_EQ(ENC_Set_Video_Parameter(1, &video), VELTA_SUCCESS);
    VideoParameter bad = video;
    // 200 is accepted and 256 is refused, so brightness has an upper bound below 256.
    bad.nBrightness = 256;
    EXPECT_EQ(ENC_Set_Video_Parameter(1, &bad), VELTA_ERROR_BAD_PARAM);
    VideoParameter back{};
    ENC_Get_Video_Parameter(1, &back);
    EXPECT_EQ(std::memcmp(&back, &video, sizeof video), 0);

    AudioParameter audio{44100, 7, 1, 10, 20, 8, 9};
    ASSERT_EQ(ENC_Set_Audio_Parameter(1, &audio), VELTA_SUCCESS);
    AudioParameter badAudio = audio;
    // 44100 Hz is accepted and 22050 Hz is refused.
    badAudio.nSamplingFrequency = 22050;
    EXPECT_EQ(ENC_Set_Audio_Parameter(1, &badAudio), VELTA_ERROR_BAD_PARAM);
    AudioParameter audioBack{};
    ENC_Get_Audio_Parameter(1, &audioBack);
    EXPECT_EQ(std::memcmp(&audioBack, &audio, sizeof audio), 0);

    VideoEncodeParameterEx ex{};
    ENC_Get_Video_Encode_Parameter_Ex(1, &ex);
    ex.nCodingMode = 1;
    ex.nConvertType = 1;
    ex.nBitrate = 1500000;
    ex.nPicturePerGop = 12;
    ex.nPictureInterval = 2;
    ex.nImageLeft = 8;
    ex.nDeviceField = 0x1234; // carried through as sent
    ASSERT_EQ(ENC_Set_Video_Encode_Parameter_Ex(1, &ex), VELTA_SUCCESS);
    // The unary plus turns each capture-less lambda into a plain function pointer, so the braced
    // list has one element type; each lambda spoils one field of a copy of the accepted record.
    for (auto spoil :
         {+[](VideoEncodeParameterEx& r) { r.nCodingMode = 3; },
          +[](VideoEncodeParameterEx& r) { r.nProfileAndLevel = 73; },
          +[](VideoEncodeParameterEx& r) { r.nConvertType = 3; },
          +[](VideoEncodeParameterEx& r) { r.nPicturePerGop = 0; },
          +[](VideoEncodeParameterEx& r) { r.nPictureInterval = 4; },
          +[](VideoEncodeParameterEx& r) { r.nAspectRatio = 5; }, +[](VideoEncodeParameterEx& r) { r.nBitrate = 0; }}) {
        VideoEncodeParameterEx wrong = ex;
        spoil(wrong);
        EXPECT_EQ(ENC_Set_Video_Encode_Parameter_Ex(1, &wrong), VELTA_ERROR_BAD_PARAM);
    }
    VideoEncodeParameterEx exBack{};
    ENC_Get_Video_Encode_Parameter_Ex(1, &exBack);
    EXPECT_EQ(std::memcmp(&exBack, &ex, sizeof ex), 0);

    AudioEncodeParameter ae{1, 1, 384000, 3, 2, 1, 1, 3};
    ASSERT_EQ(ENC_Set_Audio_Encode_Parameter(1, &ae), VELTA_SUCCESS);
    AudioEncodeParameter badAe = ae;
    badAe.nEmphasis = 2; // reserved
    EXPECT_EQ(ENC_Set_Audio_Encode_Parameter(1, &badAe), VELTA_ERROR_BAD_PARAM);
    AudioEncodeParameter aeBack{};
    ENC_Get_Audio_Encode_Parameter(1, &aeBack);
    EXPECT_EQ(std::memcmp(&aeBack, &ae, sizeof ae), 0);

    int value = 0, enabled = 0;
    // Each scalar setter is tried once in range and once out: VideoCD mode takes 1 but not 2,
    // audio format 2 but not 3, and record time 35999 seconds but not 0.
    EXPECT_EQ(ENC_Set_VideoCD_Mode(1, 1), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Set_VideoCD_Mode(1, 2), VELTA_ERROR_BAD_PARAM);
    ENC_Get_VideoCD_Mode(1, &value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(ENC_Set_Audio_Format(1, 2), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Set_Audio_Format(1, 3), VELTA_ERROR_BAD_PARAM);
    ENC_Get_Audio_Format(1, &value);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(ENC_Set_Record_Time(1, 35999, 1), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Set_Record_Time(1, 0, 1), VELTA_ERROR_BAD_PARAM);
    ENC_Get_Record_Time(1, &value, &enabled);
    EXPECT_EQ(value, 35999);
    EXPECT_EQ(enabled, 1);

    OverlayParameter overlay{10, 20, 30};
    ASSERT_EQ(ENC_Set_Overlay_Parameter(1, &overlay), VELTA_SUCCESS);
    // Contrast 128 is refused where 30 was accepted.
    OverlayParameter badOverlay{10, 128, 30};
    EXPECT_EQ(ENC_Set_Overlay_Parameter(1, &badOverlay), VELTA_ERROR_BAD_PARAM);
    OverlayParameter overlayBack{};
    ENC_Get_Overlay_Parameter(1, &overlayBack);
    EXPECT_EQ(std::memcmp(&overlayBack, &overlay, sizeof overlay), 0);

    // Null records are refused before anything else.
    EXPECT_EQ(ENC_Set_Video_Parameter(1, nullptr), VELTA_ERROR_INVALID_ADDRESS);
    EXPECT_EQ(ENC_Get_Audio_Encode_Parameter(1, nullptr), VELTA_ERROR_INVALID_ADDRESS);
    EXPECT_EQ(ENC_Get_Record_Time(1, &value, nullptr), VELTA_ERROR_INVALID_ADDRESS);
}

TEST_F(SessionTest, DecoderRecordsKeepWhatWasSet)
{
    ASSERT_EQ(OpenDecoder(2), VELTA_SUCCESS);
    DecVideoParameter video{};
    // A fresh decoder reports TV system 0, unmuted audio at left level 255, and overlay defaults
    // 128, 64, 64.
    ASSERT_EQ(DEC_Get_Video_Parameter(2, &video), VELTA_SUCCESS);
    EXPECT_EQ(video.nTvSystem, 0);
    video.nTvSystem = 1;
    EXPECT_EQ(DEC_Set_Video_Parameter(2, &video), VELTA_SUCCESS);
    // Aggregate initialisation sets only the first member to 2 and zeroes the rest; after the
    // refusal the TV system still reads the 1 set above.
    DecVideoParameter badVideo{2};
    EXPECT_EQ(DEC_Set_Video_Parameter(2, &badVideo), VELTA_ERROR_BAD_PARAM);
    DEC_Get_Video_Parameter(2, &video);
    EXPECT_EQ(video.nTvSystem, 1);

    DecAudioParameter audio{};
    ASSERT_EQ(DEC_Get_Audio_Parameter(2, &audio), VELTA_SUCCESS);
    EXPECT_EQ(audio.nMute, 0);
    EXPECT_EQ(audio.nLeftLevel, 255);
    DecAudioParameter set{1, 12, 34};
    EXPECT_EQ(DEC_Set_Audio_Parameter(2, &set), VELTA_SUCCESS);
    DEC_Get_Audio_Parameter(2, &audio);
    EXPECT_EQ(std::memcmp(&audio, &set, sizeof set), 0);

    OverlayParameter overlay{};
    ASSERT_EQ(DEC_Get_Overlay_Parameter(2, &overlay), VELTA_SUCCESS);
    EXPECT_EQ(overlay.nBrightness, 128);
    EXPECT_EQ(overlay.nContrast, 64);
    EXPECT_EQ(overlay.nSaturation, 64);

    int monitor = -1;
    // The decoder monitor is toggled here and read back after each call.
    EXPECT_EQ(DEC_Start_Monitor(2), VELTA_SUCCESS);
    DEC_Get_Monitor_Status(2, &monitor);
    EXPECT_EQ(monitor, 1);
    EXPECT_EQ(DEC_Stop_Monitor(2), VELTA_SUCCESS);
    DEC_Get_Monitor_Status(2, &monitor);
    EXPECT_EQ(monitor, 0);
}

TEST_F(SessionTest, MovieFilesKeepTheirPathsWithinTheLimit)
{
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_SYSTEM, "/tmp/x/clip.m2p"), VELTA_SUCCESS);
    char path[VELTA_MAX_PATH];
    ENC_Get_Movie_File(1, VELTA_CAPTURE_SYSTEM, path, sizeof path);
    EXPECT_STREQ(path, "/tmp/x/clip.m2p");
    // The stored path "/tmp/x/clip.m2p" has 15 characters and needs 16 bytes with its terminator,
    // so a 15-byte buffer is refused with INVALID_BUFFER and a 16-byte buffer succeeds.
    char small[15];
    EXPECT_EQ(ENC_Get_Movie_File(1, VELTA_CAPTURE_SYSTEM, small, sizeof small), VELTA_ERROR_INVALID_BUFFER);
    char exact[16];
    EXPECT_EQ(ENC_Get_Movie_File(1, VELTA_CAPTURE_SYSTEM, exact, sizeof exact), VELTA_SUCCESS);

    // VELTA_MAX_PATH - 1 characters plus the terminator fill the limit exactly. One more character
    // is refused with LIMIT_EXCEEDED, and the video path keeps the longest value set before.
    const std::string longest(VELTA_MAX_PATH - 1, 'a');
    EXPECT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_VIDEO, longest.c_str()), VELTA_SUCCESS);
    const std::string tooLong(VELTA_MAX_PATH, 'a');
    EXPECT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_VIDEO, tooLong.c_str()), VELTA_ERROR_LIMIT_EXCEEDED);
    ENC_Get_Movie_File(1, VELTA_CAPTURE_VIDEO, path, sizeof path);
    EXPECT_EQ(std::string(path), longest);

    // The combined audio-video capture type has no file of its own to set.
    EXPECT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_AUDIO_VIDEO, "x"), VELTA_ERROR_BAD_PARAM);
    EXPECT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_AUDIO, nullptr), VELTA_ERROR_INVALID_ADDRESS);
}

TEST_F(SessionTest, EncodeFileIsCheckedWhenSet)
{
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    // The cases map out the file format: # comments, blank lines, CRLF endings, spaces around '='
    // and lower-case keys are accepted. A non-numeric value, an unknown key or a line without '='
    // is a parse error; a value that parses but is out of range is BAD_PARAM.
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"# comment\nBitrate=3000000\r\n  picturepergop = 12\n\n", VELTA_SUCCESS},
        {"Bitrate=fast\n", VELTA_ERROR_PARSE_ERROR},
        {"Speed=3\n", VELTA_ERROR_PARSE_ERROR},
        {"just words\n", VELTA_ERROR_PARSE_ERROR},
        {"CodingMode=7\n", VELTA_ERROR_BAD_PARAM},
    };
    for (const Case& c : cases) {
        const std::string file = Path("params.vep");
        // The temporary ofstream is destroyed at the end of the statement, so the text is flushed
        // and closed before the library opens the file; each case overwrites the same file.
        std::ofstream(file) << c.text;
        EXPECT_EQ(ENC_Set_Video_Encode_File(1, file.c_str()), c.result) << c.text;
    }
    EXPECT_EQ(ENC_Set_Video_Encode_File(1, Path("missing.vep").c_str()), VELTA_ERROR_SYSTEM_ERROR);
    // Only a regular file is read: a FIFO without a writer would hold the
    // caller (the program's UI thread) for ever.
    const std::string fifo = Path("fifo.vep");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO, a directory and an endless character device are each refused with SYSTEM_ERROR.
    for (const std::string& path : {fifo, m_dir, std::string("/dev/zero")})
        EXPECT_EQ(ENC_Set_Video_Encode_File(1, path.c_str()), VELTA_ERROR_SYSTEM_ERROR) << path;
    // The record itself keeps what was last set.
    VideoEncodeParameterEx ex{};
    // The first case with Bitrate=3000000 was accepted, yet the record still reads the 6000000
    // default, so loading the file does not write into the Ex record.
    ENC_Get_Video_Encode_Parameter_Ex(1, &ex);
    EXPECT_EQ(ex.nBitrate, 6000000);
}

class OverlayTest : public BoardTest {
protected:
    // The host is a shown top-level widget at 100,80, so mapToGlobal gives real screen positions;
    // processEvents lets it appear before any overlay is placed in it.
    void SetUp() override
    {
        BoardTest::SetUp();
        m_host = std::make_unique<QWidget>();
        m_host->setGeometry(100, 80, 800, 600);
        m_host->show();
        QApplication::processEvents();
    }
    // The host is destroyed only after the base teardown, since any overlay still alive is its
    // child and would be deleted with it.
    void TearDown() override
    {
        BoardTest::TearDown();
        m_host.reset();
    }
    // Processes events until cond holds or the time runs out.
    template <class Cond>
    bool PumpUntil(Cond cond, int ms)
    {
        // cond is checked before each wait, so a condition that already holds returns at once.
        // Events are processed in slices of up to 20 ms, and false means ms elapsed without cond
        // holding.
        QElapsedTimer timer;
        timer.start();
        while (!cond()) {
            if (timer.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    std::unique_ptr<QWidget> m_host;
};

TEST_F(OverlayTest, OverlayIsAChildOfTheHostPlacedInScreenCoordinates)
{
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    VeltaWindow handle = nullptr;
    // The overlay is created with the host as parent, at x, y, width and height in the host's
    // coordinates; while it exists, a second create on the same session is refused with
    // CURRENT_STATE.
    ASSERT_EQ(ENC_Create_Overlay_Window(1, m_host.get(), &handle, 10, 20, 360, 240), VELTA_SUCCESS);
    // QPointer becomes null when the widget is deleted, which is how destruction is checked below.
    QPointer<QWidget> overlay = static_cast<QWidget*>(handle);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->parentWidget(), m_host.get());
    EXPECT_EQ(overlay->geometry(), QRect(10, 20, 360, 240));
    VeltaWindow got = nullptr;
    EXPECT_EQ(ENC_Get_Overlay_Window(1, &got), VELTA_SUCCESS);
    EXPECT_EQ(got, handle);
    EXPECT_EQ(ENC_Create_Overlay_Window(1, m_host.get(), &got, 0, 0, 10, 10), VELTA_ERROR_CURRENT_STATE);

    // Move takes screen coordinates and maps them back into the host: with the host's client area
    // at 100,80, the host point 50,60 is sent as 150,140 and the overlay lands at pos 50,60.
    const QPoint screen = m_host->mapToGlobal(QPoint(50, 60));
    ASSERT_EQ(ENC_Move_Overlay_Window(1, screen.x(), screen.y()), VELTA_SUCCESS);
    EXPECT_EQ(overlay->pos(), QPoint(50, 60));
    ASSERT_EQ(ENC_Resize_Overlay_Window(1, 720, 480), VELTA_SUCCESS);
    EXPECT_EQ(overlay->size(), QSize(720, 480));
    // A zero width is refused.
    EXPECT_EQ(ENC_Resize_Overlay_Window(1, 0, 480), VELTA_ERROR_BAD_PARAM);
    ASSERT_EQ(ENC_Show_Overlay_Window(1, 0), VELTA_SUCCESS);
    EXPECT_FALSE(overlay->isVisible());
    ASSERT_EQ(ENC_Show_Overlay_Window(1, 1), VELTA_SUCCESS);
    EXPECT_TRUE(overlay->isVisible());

    // After destroy, the getter still succeeds but reports null, and both move and a second
    // destroy give INVALID_HANDLE.
    ASSERT_EQ(ENC_Destroy_Overlay_Window(1), VELTA_SUCCESS);
    EXPECT_FALSE(overlay);
    EXPECT_EQ(ENC_Get_Overlay_Window(1, &got), VELTA_SUCCESS);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(ENC_Move_Overlay_Window(1, 0, 0), VELTA_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ENC_Destroy_Overlay_Window(1), VELTA_ERROR_INVALID_HANDLE);

    // The window goes with the session.
    ASSERT_EQ(ENC_Create_Overlay_Window(1, m_host.get(), &handle, 0, 0, 320, 240), VELTA_SUCCESS);
    overlay = static_cast<QWidget*>(handle);
    // Terminating the session deletes its overlay, so the QPointer goes null; m_open is cleared
    // because the session was ended here.
    ENC_Terminate(1);
    m_open.clear();
    EXPECT_FALSE(overlay);
}

TEST_F(OverlayTest, OverlayCapabilityFollowsSizeTvSystemAndFaults)
{
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    QScreen* screen = QGuiApplication::primaryScreen();
    // At TV system 0, 720x480 fits but 720x576 exceeds the limit, and 720x576 passes after the
    // switch to TV system 1. A null screen is accepted; a pointer that is not a QScreen is refused
    // with INVALID_HANDLE.
    EXPECT_EQ(ENC_Can_Overlay_Window(1, screen, 720, 480), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Can_Overlay_Window(1, nullptr, 352, 240), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Can_Overlay_Window(1, screen, 720, 576), VELTA_ERROR_LIMIT_EXCEEDED);
    VideoParameter video{};
    ENC_Get_Video_Parameter(1, &video);
    video.nTvSystem = 1;
    ENC_Set_Video_Parameter(1, &video);
    EXPECT_EQ(ENC_Can_Overlay_Window(1, screen, 720, 576), VELTA_SUCCESS);
    EXPECT_EQ(ENC_Can_Overlay_Window(1, screen, 0, 576), VELTA_ERROR_BAD_PARAM);
    int notAScreen = 0;
    EXPECT_EQ(ENC_Can_Overlay_Window(1, &notAScreen, 320, 240), VELTA_ERROR_INVALID_HANDLE);

    // Under the nooverlay fault, both halves' capability checks and the create call report
    // UNSUPPORTED, and the failed create leaves the handle null.
    SetSim("nooverlay");
    EXPECT_EQ(ENC_Can_Overlay_Window(1, screen, 320, 240), VELTA_ERROR_UNSUPPORTED);
    VeltaWindow handle = nullptr;
    EXPECT_EQ(ENC_Create_Overlay_Window(1, m_host.get(), &handle, 0, 0, 320, 240), VELTA_ERROR_UNSUPPORTED);
    EXPECT_EQ(handle, nullptr);
    ASSERT_EQ(OpenDecoder(2), VELTA_SUCCESS);
    EXPECT_EQ(DEC_Can_Overlay_Window(2, screen, 320, 240), VELTA_ERROR_UNSUPPORTED);
}

// Mean brightness of the overlay's top-left corner (the first colour bar).
int CornerLuma(QWidget* overlay)
{
    // grab renders the widget as it is painted now. QRect's right and bottom are inclusive, so the
    // loops cover exactly 20 x 20 = 400 pixels starting 4 pixels in, and the sum is divided by
    // 400.
    const QImage image = overlay->grab().toImage();
    const QRect area(4, 4, 20, 20);
    long sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return static_cast<int>(sum / (area.width() * area.height()));
}

TEST_F(OverlayTest, MonitorShowsTheLivePictureWithTheOverlayAdjustment)
{
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    // A fresh encoder monitors by default, so the monitor is stopped first to see the overlay
    // black before any picture arrives.
    ASSERT_EQ(ENC_Stop_Monitor(1), VELTA_SUCCESS);
    VeltaWindow handle = nullptr;
    ASSERT_EQ(ENC_Create_Overlay_Window(1, m_host.get(), &handle, 0, 0, 360, 240), VELTA_SUCCESS);
    auto* overlay = static_cast<QWidget*>(handle);
    // Without the monitor the overlay stays black.
    QApplication::processEvents();
    EXPECT_LT(CornerLuma(overlay), 10);

    ASSERT_EQ(ENC_Start_Monitor(1), VELTA_SUCCESS);
    int running = 0;
    ENC_Get_Monitor_Status(1, &running);
    EXPECT_EQ(running, 1);
    // The first bar is 75% white.
    ASSERT_TRUE(PumpUntil([&] { return CornerLuma(overlay) > 150; }, 5000));
    const int normal = CornerLuma(overlay);
    EXPECT_LT(normal, 215);

    // Brightness 40 with contrast and saturation at 64 must pull the mean more than 40 below the
    // normal reading.
    OverlayParameter dark{40, 64, 64};
    ASSERT_EQ(ENC_Set_Overlay_Parameter(1, &dark), VELTA_SUCCESS);
    EXPECT_TRUE(PumpUntil([&] { return CornerLuma(overlay) < normal - 40; }, 5000));

    // The preview goes on through a recording, and at the other TV system.
    ASSERT_EQ(ENC_Set_Movie_File(1, VELTA_CAPTURE_VIDEO, Path("clip.m2v").c_str()), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Set_Record_Time(1, 1, 1), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Record_Movie(1, VELTA_CAPTURE_VIDEO), VELTA_SUCCESS);
    OverlayParameter neutral{128, 64, 64};
    ASSERT_EQ(ENC_Set_Overlay_Parameter(1, &neutral), VELTA_SUCCESS);
    EXPECT_TRUE(PumpUntil([&] { return CornerLuma(overlay) > 150; }, 5000));
    EXPECT_TRUE(PumpUntil(
        [&] { return CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, std::chrono::milliseconds(0)); }, 15000));
    VideoParameter video{};
    ENC_Get_Video_Parameter(1, &video);
    // Switching to TV system 1 and applying the dark setting again checks that the monitor picture
    // still follows the overlay adjustment on the other system.
    video.nTvSystem = 1;
    ASSERT_EQ(ENC_Set_Video_Parameter(1, &video), VELTA_SUCCESS);
    ASSERT_EQ(ENC_Set_Overlay_Parameter(1, &dark), VELTA_SUCCESS);
    EXPECT_TRUE(PumpUntil([&] { return CornerLuma(overlay) < normal - 40; }, 5000));

    ASSERT_EQ(ENC_Stop_Monitor(1), VELTA_SUCCESS);
    ENC_Get_Monitor_Status(1, &running);
    EXPECT_EQ(running, 0);
}

} // namespace
