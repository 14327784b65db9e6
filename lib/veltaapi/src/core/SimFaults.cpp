/*
 * Reads simulated fault settings from VELTA_SIM as comma-separated items into a SimFaults value.
 * Unknown items are ignored, out-of-range numbers leave the field unset, and a later valid value
 * replaces an earlier one.
 */
#include "core/SimFaults.h"

#include <cstdlib>
#include <sstream>

namespace velta {

namespace {

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

} // namespace

SimFaults SimFaults::Parse(const std::string& text)
{
    SimFaults faults;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        // Spaces and tabs around an item are removed, so " nodevice " still matches.
        item = Trim(item);
        if (item == "nodevice") {
            faults.noDevice = true;
        } else if (item == "nooverlay") {
            faults.noOverlay = true;
        } else if (item == "novideo") {
            faults.noVideo = true;
        } else if (item == "hangstop") {
            faults.hangStop = true;
        } else if (item.rfind("slowencode=", 0) == 0) {
            // atoi gives 0 for "slowencode=abc", which the range check rejects; "slowencode=20x"
            // still yields 20.
            const int ms = std::atoi(item.c_str() + 11);
            if (ms > 0 && ms <= 10000)
                faults.slowEncodeMs = ms;
        } else if (item.rfind("sourcegap=", 0) == 0) {
            const int frames = std::atoi(item.c_str() + 10);
            if (frames > 0 && frames <= 100000)
                faults.sourceGapFrames = frames;
        } else if (item.rfind("diskfull=", 0) == 0) {
            const std::string number = item.substr(9);
            char* end = nullptr;
            // Only a whole string of digits is taken, so "diskfull=", "diskfull=5k" and
            // "diskfull=-5" are ignored, while "diskfull=0" is accepted.
            const long long bytes = std::strtoll(number.c_str(), &end, 10);
            // A malformed size is ignored rather than taken as "full at once".
            if (!number.empty() && end && *end == '\0' && bytes >= 0)
                faults.diskFullBytes = bytes;
        }
    }
    return faults;
}

SimFaults SimFaults::Current()
{
    const char* text = std::getenv("VELTA_SIM");
    // With the variable unset, every fault keeps its default value.
    return text ? Parse(text) : SimFaults{};
}

} // namespace velta
