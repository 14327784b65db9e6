// Sound out through the desktop's sound server, by Qt Multimedia, from a
// module (libostrel-sound.so) opened the first time sound is asked for.
// Qt Multimedia brings the sound server's client library and a dozen codec
// libraries with it; linked, they were loaded by every start of the program
// although nothing sounds before the user plays a file.
//
// Both the program (the WAV player) and the board library (the player's
// sound) use it; each opens the module through the RUNPATH of its own binary.
// The interface is C++ and unversioned: the module is built with the program
// and installed beside its libraries, never mixed with another build.
#pragma once

#include <QtGlobal>

#include <memory>

class QIODevice;

namespace soundsink {

enum class SampleType { Int16, Float };

struct SoundFormat {
    SampleType eType = SampleType::Int16;
    int nRate = 0;
    int nChannels = 0;

    int BytesPerFrame() const { return nChannels * (eType == SampleType::Int16 ? 2 : 4); }
};

// One pushed output stream of the default output device. All calls on the
// thread that opened it; Qt Multimedia's timers run in that thread's events.
class ISink {
public:
    virtual ~ISink() = default;
    // The device to write samples to, or nullptr when the stream would not
    // start; valid until Stop().
    virtual QIODevice* Start() = 0;
    virtual void Stop() = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual qint64 BytesFree() const = 0;
    // Microseconds of sound the device has played since Start().
    virtual qint64 ProcessedUSecs() const = 0;
    // Any error reported since Start().
    virtual bool HasError() const = 0;
    // Stopped by itself, or an open, I/O or fatal error: no more will play.
    virtual bool Failed() const = 0;
};

class IOutputs {
public:
    virtual ~IOutputs() = default;
    // Qt Multimedia lists at least one audio output.
    virtual bool AnyOutput() = 0;
    // The default output exists and takes this format as it is.
    virtual bool DefaultTakes(const SoundFormat& format) = 0;
    // The default output's own rate and channel count, in *pFormat; false
    // when there is no default output.
    virtual bool DefaultPreferred(SoundFormat* pFormat) = 0;
    // A stream of the default output holding nBufferMs ahead of the ear;
    // nullptr without a default output.
    virtual std::unique_ptr<ISink> Open(const SoundFormat& format, int nBufferMs) = 0;
};

// The module's outputs, opened on the first call (thread-safe); nullptr when
// no application object exists or the module cannot be opened, which callers
// take as "no sound output".
IOutputs* Outputs();

// The module's single entry point.
using CreateOutputsFn = IOutputs* (*)();
inline constexpr const char* kCreateOutputsSymbol = "OstrelSoundCreateOutputs";
inline constexpr const char* kModuleFileName = "libostrel-sound.so";

} // namespace soundsink
