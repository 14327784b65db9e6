// Moving the capture settings between the store and the encoder, and the
// names of the capture files.
#include "capture/CapturePanel.h"

#include "app/AppHelpers.h"
#include "app/FileName.h"
#include "device/Sessions.h"
#include "mainframe/MainFrame.h"

#include "VeltaApi.h"

#include <QDir>
#include <QFileInfo>

namespace {

CMainFrame* MainFrameOf(const QWidget* pPanel) { return qobject_cast<CMainFrame*>(pPanel->parentWidget()); }

int ZeroExtended(int16_t v) { return static_cast<uint16_t>(v); }

} // namespace

void CCapturePanel::GetDefaults(CaptureParameterSet* pSet) const
{
    const auto def = [this](CaptureSettingId id) { return m_settings[id].Default(); };
    CaptureParameterSet& s = *pSet;
    s.nCaptureMode = def(CS_CaptureMode);
    s.nVideoCD = def(CS_VideoCD);
    s.nAudioFormat = def(CS_AudioFormat);
    s.video.nEncodeType = def(CS_VideoEncodeType);
    s.video.nGopPattern = def(CS_VideoGopPattern);
    s.video.nCodingMode = def(CS_VideoCodingMode);
    s.video.nProfileAndLevel = def(CS_VideoProfileAndLevel);
    s.video.nConvertType = def(CS_VideoConvertType);
    s.video.nImageLeft = static_cast<int16_t>(def(CS_VideoImageLeft));
    s.video.nImageTop = static_cast<int16_t>(def(CS_VideoImageTop));
    s.video.nImageWidth = static_cast<int16_t>(def(CS_VideoImageWidth));
    s.video.nImageHeight = static_cast<int16_t>(def(CS_VideoImageHeight));
    s.video.nBitrate = def(CS_VideoBitrate);
    s.video.nVbrPeak = def(CS_VideoVbrPeak);
    s.video.nPictureInterval = static_cast<int16_t>(def(CS_VideoPictureInterval));
    s.video.nPicturePerGop = static_cast<int16_t>(def(CS_VideoPicturePerGop));
    s.video.nClosedGop = def(CS_VideoClosedGop);
    s.video.nGopComplete = def(CS_VideoGopComplete);
    s.video.nAspectRatio = static_cast<int16_t>(def(CS_VideoAspectRatio));
    s.audio.nLayer = def(CS_AudioLayer);
    s.audio.nProtection = def(CS_AudioProtection);
    s.audio.nBitrate = def(CS_AudioBitrate);
    s.audio.nChannelNum = def(CS_AudioChannel_Num);
    s.audio.nModeEx = def(CS_AudioModeEx);
    s.audio.nCopyright = def(CS_AudioCopyright);
    s.audio.nOriginal = def(CS_AudioOriginal);
    s.audio.nEmphasis = def(CS_AudioEmphasis);
    s.videoParam.nTvSystem = def(CS_TV_System);
    s.videoParam.nInputSource = def(CS_InputSource);
    s.videoParam.nVideoOut = def(CS_VideoOut);
    s.audioParam.nSamplingFrequency = def(CS_SamplingFrequency);
    s.nRecordTime = def(CS_Time);
    s.nTimeEnabled = def(CS_TimeEnabled);
    s.bIntegrated = def(CS_Integrated);
    s.bShowVideo = def(CS_Overlay);
    s.bBatchCapture = def(CS_BatchCapture);
    s.bShowDeckControl = 0;
}

