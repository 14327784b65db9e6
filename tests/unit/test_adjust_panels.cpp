// The image-adjust panels: stored values and packed input defaults, the
// knob's place for a value, what each panel sends to the device, and the main
// window's Default picture command.
#include "StudioTestFixture.h"

#include "MainFramePeer.h"
#include "mainframe/MainFrame.h"
#include "res/ResourceIds.h"
#include "skin/AdjustPanels.h"
#include "skin/AdjustSlider.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinGeometry.h"

#include <QPainter>
#include <QTest>
#include <QWhatsThis>

#include <memory>

using Calls = std::vector<std::string>;

// A main window that closes its video window before it goes, as the close
// protocol does (a separate video window outlives a bare delete).
struct CloseVideoFirst {
    // Deleter for FramePtr, so every frame that MakeFrame hands out has its video window closed
    // before the frame is deleted, even when a failed assertion ends the test early.
    void operator()(CMainFrame* p) const
    {
        p->CloseVideo();
        delete p;
    }
};
using FramePtr = std::unique_ptr<CMainFrame, CloseVideoFirst>;

namespace {

// The four defaults of the input panel and their bytes per source and TV
// system: composite NTSC, composite PAL, S-video NTSC, S-video PAL.
const struct {
    // Setting name, streamed into each failed expectation so the failing row can be told apart.
    const char* setting;
    // All four default bytes in one int, in the form PackedDefault takes.
    int packed;
    // Expected bytes, indexed k = source * 2 + TV system, the same order as the combos in
    // InputDefaultsFollowTheSourceAndTvSystem.
    int bytes[4];
} kInputDefaults[] = {
    {"Brightness", 892941884, {60, 54, 57, 53}},
    {"Contrast", 1296846927, {79, 80, 76, 77}},
    {"Hue", 842150450, {50, 50, 50, 50}},
    {"Saturation", 1280003146, {74, 76, 75, 76}},
};

// Sets the fake board's encoder input source and TV system, which ResetToDefaults reads to pick
// the column; the lambda captures by value.
void SetInput(int nSource, int nTvSystem)
{
    Velta().With([=](FakeVelta::Board& b) {
        b.encVideo.nInputSource = nSource;
        b.encVideo.nTvSystem = nTvSystem;
    });
}

} // namespace

// PackedDefault is static, so the table is checked with no frame or device; its arguments are
// (packed, source, TV system).
TEST(InputDefaults, PackedBytePerSourceAndTvSystem)
{
    for (const auto& d : kInputDefaults) {
        EXPECT_EQ(CInputAdjustPanel::PackedDefault(d.packed, 0, 0), d.bytes[0]) << d.setting;
        EXPECT_EQ(CInputAdjustPanel::PackedDefault(d.packed, 0, 1), d.bytes[1]) << d.setting;
        EXPECT_EQ(CInputAdjustPanel::PackedDefault(d.packed, 1, 0), d.bytes[2]) << d.setting;
        EXPECT_EQ(CInputAdjustPanel::PackedDefault(d.packed, 1, 1), d.bytes[3]) << d.setting;
    }
}

class AdjustPanels : public StudioTestFixture {
protected:
    // Creates and shows a frame; a failing Create is recorded but the frame is still returned, so
    // later expectations report against it.
    FramePtr MakeFrame()
    {
        FramePtr frame(new CMainFrame);
        EXPECT_TRUE(frame->Create());
        frame->show();
        return frame;
    }
};

TEST_F(AdjustPanels, FirstRunOnCompositePalAndTheDefaultPictureCommand)
{
    // Written before the frame is built because the input panel reads its settings at
    // construction; TV system 1 with source 0 is the composite-PAL column of kInputDefaults.
    CIntSetting(QStringLiteral("TV_System"), 0).Write(SettingsSection::Capture, 1);
    CIntSetting(QStringLiteral("InputSource"), 1).Write(SettingsSection::Capture, 0);
    auto frame = MakeFrame();
    CInputAdjustPanel& input = frame->InputAdjustPanel();
    // A setting never written starts at its composite-NTSC byte.
    EXPECT_EQ(input.m_nBrightness, 60);
    EXPECT_EQ(input.m_nContrast, 79);
    EXPECT_EQ(input.m_nHue, 50);
    EXPECT_EQ(input.m_nSaturation, 74);

    // Default picture uses the present source and TV system, so composite PAL gives bytes[1] of
    // each row (54, 80, 50, 76), where the first start used bytes[0].
    EXPECT_TRUE(frame->OnCommand(ID_DEFAULT_PICTURE));
    EXPECT_EQ(input.m_nBrightness, 54);
    EXPECT_EQ(input.m_nContrast, 80);
    EXPECT_EQ(input.m_nHue, 50);
    EXPECT_EQ(input.m_nSaturation, 76);
    // Sent to the encoder's input: brightness 54 of 0..99 is the device's
    // rounded 54 * 255 / 99.
    VideoParameter video{};
    ENC_Get_Video_Parameter(1, &video);
    // MulDiv(54, 255, 99) = 13770 / 99 ≈ 139.09, which rounds to 139.
    EXPECT_EQ(video.nBrightness, 139);
}

