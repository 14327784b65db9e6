// The control language of vtrsim: one command a line, from its standard input
// or from --fault on its command line. Each is answered with a line "ok ..."
// or "error ...". See vtrsim --help for the list.
#pragma once

#include "SimLine.h"

#include <string>

namespace vtrsim {

struct SimState {
    serdeck::CDeckResponder& deck;
    LineFaults& line;
    bool bQuit = false;
};

// Carries out one command; the answer line (without its line end).
std::string ApplyControl(const std::string& strLine, SimState& state);

// "HH:MM:SS:FF" of a time code in frames.
std::string FormatTimecode(int64_t nFrames, int nFps);

extern const char* const kControlHelp;

} // namespace vtrsim
