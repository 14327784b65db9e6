#include "enc/DeviceSource.h"
#include "enc/FileSource.h"
#include "enc/TapeSource.h"
#include "enc/TestSignal.h"

#include <fcntl.h>
#include <unistd.h>

namespace velta {

std::unique_ptr<Source> MakeSource(const std::string& binding)
{
    if (binding == "testsignal")
        return std::make_unique<TestSignal>();
    if (binding == "tape")
        return std::make_unique<TapeSource>();
    if (binding.rfind("file:", 0) == 0 && binding.size() > 5)
        return std::make_unique<FileSource>(binding.substr(5));
    std::string video, sound;
    if (DeviceSource::ParseBinding(binding, video, sound))
        return std::make_unique<DeviceSource>(video, sound);
    return nullptr;
}

bool ProbeSignal(const std::string& binding, const CaptureFormat& format)
{
    // The tape input always has a signal: blue without a tape, like a deck's
    // video output.
    if (binding == "testsignal" || binding == "tape")
        return true;
    std::string video, sound;
    if (DeviceSource::ParseBinding(binding, video, sound)) {
        // Opening the device for a probe would disturb a capture running on
        // it; a device node that can be opened counts as a signal.
        const int fd = ::open(video.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    if (binding.rfind("file:", 0) == 0 && binding.size() > 5) {
        MediaInput input;
        return input.Open(binding.substr(5), {}, {}, format, MediaInput::Want::Required, MediaInput::Want::No);
    }
    return false;
}

} // namespace velta