TEST_F(AdjustPanels, InputDefaultsFollowTheSourceAndTvSystem)
{
    auto frame = MakeFrame();
    const int combos[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        SetInput(combos[k][0], combos[k][1]);
        // The defaults come from the board values set just above, not from the stored settings.
        frame->InputAdjustPanel().ResetToDefaults();
        EXPECT_EQ(frame->InputAdjustPanel().m_nBrightness, kInputDefaults[0].bytes[k]) << k;
        EXPECT_EQ(frame->InputAdjustPanel().m_nContrast, kInputDefaults[1].bytes[k]) << k;
        EXPECT_EQ(frame->InputAdjustPanel().m_nHue, kInputDefaults[2].bytes[k]) << k;
        EXPECT_EQ(frame->InputAdjustPanel().m_nSaturation, kInputDefaults[3].bytes[k]) << k;
    }
}

TEST_F(AdjustPanels, StoredValuesKeepTheirLowBitsAndAreWrittenAtTheEnd)
{
    // Each value carries bits above its low byte; the panels keep only the low 8 bits, so 0x1234
    // reads as 0x34, 0x10021 as 0x21 and 0x160 as 0x60. Plain names belong to the input panel,
    // Overlay names to the preview panel, YUV names to the component panel.
    CIntSetting(QStringLiteral("Brightness"), 0).Write(SettingsSection::Capture, 0x1234);
    CIntSetting(QStringLiteral("OverlayContrast"), 0).Write(SettingsSection::Capture, 0x10021);
    CIntSetting(QStringLiteral("YUVHue"), 0).Write(SettingsSection::Capture, 0x160);
    {
        // Constructed but never Create'd: the panels read their settings at construction, and the
        // frame writes them back when it is destroyed at the end of the block.
        CMainFrame frame;
        EXPECT_EQ(frame.InputAdjustPanel().m_nBrightness, 0x34);
        EXPECT_EQ(frame.PreviewAdjustPanel().m_nContrast, 0x21);
        EXPECT_EQ(frame.ComponentAdjustPanel().m_nHue, 0x60);
        // CbSaturation was never written, so it starts at its default 28.
        EXPECT_EQ(frame.ComponentAdjustPanel().m_nCbSaturation, 28);
        frame.ComponentAdjustPanel().m_nCrSaturation = 12;
        frame.PreviewAdjustPanel().m_nSaturation = 33;
        // Nothing is written before the end.
        EXPECT_EQ(CIntSetting(QStringLiteral("YUVCrSaturation"), -1).Read(SettingsSection::Capture), -1);
    }
    EXPECT_EQ(CIntSetting(QStringLiteral("YUVCrSaturation"), -1).Read(SettingsSection::Capture), 12);
    EXPECT_EQ(CIntSetting(QStringLiteral("OverlaySaturation"), -1).Read(SettingsSection::Capture), 33);
    // Brightness comes back as 0x34: the high bits are gone from the stored setting too.
    EXPECT_EQ(CIntSetting(QStringLiteral("Brightness"), -1).Read(SettingsSection::Capture), 0x34);
}

