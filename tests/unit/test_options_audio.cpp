// The Audio page: its choice lists, the mode update from the MPEG and Video
// pages, the enabling table, and what it sends to the encoder.
#include "test_options_fixture.h"

#include "capture/OptionRules.h"

using Calls = std::vector<std::string>;

// audio() reaches the page object inside the sheet and Selected reads the text of an Audio-page
// control; each test sets m_current before Open so the page starts from those values.
class AudioPage : public OptionsSheetTest {
protected:
    CPageAudio& audio() { return sheet->m_pageAudio; }
    QString Selected(int nId) { return Text(Audio, nId); }
};

TEST_F(AudioPage, BitRateListFollowsLayerAndChannelMode)
{
    // Layer 1 offers eleven rates from 128 to 448 in steps of 32, mono under layer 2 three, other
    // layer 2 modes seven; channel 1 is mono, yet the layer 1 mono case keeps the full layer 1
    // list.
    const QStringList layer1{QStringLiteral("128"), QStringLiteral("160"), QStringLiteral("192"), QStringLiteral("224"),
                             QStringLiteral("256"), QStringLiteral("288"), QStringLiteral("320"), QStringLiteral("352"),
                             QStringLiteral("384"), QStringLiteral("416"), QStringLiteral("448")};
    const QStringList mono{QStringLiteral("128"), QStringLiteral("160"), QStringLiteral("192")};
    const QStringList other{QStringLiteral("128"), QStringLiteral("160"), QStringLiteral("192"), QStringLiteral("224"),
                            QStringLiteral("256"), QStringLiteral("320"), QStringLiteral("384")};
    // A stored rate missing from the list takes the last entry and is written back to m_nBitrate
    // in bit/s: 224000 after clicking Mono becomes 192, 288000 under layer 2 becomes 384; going
    // back to stereo keeps 192, which the longer list contains.
    const struct {
        const char* name;
        int layer, channel, bitrate;
        int channelRadio; // clicked after opening, or 0
        QStringList items;
        const char* selected;
        int bitrateAfter;
    } cases[] = {
        {"layer 1", 1, 0, 448000, 0, layer1, "448", 448000},
        {"layer 1 mono keeps the layer 1 list", 1, 1, 288000, 0, layer1, "288", 288000},
        {"layer 2 stereo", 2, 0, 224000, 0, other, "224", 224000},
        {"layer 2 joint", 2, 3, 384000, 0, other, "384", 384000},
        {"layer 2 dual", 2, 2, 160000, 0, other, "160", 160000},
        {"mono with 224 kbit/s takes the last mono rate", 2, 0, 224000, IDC_AUDIO_MONO, mono, "192", 192000},
        {"a rate not in the list takes its last entry", 2, 0, 288000, 0, other, "384", 384000},
        {"back to stereo keeps 192", 2, 1, 192000, IDC_AUDIO_STEREO, other, "192", 192000},
    };
    for (const auto& c : cases) {
        m_current.audio.nLayer = c.layer;
        m_current.audio.nChannelNum = c.channel;
        m_current.audio.nBitrate = c.bitrate;
        Open(Audio);
        if (c.channelRadio)
            Click(Audio, c.channelRadio);
        EXPECT_EQ(ListItems(Audio, IDC_AUDIO_BITRATE), c.items) << c.name;
        EXPECT_EQ(Selected(IDC_AUDIO_BITRATE), QString::fromLatin1(c.selected)) << c.name;
        EXPECT_EQ(audio().m_nBitrate, c.bitrateAfter) << c.name;
    }
}

TEST_F(AudioPage, SamplingListOffersThreeRatesAndReplacesAnyOther)
{
    const struct {
        int stored;
        const char* selected;
        int after;
    } cases[] = {{32000, "32000", 32000}, {44100, "44100", 44100}, {48000, "48000", 48000}, {22050, "48000", 48000}};
    for (const auto& c : cases) {
        m_current.audioParam.nSamplingFrequency = c.stored;
        Open(Audio);
        EXPECT_EQ(ListItems(Audio, IDC_AUDIO_SAMPLING),
                  (QStringList{QStringLiteral("32000"), QStringLiteral("44100"), QStringLiteral("48000")}));
        EXPECT_EQ(Selected(IDC_AUDIO_SAMPLING), QString::fromLatin1(c.selected)) << c.stored;
        EXPECT_EQ(audio().m_nSamplingFrequency, c.after) << c.stored;
    }
}