void CCapturePanel::ConfigureEncoder()
{
    const int s = g_nEncoderSession;
    VideoParameter videoParam{};
    AudioParameter audioParam{};
    ENC_Get_Video_Parameter(s, &videoParam);
    ENC_Get_Audio_Parameter(s, &audioParam);

    m_nCaptureMode = Read(CS_CaptureMode);
    const int nSeconds = Read(CS_Time);
    const int nEnabled = Read(CS_TimeEnabled);
    m_nCaptureRatio = Read(CS_Ratio);
    videoParam.nVideoOut = Read(CS_VideoOut);
    videoParam.nTvSystem = Read(CS_TV_System);
    videoParam.nInputSource = Read(CS_InputSource);

    int nDetected = 0;
    if (ENC_Detect_Video_Input_Source(s, &nDetected) == 0)
        videoParam.nInputSource = nDetected;

    VideoEncodeParameterEx video{};
    video.nEncodeType = Read(CS_VideoEncodeType);
    video.nGopPattern = Read(CS_VideoGopPattern);
    video.nCodingMode = Read(CS_VideoCodingMode);
    video.nProfileAndLevel = Read(CS_VideoProfileAndLevel);
    video.nConvertType = Read(CS_VideoConvertType);
    video.nImageLeft = static_cast<int16_t>(Read(CS_VideoImageLeft));
    video.nImageTop = static_cast<int16_t>(Read(CS_VideoImageTop));
    video.nImageWidth = static_cast<int16_t>(Read(CS_VideoImageWidth));
    video.nImageHeight = static_cast<int16_t>(Read(CS_VideoImageHeight));
    // A conversion type outside 0..2 gives no size: the stored one is sent.
    int nWidth = static_cast<uint16_t>(video.nImageWidth);
    int nHeight = static_cast<uint16_t>(video.nImageHeight);
    GetFrameSize(&nWidth, &nHeight, videoParam.nTvSystem, video.nConvertType);
    video.nImageWidth = static_cast<int16_t>(nWidth);
    video.nImageHeight = static_cast<int16_t>(nHeight);
    video.nBitrate = Read(CS_VideoBitrate);
    video.nVbrPeak = Read(CS_VideoVbrPeak);
    video.nPictureInterval = static_cast<int16_t>(Read(CS_VideoPictureInterval));
    video.nPicturePerGop = static_cast<int16_t>(Read(CS_VideoPicturePerGop));
    video.nClosedGop = Read(CS_VideoClosedGop);
    video.nGopComplete = Read(CS_VideoGopComplete);
    video.nAspectRatio = static_cast<int16_t>(Read(CS_VideoAspectRatio));

    const int nVideoCD = Read(CS_VideoCD);
    audioParam.nSamplingFrequency = Read(CS_SamplingFrequency);
    AudioEncodeParameter audio{};
    audio.nLayer = Read(CS_AudioLayer);
    // CRC, copyright, original and emphasis last only until capture mode ends.
    audio.nProtection = Setting(CS_AudioProtection).Default();
    audio.nBitrate = Read(CS_AudioBitrate);
    audio.nChannelNum = Read(CS_AudioChannel_Num);
    audio.nModeEx = Read(CS_AudioModeEx);
    audio.nCopyright = Setting(CS_AudioCopyright).Default();
    audio.nOriginal = Setting(CS_AudioOriginal).Default();
    audio.nEmphasis = Setting(CS_AudioEmphasis).Default();
    const int nAudioFormat = Read(CS_AudioFormat);

    QString currentFile = QStringLiteral("capture.m2p");
    if (CMainFrame* pFrame = MainFrameOf(this))
        currentFile = pFrame->CurrentFile();
    MakeCaptureFileNames(currentFile, video.nCodingMode, nAudioFormat, &m_strAudioFile, &m_strVideoFile,
                         &m_strStreamFile);

    ENC_Set_Video_Parameter(s, &videoParam);
    ENC_Set_Audio_Parameter(s, &audioParam);

    if (ENC_Can_Record(s) == 0) {
        VideoEncodeParameterEx device{};
        ENC_Get_Video_Encode_Parameter_Ex(s, &device);
        video.nDeviceField = device.nDeviceField;
        SendMovieFiles();
        ENC_Set_VideoCD_Mode(s, nVideoCD);
        ENC_Set_Audio_Format(s, nAudioFormat);
        ENC_Set_Video_Encode_Parameter_Ex(s, &video);
        ENC_Set_Audio_Encode_Parameter(s, &audio);
        ENC_Set_Record_Time(s, nSeconds, nEnabled);
    }

    if (CMainFrame* pFrame = MainFrameOf(this)) {
        pFrame->SetStoredVideoSizes({Read(CS_OverlayWidth), Read(CS_OverlayHeight), Read(CS_IntegratedOverlayXo),
                                     Read(CS_IntegratedOverlayYo), Read(CS_IntegratedOverlayWidth),
                                     Read(CS_IntegratedOverlayHeight)});
    }
}

