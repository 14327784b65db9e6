// SimFaults - faults a test can switch on through VELTA_SIM, a comma-separated
// list: nodevice, nooverlay, novideo, diskfull=<bytes>, hangstop, and
// slowencode=<ms> (the encoder needs at least that long per picture, as on
// an overloaded machine, so that pictures are lost), and sourcegap=<n> (one
// second into each recording the source fails to deliver n pictures, as a
// capture device whose timestamps jump).
// The variable is read at every query, so a test can change it between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velta {

struct SimFaults {
    bool noDevice = false;                // no session can be initialised
    bool noOverlay = false;               // overlay windows are refused
    bool noVideo = false;                 // no input has a signal
    bool hangStop = false;                // a stopped encoder reports "recording" for 15 s more
    std::optional<int64_t> diskFullBytes; // a recording's files fill the disk after this many bytes
    int slowEncodeMs = 0;                 // least time the encoder takes per picture
    int sourceGapFrames = 0;              // pictures a recording's source leaves out once

    static SimFaults Parse(const std::string& text);
    static SimFaults Current(); // from VELTA_SIM
};

} // namespace velta
