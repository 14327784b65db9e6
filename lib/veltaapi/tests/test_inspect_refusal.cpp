// What the inspector refuses, how it treats its arguments, and that no
// damaged input upsets it or makes it read more than headers.
#include "VeltaApi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

class InspectRefusal : public ::testing::Test {
public:
    // Each run of the suite shares one scratch folder, named with the process id so two test
    // programs running at once neither share nor delete each other's files.
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("velta_refusal_" + std::to_string(::getpid()));
        fs::create_directories(s_dir);
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

protected:
    // The name works as a cache key: an existing file is returned as it is, so a second call with
    // the same name but other arguments gets the first file. A failing command is recorded as a
    // test failure, but the path is still returned.
    static fs::path Ffmpeg(const std::string& name, const std::string& args)
    {
        const fs::path path = s_dir / name;
        if (!fs::exists(path)) {
            const std::string cmd = "ffmpeg -nostdin -v error -y " + args + " -threads 1 " + path.string();
            EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        }
        return path;
    }
    // Overwrites on every call, so loops that reuse one name, such as "cut.m2p", replace the
    // previous input each time.
    static fs::path Write(const std::string& name, const Bytes& bytes)
    {
        const fs::path path = s_dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static Bytes Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Both the file and the play-time query are made with type 1; ChecksItsArguments shows that 0
    // and 9 are refused.
    static int Inspect(const fs::path& path, FileInfoRecord& info)
    {
        return DEC_Get_File_Information(1, path.c_str(), &info);
    }
    // Success with a stream type, or refusal with an untouched (zero) record.
    static void ExpectSaneAnswer(const fs::path& path, const std::string& what)
    {
        FileInfoRecord info;
        // The 0xA5 pattern tells a record the library cleared apart from one it never wrote: only
        // the first passes the all-zero check below.
        std::memset(&info, 0xA5, sizeof info);
        const int rc = Inspect(path, info);
        if (rc == VELTA_SUCCESS) {
            EXPECT_GE(info.nStreamType, VELTA_STREAM_MPEG1_AUDIO) << what;
            EXPECT_LE(info.nStreamType, VELTA_STREAM_MPEG2_PROGRAM) << what;
            EXPECT_GE(info.nDurationMs, 0) << what;
        } else {
            // An ASSERT here only leaves this helper; the calling loop goes on with its next
            // input.
            ASSERT_EQ(rc, VELTA_ERROR_INVALID_FORMAT) << what;
            static const FileInfoRecord zero{};
            EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0) << what;
        }
    }

    // Refused with the code, an untouched (zero) record and no play time,
    // by the file information and the play-time query alike.
    static void ExpectRefused(const fs::path& path, int nCode)
    {
        FileInfoRecord info;
        std::memset(&info, 0xA5, sizeof info);
        EXPECT_EQ(Inspect(path, info), nCode) << path;
        static const FileInfoRecord zero{};
        EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0) << path;
        // Starting at 123 rather than 0 proves that the play-time query itself writes the zero it
        // is checked for.
        uint32_t nMs = 123;
        EXPECT_EQ(DEC_Get_Playback_Time_Ex(1, path.c_str(), &nMs), nCode) << path;
        EXPECT_EQ(nMs, 0u) << path;
    }

    static fs::path s_dir;
};

fs::path InspectRefusal::s_dir;

// Both end in a space because the caller's options are appended directly after them.
const char* const kTone = "-f lavfi -i sine=frequency=1000:sample_rate=48000 ";
const char* const kBars = "-f lavfi -i testsrc=size=320x240:rate=25 ";

