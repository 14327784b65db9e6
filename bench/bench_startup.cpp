// bench_startup: how long ostrel takes from exec to its main window's first
// paint, against the cheapest Qt Widgets program (a QApplication showing one
// empty 744 x 616 QWidget, this program run with --reference) on the same X
// display in the same run. The runs alternate between the two so that both
// see the same load. Each run is timed twice: to the window's first paint
// (the program's own start-up trace, OSTREL_STARTUP_TRACE) and to the X
// server mapping a 744 x 616 window (watched here on the root window).
//
// Usage: bench_startup [--runs N] [--program PATH] [--xvfb]
// Uses $DISPLAY when set (and --xvfb is not given), else starts its own Xvfb.
// ostrel runs with the board's built-in test signal and its own settings
// folder, so the runs do not touch the user's settings.
#include <QApplication>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 744;
constexpr int kHeight = 616;
constexpr double kRunTimeoutMs = 20000;

double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void PrintMark(const char* pszStep)
{
    std::fprintf(stderr, "reference startup: 0 ms clock %.3f %s\n", NowMs(), pszStep);
}

// --- the reference program -------------------------------------------------

class CReferenceWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), palette().window());
        if (m_bPainted)
            return;
        m_bPainted = true;
        // As ostrel's trace does: the paint has reached the X server by the
        // event loop's next turn.
        QMetaObject::invokeMethod(
            this, [] { PrintMark("first paint"); }, Qt::QueuedConnection);
    }

private:
    bool m_bPainted = false;
};

int RunReference(int argc, char** argv)
{
    PrintMark("main (dynamic loading done)");
    QApplication app(argc, argv);
    PrintMark("QApplication and platform");
    CReferenceWindow window;
    window.resize(kWidth, kHeight);
    window.show();
    return QApplication::exec();
}

// --- the measuring side ----------------------------------------------------

struct RunResult {
    bool bOk = false;
    double firstPaintMs = NAN;
    double mappedMs = NAN;
    std::vector<std::pair<std::string, double>> steps; // ms since exec, in order
    std::string strError;
};

// A child's environment: the caller's with the given variables set or removed.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::optional<std::string>>& changes)
{
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        const std::string entry(*p);
        const std::string name = entry.substr(0, entry.find('='));
        if (changes.count(name) == 0)
            env.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (value)
            env.push_back(name + "=" + *value);
    }
    return env;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int nStderrFd, int nKeepFd = -1)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int nNull = open("/dev/null", O_RDWR);
        dup2(nNull, 0);
        dup2(nNull, 1);
        dup2(nStderrFd >= 0 ? nStderrFd : nNull, 2);
        for (int fd = 3; fd < 256; ++fd) {
            if (fd != nKeepFd)
                close(fd);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Ends a child: SIGTERM (ostrel closes through its close protocol and saves
// its settings), SIGKILL when it has not ended after ten seconds.
void EndChild(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

class CXWatch {
public:
    bool Connect(const std::string& display)
    {
        m_pConn = xcb_connect(display.c_str(), nullptr);
        if (!m_pConn || xcb_connection_has_error(m_pConn))
            return false;
        const xcb_screen_t* pScreen = xcb_setup_roots_iterator(xcb_get_setup(m_pConn)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_pConn, pScreen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_pConn);
        return true;
    }
    ~CXWatch()
    {
        if (m_pConn)
            xcb_disconnect(m_pConn);
    }
    int Fd() const { return xcb_get_file_descriptor(m_pConn); }
    void Forget()
    {
        Drain();
        m_sizes.clear();
    }
    // True when a window of the measured size has been mapped since Forget.
    bool Drain()
    {
        bool bMapped = false;
        while (xcb_generic_event_t* pEvent = xcb_poll_for_event(m_pConn)) {
            switch (pEvent->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                auto* e = reinterpret_cast<xcb_create_notify_event_t*>(pEvent);
                m_sizes[e->window] = {e->width, e->height};
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(pEvent);
                m_sizes[e->window] = {e->width, e->height};
                break;
            }
            case XCB_MAP_NOTIFY: {
                auto* e = reinterpret_cast<xcb_map_notify_event_t*>(pEvent);
                const auto it = m_sizes.find(e->window);
                if (it != m_sizes.end() && it->second.first == kWidth && it->second.second == kHeight)
                    bMapped = true;
                break;
            }
            default:
                break;
            }
            std::free(pEvent);
        }
        return bMapped;
    }

private:
    xcb_connection_t* m_pConn = nullptr;
    std::map<uint32_t, std::pair<int, int>> m_sizes;
};

// One start: exec, wait for the first paint line and the mapping, end it.
RunResult MeasureOnce(const std::vector<std::string>& args, const std::vector<std::string>& env, CXWatch& x)
{
    RunResult result;
    x.Forget();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.strError = "pipe failed";
        return result;
    }
    const double t0 = NowMs();
    const pid_t pid = Spawn(args, env, fds[1]);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        result.strError = "fork failed";
        return result;
    }
    std::string pending;
    std::string log;
    bool bEof = false;
    while (NowMs() - t0 < kRunTimeoutMs && (std::isnan(result.firstPaintMs) || std::isnan(result.mappedMs))) {
        pollfd pfd[2] = {{x.Fd(), POLLIN, 0}, {fds[0], POLLIN, 0}};
        poll(pfd, bEof ? 1 : 2, 50);
        if (x.Drain() && std::isnan(result.mappedMs))
            result.mappedMs = NowMs() - t0;
        if (!bEof && (pfd[1].revents & (POLLIN | POLLHUP))) {
            char buffer[4096];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) {
                bEof = true;
            } else {
                pending.append(buffer, static_cast<size_t>(n));
                size_t nl;
                while ((nl = pending.find('\n')) != std::string::npos) {
                    const std::string line = pending.substr(0, nl);
                    pending.erase(0, nl + 1);
                    double since = 0, clock = 0;
                    char step[200] = {};
                    if (std::sscanf(line.c_str(), "%*s startup: %lf ms clock %lf %199[^\n]", &since, &clock, step)
                        == 3) {
                        result.steps.emplace_back(step, clock - t0);
                        if (std::strcmp(step, "first paint") == 0)
                            result.firstPaintMs = clock - t0;
                    } else if (log.size() < 2000) {
                        log += line + "\n";
                    }
                }
            }
        }
        if (bEof && waitpid(pid, nullptr, WNOHANG) == pid) {
            close(fds[0]);
            result.strError = "ended before its first paint\n" + log;
            return result;
        }
    }
    EndChild(pid);
    close(fds[0]);
    result.bOk = !std::isnan(result.firstPaintMs) && !std::isnan(result.mappedMs);
    if (!result.bOk)
        result.strError = "no first paint or no mapped 744x616 window within 20 s\n" + log;
    return result;
}

