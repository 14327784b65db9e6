// The MPEG and Video pages: the MPEG mode and stream type with their pass-on,
// the bit-rate limits, the CBR maximum, the GOP structure, the picture size
// texts and the enabling table, all through the pages' own controls.
#include "test_options_fixture.h"

#include "capture/OptionRules.h"

#include <QToolButton>

using Calls = std::vector<std::string>;

// Gives each test the sheet's Video and MPEG page objects, and the two bit-rate edits' texts read
// through the Video page's controls, so that a test can check both the shown and the stored value.
class MpegVideoPages : public OptionsSheetTest {
protected:
    CPageVideo& video() { return sheet->m_pageVideo; }
    CPageMPEG& mpeg() { return sheet->m_pageMPEG; }
    QString Bitrate() { return Text(Video, IDC_VIDEO_BITRATE); }
    QString Maximum() { return Text(Video, IDC_VIDEO_MAX_BITRATE); }
};

// Under MPEG-2 the multiplexed radio reads Program Stream, and under MPEG-1 it reads System
// Stream. Video CD forces a system stream and locks the stream-type controls until MPEG-2 is
// chosen again.
TEST_F(MpegVideoPages, ModeRadiosSetTheMultiplexedTextAndVideoCdFixesTheStreamType)
{
    m_current.nCaptureMode = VELTA_CAPTURE_VIDEO;
    Open(Mpeg);
    EXPECT_TRUE(Checked(Mpeg, IDC_MPEG_MPEG2));
    EXPECT_TRUE(Checked(Mpeg, IDC_MPEG_VIDEO));
    EXPECT_EQ(Text(Mpeg, IDC_MPEG_MULTIPLEXED), QStringLiteral("&Program Stream"));

    Click(Mpeg, IDC_MPEG_MPEG1);
    EXPECT_EQ(Text(Mpeg, IDC_MPEG_MULTIPLEXED), QStringLiteral("&System Stream"));
    EXPECT_EQ(mpeg().m_nMpegMode, 1);

    Click(Mpeg, IDC_MPEG_VIDEO_CD);
    EXPECT_TRUE(Checked(Mpeg, IDC_MPEG_VIDEO_CD));
    EXPECT_TRUE(Checked(Mpeg, IDC_MPEG_MULTIPLEXED));
    EXPECT_EQ(mpeg().m_nStreamType, VELTA_CAPTURE_SYSTEM);
    EXPECT_EQ(Text(Mpeg, IDC_MPEG_MULTIPLEXED), QStringLiteral("&System Stream"));
    // The loop covers every id from the label to the multiplexed radio, so it counts on the
    // stream-type controls being numbered in that range.
    for (int id = IDC_MPEG_STREAM_TYPE_LABEL; id <= IDC_MPEG_MULTIPLEXED; ++id)
        EXPECT_FALSE(Enabled(Mpeg, id)) << id;

    // Choosing MPEG-2 clears the Video CD flag, which also brings back the Program Stream text and
    // the enabled stream-type controls.
    Click(Mpeg, IDC_MPEG_MPEG2);
    EXPECT_EQ(mpeg().m_nVideoCD, 0);
    EXPECT_EQ(Text(Mpeg, IDC_MPEG_MULTIPLEXED), QStringLiteral("&Program Stream"));
    for (int id = IDC_MPEG_STREAM_TYPE_LABEL; id <= IDC_MPEG_MULTIPLEXED; ++id)
        EXPECT_TRUE(Enabled(Mpeg, id)) << id;

    // Each stream radio stores its own value: audio 1, video 2, audio and video 3, multiplexed 16.
    const struct {
        int radio, streamType;
    } streams[] = {{IDC_MPEG_AUDIO, 1}, {IDC_MPEG_VIDEO, 2}, {IDC_MPEG_AUDIO_AND_VIDEO, 3}, {IDC_MPEG_MULTIPLEXED, 16}};
    for (const auto& s : streams) {
        Click(Mpeg, s.radio);
        EXPECT_EQ(mpeg().m_nStreamType, s.streamType);
    }
}

