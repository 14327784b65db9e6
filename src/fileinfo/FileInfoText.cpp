#include "fileinfo/FileInfoText.h"

#include "res/ResourceIds.h"
#include "res/StringTable.h"

namespace {

bool IsMpeg2Video(int32_t nStreamType)
{
    return nStreamType == VELTA_STREAM_MPEG2_VIDEO || nStreamType == VELTA_STREAM_MPEG2_PROGRAM;
}

QString ProfileAndLevelText(int32_t nProfileAndLevel)
{
    switch (nProfileAndLevel) {
    case 72:
        return QStringLiteral("MP@ML");
    case 74:
        return QStringLiteral("MP@LL");
    case 88:
        return QStringLiteral("SP@ML");
    default:
        return QString();
    }
}

QString FieldSequenceText(int nFieldSequence)
{
    switch (nFieldSequence) {
    case 1:
        return QStringLiteral("Top field first");
    case 2:
        return QStringLiteral("Bottom field first");
    case 3:
        return QStringLiteral("Frame");
    default:
        return QStringLiteral("NA");
    }
}

QString EmphasisText(int32_t nEmphasis)
{
    switch (nEmphasis) {
    case 1:
        return LoadStringId(IDS_INFO_EMPHASIS_50_15);
    case 3:
        return LoadStringId(IDS_INFO_EMPHASIS_CCITT_J17);
    default:
        return LoadStringId(IDS_INFO_NONE);
    }
}

QString ChannelText(int32_t nAudioMode)
{
    switch (nAudioMode) {
    case 0:
        return LoadStringId(IDS_INFO_STEREO);
    case 1:
        return LoadStringId(IDS_INFO_JOINT);
    case 2:
        return LoadStringId(IDS_INFO_DUAL);
    case 3:
        return LoadStringId(IDS_INFO_MONO);
    default:
        return QString();
    }
}

QString FlagsText(const FileInfoRecord& info, bool bPcm)
{
    const bool bProtection = !bPcm && info.nProtection != 0;
    const bool bCopyright = !bPcm && info.nCopyright != 0;
    const bool bOriginal = !bPcm && info.nOriginal != 0;
    if (!bProtection && !bCopyright && !bOriginal)
        return LoadStringId(IDS_INFO_NONE);
    // Unset flags leave their place empty; the separators stay.
    return FormatString(QStringLiteral("%s  %s  %s"), bProtection ? LoadStringId(IDS_INFO_PROTECTION) : QString(),
                        bCopyright ? LoadStringId(IDS_INFO_COPYRIGHT) : QString(),
                        bOriginal ? LoadStringId(IDS_INFO_ORIGINAL) : QString());
}

} // namespace

QString FileTypeText(bool bPcm, int32_t nStreamType)
{
    if (bPcm)
        return QStringLiteral("PCM audio");
    switch (nStreamType) {
    case VELTA_STREAM_MPEG1_AUDIO:
    case VELTA_STREAM_MPEG2_AUDIO:
        return QStringLiteral("MPEG audio");
    case VELTA_STREAM_MPEG1_VIDEO:
        return QStringLiteral("MPEG1 video");
    case VELTA_STREAM_MPEG1_SYSTEM:
        return QStringLiteral("MPEG1 system stream");
    case VELTA_STREAM_MPEG2_VIDEO:
        return QStringLiteral("MPEG2 video");
    case VELTA_STREAM_MPEG2_PROGRAM:
        return QStringLiteral("MPEG2 program stream");
    default:
        return QString();
    }
}

QString PlaybackTimeText(uint32_t nMilliseconds)
{
    const uint64_t s = (static_cast<uint64_t>(nMilliseconds) + 500) / 1000;
    return FormatString(QStringLiteral("%d:%02d:%02d"), static_cast<int>(s / 3600), static_cast<int>(s % 3600 / 60),
                        static_cast<int>(s % 60));
}

bool HasVideoPage(bool bPcm, int32_t nStreamType)
{
    return !bPcm && nStreamType != VELTA_STREAM_MPEG1_AUDIO && nStreamType != VELTA_STREAM_MPEG2_AUDIO;
}

bool HasAudioPage(int32_t nStreamType)
{
    return nStreamType != VELTA_STREAM_MPEG1_VIDEO && nStreamType != VELTA_STREAM_MPEG2_VIDEO;
}

std::vector<InfoRow> VideoInfoRows(const FileInfoRecord& info)
{
    std::vector<InfoRow> rows{
        {LoadStringId(IDS_INFO_STANDARD), info.nTvStandard == 3 ? QStringLiteral("PAL") : QStringLiteral("NTSC")},
        {LoadStringId(IDS_INFO_IMAGE_SIZE),
         FormatString(QStringLiteral("%d x %d"), static_cast<int>(info.nPictureWidth),
                      static_cast<int>(info.nPictureHeight))},
        // 64-bit: the record's unit of 400 bit/s leaves int range early.
        {LoadStringId(IDS_INFO_BIT_RATE),
         FormatString(QStringLiteral("%lld bps"), static_cast<long long>(info.nVideoBitRate) * 400)},
        {LoadStringId(IDS_INFO_ASPECT_RATIO), info.nAspectRatio == 48 ? QStringLiteral("16:9") : QStringLiteral("4:3")},
    };
    if (IsMpeg2Video(info.nStreamType)) {
        rows.push_back({LoadStringId(IDS_INFO_PROFILE_AND_LEVEL), ProfileAndLevelText(info.nProfileAndLevel)});
        rows.push_back({LoadStringId(IDS_INFO_FIELD_SEQUENCE), FieldSequenceText(info.nFieldSequence)});
    }
    return rows;
}

std::vector<InfoRow> AudioInfoRows(const FileInfoRecord& info, bool bPcm)
{
    return {
        {LoadStringId(IDS_INFO_SAMPLING_RATE), FormatString(QStringLiteral("%d Hz"), info.nAudioSamplingFrequency)},
        {LoadStringId(IDS_INFO_LAYER),
         bPcm ? QStringLiteral("PCM") : FormatString(QStringLiteral("Layer%d"), info.nAudioLayer)},
        {LoadStringId(IDS_INFO_EMPHASIS), EmphasisText(info.nEmphasis)},
        {LoadStringId(IDS_INFO_CHANNEL), ChannelText(info.nAudioMode)},
        {LoadStringId(IDS_INFO_BIT_RATE),
         bPcm ? LoadStringId(IDS_INFO_NONE) : FormatString(QStringLiteral("%d Kbps"), info.nAudioBitRate / 1000)},
        {LoadStringId(IDS_INFO_ETC), FlagsText(info, bPcm)},
    };
}
