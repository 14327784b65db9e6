#include "SimControl.h"

#include "protocol/NinePin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace vtrsim {

using namespace serdeck;
using namespace serdeck::ninepin;

const char* const kControlHelp =
    "Control commands (standard input, or --fault \"<command>\"):\n"
    "  nak BITS [COMMAND] [always]  NAK the next block (or every one) with BITS (hex:\n"
    "                               01 undefined, 04 checksum, 10 parity, 20 overrun,\n"
    "                               40 framing, 80 time-out); COMMAND limits it to one of\n"
    "                               devtype stop play ff rew shuttle-fwd shuttle-rev\n"
    "                               step-fwd step-rev cue status time\n"
    "  nak off                      answer normally again\n"
    "  silence on|off               neither answer nor act\n"
    "  latency MS                   answer every block MS milliseconds late\n"
    "  garbage N                    send N junk bytes ahead of the next reply\n"
    "  corrupt                      send the next reply with a wrong checksum\n"
    "  partial                      send only the first half of the next reply\n"
    "  local on|off                 the REMOTE/LOCAL switch\n"
    "  tape in|out                  load or take out the cassette\n"
    "  notfound on|off              cue-ups cannot find their time code\n"
    "  noltc on|off                 no LTC reader (LTC requests are NAKed)\n"
    "  userbits on|off              send the time's user bits (74 05 / 74 07) ahead of\n"
    "                               every time-data reply\n"
    "  threading SECONDS            a motion given while stopped shows STOP this long\n"
    "                               before the tape moves (tape threading); 0 off\n"
    "  devtype HHLL|own             answer DEVICE TYPE REQUEST with these two bytes (hex),\n"
    "                               a deck of another make; own: vtrsim's F0 30 / F0 25\n"
    "  fault NAME|none              a mechanical fault: frontloading loading drum reel\n"
    "                               tension fan dew (several may be set)\n"
    "  position TC                  put the tape, stopped, at time code HH:MM:SS:FF\n"
    "  play | stop | still          the transport, as the deck's own buttons\n"
    "  shuttle SPEED                shuttle at a signed multiple of play speed\n"
    "  state                        print mode, time code and tape frame\n"
    "  quit                         end vtrsim\n";

namespace {

const std::map<std::string, int>& CommandNames()
{
    static const std::map<std::string, int> names = {
        {"devtype", (kSystemControl << 8) | cmd::kDeviceTypeRequest},
        {"stop", (kTransport << 8) | cmd::kStop},
        {"play", (kTransport << 8) | cmd::kPlay},
        {"ff", (kTransport << 8) | cmd::kFastForward},
        {"rew", (kTransport << 8) | cmd::kRewind},
        {"shuttle-fwd", (kTransport << 8) | cmd::kShuttleForward},
        {"shuttle-rev", (kTransport << 8) | cmd::kShuttleReverse},
        {"step-fwd", (kTransport << 8) | cmd::kFrameStepForward},
        {"step-rev", (kTransport << 8) | cmd::kFrameStepReverse},
        {"cue", (kTransport << 8) | cmd::kCueUpWithData},
        {"status", (kSenseRequest << 8) | cmd::kStatusSense},
        {"time", (kSenseRequest << 8) | cmd::kCurrentTimeSense},
    };
    return names;
}

const std::map<std::string, uint8_t>& FaultNames()
{
    static const std::map<std::string, uint8_t> names = {
        {"frontloading", status::kFaultFrontLoading},
        {"loading", status::kFaultLoading},
        {"drum", status::kFaultDrumCapstan},
        {"reel", status::kFaultReel},
        {"tension", status::kFaultTension},
        {"fan", status::kFaultFanMotor},
        {"dew", status::kFaultDew},
    };
    return names;
}

bool OnOff(const std::string& word, bool& value)
{
    if (word == "on" || word == "in") {
        value = true;
        return true;
    }
    if (word == "off" || word == "out") {
        value = false;
        return true;
    }
    return false;
}

const char* ModeName(CTapeModel::Mode mode)
{
    switch (mode) {
    case CTapeModel::Mode::Stop:
        return "stop";
    case CTapeModel::Mode::Play:
        return "play";
    case CTapeModel::Mode::Still:
        return "still";
    case CTapeModel::Mode::FastForward:
        return "ff";
    case CTapeModel::Mode::Rewind:
        return "rew";
    case CTapeModel::Mode::Shuttle:
        return "shuttle";
    case CTapeModel::Mode::Cue:
        return "cue";
    }
    return "?";
}

int64_t ParseTimecode(const std::string& text, int nFps)
{
    int h = 0, m = 0, s = 0, f = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d%*[:;.]%d%c", &h, &m, &s, &f, &tail) != 4 || h < 0 || h > 23 || m < 0
        || m > 59 || s < 0 || s > 59 || f < 0 || f >= nFps)
        return -1;
    return ((int64_t{h} * 60 + m) * 60 + s) * nFps + f;
}

} // namespace

