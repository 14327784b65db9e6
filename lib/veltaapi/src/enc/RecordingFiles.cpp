/*
 * Routes the encoded packets of one recording into its files. Each Muxed pairs a libavformat muxer
 * with an OutputFile whose I/O it writes through: one for a system stream, or one each for
 * elementary video and MPEG audio. PCM instead goes raw behind a 44-byte WAV header built here.
 * Open picks the files from the plan, WriteVideo/WriteAudio rescale timestamps and pass packets
 * on, Flush(true) sets checkpoints, Commit names the files, and End writes trailers or cuts back
 * after a failure. Every write checks Failed(), which scans all files, so one file's failure stops
 * writes to the others.
 */
#include "enc/RecordingFiles.h"

#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace velta {

namespace {

// End codes appended when a file is cut back after a full disk.
constexpr uint8_t kProgramEnd[] = {0x00, 0x00, 0x01, 0xB9};
constexpr uint8_t kSequenceEnd[] = {0x00, 0x00, 0x01, 0xB7};

// 12-byte RIFF chunk header, 24-byte "fmt " chunk and 8-byte "data" chunk header: 12 + 24 + 8 =
// 44.
constexpr int kWavHeaderSize = 44;

// Least significant byte first, as RIFF needs: 0x12345678 is stored as 78 56 34 12.
void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void PutLe16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

// ctx->pb is the file's I/O. A stream index stays -1 when that stream is absent. endCode is the 4
// bytes appended when cutting back to a checkpoint, and headerWritten decides whether End writes a
// trailer.
struct RecordingFiles::Muxed {
    std::unique_ptr<OutputFile> file;
    AVFormatContext* ctx = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    const uint8_t* endCode = nullptr;
    bool headerWritten = false;

    // Only the format context is freed here; pb belongs to the OutputFile and goes with it.
    ~Muxed()
    {
        if (ctx)
            avformat_free_context(ctx);
    }
};

// dataBytes counts the PCM bytes handed to the file, not what reached disk. The header always
// describes 16-bit samples of the given channels and rate.
struct RecordingFiles::Wav {
    std::unique_ptr<OutputFile> file;
    int channels = 2;
    int sampleRate = 48000;
    int64_t dataBytes = 0;