TEST_F(InspectRefusal, RefusesWhatIsNotMpegVideoOrAudio)
{
    // A fixed seed gives the same noise on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    Bytes noise(64 * 1024);
    for (auto& b : noise)
        b = static_cast<uint8_t>(random());
    // Some inputs hold MPEG-2 or MP2 in a transport stream, or H.264 in a VOB program stream, and
    // every name carries an MPEG extension. So a refusal must come from the content, not the
    // container or the name. The four written files are random bytes, nothing, text and a lone
    // start code.
    const std::vector<fs::path> files = {
        Ffmpeg("tone.wav", std::string(kTone) + "-t 0.5 -c:a pcm_s16le"),
        Ffmpeg("h264.mp4", std::string(kBars) + "-t 0.5 -c:v libx264 -pix_fmt yuv420p"),
        Ffmpeg("h264_in_ps.mpg", std::string(kBars) + kTone
                                     + "-t 0.5 -c:v libx264 -pix_fmt yuv420p "
                                       "-c:a mp2 -f vob"),
        Ffmpeg("transport.ts", std::string(kBars) + kTone + "-t 0.5 -c:v mpeg2video -c:a mp2 -f mpegts"),
        Ffmpeg("adts.aac", std::string(kTone) + "-t 0.5 -c:a aac -f adts"),
        Ffmpeg("mpeg4.m4v", std::string(kBars) + "-t 0.5 -c:v mpeg4 -f m4v"),
        Write("noise.mpg", noise),
        Write("empty.m2p", {}),
        Write("text.mpa", Bytes{'M', 'P', 'E', 'G', '\n'}),
        Write("start_code_only.m2v", Bytes{0, 0, 1, 0xB3}),
    };
    for (const fs::path& path : files)
        ExpectRefused(path, VELTA_ERROR_INVALID_FORMAT);
}

// Only regular files are read: a FIFO without a writer would hold the
// caller in open(2) for ever, a device may never end.
TEST_F(InspectRefusal, UnreadablePathsAreSystemErrors)
{
    // mkfifo fails when the path already exists, so the folder is emptied first.
    const fs::path dir = s_dir / "special";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fifo = dir / "fifo.m2p";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, dir / "to_fifo.m2p");
    fs::create_symlink(dir / "nowhere.m2p", dir / "dangling.m2p");
    // A link to itself: resolving it fails with too many levels of links.
    fs::create_symlink(dir / "loop.m2p", dir / "loop.m2p");
    // A missing file, a directory, a FIFO both directly and through a link, a character device, a
    // dangling link and a loop all must give the system error.
    const fs::path paths[] = {dir / "missing.m2p", dir, fifo, dir / "to_fifo.m2p", "/dev/null", dir / "dangling.m2p",
                              dir / "loop.m2p"};
    for (const fs::path& path : paths)
        ExpectRefused(path, VELTA_ERROR_SYSTEM_ERROR);
    // After both queries the path is still a FIFO, so the refusal did not replace or remove it.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(InspectRefusal, VeltactlSaysWhenAFileIsNotARegularFile)
{
    // The command-line tool is found through this variable; without it the test is skipped, not
    // failed.
    const char* tool = std::getenv("VELTACTL");
    if (!tool)
        GTEST_SKIP() << "VELTACTL is not set";
    const fs::path fifo = s_dir / "info_fifo.m2p";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Single quotes keep spaces in either path intact for the shell; 2>&1 lets the message be read
    // whichever stream the tool writes it to.
    const std::string command = std::string("'") + tool + "' info '" + fifo.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // pclose gives a wait status: WIFEXITED rules out a death by signal before the exit code is
    // compared with the library's error code.
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), VELTA_ERROR_SYSTEM_ERROR);
    EXPECT_NE(output.find(fifo.string() + " is not a regular file"), std::string::npos) << output;
}