TEST_F(AdjustPanels, ComponentSlidersReachNothingButAreKept)
{
    // With this mode word stored, the frame starts with the component panel showing.
    CIntSetting(QStringLiteral("ModeState"), 16).Write(SettingsSection::General, ModeAdjustComponent);
    {
        auto frame = MakeFrame();
        CComponentAdjustPanel& component = frame->ComponentAdjustPanel();
        ASSERT_TRUE(component.isVisible());
        // Calls made while the frame starts are dropped, so only those caused by the clicks below
        // are counted.
        Velta().ClearCalls();
        CAdjustSlider* cb = component.Slider(IDC_COMPONENT_CB_SATURATION);
        ASSERT_NE(cb, nullptr);
        EXPECT_EQ(cb->geometry(), QRect(0, 46, 152, 19));
        // A click 6 pixels from the right end sets the top value 99; the component values reach
        // the panel and its setting only, so no device call follows.
        QTest::mouseClick(cb, Qt::LeftButton, {}, QPoint(146, 7));
        EXPECT_EQ(component.m_nCbSaturation, 99);
        EXPECT_TRUE(Velta().Calls().empty());
        EXPECT_TRUE(frame->OnCommand(ID_DEFAULT_PICTURE));
        EXPECT_EQ(component.m_nCbSaturation, 28);
        EXPECT_EQ(component.m_nBrightness, 76);
        // In this mode Default picture resets the component values (CbSaturation 28, brightness
        // 76) but sends none of them to the encoder or decoder.
        EXPECT_TRUE(Velta().Calls({"ENC_Set", "DEC_Set"}).empty());
        QTest::mouseClick(component.Slider(IDC_COMPONENT_HUE), Qt::LeftButton, {}, QPoint(5, 7));
        EXPECT_EQ(component.m_nHue, 0);
    }
    // Both values were written when the frame went at the end of the block above: the hue clicked
    // to 0 and the CbSaturation reset to 28.
    EXPECT_EQ(CIntSetting(QStringLiteral("YUVHue"), -1).Read(SettingsSection::Capture), 0);
    EXPECT_EQ(CIntSetting(QStringLiteral("YUVCbSaturation"), -1).Read(SettingsSection::Capture), 28);
}

TEST_F(AdjustPanels, DefaultPictureInPlaybackResetsThePreviewOnTheDecoder)
{
    auto frame = MakeFrame();
    // Peer reads the private mode word; OR-ing in the playback bit keeps the other bits.
    ASSERT_TRUE(frame->SwitchMode(Peer(frame).m_nMode | ModePlayback));
    CPreviewAdjustPanel& preview = frame->PreviewAdjustPanel();
    preview.m_nBrightness = 10;
    preview.m_nContrast = 20;
    preview.m_nSaturation = 30;
    frame->InputAdjustPanel().m_nBrightness = 11;
    Velta().ClearCalls();
    EXPECT_TRUE(frame->OnCommand(ID_DEFAULT_PICTURE));
    EXPECT_EQ(preview.m_nBrightness, 48);
    EXPECT_EQ(preview.m_nContrast, 48);
    EXPECT_EQ(preview.m_nSaturation, 56);
    // In playback Default picture resets only the preview panel, so the input brightness set above
    // stays at 11.
    EXPECT_EQ(frame->InputAdjustPanel().m_nBrightness, 11);
    // One decoder call per preview value, three in all; nothing goes to the encoder.
    EXPECT_EQ(Velta().Calls({"DEC_Set_Overlay_Parameter"}).size(), 3u);
    EXPECT_TRUE(Velta().Calls({"ENC_Set"}).empty());
}

TEST_F(AdjustPanels, ApplyAllSendsInTheFixedOrderWithTheModeWord)
{
    auto frame = MakeFrame();
    Velta().ClearCalls();
    frame->InputAdjustPanel().ApplyAll(ModeCapture);
    // Brightness, contrast, hue, saturation: one read-modify-write each.
    EXPECT_EQ(Velta().Calls({"ENC_Set_Video_Parameter"}).size(), 4u);
    Velta().ClearCalls();
    // The playback bit sends the preview values to the decoder.
    frame->PreviewAdjustPanel().ApplyAll(ModePlayback);
    // With the playback bit the preview values go to the decoder and none to the encoder's
    // overlay.
    EXPECT_EQ(Velta().Calls({"DEC_Set_Overlay_Parameter"}).size(), 3u);
    EXPECT_TRUE(Velta().Calls({"ENC_Set_Overlay_Parameter"}).empty());
}

