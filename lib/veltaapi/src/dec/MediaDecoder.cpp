/*
 * Demuxes one MPEG file and decodes its video and audio into queues of time-stamped pictures and
 * sound chunks. Open picks the demuxer from the stream type, opens decoders for the best MPEG
 * video and audio streams and discards all other streams. Next feeds packets through ReadPacket:
 * DrainVideo gives each picture a time, EmitPicture hides pictures before the seek target, and
 * DrainAudio resamples with the resampler built by EnableAudio and trims sound before that target.
 * Seek repositions with ever wider margins and reads ahead until the first picture's time is
 * known. Flush resets the queue and stamp state that all of these share. Open must succeed before
 * any other call does anything useful.
 */
#include "dec/MediaDecoder.h"

#include "VeltaApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

namespace velta::dec {
namespace {

// Margins tried before a seek target until an I picture before it is found.
constexpr double kSeekMargins[] = {0.0, 1.0, 3.0, 10.0, 60.0};
// Packets read after a seek in search of an I picture before giving up on
// that margin (a GOP of MPEG video is far shorter).
constexpr int kKeySearchPackets = 4000;

// Audio and video elementary types get their own demuxers; every other value, system and program
// streams included, goes to the "mpeg" demuxer.
const char* DemuxerFor(int nStreamType)
{
    switch (nStreamType) {
    case VELTA_STREAM_MPEG1_AUDIO:
    case VELTA_STREAM_MPEG2_AUDIO:
        return "mp3"; // FFmpeg's MPEG audio demuxer, all layers
    case VELTA_STREAM_MPEG1_VIDEO:
    case VELTA_STREAM_MPEG2_VIDEO:
        return "mpegvideo";
    default:
        return "mpeg";
    }
}

bool IsMpegVideo(AVCodecID id) { return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO; }
bool IsMpegAudio(AVCodecID id) { return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3; }

// Returns an opened context or null, and frees the context when parameter copy or open fails. The
// stream's time base is recorded so decoded time stamps use that base.
AVCodecContext* OpenDecoder(AVStream* pStream)
{
    const AVCodec* pCodec = avcodec_find_decoder(pStream->codecpar->codec_id);
    if (!pCodec)
        return nullptr;
    AVCodecContext* pContext = avcodec_alloc_context3(pCodec);
    if (!pContext)
        return nullptr;
    // One thread: the player paces itself and seeking decodes a GOP at once;
    // frame threads would only add delay and copies.
    pContext->thread_count = 1;
    if (avcodec_parameters_to_context(pContext, pStream->codecpar) < 0
        || avcodec_open2(pContext, pCodec, nullptr) < 0) {
        avcodec_free_context(&pContext);
        return nullptr;
    }
    pContext->pkt_timebase = pStream->time_base;
    return pContext;
}

} // namespace

void FrameDeleter::operator()(AVFrame* p) const { av_frame_free(&p); }

MediaDecoder::MediaDecoder() = default;

MediaDecoder::~MediaDecoder() { Close(); }

// The libav free calls accept null and null their argument, so Close is safe to call again and is
// also the first step of Open.
void MediaDecoder::Close()
{
    avcodec_free_context(&m_pVideo);
    avcodec_free_context(&m_pAudio);
    swr_free(&m_pResampler);
    av_packet_free(&m_pPacket);
    av_frame_free(&m_pFrame);
    avformat_close_input(&m_pFormat);
    m_nVideoStream = m_nAudioStream = -1;
    m_bAudioEnabled = false;
    m_pictures.clear();
    m_chunks.clear();
    m_unstamped.clear();
    m_bStampsKnown = false;
    m_firstPictureAfterSeek.reset();
}

int MediaDecoder::Open(const std::string& strPath, int nStreamType)
{
    Close();
    const AVInputFormat* pInput = av_find_input_format(DemuxerFor(nStreamType));
    // Always the file protocol: a name with a colon is not a URL here.
    const std::string strUrl = "file:" + strPath;
    if (avformat_open_input(&m_pFormat, strUrl.c_str(), pInput, nullptr) < 0)
        return VELTA_ERROR_SYSTEM_ERROR;
    if (avformat_find_stream_info(m_pFormat, nullptr) < 0) {
        Close();
        return VELTA_ERROR_INVALID_FORMAT;
    }
    // Every stream is discarded first; only the chosen video and audio streams are switched back
    // on below, so the demuxer drops the rest.
    for (unsigned i = 0; i < m_pFormat->nb_streams; ++i)
        m_pFormat->streams[i]->discard = AVDISCARD_ALL;

    const int nVideo = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (nVideo >= 0 && IsMpegVideo(m_pFormat->streams[nVideo]->codecpar->codec_id)) {
        AVStream* pStream = m_pFormat->streams[nVideo];
        m_pVideo = OpenDecoder(pStream);
        if (m_pVideo) {
            m_nVideoStream = nVideo;
            pStream->discard = AVDISCARD_DEFAULT;
            // avg_frame_rate is preferred and r_frame_rate is the fallback; if neither is valid,
            // the duration already held stays. Example: 30000/1001 gives 0.03337 s.
            AVRational rate = pStream->avg_frame_rate;
            if (rate.num <= 0 || rate.den <= 0)
                rate = pStream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                m_dFrameDuration = av_q2d(av_inv_q(rate));
        }
    }
    const int nAudio = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (nAudio >= 0 && IsMpegAudio(m_pFormat->streams[nAudio]->codecpar->codec_id)) {
        m_pAudio = OpenDecoder(m_pFormat->streams[nAudio]);
        if (m_pAudio) {
            // Read even when not decoded: its time stamps tell where the file ends.
            m_nAudioStream = nAudio;
            m_pFormat->streams[nAudio]->discard = AVDISCARD_DEFAULT;
        }
    }
    m_pPacket = av_packet_alloc();
    m_pFrame = av_frame_alloc();
    // One usable decoder of either kind is enough.
    if ((!m_pVideo && !m_pAudio) || !m_pPacket || !m_pFrame) {
        Close();
        return VELTA_ERROR_INVALID_FORMAT;
    }
    // m_nOrigin is the file's first time stamp in AV_TIME_BASE units; ToSeconds subtracts it so
    // media time starts at zero.
    m_nOrigin = m_pFormat->start_time != AV_NOPTS_VALUE ? m_pFormat->start_time : 0;
    m_bEof = m_bDrained = false;
    m_dDropBefore = -1;
    m_dNextAudioPts = 0;
    // One frame before zero, so that a picture timed as "previous + one frame" before any stamp
    // lands on 0.
    m_dLastVideoPts = -m_dFrameDuration;
    m_dMediaEnd = 0;
    return VELTA_SUCCESS;
}

int MediaDecoder::SourceSampleRate() const { return m_pAudio ? m_pAudio->sample_rate : 0; }

int MediaDecoder::SourceChannels() const { return m_pAudio ? m_pAudio->ch_layout.nb_channels : 0; }

bool MediaDecoder::EnableAudio(int nRate, int nChannels)
{
    DisableAudio();
    // Only mono or stereo output is accepted, and only when an audio decoder exists.
    if (!m_pAudio || nRate <= 0 || (nChannels != 1 && nChannels != 2))
        return false;
    AVChannelLayout out;
    av_channel_layout_default(&out, nChannels);
    AVChannelLayout in;
    // An input layout without a channel order is replaced by the default layout for its count,
    // with at least one channel.
    if (av_channel_layout_copy(&in, &m_pAudio->ch_layout) < 0 || in.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, std::max(1, m_pAudio->ch_layout.nb_channels));
    const int nResult = swr_alloc_set_opts2(&m_pResampler, &out, AV_SAMPLE_FMT_S16, nRate, &in, m_pAudio->sample_fmt,
                                            m_pAudio->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (nResult < 0 || swr_init(m_pResampler) < 0) {
        swr_free(&m_pResampler);
        return false;
    }
    m_nOutRate = nRate;
    m_nOutChannels = nChannels;
    m_bAudioEnabled = true;
    return true;
}

void MediaDecoder::DisableAudio()
{
    swr_free(&m_pResampler);
    m_bAudioEnabled = false;
    m_chunks.clear();
}

// Example: time base 1/90000, nTs 900000 and an origin of 1,000,000 (1 s) give 10 − 1 = 9 s.
double MediaDecoder::ToSeconds(int64_t nTs, int nStream) const
{
    const AVRational tb = m_pFormat->streams[nStream]->time_base;
    return nTs * av_q2d(tb) - static_cast<double>(m_nOrigin) / AV_TIME_BASE;
}

// Queued pictures are returned before queued sound, and each pass otherwise reads one packet. At
// the end of the file, both decoders are flushed once and m_bDrained is set. End is returned only
// after both queues are empty.
MediaDecoder::Output MediaDecoder::Next(VideoPicture& picture, AudioChunk& chunk)
{
    for (;;) {
        if (!m_pictures.empty()) {
            picture = std::move(m_pictures.front());
            m_pictures.pop_front();
            return Output::Video;
        }
        if (!m_chunks.empty()) {
            chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
            return Output::Audio;
        }
        if (m_bDrained || !m_pFormat)
            return Output::End;
        if (!ReadPacket()) {
            // End of the file: let the decoders give up what they hold.
            m_bEof = true;
            if (m_pVideo) {
                avcodec_send_packet(m_pVideo, nullptr);
                DrainVideo();
                // Pictures still waiting for a stamp would otherwise be lost at the end, so they
                // get times now.
                StampWaitingPictures();
            }
            if (m_pAudio && m_bAudioEnabled) {
                avcodec_send_packet(m_pAudio, nullptr);
                DrainAudio();
            }
            m_bDrained = true;
        }
    }
}

bool MediaDecoder::ReadPacket()
{
    if (av_read_frame(m_pFormat, m_pPacket) < 0)
        return false;
    const int nStream = m_pPacket->stream_index;
    // A packet without a PTS falls back to its DTS for the end-time estimate.
    const int64_t nPts = m_pPacket->pts != AV_NOPTS_VALUE ? m_pPacket->pts : m_pPacket->dts;
    if (nPts != AV_NOPTS_VALUE && (nStream == m_nVideoStream || nStream == m_nAudioStream)) {
        // The end time is tracked for the audio stream too, even when its packets are not decoded.
        const double dEnd = ToSeconds(nPts + m_pPacket->duration, nStream);
        m_dMediaEnd = std::max(m_dMediaEnd, dEnd);
    }
    if (nStream == m_nVideoStream) {
        // A damaged packet is the decoder's to conceal; only the end stops us.
        avcodec_send_packet(m_pVideo, m_pPacket);
        DrainVideo();
    } else if (nStream == m_nAudioStream && m_bAudioEnabled) {
        avcodec_send_packet(m_pAudio, m_pPacket);
        DrainAudio();
    }
    av_packet_unref(m_pPacket);
    return true;
}

void MediaDecoder::DrainVideo()
{
    // Each received picture is moved into its own frame so that m_pFrame can be reused; if that
    // allocation fails, the picture is dropped.
    while (avcodec_receive_frame(m_pVideo, m_pFrame) == 0) {
        FramePtr frame(av_frame_alloc());
        if (!frame) {
            av_frame_unref(m_pFrame);
            continue;
        }
        av_frame_move_ref(frame.get(), m_pFrame);
        // A picture carries the time stamp of its packet, and a packet only
        // has one when a system packet header started in it. Unstamped
        // pictures follow the last stamped one, or, right after a seek, wait
        // for the next stamped one and are counted back from it.
        if (frame->pts != AV_NOPTS_VALUE) {
            const double dPts = ToSeconds(frame->pts, m_nVideoStream);
            const size_t nWaiting = m_unstamped.size();
            // Example: three pictures waiting and a stamp of 10.0 with a duration of 0.04 give
            // 9.88, 9.92 and 9.96, then 10.0.
            for (size_t i = 0; i < nWaiting; ++i)
                EmitPicture(std::move(m_unstamped[i]), dPts - static_cast<double>(nWaiting - i) * m_dFrameDuration);
            m_unstamped.clear();
            EmitPicture(std::move(frame), dPts);
        } else if (m_bStampsKnown) {
            EmitPicture(std::move(frame), m_dLastVideoPts + m_dFrameDuration);
        } else {
            m_unstamped.push_back(std::move(frame));
        }
    }
}

void MediaDecoder::StampWaitingPictures()
{
    // The end came before any stamp: guess from the decoder's best effort.
    if (!m_unstamped.empty() && !m_bStampsKnown && !m_firstPictureAfterSeek)
        m_bFirstPictureGuessed = true;
    for (FramePtr& frame : m_unstamped) {
        const int64_t nTs = frame->best_effort_timestamp;
        // When a real stamp is known, the count continues from it; otherwise the decoder's
        // best-effort time is used, or "previous + one frame" when there is none.
        const double dPts = m_bStampsKnown || nTs == AV_NOPTS_VALUE ? m_dLastVideoPts + m_dFrameDuration
                                                                    : ToSeconds(nTs, m_nVideoStream);
        EmitPicture(std::move(frame), dPts);
    }
    m_unstamped.clear();
}

// Every picture updates the last time, the media end and the first time after a seek, dropped ones
// included, so Seek can judge where decoding restarted.
void MediaDecoder::EmitPicture(FramePtr frame, double dPts)
{
    m_bStampsKnown = true;
    m_dLastVideoPts = dPts;
    m_dMediaEnd = std::max(m_dMediaEnd, dPts + m_dFrameDuration);
    if (!m_firstPictureAfterSeek)
        m_firstPictureAfterSeek = dPts;
    // A picture is dropped when it ends at or before the target. Example: with a target of 5.0 and
    // a duration of 0.04, a picture at 4.96 ends at 5.0 and is dropped; one at 4.97 is kept.
    if (m_dDropBefore >= 0 && dPts + m_dFrameDuration <= m_dDropBefore + 1e-6)
        return;
    VideoPicture picture;
    picture.frame = std::move(frame);
    picture.dPts = dPts;
    m_pictures.push_back(std::move(picture));
}

void MediaDecoder::DrainAudio()
{
    while (avcodec_receive_frame(m_pAudio, m_pFrame) == 0) {
        // A frame without a stamp continues from where the previous chunk ended.
        double dPts = m_pFrame->pts != AV_NOPTS_VALUE ? ToSeconds(m_pFrame->pts, m_nAudioStream) : m_dNextAudioPts;
        // This is an upper bound that also covers samples the resampler still holds; the buffer is
        // shrunk to what was actually converted.
        const int nMax = swr_get_out_samples(m_pResampler, m_pFrame->nb_samples);
        AudioChunk chunk;
        if (nMax > 0) {
            chunk.samples.resize(static_cast<size_t>(nMax) * m_nOutChannels);
            uint8_t* pOut = reinterpret_cast<uint8_t*>(chunk.samples.data());
            const int nGot = swr_convert(m_pResampler, &pOut, nMax,
                                         const_cast<const uint8_t**>(m_pFrame->extended_data), m_pFrame->nb_samples);
            chunk.samples.resize(static_cast<size_t>(std::max(0, nGot)) * m_nOutChannels);
        }
        av_frame_unref(m_pFrame);
        const size_t nFrames = chunk.samples.size() / m_nOutChannels;
        // The next time is taken from the chunk's untrimmed start and length.
        m_dNextAudioPts = dPts + static_cast<double>(nFrames) / m_nOutRate;
        if (m_dDropBefore > dPts) {
            // Example: a target of 2.0, a chunk at 1.99 and 48000 Hz give ceil(0.01 × 48000) = 480
            // frames skipped and a new start of 2.0. The skip is capped at the chunk's length, and
            // an emptied chunk is not queued.
            const double dSkip = std::min<double>(nFrames, std::ceil((m_dDropBefore - dPts) * m_nOutRate));
            const size_t nSkip = static_cast<size_t>(dSkip);
            chunk.samples.erase(chunk.samples.begin(),
                                chunk.samples.begin() + static_cast<long>(nSkip * m_nOutChannels));
            dPts += static_cast<double>(nSkip) / m_nOutRate;
        }
        if (chunk.samples.empty())
            continue;
        chunk.dPts = dPts;
        m_chunks.push_back(std::move(chunk));
    }
}

// Decoder, resampler, queue and stamp state are reset; m_dDropBefore, m_dNextAudioPts and
// m_dLastVideoPts are left for Seek to set after this call.
void MediaDecoder::Flush()
{
    if (m_pVideo)
        avcodec_flush_buffers(m_pVideo);
    if (m_pAudio)
        avcodec_flush_buffers(m_pAudio);
    if (m_pResampler)
        swr_init(m_pResampler); // drops samples held back for filtering
    m_pictures.clear();
    m_chunks.clear();
    m_unstamped.clear();
    m_bStampsKnown = false;
    m_firstPictureAfterSeek.reset();
    m_bFirstPictureGuessed = false;
    m_bEof = m_bDrained = false;
}

// Each margin seeks to an earlier point: first by time backwards, then by seek_file, and finally
// by bytes to offset 0. False is returned only when all three fail. Example: a target of 30 tries
// 30, 29, 27, 20 and then 0.
bool MediaDecoder::Seek(double dSeconds)
{
    if (!m_pFormat)
        return false;
    dSeconds = std::max(0.0, dSeconds);
    for (const double dMargin : kSeekMargins) {
        const double dFrom = std::max(0.0, dSeconds - dMargin);
        const int64_t nTarget = m_nOrigin + static_cast<int64_t>(dFrom * AV_TIME_BASE);
        if (av_seek_frame(m_pFormat, -1, nTarget, AVSEEK_FLAG_BACKWARD) < 0
            && avformat_seek_file(m_pFormat, -1, INT64_MIN, nTarget, nTarget, 0) < 0
            && av_seek_frame(m_pFormat, -1, 0, AVSEEK_FLAG_BYTE) < 0)
            return false;
        Flush();
        m_dDropBefore = dSeconds;
        // Sound and pictures without a stamp are counted from the point actually sought to.
        m_dNextAudioPts = dFrom;
        m_dLastVideoPts = dFrom - m_dFrameDuration;
        if (!m_pVideo)
            return true;

        // Decoding restarts at an I picture; everything before it is skipped.
        // Whether that picture lies before the target shows once it is
        // decoded and stamped; if not (or the file ended before a stamp told
        // its time), a wider margin is tried.
        const bool bLastTry = dFrom <= 0.0 || dMargin == kSeekMargins[std::size(kSeekMargins) - 1];
        bool bKeyFound = false;
        // Reads ahead until a picture has been emitted or the packet limit is reached. Video
        // packets before the first key packet are skipped because decoding cannot start there.
        // Audio read meanwhile is decoded and trimmed, and it stays queued.
        for (int n = 0; n < kKeySearchPackets && !m_firstPictureAfterSeek; ++n) {
            if (av_read_frame(m_pFormat, m_pPacket) < 0) {
                // The end of the file came during the search: pictures already decoded are flushed
                // out and timed, and the end state is set so that Next returns what is queued and
                // then End.
                if (bKeyFound) {
                    avcodec_send_packet(m_pVideo, nullptr);
                    DrainVideo();
                    StampWaitingPictures();
                    avcodec_flush_buffers(m_pVideo);
                }
                m_bEof = m_bDrained = true;
                break;
            }
            const int nStream = m_pPacket->stream_index;
            if (nStream == m_nVideoStream) {
                bKeyFound = bKeyFound || (m_pPacket->flags & AV_PKT_FLAG_KEY);
                if (bKeyFound) {
                    avcodec_send_packet(m_pVideo, m_pPacket);
                    DrainVideo();
                }
            } else if (nStream == m_nAudioStream && m_bAudioEnabled) {
                avcodec_send_packet(m_pAudio, m_pPacket);
                DrainAudio();
            }
            av_packet_unref(m_pPacket);
        }
        // Confirmed only when a real stamp, not a guess, puts the restart at most 1 ms after the
        // target; otherwise the next margin flushes and tries again.
        const bool bConfirmed =
            m_firstPictureAfterSeek && !m_bFirstPictureGuessed && *m_firstPictureAfterSeek <= dSeconds + 1e-3;
        if (bConfirmed || bLastTry)
            return true;
    }
    return true;
}

} // namespace velta::dec