struct Stats {
    double median = NAN, min = NAN, max = NAN;
};

Stats Summarise(std::vector<double> v)
{
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    s.min = v.front();
    s.max = v.back();
    return s;
}

std::string LoadAverage()
{
    FILE* pFile = std::fopen("/proc/loadavg", "r");
    if (!pFile)
        return "?";
    char buffer[128] = {};
    if (!std::fgets(buffer, sizeof buffer, pFile))
        buffer[0] = '\0';
    std::fclose(pFile);
    std::string s(buffer);
    // The three averages only.
    size_t nCut = 0;
    for (int i = 0; i < 3 && nCut != std::string::npos; ++i)
        nCut = s.find(' ', nCut + 1);
    return s.substr(0, nCut);
}

// Xvfb on a display it picks itself; the display's name, or "" on failure.
std::string StartXvfb(pid_t* pPid)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const std::string fd = std::to_string(fds[1]);
    *pPid = Spawn({"/usr/bin/Xvfb", "-displayfd", fd, "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                  ChildEnvironment({}), -1, fds[1]);
    close(fds[1]);
    std::string number;
    char c;
    pollfd pfd{fds[0], POLLIN, 0};
    while (poll(&pfd, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

void PrintStats(const char* pszName, const char* pszWhat, const Stats& s)
{
    std::printf("  %-34s %-12s median %7.1f ms   min %7.1f   max %7.1f   spread %6.1f\n", pszName, pszWhat, s.median,
                s.min, s.max, s.max - s.min);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--reference") == 0)
        return RunReference(argc, argv);

    int nRuns = 10;
    bool bOwnXvfb = false;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    std::string program = (self.parent_path().parent_path() / "ostrel").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            nRuns = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--program" && i + 1 < argc) {
            program = argv[++i];
        } else if (a == "--xvfb") {
            bOwnXvfb = true;
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--program PATH] [--xvfb]\n", argv[0]);
            return 2;
        }
    }
    if (access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_startup: %s is not an executable program\n", program.c_str());
        return 1;
    }

    pid_t xvfb = -1;
    std::string display;
    if (const char* psz = std::getenv("DISPLAY"); psz && *psz && !bOwnXvfb)
        display = psz;
    if (display.empty()) {
        display = StartXvfb(&xvfb);
        if (display.empty()) {
            std::fprintf(stderr, "bench_startup: Xvfb did not start\n");
            return 1;
        }
    }
    CXWatch x;
    if (!x.Connect(display)) {
        std::fprintf(stderr, "bench_startup: cannot open display %s\n", display.c_str());
        if (xvfb > 0)
            EndChild(xvfb);
        return 1;
    }

    // A private settings and runtime folder: a fresh profile, kept across the
    // runs as a user's would be.
    char tmpl[] = "/tmp/bench_startup.XXXXXX";
    const std::string work = mkdtemp(tmpl) ? tmpl : "/tmp";
    for (const char* sub : {"/config", "/run", "/home", "/videos"})
        std::filesystem::create_directories(work + sub);
    std::filesystem::permissions(work + "/run", std::filesystem::perms::owner_all);
    // A desktop's runtime folder is a tmpfs (/run/user/<uid>): the program
    // measured here gets one as well.
    char runTmpl[] = "/dev/shm/bench_startup.XXXXXX";
    const std::string run = mkdtemp(runTmpl) ? runTmpl : work + "/run";
    const std::vector<std::string> env = ChildEnvironment({
        {"DISPLAY", display},
        {"OSTREL_STARTUP_TRACE", "1"},
        {"XDG_CONFIG_HOME", work + "/config"},
        {"XDG_RUNTIME_DIR", run},
        {"XDG_VIDEOS_DIR", work + "/videos"},
        {"HOME", work + "/home"},
        {"VELTA_INPUT0", "testsignal"},
        {"VELTA_INPUT1", "testsignal"},
        {"VELTA_SIM", std::nullopt},
        {"QT_QPA_PLATFORM", std::nullopt},
    });
    const std::vector<std::string> refArgs{self.string(), "--reference"};
    const std::vector<std::string> ostrelArgs{program};

    std::printf("bench_startup: %d runs each on display %s%s, load average before %s\n", nRuns, display.c_str(),
                xvfb > 0 ? " (Xvfb started by the bench)" : "", LoadAverage().c_str());
    std::printf("  program %s\n", program.c_str());
    std::fflush(stdout);

    // One start of each first, not counted: the first start of a program
    // reads its libraries from disk and makes its settings file.
    int nExit = 0;
    for (const auto* pArgs : {&refArgs, &ostrelArgs}) {
        const RunResult r = MeasureOnce(*pArgs, env, x);
        if (!r.bOk) {
            std::fprintf(stderr, "bench_startup: %s: %s\n", (*pArgs)[0].c_str(), r.strError.c_str());
            nExit = 1;
        }
    }

    std::vector<RunResult> refRuns, ostrelRuns;
    for (int i = 0; i < nRuns && nExit == 0; ++i) {
        for (auto [pArgs, pRuns] : {std::pair{&refArgs, &refRuns}, std::pair{&ostrelArgs, &ostrelRuns}}) {
            RunResult r = MeasureOnce(*pArgs, env, x);
            if (!r.bOk) {
                std::fprintf(stderr, "bench_startup: %s: %s\n", (*pArgs)[0].c_str(), r.strError.c_str());
                nExit = 1;
                break;
            }
            pRuns->push_back(std::move(r));
        }
    }

    if (nExit == 0) {
        const auto column = [](const std::vector<RunResult>& runs, double RunResult::*pField) {
            std::vector<double> v;
            for (const RunResult& r : runs)
                v.push_back(r.*pField);
            return Summarise(v);
        };
        std::printf("from exec, %d runs each, load average after %s\n", nRuns, LoadAverage().c_str());
        const Stats refPaint = column(refRuns, &RunResult::firstPaintMs);
        const Stats ostrelPaint = column(ostrelRuns, &RunResult::firstPaintMs);
        PrintStats("reference (empty 744x616 QWidget)", "first paint", refPaint);
        PrintStats("", "mapped", column(refRuns, &RunResult::mappedMs));
        PrintStats("ostrel (built-in test signal)", "first paint", ostrelPaint);
        PrintStats("", "mapped", column(ostrelRuns, &RunResult::mappedMs));
        const double ratio = ostrelPaint.median / refPaint.median;
        std::printf("  ratio ostrel / reference (median first paint): %.2f\n", ratio);

        // Where the time goes: each step's median time since exec, in the
        // order of the first run, and what it adds to the step before.
        const auto printSteps = [](const char* pszName, const std::vector<RunResult>& runs) {
            std::printf("where the %s's time goes (median ms since exec, and since the step before):\n", pszName);
            double previous = 0;
            for (const auto& first : runs.front().steps) {
                std::vector<double> v;
                for (const RunResult& r : runs) {
                    for (const auto& step : r.steps) {
                        if (step.first == first.first) {
                            v.push_back(step.second);
                            break;
                        }
                    }
                }
                const double median = Summarise(v).median;
                std::printf("  %7.1f  %+7.1f  %s\n", median, median - previous, first.first.c_str());
                previous = median;
            }
        };
        printSteps("reference", refRuns);
        printSteps("ostrel", ostrelRuns);
        const bool bMet = ostrelPaint.median <= 200.0 && ratio <= 1.5;
        std::printf("target (first paint <= 200 ms and <= 1.5 x reference): %s\n", bMet ? "met" : "not met");
    }

    if (xvfb > 0)
        EndChild(xvfb);
    std::error_code ec;
    if (work != "/tmp")
        std::filesystem::remove_all(work, ec);
    if (run != work + "/run")
        std::filesystem::remove_all(run, ec);
    return nExit;
}