    void Header(uint8_t (&h)[kWavHeaderSize]) const
    {
        // Caps data so that the RIFF size 36 + data still fits 32 bits; past 4 GiB both fields
        // saturate (data 0xFFFFFFDB, RIFF size 0xFFFFFFFF).
        const uint32_t data = static_cast<uint32_t>(std::min<int64_t>(dataBytes, 0xFFFFFFFFLL - 36));
        std::memcpy(h, "RIFF", 4);
        PutLe32(h + 4, 36 + data);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        PutLe32(h + 16, 16);
        PutLe16(h + 20, 1); // PCM
        PutLe16(h + 22, static_cast<uint16_t>(channels));
        PutLe32(h + 24, static_cast<uint32_t>(sampleRate));
        // Bytes per second: 48000 × 2 channels × 2 bytes = 192000.
        PutLe32(h + 28, static_cast<uint32_t>(sampleRate * channels * 2));
        PutLe16(h + 32, static_cast<uint16_t>(channels * 2));
        PutLe16(h + 34, 16);
        std::memcpy(h + 36, "data", 4);
        PutLe32(h + 40, data);
    }
    // Makes the header tell the length written so far.
    void UpdateHeader()
    {
        uint8_t h[kWavHeaderSize];
        Header(h);
        // Cut back after a full disk, the data ends where the file does.
        const int64_t onDisk = file->Length() - kWavHeaderSize;
        // When the file is shorter than the bytes written, the header tells the on-disk length
        // rounded down to whole sample frames: stereo, 1003 bytes on disk, gives 1000.
        if (onDisk >= 0 && onDisk < dataBytes) {
            // A file-less Wav, used only for its Header().
            Wav trimmed = {nullptr, channels, sampleRate, onDisk - onDisk % (channels * 2)};
            trimmed.Header(h);
        }
        file->Patch(0, h, kWavHeaderSize);
    }
};

RecordingFiles::RecordingFiles(const RecordingPlan& plan, std::shared_ptr<DiskBudget> budget)
    : m_plan(plan), m_budget(std::move(budget))
{}

RecordingFiles::~RecordingFiles() { Close(); }

bool RecordingFiles::OpenMuxed(std::unique_ptr<Muxed>& out, const std::string& path, const char* format,
                               const AVCodecContext* video, const AVCodecContext* audio)
{
    // Built locally and moved into out only on full success, so a failed open leaves out
    // untouched.
    auto mux = std::make_unique<Muxed>();
    mux->file = std::make_unique<OutputFile>(path, m_budget);
    if (!mux->file->Create())
        return false;
    if (avformat_alloc_output_context2(&mux->ctx, nullptr, format, nullptr) < 0 || !mux->ctx)
        return false;
    mux->ctx->pb = mux->file->Io();
    // Tells libavformat the I/O is supplied by the caller, so it neither opens nor closes pb.
    mux->ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Returns the new stream's index, or -1 when it cannot be added or its parameters copied.
    auto addStream = [&](const AVCodecContext* codec) {
        AVStream* st = avformat_new_stream(mux->ctx, nullptr);
        if (!st || avcodec_parameters_from_context(st->codecpar, codec) < 0)
            return -1;
        st->time_base = codec->time_base;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
            st->avg_frame_rate = codec->framerate;
            st->sample_aspect_ratio = codec->sample_aspect_ratio;
        }
        // The multiplexer sizes its buffers by the encoder's VBV buffer.
        for (int i = 0; i < codec->nb_coded_side_data; ++i) {
            const AVPacketSideData& side = codec->coded_side_data[i];
            if (side.type != AV_PKT_DATA_CPB_PROPERTIES)
                continue;
            // The stream takes ownership of the added buffer, so it gets a copy; the copy is freed
            // here only when adding fails.
            auto* copy = static_cast<uint8_t*>(av_memdup(side.data, side.size));
            if (copy && av_stream_add_side_data(st, side.type, copy, side.size) < 0)
                av_free(copy);
        }
        return st->index;
    };
    // A null codec context leaves the index at -1 and adds no stream.
    if (video && (mux->videoStream = addStream(video)) < 0)
        return false;
    if (audio && (mux->audioStream = addStream(audio)) < 0)
        return false;
    // Options the muxer does not consume remain in the dictionary and are freed after the header.
    AVDictionary* options = nullptr;
    if (std::strcmp(format, "vcd") == 0) {
        // Video CD sectors: 2324-byte packs at the CD's 75 sectors a second.
        mux->ctx->packet_size = 2324;
        av_dict_set(&options, "muxrate", "1411200", 0);
        av_dict_set(&options, "preload", "440000", 0);
    } else if (std::strcmp(format, "dvd") == 0) {
        // DVD sectors at the DVD-Video mux rate; the muxer opens each VOBU
        // with its navigation pack.
        mux->ctx->packet_size = 2048;
        av_dict_set(&options, "muxrate", "10080000", 0);
        av_dict_set(&options, "preload", "500000", 0);
    }
    // Written before any packet; Write rescales into the stream time base as it stands after this
    // call.
    const int rc = avformat_write_header(mux->ctx, &options);
    av_dict_free(&options);
    if (rc < 0)
        return false;
    mux->headerWritten = true;
    // Video alone ends with a sequence end code, video with audio with a program end code; audio
    // alone gets none, so a cut-back appends nothing.
    mux->endCode = (video && !audio) ? kSequenceEnd : (video ? kProgramEnd : nullptr);
    out = std::move(mux);
    return true;
}

