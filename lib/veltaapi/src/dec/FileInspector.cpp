#include "dec/FileInspector.h"

#include "dec/AudioHeader.h"
#include "dec/BitReader.h"
#include "dec/ByteSource.h"
#include "dec/PackWalker.h"
#include "dec/VideoHeaders.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace velta::dec {
namespace {

// Reads start small (one disk request each on a cold cache) and grow only
// when what they hold does not yet tell what is needed.
constexpr size_t kHeadFirst = 64u << 10;
constexpr size_t kHeadMax = 2u << 20;
constexpr size_t kTail = 64u << 10;
constexpr size_t kTailMax = 1u << 20; // a GOP of 15 pictures at 15 Mbit/s
constexpr size_t kVideoPayloadCap = 1u << 20;
constexpr size_t kAudioPayloadCap = 64u << 10;
// A stream with at least this much payload but no header we understand is
// not MPEG video or audio; less may just be a file cut short.
constexpr uint64_t kUnknownStreamBytes = 4096;
constexpr int64_t kPtsWrap = int64_t{1} << 33;
constexpr int64_t kMaxDurationMs = int64_t{24} * 3600 * 1000 * 20;

bool EndsWithNoCase(std::string_view s, std::string_view suffix)
{
    if (s.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), s.end() - static_cast<long>(suffix.size()), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// Offset of the first start code when the data opens with one (zero stuffing
// allowed), else npos.
size_t LeadingStartCode(std::span<const uint8_t> head)
{
    size_t i = 0;
    while (i < head.size() && head[i] == 0)
        ++i;
    if (i >= 2 && i < head.size() && head[i] == 1)
        return i - 2;
    return std::string_view::npos;
}

int32_t RoundDiv(int64_t a, int64_t b) { return b > 0 ? static_cast<int32_t>((a + b / 2) / b) : 0; }

void FillVideo(const VideoHeaderInfo& v, FileInfoRecord& info)
{
    const int64_t nRateX1000 = int64_t{v.nFrameRateNum} * 1000 / std::max(1, v.nFrameRateDen);
    info.nFrameRateX1000 = static_cast<int32_t>(nRateX1000);
    // 25 and 50 Hz pictures are the 625-line system; every other rate is 525-line.
    info.nTvStandard = (nRateX1000 == 25000 || nRateX1000 == 50000) ? 3 : 1;
    info.nProfileAndLevel = v.bMpeg2 ? v.nProfileAndLevel : 0;
    info.nPictureWidth = static_cast<uint16_t>(v.nWidth);
    info.nPictureHeight = static_cast<uint16_t>(v.nHeight);
    info.nVideoBitRate = static_cast<int32_t>(v.nBitRate400);
    info.nAspectRatio = static_cast<uint16_t>(RecordAspectRatio(v));
    info.nFieldSequence = static_cast<uint16_t>(v.nFieldSequence);
}

void FillAudio(const AudioFrameHeader& a, FileInfoRecord& info)
{
    info.nAudioSamplingFrequency = a.nSamplingFrequency;
    info.nAudioChannels = a.nMode == 3 ? 1 : 2;
    info.nAudioLayer = a.nLayer;
    info.nProtection = a.bCrc ? 1 : 0;
    info.nAudioBitRate = a.nBitRate;
    info.nAudioMode = a.nMode;
    info.nCopyright = a.bCopyright ? 1 : 0;
    info.nOriginal = a.bOriginal ? 1 : 0;
    info.nEmphasis = a.nEmphasis;
}

// A writer that set no maximum rate leaves the all-ones marker instead of a
// bit rate; the average over the file is what a user wants to see then.
void EstimateVariableBitRate(const VideoHeaderInfo& v, uint64_t nVideoBytes, FileInfoRecord& info)
{
    if (v.nBitRate400 != kVariableBitRateMarker)
        return;
    info.nVideoBitRate =
        info.nDurationMs > 0 ? RoundDiv(static_cast<int64_t>(nVideoBytes) * 8 * 1000 / 400, info.nDurationMs) : 0;
}

// First offset in payload where MPEG audio frames follow each other.
std::optional<AudioFrameHeader> FindAudioFrames(std::span<const uint8_t> payload)
{
    const size_t nSearch = std::min<size_t>(payload.size(), 8192);
    for (size_t i = 0; i < nSearch; ++i) {
        if (payload[i] == 0xFF && IsAudioFrameRun(payload, i, 3))
            return ParseAudioFrameHeader(payload.subspan(i));
    }
    return std::nullopt;
}

class Inspector {
public:
    Inspector(ByteSource& source, std::string_view strName, FileInfoRecord& info)
        : m_source(source), m_strName(strName), m_info(info), m_nSize(source.Size())
    {}

    int Run()
    {
        // A file not much larger than a head and a tail is read whole: its
        // length is then counted rather than estimated.
        const uint64_t nFirst = m_nSize <= kHeadFirst + kTail ? m_nSize : kHeadFirst;
        m_head = m_source.Read(0, static_cast<size_t>(nFirst));
        if (m_head.empty())
            return VELTA_ERROR_INVALID_FORMAT;
        const size_t nStart = LeadingStartCode(m_head);
        if (nStart != std::string_view::npos && nStart + 3 < m_head.size()) {
            const uint8_t nCode = m_head[nStart + 3];
            if (nCode == 0xBA)
                return InspectPacks(nStart);
            if (nCode == 0xB3)
                return InspectVideo();
            return VELTA_ERROR_INVALID_FORMAT;
        }
        return InspectAudio();
    }

private:
    bool WholeFileInHead() const { return m_head.size() >= m_nSize; }

    std::vector<uint8_t> ReadTail(size_t nLength)
    {
        return m_source.Read(m_nSize > nLength ? m_nSize - nLength : 0, nLength);
    }

    bool GrowHead()
    {
        if (WholeFileInHead() || m_head.size() >= kHeadMax)
            return false;
        const size_t nMore = std::min(m_head.size(), kHeadMax - m_head.size());
        const std::vector<uint8_t> more = m_source.Read(m_head.size(), nMore);
        if (more.empty())
            return false;
        m_head.insert(m_head.end(), more.begin(), more.end());
        return true;
    }

    int InspectPacks(size_t nStart)
    {
        const PackKind kind = PackHeaderKind(std::span(m_head).subspan(nStart));
        if (kind == PackKind::None)
            return VELTA_ERROR_INVALID_FORMAT;

        PackScan scan;
        std::optional<VideoHeaderInfo> video;
        std::optional<AudioFrameHeader> audio;
        for (;;) {
            scan = WalkPacks(m_head, kVideoPayloadCap);
            // Audio payload is copied up to the video cap as well; only its
            // first frames are looked at.
            video = ParseVideoHeaders(scan.video.payload);
            audio = FindAudioFrames(
                std::span(scan.audio.payload).first(std::min(scan.audio.payload.size(), kAudioPayloadCap)));
            const bool bVideoDone = video && video->nFieldSequence != 0;
            if (bVideoDone && audio)
                break;
            if (!GrowHead())
                break;
        }
        if (scan.kind != kind)
            return VELTA_ERROR_INVALID_FORMAT;
        if (!video && scan.video.nPayloadBytes >= kUnknownStreamBytes)
            return VELTA_ERROR_INVALID_FORMAT; // e.g. H.264 in a program stream
        if (!audio && scan.audio.nPayloadBytes >= kUnknownStreamBytes)
            return VELTA_ERROR_INVALID_FORMAT;
        if (!video && !audio)
            return VELTA_ERROR_INVALID_FORMAT;

        m_info.nStreamType = kind == PackKind::Mpeg1System ? VELTA_STREAM_MPEG1_SYSTEM : VELTA_STREAM_MPEG2_PROGRAM;
        m_info.nMuxRate = static_cast<int32_t>(scan.nMuxRate);
        if (video)
            FillVideo(*video, m_info);
        if (audio)
            FillAudio(*audio, m_info);
        m_info.nDurationMs = PackDuration(scan, video, audio);
        if (video && scan.nBytesWalked > 0) {
            const double dShare = static_cast<double>(scan.video.nPayloadBytes) / scan.nBytesWalked;
            EstimateVariableBitRate(*video, static_cast<uint64_t>(dShare * m_nSize), m_info);
        }
        return VELTA_SUCCESS;
    }

    int32_t PackDuration(const PackScan& head, const std::optional<VideoHeaderInfo>& video,
                         const std::optional<AudioFrameHeader>& audio)
    {
        const int nVideoId = video ? head.video.nStreamId : 0x100; // 0x100: follow nothing
        const int nAudioId = audio ? head.audio.nStreamId : 0x100;
        PackScan tail;
        if (WholeFileInHead()) {
            tail = head;
        } else {
            // The last packs may all be padding or of another stream.
            for (size_t nLength = kTail;; nLength *= 4) {
                tail = WalkPacks(ReadTail(nLength), 0, nVideoId, nAudioId);
                if (tail.video.maxPts || tail.audio.maxPts || nLength >= kTailMax || nLength >= m_nSize)
                    break;
            }
        }
        std::optional<int64_t> first, end;
        auto account = [&](const PackStream& h, const PackStream& t, int64_t nFrameTicks) {
            if (h.firstPts)
                first = first ? std::min(*first, *h.firstPts) : *h.firstPts;
            if (t.maxPts)
                end = std::max(end.value_or(0), *t.maxPts + nFrameTicks);
        };
        if (video)
            account(head.video, tail.video, int64_t{90000} * video->nFrameRateDen / std::max(1, video->nFrameRateNum));
        if (audio)
            account(head.audio, tail.audio, int64_t{90000} * audio->nSamplesPerFrame / audio->nSamplingFrequency);
        if (first && end) {
            int64_t nTicks = *end - *first;
            if (nTicks < 0)
                nTicks += kPtsWrap;
            const int64_t nMs = nTicks / 90;
            if (nMs > 0 && nMs < kMaxDurationMs)
                return static_cast<int32_t>(nMs);
        }
        // No usable time stamps: the mux rate is the file's rate.
        if (head.nMuxRate > 0)
            return static_cast<int32_t>(std::min<uint64_t>(m_nSize * 8000 / head.nMuxRate, kMaxDurationMs));
        return 0;
    }

    int InspectVideo()
    {
        // The whole head is searched so that quantiser matrices or a long
        // first picture do not hide the picture coding extension.
        std::optional<VideoHeaderInfo> video = ParseVideoHeaders(m_head);
        if (video && video->nFieldSequence == 0 && GrowHead())
            video = ParseVideoHeaders(m_head);
        if (!video)
            return VELTA_ERROR_INVALID_FORMAT;
        m_info.nStreamType = video->bMpeg2 ? VELTA_STREAM_MPEG2_VIDEO : VELTA_STREAM_MPEG1_VIDEO;
        FillVideo(*video, m_info);

        const int nNominalFps = (video->nFrameRateNum + video->nFrameRateDen - 1) / video->nFrameRateDen;
        const PictureCount head = CountPictures(m_head, nNominalFps);
        int64_t nFrames = 0;
        if (WholeFileInHead()) {
            nFrames = head.nPictures;
        } else {
            // The last GOP header may lie further back than a short tail.
            PictureCount tail;
            for (size_t nLength = kTail;; nLength *= 4) {
                tail = CountPictures(ReadTail(nLength), nNominalFps);
                if (tail.lastGopFrames || nLength >= kTailMax || nLength >= m_nSize)
                    break;
            }
            if (head.firstGopFrames && tail.lastGopFrames)
                nFrames = *tail.lastGopFrames - *head.firstGopFrames + tail.nPicturesAfterLastGop;
        }
        int64_t nMs = nFrames * 1000 * video->nFrameRateDen / std::max(1, video->nFrameRateNum);
        if ((nMs <= 0 || nMs > kMaxDurationMs) && video->nBitRate400 != kVariableBitRateMarker
            && video->nBitRate400 > 0)
            nMs = static_cast<int64_t>(m_nSize * 8000 / (uint64_t{video->nBitRate400} * 400));
        m_info.nDurationMs = static_cast<int32_t>(std::clamp<int64_t>(nMs, 0, kMaxDurationMs));
        EstimateVariableBitRate(*video, m_nSize, m_info);
        return VELTA_SUCCESS;
    }

    int InspectAudio()
    {
        uint64_t nOffset = 0;
        // Tools that write MPEG audio files may put an ID3v2 tag in front.
        if (m_head.size() >= 10 && m_head[0] == 'I' && m_head[1] == 'D' && m_head[2] == '3') {
            BitReader br(std::span<const uint8_t>(m_head).subspan(6, 4));
            uint32_t nTag = 0;
            for (int i = 0; i < 4; ++i) {
                if (br.Bits(1) != 0)
                    return VELTA_ERROR_INVALID_FORMAT;
                nTag = (nTag << 7) | br.Bits(7);
            }
            nOffset = 10 + uint64_t{nTag} + ((m_head[5] & 0x10) ? 10 : 0);
        }
        std::vector<uint8_t> frames;
        if (nOffset == 0)
            frames = m_head;
        else
            frames = m_source.Read(nOffset, 64u << 10);
        if (!IsAudioFrameRun(frames, 0, 3))
            return VELTA_ERROR_INVALID_FORMAT;
        const std::optional<AudioFrameHeader> audio = ParseAudioFrameHeader(frames);
        if (!audio)
            return VELTA_ERROR_INVALID_FORMAT;

        const bool bMpeg2 = audio->bLowSamplingFrequency || EndsWithNoCase(m_strName, ".m2a");
        m_info.nStreamType = bMpeg2 ? VELTA_STREAM_MPEG2_AUDIO : VELTA_STREAM_MPEG1_AUDIO;
        FillAudio(*audio, m_info);
        const uint64_t nBytes = m_nSize - std::min(m_nSize, nOffset);
        m_info.nDurationMs = static_cast<int32_t>(
            std::min<uint64_t>(nBytes * 8000 / static_cast<uint64_t>(audio->nBitRate), kMaxDurationMs));
        return VELTA_SUCCESS;
    }

    ByteSource& m_source;
    std::string_view m_strName;
    FileInfoRecord& m_info;
    const uint64_t m_nSize;
    std::vector<uint8_t> m_head;
};

} // namespace

int InspectSource(ByteSource& source, std::string_view strName, FileInfoRecord& info)
{
    info = FileInfoRecord{};
    const int nResult = Inspector(source, strName, info).Run();
    if (nResult != VELTA_SUCCESS)
        info = FileInfoRecord{};
    return nResult;
}

int InspectFile(const std::string& strPath, FileInfoRecord& info)
{
    info = FileInfoRecord{};
    FileByteSource source;
    if (!source.Open(strPath))
        return VELTA_ERROR_SYSTEM_ERROR;
    return InspectSource(source, strPath, info);
}

} // namespace velta::dec