// Capture mode 5 matches none of the four stream values, so the page opens with no stream radio
// checked.
TEST_F(MpegVideoPages, AnUnknownStreamTypeChecksNoStreamRadio)
{
    m_current.nCaptureMode = 5;
    Open(Mpeg);
    for (int id = IDC_MPEG_AUDIO; id <= IDC_MPEG_MULTIPLEXED; ++id)
        EXPECT_FALSE(Checked(Mpeg, id)) << id;
}

// Bit rates are rounded down to a multiple of 400, then held in a range set by mode, profile and
// picture size. For example, 6000123 / 400 is 15000.3, and 15000 × 400 = 6,000,000; under MPEG-1,
// 1234567 becomes 3086 × 400 = 1,234,400. The 720-wide MPEG-2 range is 4,000,000 to 15,000,000,
// 352 × 240 tops out at 8,000,000, 352 × 480 and MP@LL start at 2,000,000, MP@LL tops out at
// 4,000,000, and MPEG-1 runs from 1,000,000 to 1,800,000. Text that is not a number lands on the
// lower bound.
TEST_F(MpegVideoPages, TypedBitRatesAreClampedForModeProfileAndPictureSize)
{
    // Set-up clicks on the MPEG page, then on the Video page, then the typed
    // bit rate and what both edits show after leaving it.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> clicks; // (page, control)
        const char* typed;
        const char* bitrate;
    } cases[] = {
        {"MPEG-2 720 wide, off the grid", {}, "6000123", "6000000"},
        {"MPEG-2 720 wide, too high", {}, "20000000", "15000000"},
        {"MPEG-2 720 wide, too low", {}, "100", "4000000"},
        {"MPEG-2 720 wide, not a number", {}, "fast", "4000000"},
        {"MPEG-2 352 x 240", {{Video, IDC_VIDEO_SIZE_SIF}}, "9000000", "8000000"},
        {"MPEG-2 352 x 480", {{Video, IDC_VIDEO_SIZE_HALF_D1}}, "100", "2000000"},
        {"MPEG-2 MP@LL", {{Video, IDC_VIDEO_MP_LL}}, "5000000", "4000000"},
        {"MPEG-2 MP@LL, low", {{Video, IDC_VIDEO_MP_LL}}, "100", "2000000"},
        {"MPEG-2 SP@ML 720 wide", {{Video, IDC_VIDEO_SP_ML}}, "16000000", "15000000"},
        {"MPEG-1, too high", {{Mpeg, IDC_MPEG_MPEG1}}, "2000000", "1800000"},
        {"MPEG-1, too low", {{Mpeg, IDC_MPEG_MPEG1}}, "500000", "1000000"},
        {"MPEG-1, off the grid", {{Mpeg, IDC_MPEG_MPEG1}}, "1234567", "1234400"},
    };
    // Each case opens the sheet from the MPEG page, so that MPEG-page clicks can reach the Video
    // page through the pass-on before the rate is typed.
    for (const auto& c : cases) {
        Open(Mpeg);
        for (auto [page, id] : c.clicks)
            Click(page, id);
        Type(Video, IDC_VIDEO_BITRATE, QString::fromLatin1(c.typed));
        EXPECT_EQ(Bitrate(), QString::fromLatin1(c.bitrate)) << c.name;
        // The stored member must hold the same clamped number the edit shows, not the typed text.
        EXPECT_EQ(video().m_nBitrate, QString::fromLatin1(c.bitrate).toUInt()) << c.name;
        // The maximum is never below the bit rate.
        EXPECT_GE(Maximum().toUInt(), Bitrate().toUInt()) << c.name;
    }
}

// Encode type 1 starts the page in VBR, so the CBR check at the end shows that Video CD overrules
// it. Both rates become 1,150,000, and every control that could change them is disabled.
TEST_F(MpegVideoPages, VideoCdFixesBothRatesAndDisablesTheirEdits)
{
    m_current.video.nEncodeType = 1;
    Open(Mpeg);
    Click(Mpeg, IDC_MPEG_VIDEO_CD);
    Show(Video);
    EXPECT_EQ(Bitrate(), QStringLiteral("1150000"));
    EXPECT_EQ(Maximum(), QStringLiteral("1150000"));
    for (int id :
         {IDC_VIDEO_BITRATE, IDC_VIDEO_BITRATE_SPIN, IDC_VIDEO_MAX_BITRATE, IDC_VIDEO_MAX_BITRATE_SPIN, IDC_VIDEO_VBR})
        EXPECT_FALSE(Enabled(Video, id)) << id;
    // The pass-on made it MPEG-1: 352 wide, CBR.
    EXPECT_TRUE(Checked(Video, IDC_VIDEO_SIZE_SIF));
    EXPECT_TRUE(Checked(Video, IDC_VIDEO_CBR));
}