// audio must not be null. m_wav is set before Create so that End and Close still see the file if
// creation fails.
bool RecordingFiles::OpenWav(const std::string& path, const AVCodecContext* audio)
{
    m_wav = std::make_unique<Wav>();
    m_wav->file = std::make_unique<OutputFile>(path, m_budget);
    m_wav->channels = audio->ch_layout.nb_channels;
    m_wav->sampleRate = audio->sample_rate;
    if (!m_wav->file->Create())
        return false;
    uint8_t h[kWavHeaderSize];
    m_wav->Header(h);
    avio_write(m_wav->file->Io(), h, kWavHeaderSize);
    // The checkpoint makes the header with zero data a clean end to cut back to.
    return m_wav->file->Checkpoint();
}

bool RecordingFiles::Open(const AVCodecContext* video, const AVCodecContext* audio)
{
    if (video)
        m_videoTimeBase = video->time_base;
    // Kept so that each packet can be rescaled from its encoder's time base in Write.
    if (audio)
        m_audioTimeBase = audio->time_base;
    // Stays false on any failure, which blocks Commit and the trailers in End.
    m_opened = OpenFiles(video, audio);
    return m_opened;
}

bool RecordingFiles::OpenFiles(const AVCodecContext* video, const AVCodecContext* audio)
{
    switch (m_plan.container) {
    case Container::Mpeg1System:
        return OpenMuxed(m_system, m_plan.systemPath, "mpeg", video, audio);
    case Container::Mpeg2Program:
        return OpenMuxed(m_system, m_plan.systemPath, "vob", video, audio);
    case Container::DvdProgram:
        return OpenMuxed(m_system, m_plan.systemPath, "dvd", video, audio);
    case Container::VideoCd:
        return OpenMuxed(m_system, m_plan.systemPath, "vcd", video, audio);
    case Container::Elementary:
        break;
    }
    // Elementary: the video file is opened first, and a failure there opens no audio file.
    if (video
        && !OpenMuxed(m_video, m_plan.videoPath, m_plan.video.codingMode == 1 ? "mpeg1video" : "mpeg2video", video,
                      nullptr))
        return false;
    if (audio) {
        if (m_plan.audio.pcm)
            return OpenWav(m_plan.audioPath, audio);
        return OpenMuxed(m_audio, m_plan.audioPath, "mp2", nullptr, audio);
    }
    return true;
}

// Repeats after success return true. Files are committed in the order system, video, audio, WAV,
// stopping at the first that fails.
bool RecordingFiles::Commit()
{
    if (m_committed)
        return true;
    if (!m_opened || Failed())
        return false;
    for (Muxed* mux : {m_system.get(), m_video.get(), m_audio.get()}) {
        if (mux && !mux->file->Commit())
            return false;
    }
    if (m_wav && !m_wav->file->Commit())
        return false;
    m_committed = true;
    return true;
}

bool RecordingFiles::Write(Muxed& mux, int stream, AVPacket* packet, AVRational timeBase)
{
    if (Failed())
        return false;
    // The packet is retargeted to this muxer's stream whatever index the encoder gave it.
    packet->stream_index = stream;
    // For example, from 1001/30000 to 1/90000, pts 1 becomes 3.
    av_packet_rescale_ts(packet, timeBase, mux.ctx->streams[stream]->time_base);
    const int rc = av_interleaved_write_frame(mux.ctx, packet);
    // Failed() is checked again because the write itself may fill the disk.
    return rc >= 0 && !Failed();
}

bool RecordingFiles::WriteVideo(AVPacket* packet)
{
    // A system file takes both streams; without one, video goes to the elementary file, or is
    // refused when there is none.
    if (m_system)
        return Write(*m_system, m_system->videoStream, packet, m_videoTimeBase);
    return m_video && Write(*m_video, m_video->videoStream, packet, m_videoTimeBase);
}

bool RecordingFiles::WriteAudio(AVPacket* packet)
{
    if (m_system)
        return Write(*m_system, m_system->audioStream, packet, m_audioTimeBase);
    if (m_audio)
        return Write(*m_audio, m_audio->audioStream, packet, m_audioTimeBase);
    if (!m_wav || Failed())
        return false;
    // PCM packets are appended as they come; UpdateHeader later reconciles dataBytes with the
    // length on disk.
    avio_write(m_wav->file->Io(), packet->data, packet->size);
    m_wav->dataBytes += packet->size;
    return !Failed();
}