void CCapturePanel::ReadDevice(int* pnCaptureMode, int* pnVideoCD, int* pnAudioFormat, VideoEncodeParameterEx* pVideo,
                               AudioEncodeParameter* pAudio, VideoParameter* pVideoParam,
                               AudioParameter* pAudioParam) const
{
    const int s = g_nEncoderSession;
    if (pnCaptureMode)
        *pnCaptureMode = m_nCaptureMode;
    if (pnVideoCD)
        ENC_Get_VideoCD_Mode(s, pnVideoCD);
    if (pnAudioFormat)
        ENC_Get_Audio_Format(s, pnAudioFormat);
    if (pVideoParam)
        ENC_Get_Video_Parameter(s, pVideoParam);
    if (pAudioParam)
        ENC_Get_Audio_Parameter(s, pAudioParam);
    if (pVideo)
        ENC_Get_Video_Encode_Parameter_Ex(s, pVideo);
    if (pAudio)
        ENC_Get_Audio_Encode_Parameter(s, pAudio);
}

void CCapturePanel::SaveSettings()
{
    int nVideoCD = 0, nAudioFormat = 0;
    VideoEncodeParameterEx video{};
    AudioEncodeParameter audio{};
    VideoParameter videoParam{};
    AudioParameter audioParam{};
    ReadDevice(nullptr, &nVideoCD, &nAudioFormat, &video, &audio, &videoParam, &audioParam);
    int nSeconds = 0, nEnabled = 0;
    ENC_Get_Record_Time(g_nEncoderSession, &nSeconds, &nEnabled);

    CMainFrame* pFrame = MainFrameOf(this);
    if (pFrame)
        m_nCaptureRatio = pFrame->BaseSize();

    Write(CS_CaptureMode, m_nCaptureMode);
    Write(CS_Time, nSeconds);
    Write(CS_TimeEnabled, nEnabled);
    Write(CS_Ratio, m_nCaptureRatio);
    Write(CS_VideoOut, videoParam.nVideoOut);
    Write(CS_TV_System, videoParam.nTvSystem);
    Write(CS_InputSource, videoParam.nInputSource);
    Write(CS_VideoEncodeType, video.nEncodeType);
    Write(CS_VideoGopPattern, video.nGopPattern);
    Write(CS_VideoCodingMode, video.nCodingMode);
    Write(CS_VideoProfileAndLevel, video.nProfileAndLevel);
    Write(CS_VideoConvertType, video.nConvertType);
    Write(CS_VideoImageLeft, ZeroExtended(video.nImageLeft));
    Write(CS_VideoImageTop, ZeroExtended(video.nImageTop));
    Write(CS_VideoImageWidth, ZeroExtended(video.nImageWidth));
    Write(CS_VideoImageHeight, ZeroExtended(video.nImageHeight));
    Write(CS_VideoBitrate, video.nBitrate);
    Write(CS_VideoVbrPeak, video.nVbrPeak);
    Write(CS_VideoPictureInterval, ZeroExtended(video.nPictureInterval));
    Write(CS_VideoPicturePerGop, ZeroExtended(video.nPicturePerGop));
    Write(CS_VideoClosedGop, video.nClosedGop);
    Write(CS_VideoGopComplete, video.nGopComplete);
    Write(CS_VideoAspectRatio, ZeroExtended(video.nAspectRatio));
    Write(CS_VideoCD, nVideoCD);
    Write(CS_SamplingFrequency, audioParam.nSamplingFrequency);
    Write(CS_AudioLayer, audio.nLayer);
    Write(CS_AudioBitrate, audio.nBitrate);
    Write(CS_AudioChannel_Num, audio.nChannelNum);
    Write(CS_AudioModeEx, audio.nModeEx);
    Write(CS_AudioFormat, nAudioFormat);
    if (pFrame) {
        const CMainFrame::VideoSizes sizes = pFrame->StoredVideoSizes();
        Write(CS_OverlayWidth, sizes.nOverlayWidth);
        Write(CS_OverlayHeight, sizes.nOverlayHeight);
        Write(CS_IntegratedOverlayXo, sizes.nIntegratedX);
        Write(CS_IntegratedOverlayYo, sizes.nIntegratedY);
        Write(CS_IntegratedOverlayWidth, sizes.nIntegratedWidth);
        Write(CS_IntegratedOverlayHeight, sizes.nIntegratedHeight);
    }
}