TEST_F(MpegVideoPages, TheMaximumIsTwiceTheBitRateWithCbrAndAtLeastTheBitRateWithVbr)
{
    // Under CBR the maximum is twice the bit rate and is then clamped to the range: 8,000,000 × 2
    // = 16,000,000 becomes 15,000,000, and under MPEG-1, 1,500,000 × 2 = 3,000,000 becomes
    // 1,800,000. Under VBR a typed maximum is kept if it is at least the bit rate, is raised to
    // the bit rate if it is below it, and is capped at the range.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> clicks;
        const char* bitrate;
        const char* maximum; // typed, or null
        const char* shownMaximum;
    } cases[] = {
        {"CBR 720 wide: twice, then clamped", {{Video, IDC_VIDEO_CBR}}, "8000000", nullptr, "15000000"},
        {"CBR 352 wide", {{Video, IDC_VIDEO_CBR}, {Video, IDC_VIDEO_SIZE_SIF}}, "3000000", nullptr, "6000000"},
        {"CBR MPEG-1: twice is above the range", {{Mpeg, IDC_MPEG_MPEG1}}, "1500000", nullptr, "1800000"},
        {"CBR ignores a typed maximum", {{Video, IDC_VIDEO_CBR}}, "5000000", "4000000", "10000000"},
        {"VBR keeps a larger maximum", {{Video, IDC_VIDEO_VBR}}, "5000000", "9000000", "9000000"},
        {"VBR raises a smaller maximum", {{Video, IDC_VIDEO_VBR}}, "5000000", "4000000", "5000000"},
        {"VBR clamps the maximum", {{Video, IDC_VIDEO_VBR}}, "5000000", "99999999", "15000000"},
    };
    for (const auto& c : cases) {
        // The starting peak of 4,000,000 lies below every typed bit rate, so the maximum is always
        // recomputed when the rate is typed.
        m_current.video.nVbrPeak = 4000000;
        Open(Mpeg);
        for (auto [page, id] : c.clicks)
            Click(page, id);
        Type(Video, IDC_VIDEO_BITRATE, QString::fromLatin1(c.bitrate));
        // Under CBR the maximum edit is disabled and cannot be typed into. The test writes its
        // text directly and calls the leave handler by hand, and the CBR rule still replaces the
        // value.
        if (c.maximum && Enabled(Video, IDC_VIDEO_MAX_BITRATE)) {
            Type(Video, IDC_VIDEO_MAX_BITRATE, QString::fromLatin1(c.maximum));
        } else if (c.maximum) {
            // Disabled with CBR; a value there is still overruled.
            qobject_cast<QLineEdit*>(Item(Video, IDC_VIDEO_MAX_BITRATE))->setText(QString::fromLatin1(c.maximum));
            video().OnKillFocusBitrate(IDC_VIDEO_MAX_BITRATE);
        }
        EXPECT_EQ(Maximum(), QString::fromLatin1(c.shownMaximum)) << c.name;
    }
}