bool RecordingFiles::Flush(bool complete)
{
    bool ok = true;
    for (Muxed* mux : {m_system.get(), m_video.get(), m_audio.get()}) {
        if (mux)
            ok = (complete ? mux->file->Checkpoint() : mux->file->Flush()) && ok;
    }
    if (m_wav) {
        // The header follows the data at every flush, so that the file
        // reads whole up to here whatever happens next.
        ok = m_wav->file->Flush() && ok;
        // The header is patched only after a good data flush. On a complete flush, the checkpoint
        // then covers the new header too.
        if (ok) {
            m_wav->UpdateHeader();
            if (complete)
                ok = m_wav->file->Checkpoint();
        }
    }
    return ok;
}

OutputFile::Failure RecordingFiles::GetFailure() const
{
    // Files are scanned in the order system, video, audio, WAV; the first failing one in that
    // order is reported.
    for (const Muxed* mux : {m_system.get(), m_video.get(), m_audio.get()}) {
        if (mux && mux->file->GetFailure() != OutputFile::Failure::None)
            return mux->file->GetFailure();
    }
    if (m_wav && m_wav->file->GetFailure() != OutputFile::Failure::None)
        return m_wav->file->GetFailure();
    return OutputFile::Failure::None;
}

void RecordingFiles::End()
{
    if (m_ended)
        return;
    m_ended = true;
    // Trailers go only to muxers whose header was written, then a final checkpoint and commit. A
    // failure in these steps falls through to the cut-back below.
    if (m_opened && !Failed()) {
        for (Muxed* mux : {m_system.get(), m_video.get(), m_audio.get()}) {
            if (mux && mux->headerWritten)
                av_write_trailer(mux->ctx);
        }
        Flush(true);
        Commit();
    }
    if (!Failed())
        return;
    if (!m_committed) {
        // Not one complete GOP: the files go when closed, and whatever had
        // the names before keeps them.
        for (Muxed* mux : {m_system.get(), m_video.get(), m_audio.get()}) {
            if (mux)
                mux->file->CutTo(0);
        }
        if (m_wav)
            m_wav->file->CutTo(0);
        return;
    }
    // Back to the last clean end in every file, so that each is whole.
    for (Muxed* mux : {m_system.get(), m_video.get(), m_audio.get()}) {
        if (mux)
            mux->file->CutToCheckpoint(mux->endCode, mux->endCode ? 4 : 0);
    }
    if (m_wav) {
        // PCM is whole at any sample: keep all complete samples.
        CutWav(WavSamples());
    }
}

int64_t RecordingFiles::WavSamples() const
{
    if (!m_wav)
        return 0;
    // Whole sample frames after the header, never below 0: a stereo file of 44 + 1003 bytes holds
    // 250.
    return std::max<int64_t>(0, m_wav->file->Length() - kWavHeaderSize) / (m_wav->channels * 2);
}

int RecordingFiles::WavSampleRate() const { return m_wav ? m_wav->sampleRate : 0; }

void RecordingFiles::CutWav(int64_t samples)
{
    if (!m_wav)
        return;
    // For example, 100 stereo samples give a length of 44 + 400 = 444; the header is then
    // rewritten to match the cut length.
    m_wav->file->CutTo(kWavHeaderSize + samples * m_wav->channels * 2);
    m_wav->UpdateHeader();
}

void RecordingFiles::Close()
{
    if (m_closed)
        return;
    // Runs End first so that trailers, commit or cut-back happen before the files close; both
    // steps run once.
    End();
    m_closed = true;
    // A committed WAV gets its header refreshed from the final length before closing.
    if (m_wav && m_committed)
        m_wav->UpdateHeader();
    for (Muxed* mux : {m_system.get(), m_video.get(), m_audio.get()}) {
        if (mux)
            mux->file->Close();
    }
    if (m_wav)
        m_wav->file->Close();
}

} // namespace velta