TEST_F(AudioPage, ListChoicesAreTakenWhenTheListLosesTheFocus)
{
    Open(Audio);
    auto* pSampling = qobject_cast<QComboBox*>(Item(Audio, IDC_AUDIO_SAMPLING));
    pSampling->setFocus();
    // The member is not updated at the key press: it still reads 48000, and only moving focus to
    // the next list commits 44100; the bit rate likewise commits when focus moves to OK.
    QTest::keyClick(pSampling, Qt::Key_Up); // 48000 -> 44100
    EXPECT_EQ(audio().m_nSamplingFrequency, 48000);
    auto* pBitrate = qobject_cast<QComboBox*>(Item(Audio, IDC_AUDIO_BITRATE));
    pBitrate->setFocus();
    EXPECT_EQ(audio().m_nSamplingFrequency, 44100);
    QTest::keyClick(pBitrate, Qt::Key_Down); // 224 -> 256
    sheet->OkButton()->setFocus();
    EXPECT_EQ(audio().m_nBitrate, 256000);
}

TEST_F(AudioPage, VideoCdTakes44100Hz224KbpsStereoAndLocksThem)
{
    m_current.audio.nChannelNum = 1;
    m_current.audio.nBitrate = 128000;
    m_current.audioParam.nSamplingFrequency = 32000;
    // Stored mono, 128 kbit/s and 32000 Hz are all overridden once Video CD is clicked on the MPEG
    // page, and the member follows with channel mode 0.
    Open(Mpeg);
    Click(Mpeg, IDC_MPEG_VIDEO_CD);
    Show(Audio);
    EXPECT_EQ(Selected(IDC_AUDIO_SAMPLING), QStringLiteral("44100"));
    EXPECT_EQ(Selected(IDC_AUDIO_BITRATE), QStringLiteral("224"));
    EXPECT_TRUE(Checked(Audio, IDC_AUDIO_STEREO));
    EXPECT_EQ(audio().m_nChannelMode, 0);
    for (int id : {IDC_AUDIO_SAMPLING, IDC_AUDIO_BITRATE, IDC_AUDIO_MONO})
        EXPECT_FALSE(Enabled(Audio, id)) << id;
}

TEST_F(AudioPage, AMultiplexedStreamSwitchesPcmBackToLayer2)
{
    m_current.nCaptureMode = VELTA_CAPTURE_AUDIO;
    m_current.nAudioFormat = 2;
    // Format 2 opens with PCM stereo checked; a multiplexed stream sets the format back to 0,
    // Layer II, and disables both PCM radios.
    Open(Audio);
    EXPECT_TRUE(Checked(Audio, IDC_AUDIO_PCM_STEREO));
    Click(Mpeg, IDC_MPEG_MULTIPLEXED);
    Show(Audio);
    EXPECT_TRUE(Checked(Audio, IDC_AUDIO_LAYER2));
    EXPECT_EQ(audio().m_nAudioFormat, 0);
    EXPECT_FALSE(Enabled(Audio, IDC_AUDIO_PCM_STEREO));
    EXPECT_FALSE(Enabled(Audio, IDC_AUDIO_PCM_MONO));
}

TEST_F(AudioPage, GopsForStreamingTake48000Hz)
{
    m_current.audioParam.nSamplingFrequency = 32000;
    Open(Video);
    Click(Video, IDC_VIDEO_GOP_STREAMING);
    Show(Audio);
    EXPECT_EQ(Selected(IDC_AUDIO_SAMPLING), QStringLiteral("48000"));
    EXPECT_FALSE(Enabled(Audio, IDC_AUDIO_SAMPLING));
}

