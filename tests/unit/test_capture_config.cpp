/*
 * Tests how the capture panel configures the encoder: the order and values of the encoder calls a
 * new main frame sends, what leaving capture writes back to the settings, how capture file names
 * follow coding type and audio format, and the table of defaults. The fixture points
 * XDG_VIDEOS_DIR at a temporary folder, so the default capture files land there and the expected
 * paths can be built from it. Store and Stored write and read integer settings in the Capture
 * section. Each test then checks either the fake board's fields or its recorded call list.
 */
#include "StudioTestFixture.h"

#include "MainFramePeer.h"
#include "capture/CapturePanel.h"
#include "device/Settings.h"
#include "mainframe/MainFrame.h"
#include "video/OverlayFrame.h"

#include <QDir>
#include <QTemporaryDir>

using Calls = std::vector<std::string>;

class CaptureConfig : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_videos.isValid());
        qputenv("XDG_VIDEOS_DIR", m_videos.path().toUtf8());
    }
    // Only the section and the value count for a write; the 0 passed to the constructor is not
    // what gets stored.
    static void Store(const char* name, int value)
    {
        CIntSetting(QString::fromLatin1(name), 0).Write(SettingsSection::Capture, value);
    }
    static int Stored(const char* name)
    {
        // A sentinel no test stores, so a result of -12345 means the setting was never written.
        return CIntSetting(QString::fromLatin1(name), -12345).Read(SettingsSection::Capture);
    }
    QTemporaryDir m_videos;
};

TEST_F(CaptureConfig, FirstRunSendsTheDefaultsInTheFixedOrder)
{
    // The stored input source defaults to 1, so a detected 0 shows which of the two reaches the
    // board.
    Velta().board.detectedSource = 0;
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    // The names act as prefixes: "ENC_Detect" matches ENC_Detect_Video_Input_Source and
    // "ENC_Set_Video_Encode" matches ENC_Set_Video_Encode_Parameter_Ex.
    Calls order = Velta().Calls({"ENC_Detect", "ENC_Set_Video_Parameter", "ENC_Set_Audio_Parameter", "ENC_Can_Record",
                                 "ENC_Set_Movie_File", "ENC_Set_VideoCD", "ENC_Set_Audio_Format",
                                 "ENC_Set_Video_Encode", "ENC_Set_Audio_Encode", "ENC_Set_Record_Time"});
    // The configuration comes first; the adjust panels and the transport follow.
    ASSERT_GE(order.size(), 12u);
    // Calls after the first twelve come from the adjust panels and the transport, so only the
    // configuration part is compared.
    order.resize(12);
    // The base ends in a dot, and each file appends only its extension: mode 1 gets m2a, mode 2
    // gets m2v and mode 16 gets m2p, as coding type 2 names them.
    const QString base = QDir(m_videos.path()).filePath(QStringLiteral("capture."));
    EXPECT_EQ(order,
              (Calls{"ENC_Detect_Video_Input_Source(1)", "ENC_Set_Video_Parameter(1)", "ENC_Set_Audio_Parameter(1)",
                     "ENC_Can_Record(1)", "ENC_Set_Movie_File(1,1,\"" + base.toStdString() + "m2a\")",
                     "ENC_Set_Movie_File(1,2,\"" + base.toStdString() + "m2v\")",
                     "ENC_Set_Movie_File(1,16,\"" + base.toStdString() + "m2p\")", "ENC_Set_VideoCD_Mode(1,0)",
                     "ENC_Set_Audio_Format(1,0)", "ENC_Set_Video_Encode_Parameter_Ex(1)",
                     "ENC_Set_Audio_Encode_Parameter(1)", "ENC_Set_Record_Time(1,180,0)"}));
    const auto& b = Velta().board;
    EXPECT_EQ(b.encodeEx.nCodingMode, 2);
    EXPECT_EQ(b.encodeEx.nImageWidth, 720);
    EXPECT_EQ(b.encodeEx.nImageHeight, 480);
    EXPECT_EQ(b.encodeEx.nBitrate, 6000000);
    EXPECT_EQ(b.encodeEx.nPicturePerGop, 15);
    EXPECT_EQ(b.encodeEx.nDeviceField, 0x5A); // carried through as the device had it
    EXPECT_EQ(b.audioEncode.nBitrate, 224000);
    EXPECT_EQ(b.encAudio.nSamplingFrequency, 48000);
    EXPECT_EQ(b.encVideo.nInputSource, 0); // the detected source wins over the stored 1
    // The integrated picture is fitted to the source size as capture starts,
    // and the area is stored as the window has it.
    ASSERT_NE(Peer(frame).m_pVideoWnd, nullptr);
    EXPECT_EQ(Peer(frame).m_pVideoWnd->width(), 720);
    EXPECT_EQ(Peer(frame).m_nIntegratedOverlayWidth, 720);
    EXPECT_EQ(Peer(frame).m_nOverlayHeight, 511);
    QString file;
    // With the default capture mode 16, the current capture file is the stream file.
    frame.CapturePanel().CurrentCaptureFile(&file);
    EXPECT_EQ(file, base + QStringLiteral("m2p"));
}