// One up step adds 400, and the maximum is recomputed as twice the new rate: 5,000,400 × 2 =
// 10,000,800. A step on the maximum's spin moves only the maximum: 10,000,000 − 400 = 9,999,600.
TEST_F(MpegVideoPages, UpDownStepsTheBitRateBy400AndTheMaximumFollows)
{
    m_current.video.nEncodeType = 1;
    Open(Video);
    Type(Video, IDC_VIDEO_BITRATE, QStringLiteral("5000000"));
    auto* pSpin = qobject_cast<CUpDown*>(Item(Video, IDC_VIDEO_BITRATE_SPIN));
    ASSERT_NE(pSpin, nullptr);
    QTest::mouseClick(pSpin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Bitrate(), QStringLiteral("5000400"));
    EXPECT_EQ(Maximum(), QStringLiteral("10000800"));
    QTest::mouseClick(pSpin->DownButton(), Qt::LeftButton);
    EXPECT_EQ(Bitrate(), QStringLiteral("5000000"));
    EXPECT_EQ(Maximum(), QStringLiteral("10000000"));
    auto* pMaxSpin = qobject_cast<CUpDown*>(Item(Video, IDC_VIDEO_MAX_BITRATE_SPIN));
    QTest::mouseClick(pMaxSpin->DownButton(), Qt::LeftButton);
    EXPECT_EQ(Bitrate(), QStringLiteral("5000000"));
    EXPECT_EQ(Maximum(), QStringLiteral("9999600"));
    // At the top of the range a step up stays there.
    Type(Video, IDC_VIDEO_BITRATE, QStringLiteral("15000000"));
    // The handler is called directly with a delta of −1, which this test takes as a step up. The
    // rate stays at the 15,000,000 limit instead of becoming 15,000,400.
    video().OnDeltaPosBitrate(-1);
    EXPECT_EQ(Bitrate(), QStringLiteral("15000000"));
    // The edits hold eight characters.
    EXPECT_EQ(qobject_cast<QLineEdit*>(Item(Video, IDC_VIDEO_BITRATE))->maxLength(), 8);
}

TEST_F(MpegVideoPages, GopChoicesAreNormalisedForTheProfile)
{
    const struct {
        const char* name;
        std::vector<int> clicks; // on the Video page, in order
        int pattern, m, n;
        int checked;
    } cases[] = {
        {"IBBP", {IDC_VIDEO_GOP_IBBP}, 1, 3, 15, IDC_VIDEO_GOP_IBBP},
        {"IPPP", {IDC_VIDEO_GOP_IPPP}, 1, 1, 4, IDC_VIDEO_GOP_IPPP},
        {"I frame", {IDC_VIDEO_GOP_I_FRAME}, 0, 1, 1, IDC_VIDEO_GOP_I_FRAME},
        {"SP@ML after IBBP becomes IP", {IDC_VIDEO_GOP_IBBP, IDC_VIDEO_SP_ML}, 1, 1, 2, IDC_VIDEO_GOP_IP},
        {"SP@ML after IPPP becomes IP", {IDC_VIDEO_GOP_IPPP, IDC_VIDEO_SP_ML}, 1, 1, 2, IDC_VIDEO_GOP_IP},
        {"SP@ML keeps I only", {IDC_VIDEO_GOP_I_FRAME, IDC_VIDEO_SP_ML}, 0, 1, 1, IDC_VIDEO_GOP_I_FRAME},
        {"SP@ML, then I frame", {IDC_VIDEO_SP_ML, IDC_VIDEO_GOP_I_FRAME}, 0, 1, 1, IDC_VIDEO_GOP_I_FRAME},
        {"back to MP@ML keeps IP", {IDC_VIDEO_SP_ML, IDC_VIDEO_MP_ML}, 1, 1, 2, IDC_VIDEO_GOP_IP},
    };
    for (const auto& c : cases) {
        Open(Video);
        for (int id : c.clicks)
            Click(Video, id);
        EXPECT_EQ(video().m_nGopPattern, c.pattern) << c.name;
        EXPECT_EQ(video().m_nPictureInterval, c.m) << c.name;
        EXPECT_EQ(video().m_nPicturePerGop, c.n) << c.name;
        EXPECT_TRUE(Checked(Video, c.checked)) << c.name;
    }
}

// The device reports M 7 and N 45. The mode update passed on by the MPEG-2 click clamps them to 3
// and 30.
TEST_F(MpegVideoPages, OutOfRangeGopFromTheDeviceIsNormalisedByTheModeUpdate)
{
    m_current.video.nPictureInterval = 7;
    m_current.video.nPicturePerGop = 45;
    Open(Mpeg);
    Click(Mpeg, IDC_MPEG_MPEG2); // pass-on
    EXPECT_EQ(video().m_nPictureInterval, 3);
    EXPECT_EQ(video().m_nPicturePerGop, 30);
}