TEST_F(AudioPage, EnablingTable)
{
    const std::set<int> pcm{IDC_AUDIO_PCM_STEREO, IDC_AUDIO_PCM_MONO};
    const std::set<int> mpegAudio{IDC_AUDIO_STEREO, IDC_AUDIO_JOINT,    IDC_AUDIO_DUAL,     IDC_AUDIO_CHANNEL_LABEL,
                                  IDC_AUDIO_CRC,    IDC_AUDIO_ORIGINAL, IDC_AUDIO_COPYRIGHT};
    const std::set<int> rate{IDC_AUDIO_MONO, IDC_AUDIO_BITRATE, IDC_AUDIO_BITRATE_LABEL, IDC_AUDIO_BITRATE_UNIT};
    const std::set<int> sampling{IDC_AUDIO_SAMPLING, IDC_AUDIO_SAMPLING_LABEL, IDC_AUDIO_SAMPLING_UNIT};
    const auto join = [](std::initializer_list<std::set<int>> sets) {
        std::set<int> all;
        for (const auto& s : sets)
            all.insert(s.begin(), s.end());
        return all;
    };
    const std::set<int> everything(OptionRules::AudioRuleControls().begin(), OptionRules::AudioRuleControls().end());

    // Capture mode 16, the multiplexed case, disables only the PCM radios, and modes 1 and 3
    // nothing under Layer II. PCM, stored as format 1 or clicked, disables the channel and flag
    // controls and the rate group but leaves sampling on; Layer II clicked over stored PCM
    // re-enables everything. Video CD locks PCM, rate and sampling; streaming GOPs only PCM and
    // sampling.
    const struct {
        const char* name;
        int captureMode, format;
        std::vector<std::pair<int, int>> clicks;
        std::set<int> disabled;
    } cases[] = {
        {"multiplexed Layer II", 16, 0, {}, join({pcm})},
        {"audio file Layer II", 1, 0, {}, join({})},
        {"two files Layer II", 3, 0, {}, join({})},
        {"audio file PCM: channels and flags off, sampling on", 1, 1, {}, join({mpegAudio, rate})},
        {"PCM chosen on the page", 1, 0, {{Audio, IDC_AUDIO_PCM_MONO}}, join({mpegAudio, rate})},
        {"Layer II chosen again", 1, 2, {{Audio, IDC_AUDIO_LAYER2}}, join({})},
        {"video only: everything, Defaults and Restore too", 16, 0, {{Mpeg, IDC_MPEG_VIDEO}}, everything},
        {"Video CD", 16, 0, {{Mpeg, IDC_MPEG_VIDEO_CD}}, join({pcm, rate, sampling})},
        {"GOPs for streaming", 16, 0, {{Video, IDC_VIDEO_GOP_STREAMING}}, join({pcm, sampling})},
    };
    for (const auto& c : cases) {
        m_current.nCaptureMode = c.captureMode;
        m_current.nAudioFormat = c.format;
        Open(Audio);
        for (auto [page, id] : c.clicks)
            Click(page, id);
        Show(Audio);
        // Only the controls in AudioRuleControls are compared, so other controls on the page
        // cannot change the result.
        EXPECT_EQ(DisabledAmong(Audio, OptionRules::AudioRuleControls()), c.disabled) << c.name;
    }
}