TEST_F(CaptureConfig, PictureSizeFollowsTvSystemAndHeaderFlagsAreNotKept)
{
    // The stored 720 by 480 does not reach the board; 352 by 288 does, so with these settings the
    // picture size is derived from the TV system and not read from the store.
    Store("TV_System", 1);
    Store("VideoConvertType", 1);
    Store("VideoImageWidth", 720);
    Store("VideoImageHeight", 480);
    // All three header flags are stored as 1 but reach the board as 0.
    Store("AudioProtection", 1);
    Store("AudioCopyright", 1);
    Store("AudioOriginal", 1);
    // Detection is scripted to fail, so the stored input source stays in force.
    Velta().Script("ENC_Detect_Video_Input_Source", {VELTA_ERROR_NO_VIDEO_SOURCE});
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    const auto& b = Velta().board;
    EXPECT_EQ(b.encodeEx.nImageWidth, 352);
    EXPECT_EQ(b.encodeEx.nImageHeight, 288);
    EXPECT_EQ(b.audioEncode.nProtection, 0);
    EXPECT_EQ(b.audioEncode.nCopyright, 0);
    EXPECT_EQ(b.audioEncode.nOriginal, 0);
    EXPECT_EQ(b.encVideo.nInputSource, 1); // detection failed: the stored source
}

TEST_F(CaptureConfig, EncoderThatCannotRecordGetsNoEncodeSettings)
{
    // When Can_Record fails, no movie file, encode parameter or record time call is made.
    Velta().Script("ENC_Can_Record", {VELTA_ERROR_INVALID_STATE});
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    EXPECT_TRUE(Velta().Calls({"ENC_Set_Movie_File", "ENC_Set_Video_Encode", "ENC_Set_Record_Time"}).empty());
}

TEST_F(CaptureConfig, LeavingCaptureStoresTheDeviceValues)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    // Changes the fake board directly, as the device would, so the values written on leaving
    // capture must be read back from the board.
    Velta().With([](FakeVelta::Board& b) {
        // 0xFFFF as int16 is -1; the stored 65535 shows the width is read as an unsigned 16-bit
        // value.
        b.encodeEx.nImageWidth = static_cast<int16_t>(0xFFFF); // stored zero-extended
        b.encodeEx.nBitrate = 8000000;
        b.audioEncode.nProtection = 1;
        b.recordSeconds = 5;
        b.recordEnabled = 1;
        b.audioFormat = 2;
    });
    // Read back on leaving capture as the Ratio setting.
    Peer(frame).m_nBaseSize = 1;
    Store("AudioProtection", 0);
    // Leaving capture for adjust input and playback is what writes the board's values to the
    // store.
    ASSERT_TRUE(frame.SwitchMode(ModeAdjustInput | ModePlayback));
    EXPECT_EQ(Stored("VideoImageWidth"), 65535);
    EXPECT_EQ(Stored("VideoBitrate"), 8000000);
    EXPECT_EQ(Stored("Time"), 5);
    EXPECT_EQ(Stored("TimeEnabled"), 1);
    EXPECT_EQ(Stored("AudioFormat"), 2);
    EXPECT_EQ(Stored("Ratio"), 1);
    EXPECT_EQ(Stored("AudioProtection"), 0); // never stored
    EXPECT_EQ(Stored("Integrated"), -12345); // a default only
    EXPECT_EQ(Stored("IntegratedOverlayXo"), 12);
}

TEST(CaptureFileNames, NamingTable)
{
    // The audio extension depends on both inputs: format 1 or 2 gives wav with coding type 1, and
    // format 2 gives wav with coding type 2. Coding types 2 and 7 name their files the same way.
    const struct {
        int coding, format;
        const char *audio, *video, *stream;
    } cases[] = {
        {1, 0, "mpa", "mpv", "mpg"}, {1, 1, "wav", "mpv", "mpg"}, {1, 2, "wav", "mpv", "mpg"},
        {2, 0, "m2a", "m2v", "m2p"}, {2, 2, "wav", "m2v", "m2p"}, {7, 0, "m2a", "m2v", "m2p"},
    };
    for (const auto& c : cases) {
        QString a, v, s;
        // A base with several dots loses only its last extension, so "holiday.2024." survives.
        CCapturePanel::MakeCaptureFileNames(QStringLiteral("/tapes/holiday.2024.m2p"), c.coding, c.format, &a, &v, &s);
        EXPECT_EQ(a, QStringLiteral("/tapes/holiday.2024.") + QLatin1String(c.audio));
        EXPECT_EQ(v, QStringLiteral("/tapes/holiday.2024.") + QLatin1String(c.video));
        EXPECT_EQ(s, QStringLiteral("/tapes/holiday.2024.") + QLatin1String(c.stream));
    }
}

TEST_F(CaptureConfig, CurrentCaptureFileFollowsTheMode)
{
    CMainFrame frame;
    CCapturePanel& panel = frame.CapturePanel();
    panel.m_strAudioFile = QStringLiteral("a");
    panel.m_strVideoFile = QStringLiteral("v");
    panel.m_strStreamFile = QStringLiteral("s");
    const struct {
        int mode;
        const char* file;
    } cases[] = {{1, "a"}, {2, "v"}, {3, "v"}, {16, "s"}, {5, "unchanged"}};
    for (const auto& c : cases) {
        panel.m_nCaptureMode = c.mode;
        QString file = QStringLiteral("unchanged");
        panel.CurrentCaptureFile(&file);
        EXPECT_EQ(file, QLatin1String(c.file)) << c.mode;
    }
}

TEST_F(CaptureConfig, DefaultsComeFromTheTableWithoutTheStore)
{
    // The stored bitrate of 1 must not show up in the result, because the defaults come only from
    // the table.
    Store("VideoBitrate", 1);
    CMainFrame frame;
    CaptureParameterSet set;
    frame.CapturePanel().GetDefaults(&set);
    EXPECT_EQ(set.video.nBitrate, 6000000);
    EXPECT_EQ(set.nCaptureMode, 16);
    EXPECT_EQ(set.audioParam.nSamplingFrequency, 48000);
    EXPECT_EQ(set.nRecordTime, 180);
    EXPECT_EQ(set.bIntegrated, 1);
    EXPECT_EQ(set.bShowDeckControl, 0);
    EXPECT_EQ(set.videoParam.nInputSource, 1);
}
