#include "capture/CaptureSettings.h"

#include "deck/DeckControl.h"

namespace {

constexpr CaptureStored Y = CaptureStored::Yes;
constexpr CaptureStored D = CaptureStored::DefaultOnly;

const CaptureSettingSpec kTable[CS_Count] = {
    {"Time", 180, Y},
    {"TimeEnabled", 0, Y},
    {"VideoOut", 0, Y},
    {"CaptureMode", 16, Y},
    {"TV_System", 0, Y},
    {"InputSource", 1, Y},
    {"Integrated", 1, D},
    {"Overlay", 1, D},
    {"Ratio", 0, Y},
    {"BatchCapture", 0, D},
    {"VideoEncodeType", 0, Y},
    {"VideoGopPattern", 1, Y},
    {"VideoCodingMode", 2, Y},
    {"VideoProfileAndLevel", 72, Y},
    {"VideoConvertType", 0, Y},
    {"VideoImageLeft", 0, Y},
    {"VideoImageTop", 0, Y},
    {"VideoImageWidth", 720, Y},
    {"VideoImageHeight", 480, Y},
    {"VideoBitrate", 6000000, Y},
    {"VideoVbrPeak", 8000000, Y},
    {"VideoPictureInterval", 3, Y},
    {"VideoPicturePerGop", 15, Y},
    {"VideoClosedGop", 0, Y},
    {"VideoGopComplete", 0, Y},
    {"VideoAspectRatio", 2, Y},
    {"VideoCD", 0, Y},
    {"SamplingFrequency", 48000, Y},
    {"AudioLayer", 2, Y},
    {"AudioProtection", 0, D},
    {"AudioBitrate", 224000, Y},
    {"AudioChannel_Num", 0, Y},
    {"AudioModeEx", 0, Y},
    {"AudioCopyright", 0, D},
    {"AudioOriginal", 0, D},
    {"AudioEmphasis", 0, D},
    {"AudioFormat", 0, Y},
    {"OverlayWidth", 732, Y},
    {"OverlayHeight", 511, Y},
    {"IntegratedOverlayXo", 12, Y},
    {"IntegratedOverlayYo", 12, Y},
    {"IntegratedOverlayWidth", 720, Y},
    {"IntegratedOverlayHeight", 480, Y},
    {"CurComPort", 1, CaptureStored::Deck},
    {"CplType", 1, CaptureStored::Deck},
};

} // namespace

const CaptureSettingSpec& CaptureSetting(CaptureSettingId id) { return kTable[id]; }

DeckBindingValues& DeckBinding()
{
    static DeckBindingValues values;
    return values;
}

DeckBindingValues::ComPort& DeckBindingValues::ComPort::operator=(int nComPort)
{
    g_DeckControl.SetComPort(nComPort);
    return *this;
}

DeckBindingValues::ComPort::operator int() const { return g_DeckControl.GetComPort(); }

DeckBindingValues::DeckType& DeckBindingValues::DeckType::operator=(int nDeckType)
{
    g_DeckControl.SetDeckType(nDeckType);
    return *this;
}

DeckBindingValues::DeckType::operator int() const { return g_DeckControl.GetDeckType(); }