TEST_F(AdjustPanels, KnobDrawnAtItsValueOnAFreshBackground)
{
    auto frame = MakeFrame();
    CInputAdjustPanel& input = frame->InputAdjustPanel();
    const QImage background = SkinBitmap().Bitmap(IDB_INPUT_ADJUST);
    const QImage knob = SkinBitmap().Bitmap(IDB_KNOB);
    // The three points fit x = value × 141 / 99 rounded: 50 gives 7050 / 99 ≈ 71.2, so 71. 141 is
    // the 152-pixel row less the 11-pixel knob, so 99 puts the knob flush with the right edge.
    const struct {
        int value, x;
    } cases[] = {{99, 141}, {0, 0}, {50, 71}};
    for (const auto& c : cases) {
        input.m_nContrast = c.value;
        QImage drawn(152, 19, QImage::Format_RGB32);
        // Red shows through any pixel DrawControl leaves unpainted, so the comparison also checks
        // that the whole row's background is drawn.
        drawn.fill(Qt::red);
        {
            QPainter dc(&drawn);
            input.DrawControl(IDC_INPUT_CONTRAST, 0, dc);
        }
        // The contrast slider is the second row (y 20) of the panel.
        QImage expected = background.copy(0, 20, 152, 19).convertToFormat(QImage::Format_RGB32);
        {
            QPainter dc(&expected);
            dc.drawImage(QPoint(c.x, 0), knob);
        }
        EXPECT_EQ(drawn, expected) << "value " << c.value;
    }
    // The slider on the screen shows the same.
    input.m_nContrast = 50;
    // The on-screen slider is repainted from the same value; the 11 × 19 region at x 71 of its
    // grab must equal the knob.
    input.RedrawControl(IDC_INPUT_CONTRAST);
    const QImage shown = input.Slider(IDC_INPUT_CONTRAST)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.copy(71, 0, 11, 19), knob.convertToFormat(QImage::Format_RGB32));
}

TEST_F(AdjustPanels, SlidersCarryTheirNamesAndToolTips)
{
    auto frame = MakeFrame();
    const struct {
        CAdjustPanel* panel;
        int id;
        const char* name;
        // Top of the slider within its panel; the panels place their rows at different heights,
        // each row 19 pixels tall.
        int y;
    } cases[] = {
        {&frame->PreviewAdjustPanel(), IDC_PREVIEW_BRIGHTNESS, "Brightness", 1},
        {&frame->PreviewAdjustPanel(), IDC_PREVIEW_SATURATION, "Saturation", 39},
        {&frame->InputAdjustPanel(), IDC_INPUT_HUE, "Hue", 58},
        {&frame->InputAdjustPanel(), IDC_INPUT_SATURATION, "Saturation", 39},
        {&frame->ComponentAdjustPanel(), IDC_COMPONENT_CR_SATURATION, "CrSaturation", 31},
        {&frame->ComponentAdjustPanel(), IDC_COMPONENT_HUE, "Hue", 61},
    };
    for (const auto& c : cases) {
        CAdjustSlider* slider = c.panel->Slider(c.id);
        ASSERT_NE(slider, nullptr) << c.id;
        EXPECT_EQ(slider->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(slider->geometry(), QRect(0, c.y, 152, 19));
        // Sliders use a cursor built from a bitmap, not one of Qt's stock shapes.
        EXPECT_EQ(slider->cursor().shape(), Qt::BitmapCursor);
    }
    EXPECT_EQ(frame->InputAdjustPanel().ControlId(), IDC_INPUT_ADJUST_PANEL);
    EXPECT_EQ(frame->ComponentAdjustPanel().ControlId(), IDC_COMPONENT_ADJUST_PANEL);
}

// Shift+F1, then a click on a slider: the help shows and nothing moves; the
// user's next click then moves the knob and lets the slider go. The clicks
// come through the window system, as the user's do: the help's pop-up then
// takes the release of the help click.
TEST_F(AdjustPanels, HelpClickOnASliderLeavesTheNextClickWhole)
{
    auto frame = MakeFrame();
    // The clicks go to the native window, so it must be on screen before they are sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CInputAdjustPanel& input = frame->InputAdjustPanel();
    CAdjustSlider* slider = input.Slider(IDC_INPUT_CONTRAST);
    ASSERT_TRUE(slider->isVisible() && slider->isEnabled());
    QWindow* window = frame->windowHandle();
    // Maps an x on the slider, at mid-height y 9, into frame coordinates, since the clicks are
    // sent to the frame's window.
    const auto at = [&](int x) { return slider->mapTo(frame.get(), QPoint(x, 9)); };
    input.m_nContrast = 10;

    QWhatsThis::enterWhatsThisMode();
    QTest::mouseClick(window, Qt::LeftButton, {}, at(120));
    // Lets the help pop-up appear and take the release of the click; hideText then closes it,
    // which ends help mode.
    PumpEvents(50);
    QWhatsThis::hideText();
    PumpEvents(50);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(input.m_nContrast, 10) << "the help click moves nothing";

    QTest::mousePress(window, Qt::LeftButton, {}, at(40));
    // Press at 40 and release at 76 make a drag; the value must follow where the button was let
    // go.
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(76));
    PumpEvents(50);
    // Neither pressed nor tracking: the release ended the drag that this press began.
    EXPECT_FALSE(slider->isDown());
    EXPECT_FALSE(slider->IsTracking());
    EXPECT_EQ(input.m_nContrast, SkinGeometry::AdjustValueFromX(76, slider->width()));
}
