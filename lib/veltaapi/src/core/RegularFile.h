// Files the library is named by its caller are regular files: opening a FIFO
// waits for the other end (for ever, on the caller's thread, deaf to
// SIGTERM), and reading or truncating a device is nobody's intent.
#pragma once

#include <sys/types.h>

namespace velta {

// open(2) of a regular file or a link to one: anything else is refused
// before it is opened, and the open itself never waits, so a name swapped for
// a FIFO in between is refused as well. The descriptor is blocking and
// close-on-exec; -1 on failure.
int OpenRegularFile(const char* path, int flags, mode_t mode = 0);

} // namespace velta
