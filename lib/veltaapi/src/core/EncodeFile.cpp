/*
 * Reads the whole parameter file into memory, up to kMaxFileBytes, then parses it line by line
 * into a copy of the record. Assign range-checks each accepted name against the width of its
 * field. The copy is written back only after every line has parsed and ValidateVideoEncode has
 * accepted the result, so any failure leaves the caller's record as it was.
 */
#include "core/EncodeFile.h"

#include "core/RegularFile.h"
#include "core/Validate.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace velta {

namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Returns false for an unknown name or a value too wide for its field. For example,
// imagewidth=70000 exceeds INT16_MAX (32767) and fails, while bitrate=70000 fits the 32-bit field.
bool Assign(VideoEncodeParameterEx& r, const std::string& name, long value)
{
    auto to16 = [&](int16_t& field) {
        if (value < INT16_MIN || value > INT16_MAX)
            return false;
        field = static_cast<int16_t>(value);
        return true;
    };
    auto to32 = [&](int32_t& field) {
        if (value < INT32_MIN || value > INT32_MAX)
            return false;
        field = static_cast<int32_t>(value);
        return true;
    };
    if (name == "codingmode")
        return to32(r.nCodingMode);
    if (name == "profileandlevel")
        return to32(r.nProfileAndLevel);
    if (name == "converttype")
        return to32(r.nConvertType);
    if (name == "imageleft")
        return to16(r.nImageLeft);
    if (name == "imagetop")
        return to16(r.nImageTop);
    if (name == "imagewidth")
        return to16(r.nImageWidth);
    if (name == "imageheight")
        return to16(r.nImageHeight);
    if (name == "bitrate")
        return to32(r.nBitrate);
    if (name == "encodetype")
        return to32(r.nEncodeType);
    if (name == "goppattern")
        return to32(r.nGopPattern);
    if (name == "pictureinterval")
        return to16(r.nPictureInterval);
    if (name == "picturepergop")
        return to16(r.nPicturePerGop);
    if (name == "vbrpeak")
        return to32(r.nVbrPeak);
    if (name == "closedgop")
        return to32(r.nClosedGop);
    if (name == "gopcomplete")
        return to32(r.nGopComplete);
    if (name == "aspectratio")
        return to16(r.nAspectRatio);
    return false;
}

} // namespace

int ApplyVideoEncodeFile(const char* path, VideoEncodeParameterEx& record)
{
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return VELTA_ERROR_SYSTEM_ERROR;
    // One byte more than the limit is read, so a file of exactly 64 KiB fits and anything longer
    // shows up as got > kMaxFileBytes.
    std::string text(kMaxFileBytes + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 at end of file, or a failure other than EINTR, stops reading with what has
        // been read so far.
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got > kMaxFileBytes)
        return VELTA_ERROR_LIMIT_EXCEEDED;
    text.resize(got);

    VideoEncodeParameterEx result = record;
    size_t pos = 0;
    // The <= lets the text after the last newline be parsed too. A file ending in '\n' gives one
    // empty final line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            return VELTA_ERROR_PARSE_ERROR;
        const std::string name = Lower(Trim(line.substr(0, eq)));
        const std::string number = Trim(line.substr(eq + 1));
        if (number.empty())
            return VELTA_ERROR_PARSE_ERROR;
        errno = 0;
        char* stop = nullptr;
        const long value = std::strtol(number.c_str(), &stop, 10);
        // *stop must reach the terminator, so "12abc" or "1.5" fail, and errno catches values
        // beyond the range of long. For example, "Bitrate = 6000000" becomes name "bitrate" with
        // value 6000000, stored in nBitrate.
        if (errno != 0 || *stop != '\0' || !Assign(result, name, value))
            return VELTA_ERROR_PARSE_ERROR;
    }
    if (int rc = ValidateVideoEncode(result))
        return rc;
    record = result;
    return VELTA_SUCCESS;
}

} // namespace velta
