// bench_growth - whether what the user waits for stays flat as the work
// grows.
//
// 1. File information (DEC_Get_File_Information, what the file-information
//    sheet reads) on a 20 MB and a 2 GB program stream, each read cold (its
//    pages dropped from the cache first). Both are made by looping a short
//    stream as the studio records it, in a temporary folder removed at the
//    end. Target: the 2 GB file costs no more than the 20 MB one (within
//    5 ms: a cold read of a few pages).
// 2. The Batch Capture dialog with a 1,000-clip list: loading it (a clip log,
//    an edit decision list and the program's own list file), putting it in
//    the list view and painting it; then sorting it by each column, with
//    the repaint. Target: each under 100 ms.
//
//   bench_growth [--keep DIR]
#include "VeltaApi.h"

#include "batch/BatchCaptureDlg.h"
#include "batch/BatchList.h"
#include "batch/BatchListFile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kSession = 2;
constexpr int kClips = 1000;
constexpr double kListLimitMs = 100;
constexpr double kFlatMs = 5;

double MsSince(SteadyClock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
}

bool Run(const std::string& cmd)
{
    const int rc = std::system(cmd.c_str());
    if (rc != 0)
        std::fprintf(stderr, "bench_growth: failed (%d): %s\n", rc, cmd.c_str());
    return rc == 0;
}