// Besides the three GOP radios, the expected set holds YUV, which every enabling-table case
// disables, and the maximum-rate group, which that table disables under CBR.
TEST_F(MpegVideoPages, SpMlDisablesTheBPictureAndLongGopChoices)
{
    Open(Video);
    Click(Video, IDC_VIDEO_GOP_IBBP);
    Click(Video, IDC_VIDEO_SP_ML);
    EXPECT_EQ(DisabledAmong(Video, OptionRules::VideoRuleControls()),
              (std::set<int>{IDC_VIDEO_GOP_IPP, IDC_VIDEO_GOP_IPPP, IDC_VIDEO_GOP_IBBP, IDC_VIDEO_YUV,
                             IDC_VIDEO_MAX_BITRATE_LABEL, IDC_VIDEO_MAX_BITRATE, IDC_VIDEO_MAX_BITRATE_SPIN,
                             IDC_VIDEO_MAX_BITRATE_UNIT}));
}

// MP@LL allows only the 352-wide picture, so a 720-wide choice moves to 352 × 240 with convert
// type 1. The default 6,000,000 rate drops to the MP@LL ceiling of 4,000,000.
TEST_F(MpegVideoPages, MpLlSwitchesA720PictureTo352AndLimitsTheBitRate)
{
    Open(Video);
    ASSERT_TRUE(Checked(Video, IDC_VIDEO_SIZE_FULL));
    ASSERT_EQ(Bitrate(), QStringLiteral("6000000"));
    Click(Video, IDC_VIDEO_MP_LL);
    EXPECT_TRUE(Checked(Video, IDC_VIDEO_SIZE_SIF));
    EXPECT_FALSE(Checked(Video, IDC_VIDEO_SIZE_FULL));
    EXPECT_EQ(video().m_nConvertType, 1);
    EXPECT_EQ(Bitrate(), QStringLiteral("4000000"));
    EXPECT_FALSE(Enabled(Video, IDC_VIDEO_SIZE_FULL));
    EXPECT_FALSE(Enabled(Video, IDC_VIDEO_SIZE_HALF_D1));
    EXPECT_TRUE(Enabled(Video, IDC_VIDEO_SIZE_SIF));
}

// The row counts follow the TV system (480 and 240 for NTSC, 576 and 288 for PAL), while each
// radio keeps its mnemonic. PAL stores TV system 1.
TEST_F(MpegVideoPages, PictureSizeTextsFollowTheTvSystem)
{
    Open(Video);
    EXPECT_EQ(Text(Video, IDC_VIDEO_SIZE_FULL), QStringLiteral("720 x 480 (&G)"));
    EXPECT_EQ(Text(Video, IDC_VIDEO_SIZE_SIF), QStringLiteral("352 x 240 (&F)"));
    EXPECT_EQ(Text(Video, IDC_VIDEO_SIZE_HALF_D1), QStringLiteral("352 x 480 (&H)"));
    Click(Video, IDC_VIDEO_PAL);
    EXPECT_EQ(Text(Video, IDC_VIDEO_SIZE_FULL), QStringLiteral("720 x 576 (&G)"));
    EXPECT_EQ(Text(Video, IDC_VIDEO_SIZE_SIF), QStringLiteral("352 x 288 (&F)"));
    EXPECT_EQ(Text(Video, IDC_VIDEO_SIZE_HALF_D1), QStringLiteral("352 x 576 (&H)"));
    EXPECT_EQ(video().m_nTvSystem, 1);
    Click(Video, IDC_VIDEO_NTSC);
    EXPECT_EQ(Text(Video, IDC_VIDEO_SIZE_FULL), QStringLiteral("720 x 480 (&G)"));
}

