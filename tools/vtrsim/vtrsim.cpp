// vtrsim: a VTR on a pseudo-terminal, for testing deck control without a
// deck. Prints the terminal's path as its first line of output; a controller
// opens that path as its serial port (for libserdeck: SERDECK_COM1=<path>).
#include "SimControl.h"
#include "SimLine.h"

#include "tape/DeckResponder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace serdeck;
using namespace vtrsim;

namespace {

const char* const kUsage = "usage: vtrsim [options]\n"
                           "A VTR speaking the deck side of the RS-422 9-pin protocol on a pseudo-terminal.\n"
                           "The first line of output is the terminal's path.\n"
                           "\n"
                           "  --fps 30|25           time code rate (30: played at 30000/1001 frames a second)\n"
                           "  --start HH:MM:SS:FF   time code of the tape's first frame (default 00:00:00:00)\n"
                           "  --position HH:MM:SS:FF  where the tape stands at start (default: its beginning)\n"
                           "  --length MINUTES      tape length (default 120)\n"
                           "  --no-ltc              no LTC reader: the controller must fall back to the timer\n"
                           "  --user-bits           user bits (74 05) ahead of every time-data reply\n"
                           "  --threading SECONDS   a motion given while stopped waits SECONDS, showing STOP\n"
                           "  --latency MS          every reply MS milliseconds late (a slow USB adapter)\n"
                           "  --device-type HHLL    answer DEVICE TYPE REQUEST as a deck of another make\n"
                           "  --fault \"COMMAND\"     a control command applied at start (repeatable)\n"
                           "  --link PATH           also make PATH a symbolic link to the terminal\n"
                           "  --tape-file PATH      where the tape's motion is published for the board's\n"
                           "                        `tape` input (default: $VELTA_TAPE, else\n"
                           "                        $XDG_RUNTIME_DIR/pelmora-tape)\n"
                           "  --exit-with-parent    end when the process that started vtrsim ends\n"
                           "  --help\n"
                           "\n";

struct Options {
    int nFps = 30;
    int nMinutes = 120;
    std::string strStart;
    std::string strPosition;
    bool bNoLtc = false;
    std::vector<std::string> faults;
    std::string strLink;
    std::string strTapeFile = serdeck::tapeshare::DefaultPath();
    bool bExitWithParent = false;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(kControlHelp, stdout);
            std::exit(0);
        } else if (arg == "--fps" && value(text) && (text == "30" || text == "25")) {
            options.nFps = std::atoi(text.c_str());
        } else if (arg == "--start" && value(options.strStart)) {
        } else if (arg == "--position" && value(options.strPosition)) {
        } else if (arg == "--length" && value(text) && std::atoi(text.c_str()) > 0) {
            options.nMinutes = std::atoi(text.c_str());
        } else if (arg == "--no-ltc") {
            options.bNoLtc = true;
        } else if (arg == "--user-bits") {
            options.faults.push_back("userbits on");
        } else if (arg == "--threading" && value(text)) {
            options.faults.push_back("threading " + text);
        } else if (arg == "--latency" && value(text)) {
            options.faults.push_back("latency " + text);
        } else if (arg == "--device-type" && value(text)) {
            options.faults.push_back("devtype " + text);
        } else if (arg == "--fault" && value(text)) {
            options.faults.push_back(text);
        } else if (arg == "--link" && value(options.strLink)) {
        } else if (arg == "--tape-file" && value(options.strTapeFile)) {
        } else if (arg == "--exit-with-parent") {
            options.bExitWithParent = true;
        } else {
            std::fprintf(stderr, "vtrsim: bad option %s\n%s", arg.c_str(), kUsage);
            return false;
        }
    }
    return true;
}

int Fail(const std::string& text)
{
    std::fprintf(stderr, "vtrsim: %s\n", text.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    if (options.bExitWithParent)
        prctl(PR_SET_PDEATHSIG, SIGTERM);

    // Signals arrive as readable data, so the loop ends cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    std::signal(SIGPIPE, SIG_IGN);
    setvbuf(stdout, nullptr, _IOLBF, 0);

    TapeConfig tape;
    tape.nFps = options.nFps;
    tape.nLengthFrames = int64_t{options.nMinutes} * 60 * options.nFps;
    if (!options.strStart.empty()) {
        int h = 0, m = 0, s = 0, f = 0;
        if (std::sscanf(options.strStart.c_str(), "%d:%d:%d:%d", &h, &m, &s, &f) != 4 || h < 0 || h > 23 || m < 0
            || m > 59 || s < 0 || s > 59 || f < 0 || f >= tape.nFps)
            return Fail("bad time code " + options.strStart);
        tape.nStartTimecode = ((int64_t{h} * 60 + m) * 60 + s) * tape.nFps + f;
    }
    CDeckResponder deck(tape, Clock::now());
    LineFaults line;
    SimState state{deck, line};
    deck.Faults().bNoLtc = options.bNoLtc;
    if (!options.strPosition.empty())
        options.faults.insert(options.faults.begin(), "position " + options.strPosition);
    for (const auto& fault : options.faults) {
        const std::string answer = ApplyControl(fault, state);
        if (answer.rfind("ok", 0) != 0)
            return Fail(answer);
    }

    std::unique_ptr<CSimLine> pLine;
    try {
        pLine = std::make_unique<CSimLine>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vtrsim: %s\n", e.what());
        return 1;
    }
    if (!options.strLink.empty()) {
        ::unlink(options.strLink.c_str());
        if (::symlink(pLine->Path().c_str(), options.strLink.c_str()) != 0) {
            std::fprintf(stderr, "vtrsim: cannot link %s: %s\n", options.strLink.c_str(), std::strerror(errno));
            return 1;
        }
    }
    deck.EnablePublishing(options.strTapeFile);
    std::printf("%s\n", pLine->Path().c_str());

    bool bStdinOpen = true;
    std::string pending;
    while (!state.bQuit) {
        pollfd fds[3] = {{pLine->Fd(), POLLIN, 0},
                         {signalFd, POLLIN, 0},
                         {STDIN_FILENO, static_cast<short>(bStdinOpen ? POLLIN : 0), 0}};
        const int nfds = bStdinOpen ? 3 : 2;
        const int rc = ::poll(fds, nfds, pLine->NextDueMs());
        if (rc < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN)
            break;
        if (fds[0].revents & POLLIN)
            pLine->Receive(deck, line);
        if (bStdinOpen && (fds[2].revents & (POLLIN | POLLHUP))) {
            char buffer[512];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                // Without a controlling input vtrsim runs on until it is told to end.
                bStdinOpen = false;
            } else {
                pending.append(buffer, static_cast<size_t>(n));
                for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
                    std::string command = pending.substr(0, eol);
                    pending.erase(0, eol + 1);
                    if (!command.empty() && command.back() == '\r')
                        command.pop_back();
                    if (command.find_first_not_of(" \t") == std::string::npos)
                        continue;
                    std::printf("%s\n", ApplyControl(command, state).c_str());
                    deck.Publish(Clock::now());
                }
            }
        }
        pLine->Service(line);
    }
    if (!options.strLink.empty())
        ::unlink(options.strLink.c_str());
    return 0;
}