TEST_F(InspectRefusal, ChecksItsArguments)
{
    const fs::path path = Ffmpeg("args.mpa", std::string(kTone) + "-t 0.2 -c:a mp2 -f mp2");
    FileInfoRecord info{};
    uint32_t nMs = 0;
    EXPECT_EQ(DEC_Get_File_Information(0, path.c_str(), &info), VELTA_ERROR_INVALID_TYPE);
    EXPECT_EQ(DEC_Get_File_Type(9, path.c_str(), &info), VELTA_ERROR_INVALID_TYPE);
    EXPECT_EQ(DEC_Get_Playback_Time_Ex(9, path.c_str(), &nMs), VELTA_ERROR_INVALID_TYPE);
    EXPECT_EQ(DEC_Get_File_Information(1, nullptr, &info), VELTA_ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DEC_Get_File_Information(1, path.c_str(), nullptr), VELTA_ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DEC_Get_Playback_Time_Ex(1, path.c_str(), nullptr), VELTA_ERROR_INVALID_ADDRESS);
    // A path of exactly VELTA_MAX_PATH characters is refused, so the longest accepted path is one
    // character shorter.
    const std::string longPath(VELTA_MAX_PATH, 'a');
    EXPECT_EQ(DEC_Get_File_Type(1, longPath.c_str(), &info), VELTA_ERROR_LIMIT_EXCEEDED);
    // No session has to be open: inspection does not use the board.
    EXPECT_EQ(DEC_Get_File_Type(8, path.c_str(), &info), VELTA_SUCCESS);
}

TEST_F(InspectRefusal, EmphasisComesFromEveryFrameHeader)
{
    // 224 kbit/s at 48 kHz: every layer II frame is 672 bytes, no padding.
    const Bytes original = Read(Ffmpeg("plain.mpa", std::string(kTone) + "-t 0.3 -c:a mp2 -b:a 224k -f mp2"));
    // A layer II frame holds 144 × bitrate / sample rate bytes: 144 × 224000 / 48000 = 672. A size
    // that divides evenly means the loop below lands on every frame header.
    ASSERT_EQ(original.size() % 672, 0u);
    for (const int nEmphasis : {1, 3}) {
        Bytes patched = original;
        for (size_t i = 0; i < patched.size(); i += 672)
            patched[i + 3] = static_cast<uint8_t>((patched[i + 3] & ~3) | nEmphasis);
        FileInfoRecord info{};
        ASSERT_EQ(Inspect(Write("emphasis.mpa", patched), info), VELTA_SUCCESS);
        EXPECT_EQ(info.nEmphasis, nEmphasis);
    }
}

