// The 45 capture settings: the encoder's parameters, the capture duration and
// the placement of the video picture, all dwords in the capture section.
// Between the start and the end of capture mode the encoder holds the live
// values; the store is read when capture mode starts and written when it ends.
#pragma once

#include "device/Settings.h"

#include "VeltaApi.h"

#include <atomic>
#include <vector>

// Index of each setting, in the table's (construction) order.
enum CaptureSettingId : int {
    CS_Time,
    CS_TimeEnabled,
    CS_VideoOut,
    CS_CaptureMode,
    CS_TV_System,
    CS_InputSource,
    CS_Integrated,
    CS_Overlay,
    CS_Ratio,
    CS_BatchCapture,
    CS_VideoEncodeType,
    CS_VideoGopPattern,
    CS_VideoCodingMode,
    CS_VideoProfileAndLevel,
    CS_VideoConvertType,
    CS_VideoImageLeft,
    CS_VideoImageTop,
    CS_VideoImageWidth,
    CS_VideoImageHeight,
    CS_VideoBitrate,
    CS_VideoVbrPeak,
    CS_VideoPictureInterval,
    CS_VideoPicturePerGop,
    CS_VideoClosedGop,
    CS_VideoGopComplete,
    CS_VideoAspectRatio,
    CS_VideoCD,
    CS_SamplingFrequency,
    CS_AudioLayer,
    CS_AudioProtection,
    CS_AudioBitrate,
    CS_AudioChannel_Num,
    CS_AudioModeEx,
    CS_AudioCopyright,
    CS_AudioOriginal,
    CS_AudioEmphasis,
    CS_AudioFormat,
    CS_OverlayWidth,
    CS_OverlayHeight,
    CS_IntegratedOverlayXo,
    CS_IntegratedOverlayYo,
    CS_IntegratedOverlayWidth,
    CS_IntegratedOverlayHeight,
    CS_PanelCount, // the 43 held by the panel
    CS_CurComPort = CS_PanelCount,
    CS_CplType,
    CS_Count
};

enum class CaptureStored { Yes, DefaultOnly, Deck };

struct CaptureSettingSpec {
    const char* pszName;
    int nDefault;
    CaptureStored stored;
};

// The table: name, default, whether it is stored.
const CaptureSettingSpec& CaptureSetting(CaptureSettingId id);

// The complete set of capture parameters as one value.
struct CaptureParameterSet {
    int nCaptureMode = 16;
    int nVideoCD = 0;
    int nAudioFormat = 0;
    VideoEncodeParameterEx video{};
    AudioEncodeParameter audio{};
    VideoParameter videoParam{};
    AudioParameter audioParam{};
    int nRecordTime = 0;
    int nTimeEnabled = 0;
    int bIntegrated = 0;
    int bShowVideo = 0;
    int bBatchCapture = 0;
    int bShowDeckControl = 0;
};

// The deck binding's two values, read when the capture panel is made and
// written when it goes. They live in the deck binding itself (g_DeckControl):
// what is read here reaches it, and what the Setup communication dialog
// chose is what is written back.
struct DeckBindingValues {
    struct ComPort {
        ComPort& operator=(int nComPort);
        operator int() const;
    } nComPort;
    struct DeckType {
        DeckType& operator=(int nDeckType);
        operator int() const;
    } nDeckType;
};
DeckBindingValues& DeckBinding();