void CCapturePanel::RebuildFileNames()
{
    const int s = g_nEncoderSession;
    int nAudioFormat = 0;
    VideoEncodeParameterEx video{};
    ENC_Get_Audio_Format(s, &nAudioFormat);
    ENC_Get_Video_Encode_Parameter_Ex(s, &video);
    QString currentFile = QStringLiteral("capture.m2p");
    if (CMainFrame* pFrame = MainFrameOf(this))
        currentFile = pFrame->CurrentFile();
    MakeCaptureFileNames(currentFile, video.nCodingMode, nAudioFormat, &m_strAudioFile, &m_strVideoFile,
                         &m_strStreamFile);
    SendMovieFiles();
}

void CCapturePanel::SendMovieFiles() const
{
    const int s = g_nEncoderSession;
    ENC_Set_Movie_File(s, VELTA_CAPTURE_AUDIO, FileNameToBytes(m_strAudioFile).constData());
    ENC_Set_Movie_File(s, VELTA_CAPTURE_VIDEO, FileNameToBytes(m_strVideoFile).constData());
    ENC_Set_Movie_File(s, VELTA_CAPTURE_SYSTEM, FileNameToBytes(m_strStreamFile).constData());
}

void CCapturePanel::CurrentCaptureFile(QString* pPath) const
{
    switch (m_nCaptureMode) {
    case VELTA_CAPTURE_AUDIO:
        *pPath = m_strAudioFile;
        break;
    case VELTA_CAPTURE_VIDEO:
    case VELTA_CAPTURE_AUDIO_VIDEO:
        *pPath = m_strVideoFile;
        break;
    case VELTA_CAPTURE_SYSTEM:
        *pPath = m_strStreamFile;
        break;
    default:
        break;
    }
}

void CCapturePanel::MakeCaptureFileNames(const QString& basePath, int nCodingMode, int nAudioFormat, QString* pAudio,
                                         QString* pVideo, QString* pStream)
{
    // A relative current file ("capture.m2p") lives in the videos folder.
    const QString absolute = QFileInfo(basePath).isAbsolute() ? basePath : QDir(VideosFolder()).filePath(basePath);
    // By text alone: QFileInfo would re-encode a name that is not UTF-8.
    const qsizetype slash = absolute.lastIndexOf(u'/');
    QString stem = absolute.mid(slash + 1);
    const qsizetype dot = stem.lastIndexOf(u'.');
    if (dot >= 0)
        stem.truncate(dot);
    const QString base = absolute.left(slash + 1) + stem + u'.';
    const bool mpeg1 = nCodingMode == 1;
    const bool pcm = nAudioFormat == 1 || nAudioFormat == 2;
    *pAudio = base + (pcm ? QStringLiteral("wav") : mpeg1 ? QStringLiteral("mpa") : QStringLiteral("m2a"));
    *pVideo = base + (mpeg1 ? QStringLiteral("mpv") : QStringLiteral("m2v"));
    *pStream = base + (mpeg1 ? QStringLiteral("mpg") : QStringLiteral("m2p"));
}