TEST_F(MpegVideoPages, EnablingTable)
{
    const std::set<int> maxGroup{IDC_VIDEO_MAX_BITRATE_LABEL, IDC_VIDEO_MAX_BITRATE, IDC_VIDEO_MAX_BITRATE_SPIN,
                                 IDC_VIDEO_MAX_BITRATE_UNIT};
    const std::set<int> bitrateGroup{IDC_VIDEO_VBR, IDC_VIDEO_BITRATE, IDC_VIDEO_BITRATE_SPIN, IDC_VIDEO_BITRATE_UNIT};
    const std::set<int> mpeg2Group{IDC_VIDEO_PROFILE_LABEL, IDC_VIDEO_MP_ML,        IDC_VIDEO_MP_LL,
                                   IDC_VIDEO_SP_ML,         IDC_VIDEO_ASPECT_LABEL, IDC_VIDEO_ASPECT_4_3,
                                   IDC_VIDEO_ASPECT_16_9,   IDC_VIDEO_GOP_STREAMING};
    const std::set<int> wideSizes{IDC_VIDEO_SIZE_FULL, IDC_VIDEO_SIZE_HALF_D1};
    // Every expected set starts with YUV, because that control is disabled in every case below
    // except audio only, where the whole rule list is disabled anyway.
    const auto join = [](std::initializer_list<std::set<int>> sets) {
        std::set<int> all{IDC_VIDEO_YUV};
        for (const auto& s : sets)
            all.insert(s.begin(), s.end());
        return all;
    };
    // Audio only is expected to disable every control the rules manage, so its set is built from
    // the full rule list.
    std::set<int> everything(OptionRules::VideoRuleControls().begin(), OptionRules::VideoRuleControls().end());

    const struct {
        const char* name;
        int encodeType;
        std::vector<std::pair<int, int>> clicks;
        std::set<int> disabled;
    } cases[] = {
        {"MPEG-2 CBR", 0, {}, join({maxGroup})},
        {"MPEG-2 VBR", 1, {}, join({})},
        {"VBR chosen on the page", 0, {{Video, IDC_VIDEO_VBR}}, join({})},
        {"CBR chosen on the page", 1, {{Video, IDC_VIDEO_CBR}}, join({maxGroup})},
        {"MPEG-1 (CBR forced)", 1, {{Mpeg, IDC_MPEG_MPEG1}}, join({maxGroup, mpeg2Group, wideSizes})},
        {"Video CD", 1, {{Mpeg, IDC_MPEG_VIDEO_CD}}, join({maxGroup, bitrateGroup, mpeg2Group, wideSizes})},
        {"MP@LL", 1, {{Video, IDC_VIDEO_MP_LL}}, join({wideSizes})},
        {"SP@ML", 1, {{Video, IDC_VIDEO_SP_ML}}, join({{IDC_VIDEO_GOP_IPP, IDC_VIDEO_GOP_IPPP, IDC_VIDEO_GOP_IBBP}})},
        {"audio only: every control, Defaults and Restore too", 1, {{Mpeg, IDC_MPEG_AUDIO}}, everything},
        {"video only", 1, {{Mpeg, IDC_MPEG_VIDEO}}, join({})},
        {"audio and video files", 1, {{Mpeg, IDC_MPEG_AUDIO_AND_VIDEO}}, join({})},
    };
    for (const auto& c : cases) {
        m_current.video.nEncodeType = c.encodeType;
        Open(Video); // the page exists before the MPEG page changes
        for (auto [page, id] : c.clicks)
            Click(page, id);
        Show(Video); // the rules apply when the page is shown again
        EXPECT_EQ(DisabledAmong(Video, OptionRules::VideoRuleControls()), c.disabled) << c.name;
        // YUV is hidden as well as disabled, whatever the mode.
        EXPECT_TRUE(Item(Video, IDC_VIDEO_YUV)->isHidden()) << c.name;
    }
}

TEST_F(MpegVideoPages, ChoosingMpeg1ForcesItsPictureProfileRateControlAndAspect)
{
    // The starting values differ from every MPEG-1 choice (VBR, a complete GOP, aspect 3, convert
    // type 0), so each check shows a value that MPEG-1 forced.
    m_current.video.nProfileAndLevel = 88;
    m_current.video.nEncodeType = 1;
    m_current.video.nGopComplete = 1;
    m_current.video.nAspectRatio = 3;
    m_current.video.nConvertType = 0;
    Open(Video);
    Click(Mpeg, IDC_MPEG_MPEG1);
    Show(Video);
    EXPECT_TRUE(Checked(Video, IDC_VIDEO_SIZE_SIF));
    EXPECT_TRUE(Checked(Video, IDC_VIDEO_MP_ML));
    EXPECT_TRUE(Checked(Video, IDC_VIDEO_CBR));
    EXPECT_FALSE(Checked(Video, IDC_VIDEO_GOP_STREAMING));
    EXPECT_TRUE(Checked(Video, IDC_VIDEO_ASPECT_4_3));
    // The rate shown is the MPEG-1 ceiling of 1,800,000. Under CBR the maximum, twice that, is
    // clamped back to the same value.
    EXPECT_EQ(Bitrate(), QStringLiteral("1800000"));
    EXPECT_EQ(Maximum(), QStringLiteral("1800000"));
}

