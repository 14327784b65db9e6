// The video encode parameter file: "Name=value" lines whose names are the
// fields of VideoEncodeParameterEx without their "n" (CodingMode, Bitrate,
// PicturePerGop, ...), compared without regard to case. Blank lines and lines
// starting with '#' or ';' are skipped.
#pragma once

#include "VeltaApi.h"

namespace velta {

// Applies the file's values to record. VELTA_ERROR_SYSTEM_ERROR when the file
// cannot be read, VELTA_ERROR_PARSE_ERROR for a line that is not a known
// name with a decimal number, VELTA_ERROR_BAD_PARAM when the result is out of
// range; record is unchanged on failure.
int ApplyVideoEncodeFile(const char* path, VideoEncodeParameterEx& record);

} // namespace velta
