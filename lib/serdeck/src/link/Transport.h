// A byte line to a deck: a serial port, or the virtual VTR inside the library.
// Used by one thread at a time (the link's I/O thread, or the thread that
// connects before that thread starts).
#pragma once

#include "tape/TapeModel.h"

#include <cstddef>
#include <cstdint>

namespace serdeck {

class ITransport {
public:
    virtual ~ITransport() = default;

    // Sends all bytes before the deadline; false when the line failed or
    // stayed blocked.
    virtual bool Write(const uint8_t* bytes, size_t count, Clock::time_point deadline) = 0;
    // Waits for bytes until the deadline. The number read; 0 when none came;
    // -1 when the line is gone (hang-up, I/O error).
    virtual int Read(uint8_t* buffer, size_t capacity, Clock::time_point deadline) = 0;
    // Drops bytes received and not read yet (a late reply to an earlier block).
    virtual void DiscardInput() = 0;
};

} // namespace serdeck