TEST_F(AudioPage, FormatAndFlagRadiosSetTheirValues)
{
    // The audio-only capture mode keeps the PCM radios enabled, and the format loop ends on Layer
    // II so the channel radios and flag boxes, which PCM disables, can be clicked next.
    m_current.nCaptureMode = VELTA_CAPTURE_AUDIO;
    Open(Audio);
    const struct {
        int radio, format;
    } formats[] = {{IDC_AUDIO_PCM_STEREO, 2}, {IDC_AUDIO_PCM_MONO, 1}, {IDC_AUDIO_LAYER2, 0}};
    for (const auto& f : formats) {
        Click(Audio, f.radio);
        EXPECT_EQ(audio().m_nAudioFormat, f.format) << f.radio;
    }
    const struct {
        int radio, channel;
    } channels[] = {{IDC_AUDIO_JOINT, 3}, {IDC_AUDIO_DUAL, 2}, {IDC_AUDIO_MONO, 1}, {IDC_AUDIO_STEREO, 0}};
    for (const auto& c : channels) {
        Click(Audio, c.radio);
        EXPECT_EQ(audio().m_nChannelMode, c.channel) << c.radio;
    }
    Click(Audio, IDC_AUDIO_CRC);
    Click(Audio, IDC_AUDIO_ORIGINAL);
    Click(Audio, IDC_AUDIO_COPYRIGHT);
    EXPECT_EQ(audio().m_nCrc, 1);
    EXPECT_EQ(audio().m_nOriginal, 1);
    EXPECT_EQ(audio().m_nCopyright, 1);
    // Each flag box toggles: a second click sets Original back to 0.
    Click(Audio, IDC_AUDIO_ORIGINAL);
    EXPECT_EQ(audio().m_nOriginal, 0);
}

TEST_F(AudioPage, LoadDefaultsUnderMpeg1Takes44100Hz)
{
    m_current.audioParam.nSamplingFrequency = 32000;
    Open(Mpeg);
    Click(Mpeg, IDC_MPEG_MPEG1);
    // Defaults take their sampling rate from the MPEG version: 44100 under MPEG-1, 48000 under
    // MPEG-2.
    Click(Audio, IDC_OPTIONS_DEFAULTS);
    EXPECT_EQ(Selected(IDC_AUDIO_SAMPLING), QStringLiteral("44100"));
    Click(Mpeg, IDC_MPEG_MPEG2);
    Click(Audio, IDC_OPTIONS_DEFAULTS);
    EXPECT_EQ(Selected(IDC_AUDIO_SAMPLING), QStringLiteral("48000"));
}

TEST_F(AudioPage, ApplySetsTheFormatTheSamplingRateOnlyWhenChangedAndTheEncoding)
{
    Velta().board.audioEncode = AudioEncodeParameter{2, 0, 224000, 0, 2, 0, 0, 1};
    Velta().board.encAudio.nSamplingFrequency = 48000;
    // The board and m_current start from the same parameters, so only the joint and CRC clicks
    // differ; sampling matches the board's 48000, so the first apply sends no
    // ENC_Set_Audio_Parameter.
    m_current.audio = Velta().board.audioEncode;
    Open(Audio);
    Click(Audio, IDC_AUDIO_JOINT);
    Click(Audio, IDC_AUDIO_CRC);
    Velta().ClearCalls();
    audio().ApplyPage();
    EXPECT_EQ(Velta().Calls({"ENC_Set_Audio"}),
              (Calls{"ENC_Set_Audio_Format(1,0)", "ENC_Set_Audio_Encode_Parameter(1)"}));
    const AudioEncodeParameter& a = Velta().board.audioEncode;
    EXPECT_EQ(a.nChannelNum, 3);
    EXPECT_EQ(a.nProtection, 1);
    EXPECT_EQ(a.nModeEx, 2);   // as the device had it
    EXPECT_EQ(a.nEmphasis, 1); // as the device had it

    Show(Audio);
    auto* pSampling = qobject_cast<QComboBox*>(Item(Audio, IDC_AUDIO_SAMPLING));
    // setCurrentIndex moves no focus, so OnKillFocusSampling is called directly to commit index 0,
    // 32000.
    pSampling->setCurrentIndex(0);
    audio().OnKillFocusSampling();
    Velta().ClearCalls();
    audio().ApplyPage();
    // A changed sampling rate adds ENC_Set_Audio_Parameter between the format and the encode
    // parameter, and the board ends at 32000.
    EXPECT_EQ(Velta().Calls({"ENC_Set_Audio"}),
              (Calls{"ENC_Set_Audio_Format(1,0)", "ENC_Set_Audio_Parameter(1)", "ENC_Set_Audio_Encode_Parameter(1)"}));
    EXPECT_EQ(Velta().board.encAudio.nSamplingFrequency, 32000);
}