// Defaults follow the mode chosen on the MPEG page: MPEG-1 gives 1,500,000 and Video CD gives
// 1,150,000, both with the 352-wide picture, while MPEG-2 gives 6,000,000 without it.
TEST_F(MpegVideoPages, VideoDefaultsUnderMpeg1TakeTheMpeg1PictureAndRate)
{
    const struct {
        int modeRadio;
        const char* bitrate;
    } cases[] = {{IDC_MPEG_MPEG1, "1500000"}, {IDC_MPEG_VIDEO_CD, "1150000"}, {IDC_MPEG_MPEG2, "6000000"}};
    for (const auto& c : cases) {
        // A current rate of 5,000,000 differs from all three defaults, so each case shows that
        // Defaults replaced it.
        m_current.video.nBitrate = 5000000;
        Open(Mpeg);
        Click(Mpeg, c.modeRadio);
        Click(Video, IDC_OPTIONS_DEFAULTS);
        EXPECT_EQ(Bitrate(), QString::fromLatin1(c.bitrate)) << c.modeRadio;
        EXPECT_EQ(Checked(Video, IDC_VIDEO_SIZE_SIF), c.modeRadio != IDC_MPEG_MPEG2) << c.modeRadio;
    }
}

// Restore on the Video page resets the MPEG page too. The Video CD click is undone, so the mode
// returns to MPEG-2 and the stream radios are enabled again, and the PAL click is undone as well.
TEST_F(MpegVideoPages, RestoreBringsBackTheCurrentValuesOfEveryPage)
{
    Open(Mpeg);
    Click(Mpeg, IDC_MPEG_VIDEO_CD);
    Show(Video);
    Click(Video, IDC_VIDEO_PAL);
    Click(Video, IDC_OPTIONS_RESTORE);
    EXPECT_TRUE(Checked(Video, IDC_VIDEO_NTSC));
    EXPECT_EQ(Bitrate(), QStringLiteral("6000000"));
    EXPECT_TRUE(Checked(Mpeg, IDC_MPEG_MPEG2));
    EXPECT_TRUE(Enabled(Mpeg, IDC_MPEG_AUDIO));
}

// After the MPEG-1 and PAL choices, the board receives coding mode 1, convert type 1, a 352 × 288
// picture and the 1,800,000 MPEG-1 rate. The composite click shows up as input source 0.
TEST_F(MpegVideoPages, ApplyWritesTheCodingModeThenTheEncodingWithThePictureSize)
{
    Open(Mpeg);
    Click(Mpeg, IDC_MPEG_MPEG1);
    Show(Video);
    Click(Video, IDC_VIDEO_PAL);
    Click(Video, IDC_VIDEO_COMPOSITE);
    // Clearing the log first means that only the calls made by the two applies are counted.
    Velta().ClearCalls();
    mpeg().ApplyPage();
    video().ApplyPage();
    const auto& b = Velta().board;
    EXPECT_EQ(b.videoCdMode, 0);
    EXPECT_EQ(b.encodeEx.nCodingMode, 1);
    EXPECT_EQ(b.encodeEx.nConvertType, 1);
    EXPECT_EQ(b.encodeEx.nImageWidth, 352);
    EXPECT_EQ(b.encodeEx.nImageHeight, 288);
    EXPECT_EQ(b.encodeEx.nBitrate, 1800000);
    EXPECT_EQ(b.encodeEx.nDeviceField, 0x5A); // the device's own field is sent back
    EXPECT_EQ(b.encVideo.nTvSystem, 1);
    EXPECT_EQ(b.encVideo.nInputSource, 0);
    // The two applies together send the Video CD mode once and the extended encode parameters
    // twice.
    EXPECT_EQ(Velta().Calls({"ENC_Set_VideoCD", "ENC_Set_Video_Encode"}),
              (Calls{"ENC_Set_VideoCD_Mode(1,0)", "ENC_Set_Video_Encode_Parameter_Ex(1)",
                     "ENC_Set_Video_Encode_Parameter_Ex(1)"}));

    // Nothing changed on the board: no TV system or source change is sent.
    Velta().ClearCalls();
    // A second apply with the board already matching sends no video-parameter call.
    video().ApplyPage();
    EXPECT_TRUE(Velta().Calls({"ENC_Set_Video_Parameter"}).empty());
}
