// libFuzzer target: the file inspector over arbitrary bytes. It must answer
// success or VELTA_ERROR_INVALID_FORMAT, never crash, read out of bounds or
// leave a record half filled on refusal.
#include "dec/ByteSource.h"
#include "dec/FileInspector.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the name, so that the ".m2a" rule is exercised too.
    const char* name = (size > 0 && (data[0] & 1)) ? "capture.m2a" : "capture.mpg";
    velta::dec::MemoryByteSource source({data, size});
    FileInfoRecord info;
    const int result = velta::dec::InspectSource(source, name, info);
    if (result != VELTA_SUCCESS && result != VELTA_ERROR_INVALID_FORMAT)
        std::abort();
    if (result == VELTA_SUCCESS
        && (info.nStreamType < VELTA_STREAM_MPEG1_AUDIO || info.nStreamType > VELTA_STREAM_MPEG2_PROGRAM))
        std::abort();
    if (result != VELTA_SUCCESS) {
        static const FileInfoRecord zero{};
        if (std::memcmp(&info, &zero, sizeof info) != 0)
            std::abort();
    }
    return 0;
}