TEST_F(InspectRefusal, DamagedStreamsAreAnsweredSanely)
{
    const std::vector<fs::path> sources = {
        Ffmpeg("d.m2p", std::string(kBars) + kTone + "-t 0.4 -c:v mpeg2video -flags +ilme+ildct -c:a mp2 -f vob"),
        Ffmpeg("d.mpg", std::string(kBars) + kTone + "-t 0.4 -c:v mpeg1video -c:a mp2 -f mpeg"),
        Ffmpeg("d.m2v", std::string(kBars) + "-t 0.4 -c:v mpeg2video -f mpeg2video"),
        Ffmpeg("d.mpa", std::string(kTone) + "-t 0.4 -c:a mp2 -f mp2"),
    };
    std::mt19937 random(1234);
    for (const fs::path& source : sources) {
        const Bytes original = Read(source);
        // At least 1000 bytes leave room for many cut points and for edits beyond the first 512
        // bytes.
        ASSERT_GT(original.size(), 1000u);
        // Cut short anywhere, including inside the first headers.
        for (size_t n = 1; n < original.size(); n = n * 3 / 2 + 1) {
            const Bytes cut(original.begin(), original.begin() + static_cast<long>(n));
            ExpectSaneAnswer(Write("cut" + source.extension().string(), cut), source.string() + " cut");
        }
        // Overwritten bytes, flipped bits and holes, dense near the headers.
        for (int i = 0; i < 150; ++i) {
            Bytes damaged = original;
            // Each damaged copy gets one to eight edits.
            const int nEdits = 1 + static_cast<int>(random() % 8);
            for (int e = 0; e < nEdits; ++e) {
                // Half the edits fall in the first 512 bytes, where the stream and picture headers
                // lie.
                const size_t nLimit = (random() & 1) ? std::min<size_t>(damaged.size(), 512) : damaged.size();
                const size_t at = random() % nLimit;
                switch (random() % 3) {
                case 0:
                    damaged[at] = static_cast<uint8_t>(random());
                    break;
                case 1:
                    damaged[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                    break;
                default: {
                    // A hole of up to 299 bytes, clipped to what remains after at; it may be
                    // empty.
                    const size_t len = std::min<size_t>(damaged.size() - at, random() % 300);
                    damaged.erase(damaged.begin() + static_cast<long>(at),
                                  damaged.begin() + static_cast<long>(at + len));
                    break;
                }
                }
                // Once every byte is erased, nLimit would be zero and random() % nLimit would
                // divide by zero.
                if (damaged.empty())
                    break;
            }
            // The index in the label, together with the fixed seed, identifies the exact damage
            // that failed.
            ExpectSaneAnswer(Write("damaged" + source.extension().string(), damaged),
                             source.string() + " damage " + std::to_string(i));
        }
    }
}

// Inputs the fuzzer found interesting, replayed (lib/veltaapi/fuzz/corpus).
TEST_F(InspectRefusal, FuzzCorpusIsAnsweredSanely)
{
    // __FILE__ is the source path at build time, so the corpus is found only where the sources
    // are.
    const fs::path corpus = fs::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    int nFiles = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (!entry.is_regular_file())
            continue;
        ++nFiles;
        // The corpus is replayed under an MPEG-2 audio name and a plain one.
        const Bytes bytes = Read(entry.path());
        ExpectSaneAnswer(Write("corpus.m2a", bytes), entry.path().filename().string());
        ExpectSaneAnswer(Write("corpus.mpg", bytes), entry.path().filename().string());
    }
    // A corpus folder with no regular files counts as a failure, not a pass.
    EXPECT_GT(nFiles, 0);
}

// rchar counts every byte the process passed through read calls, page-cache hits included. Returns
// 0 when /proc/self/io cannot be read.
uint64_t BytesReadByProcess()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    // The file holds "key: value" pairs, so the key is compared with its colon.
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return 0;
}

TEST_F(InspectRefusal, ReadsOnlyHeadersOfAHugeProgramStream)
{
    // A 2 GB program stream: a real stream at the start and at the end, a
    // hole between (sparse, so it costs no disk).
    const Bytes stream =
        Read(Ffmpeg("part.m2p", std::string(kBars) + kTone + "-t 1 -c:v mpeg2video -b:v 6M -c:a mp2 -f vob"));
    const fs::path huge = s_dir / "huge.m2p";
    // 2 << 30 is 2 GiB, 2147483648 bytes.
    const uint64_t nSize = uint64_t{2} << 30;
    {
        std::ofstream out(huge, std::ios::binary);
        out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        // Seeking past the end leaves a hole; the second copy ends exactly at nSize.
        out.seekp(static_cast<std::streamoff>(nSize - stream.size()));
        out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    }
    ASSERT_EQ(fs::file_size(huge), nSize);
    // Only the inspection is measured; reading part.m2p above is already counted in nBefore.
    const uint64_t nBefore = BytesReadByProcess();
    FileInfoRecord info{};
    ASSERT_EQ(Inspect(huge, info), VELTA_SUCCESS);
    const uint64_t nRead = BytesReadByProcess() - nBefore;
    EXPECT_EQ(info.nStreamType, VELTA_STREAM_MPEG2_PROGRAM);
    EXPECT_EQ(info.nPictureWidth, 320);
    // Under 4 MiB of a 2 GiB file: the headers at the start and near the end, never the hole. 320
    // is the width given to testsrc.
    EXPECT_LT(nRead, uint64_t{4} << 20);
    fs::remove(huge);
}

} // namespace
