// The file information record, filled from a file's own headers.
//
// Accepted are MPEG-1/2 video and MPEG audio, as elementary streams, in an
// MPEG-1 system stream or in an MPEG-2 program stream; everything else is
// VELTA_ERROR_INVALID_FORMAT. Only headers are read: the first 64 KB (grown up
// to two megabytes while the headers are not all found) and the last 64 KB for
// the duration (grown up to 1 MB while no time stamp or GOP header is found),
// so a file of any size answers at once. No input, however damaged, makes it read
// outside its buffers.
//
// Stream type of an audio elementary stream: MPEG-2 audio (4) when the frame
// header's ID bit says so (the 16/22.05/24 kHz extension), or when the file is
// named ".m2a": MPEG-2 recordings at 32/44.1/48 kHz carry bit-identical MPEG-1
// audio, and the board names the audio of an MPEG-2 capture ".m2a" and that of
// an MPEG-1 capture ".mpa". Anything else is MPEG-1 audio (1).
#pragma once

#include "VeltaApi.h"

#include <string>
#include <string_view>

namespace velta::dec {

class ByteSource;

// VELTA_SUCCESS with info filled; VELTA_ERROR_INVALID_FORMAT for a file that
// cannot be played; VELTA_ERROR_SYSTEM_ERROR when it cannot be opened. info is
// zeroed first in every case.
int InspectFile(const std::string& strPath, FileInfoRecord& info);

// As InspectFile over any bytes; strName only serves the ".m2a" rule.
int InspectSource(ByteSource& source, std::string_view strName, FileInfoRecord& info);

} // namespace velta::dec