std::string FormatTimecode(int64_t nFrames, int nFps)
{
    char text[32];
    const int64_t seconds = nFrames / nFps;
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                  static_cast<int>(nFrames % nFps));
    return text;
}

std::string ApplyControl(const std::string& strLine, SimState& state)
{
    std::istringstream in(strLine);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.empty())
        return "error empty command";

    DeckFaults& deck = state.deck.Faults();
    LineFaults& line = state.line;
    const std::string& verb = words[0];
    const std::string arg = words.size() > 1 ? words[1] : std::string();
    const std::string ok = "ok " + strLine;

    if (verb == "nak") {
        if (arg == "off") {
            deck.nNakCount = 0;
            return ok;
        }
        char* end = nullptr;
        const unsigned long bits = std::strtoul(arg.c_str(), &end, 16);
        if (arg.empty() || *end || bits > 0xFF)
            return "error nak needs hex bits";
        int command = -1;
        int count = 1;
        for (size_t i = 2; i < words.size(); ++i) {
            if (words[i] == "always") {
                count = -1;
            } else if (auto it = CommandNames().find(words[i]); it != CommandNames().end()) {
                command = it->second;
            } else {
                return "error unknown command " + words[i];
            }
        }
        deck.nNakBits = static_cast<uint8_t>(bits);
        deck.nNakCommand = command;
        deck.nNakCount = count;
        return ok;
    }
    if (verb == "silence" && OnOff(arg, line.bSilent))
        return ok;
    if (verb == "latency" && !arg.empty()) {
        line.nLatencyMs = std::max(0, std::atoi(arg.c_str()));
        return ok;
    }
    if (verb == "garbage" && !arg.empty()) {
        line.nGarbage = std::max(0, std::atoi(arg.c_str()));
        return ok;
    }
    if (verb == "corrupt") {
        line.bCorrupt = true;
        return ok;
    }
    if (verb == "partial") {
        line.bPartial = true;
        return ok;
    }
    if (verb == "local" && OnOff(arg, deck.bLocal))
        return ok;
    if (verb == "tape") {
        bool bIn = true;
        if (OnOff(arg, bIn)) {
            deck.bNoTape = !bIn;
            return ok;
        }
    }
    if (verb == "notfound" && OnOff(arg, deck.bNotFound))
        return ok;
    if (verb == "noltc" && OnOff(arg, deck.bNoLtc))
        return ok;
    if (verb == "userbits" && OnOff(arg, deck.bUserBits))
        return ok;
    if (verb == "threading" && !arg.empty()) {
        char* end = nullptr;
        const double seconds = std::strtod(arg.c_str(), &end);
        if (*end || !std::isfinite(seconds) || seconds < 0.0 || seconds > 600.0)
            return "error threading needs seconds";
        deck.dThreadingSeconds = seconds;
        return ok;
    }
    if (verb == "devtype" && !arg.empty()) {
        if (arg == "own") {
            deck.nDeviceType = -1;
            return ok;
        }
        char* end = nullptr;
        const unsigned long type = std::strtoul(arg.c_str(), &end, 16);
        if (arg.size() != 4 || *end)
            return "error devtype needs four hex digits";
        deck.nDeviceType = static_cast<int>(type);
        return ok;
    }
    if (verb == "fault") {
        if (arg == "none") {
            deck.nFaultBits = 0;
            return ok;
        }
        if (auto it = FaultNames().find(arg); it != FaultNames().end()) {
            deck.nFaultBits |= it->second;
            return ok;
        }
        return "error unknown fault " + arg;
    }
    CTapeModel& tape = state.deck.Tape();
    if (verb == "position") {
        const int64_t tc = ParseTimecode(arg, tape.Fps());
        const int64_t frame = tc < 0 ? -1 : tape.FrameOfTimecode(tc);
        if (frame < 0)
            return "error not a time code on this tape: " + arg;
        tape.Locate(frame);
        return ok;
    }
    // The deck's own buttons: a tape can be moved for a test without a
    // controller on the line.
    if (verb == "play" || verb == "stop" || verb == "still") {
        const auto now = Clock::now();
        if (verb == "play")
            tape.Play(now);
        else if (verb == "stop")
            tape.Stop(now);
        else
            tape.Still(now);
        return ok;
    }
    if (verb == "shuttle") {
        char* end = nullptr;
        const double dSpeed = std::strtod(arg.c_str(), &end);
        if (arg.empty() || *end || !std::isfinite(dSpeed))
            return "error bad speed " + arg;
        tape.Shuttle(Clock::now(), dSpeed);
        return ok;
    }
    if (verb == "state") {
        tape.Advance(Clock::now());
        return "ok state " + std::string(ModeName(tape.GetMode())) + " " + FormatTimecode(tape.Timecode(), tape.Fps())
               + " frame=" + std::to_string(tape.Frame());
    }
    if (verb == "quit") {
        state.bQuit = true;
        return ok;
    }
    return "error unknown command: " + strLine;
}

} // namespace vtrsim