void DropFromCache(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Milliseconds of the median of five cold reads of a file's information; -1
// when the file is refused.
double FileInformationMs(const fs::path& file, FileInfoRecord* pInfo)
{
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        DropFromCache(file);
        const auto t0 = SteadyClock::now();
        if (DEC_Get_File_Information(kSession, file.c_str(), pInfo) != VELTA_SUCCESS)
            return -1;
        runs.push_back(MsSince(t0));
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

bool BenchFileInformation(const fs::path& dir)
{
    const fs::path part = dir / "part.m2p";
    if (!fs::exists(part)
        && !Run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 "
                "-f lavfi -i sine=frequency=1000:sample_rate=48000 -ac 2 -t 10 "
                "-c:v mpeg2video -b:v 6M -minrate 6M -maxrate 6M -bufsize 1835k -g 15 -bf 2 "
                "-flags +ilme+ildct -aspect 4:3 -c:a mp2 -b:a 224k -f vob "
                + part.string()))
        return false;
    struct Size {
        const char* pszName;
        long long nBytes;
    };
    const Size sizes[] = {{"20 MB", 20LL << 20}, {"2 GB", 2LL << 30}};
    double ms[2] = {};
    for (int i = 0; i < 2; ++i) {
        const fs::path file = dir / ("looped-" + std::to_string(i) + ".m2p");
        if (!fs::exists(file)
            && !Run("ffmpeg -nostdin -v error -y -stream_loop -1 -i " + part.string() + " -map 0 -c copy -fs "
                    + std::to_string(sizes[i].nBytes) + " -f vob " + file.string()))
            return false;
        FileInfoRecord info{};
        ms[i] = FileInformationMs(file, &info);
        std::printf("file information, %s (%.2f MB, cold, median of 5): %.2f ms, %d x %d, %d ms of media\n",
                    sizes[i].pszName, fs::file_size(file) / 1048576.0, ms[i], info.nPictureWidth, info.nPictureHeight,
                    info.nDurationMs);
    }
    const bool bMet = ms[0] >= 0 && ms[1] >= 0 && ms[1] <= ms[0] + kFlatMs;
    std::printf("  2 GB against 20 MB: %+.2f ms (target <= %+.0f ms) -> %s\n", ms[1] - ms[0], kFlatMs,
                bMet ? "met" : "MISSED");
    return ms[0] >= 0 && ms[1] >= 0;
}

// A clip log of kClips clips on one tape, in no order of any column: the
// names, In points and lengths are shuffled.
QString ClipLog()
{
    QString text = QStringLiteral("Title,Growth\nName,Tape,In,Out,Comment\n");
    unsigned nSeed = 12345;
    auto next = [&nSeed] {
        nSeed = nSeed * 1103515245u + 12345u;
        return (nSeed >> 16) & 0x7fff;
    };
    for (int i = 0; i < kClips; ++i) {
        const int nIn = static_cast<int>(next() % 3000) * 30 + static_cast<int>(next() % 30);
        const int nOut = nIn + 30 + static_cast<int>(next() % 900);
        auto tc = [](int n) {
            return QStringLiteral("%1:%2:%3:%4")
                .arg(n / 108000, 2, 10, QChar(u'0'))
                .arg(n / 1800 % 60, 2, 10, QChar(u'0'))
                .arg(n / 30 % 60, 2, 10, QChar(u'0'))
                .arg(n % 30, 2, 10, QChar(u'0'));
        };
        text += QStringLiteral("scene%1,TAPE1,%2,%3,take %4\n")
                    .arg(static_cast<int>(next() % 100000), 5, 10, QChar(u'0'))
                    .arg(tc(nIn), tc(nOut))
                    .arg(i);
    }
    return text;
}

// Loads the file into a fresh dialog as its Load button does (without the
// file dialog) and paints it; then sorts by each column. False on failure.
bool BenchBatchList(const QString& strPath, const char* pszKind, bool* pbMet)
{
    CBatchCaptureDlg dlg;
    dlg.show();
    QApplication::processEvents();

    const auto t0 = SteadyClock::now();
    const BatchListLoad load = LoadBatchListFile(dlg.List(), strPath, [](int) {});
    const double dRead = MsSince(t0);
    dlg.RefreshFields();
    dlg.RefreshList();
    dlg.repaint();
    QApplication::processEvents();
    const double dOpen = MsSince(t0);
    if (!load.bOpened || load.nAdded != kClips) {
        std::fprintf(stderr, "bench_growth: %s: %d of %d clips loaded (%s)\n", pszKind, load.nAdded, kClips,
                     qPrintable(load.strError));
        return false;
    }
    double dWorstSort = 0;
    std::string strSorts;
    for (int c = 0; c < kBatchColumnCount; ++c) {
        const auto t1 = SteadyClock::now();
        dlg.OnColumnClicked(c);
        dlg.repaint();
        QApplication::processEvents();
        const double d = MsSince(t1);
        dWorstSort = std::max(dWorstSort, d);
        char buf[32];
        std::snprintf(buf, sizeof buf, " %.1f", d);
        strSorts += buf;
    }
    const bool bMet = dOpen < kListLimitMs && dWorstSort < kListLimitMs;
    *pbMet = *pbMet && bMet;
    std::printf("batch list, %d clips from %s: open %.1f ms (reading %.1f), sort by column 0..5:%s ms "
                "(targets < %.0f ms) -> %s\n",
                kClips, pszKind, dOpen, dRead, strSorts.c_str(), kListLimitMs, bMet ? "met" : "MISSED");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string strKeep;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--keep") == 0)
            strKeep = argv[i + 1];
    // Settings of a user of our own, so that the bench changes nobody's.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    const fs::path dir = strKeep.empty()
                             ? fs::temp_directory_path() / ("velta-bench-growth-" + std::to_string(getpid()))
                             : fs::path(strKeep);
    fs::create_directories(dir);
    const bool bFileInfo = BenchFileInformation(dir);

    // The clips go to a folder of their own, empty, as a new batch's would.
    const fs::path clips = dir / "clips";
    fs::create_directories(clips);
    CBatchList::Store(QString::fromStdString(clips.string()) + u'/', QString());
    const QString strCsv = QString::fromStdString((dir / "clips.csv").string());
    const QString strEdl = QString::fromStdString((dir / "clips.edl").string());
    const QString strCbl = QString::fromStdString((dir / "clips.cbl").string());
    bool bLists = false, bMet = true;
    {
        QFile csv(strCsv);
        if (csv.open(QIODevice::WriteOnly))
            csv.write(ClipLog().toUtf8());
    }
    {
        // The other two forms are written by the program from the same list.
        CBatchList list;
        const BatchListLoad load = LoadBatchListFile(list, strCsv, [](int) {});
        bLists = load.nAdded == kClips && SaveBatchListFile(list, strEdl) && SaveBatchListFile(list, strCbl);
    }
    if (bLists) {
        bLists = BenchBatchList(strCsv, "a clip log (.csv)", &bMet)
                 && BenchBatchList(strEdl, "an edit decision list (.edl)", &bMet)
                 && BenchBatchList(strCbl, "a batch list file (.cbl)", &bMet);
    } else {
        std::fprintf(stderr, "bench_growth: the %d-clip lists could not be made\n", kClips);
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    if (strKeep.empty())
        fs::remove_all(dir);
    return bFileInfo && bLists ? 0 : 1;
}
