#include "SoundSink.h"

#include <QCoreApplication>

#include <dlfcn.h>

namespace soundsink {

IOutputs* Outputs()
{
    // Qt Multimedia needs the application object for its devices.
    if (!QCoreApplication::instance())
        return nullptr;
    // Opened once and kept: Qt Multimedia's objects live until exit.
    static IOutputs* const pOutputs = []() -> IOutputs* {
        void* hModule = dlopen(kModuleFileName, RTLD_NOW | RTLD_LOCAL);
        if (!hModule)
            return nullptr;
        const auto pfnCreate = reinterpret_cast<CreateOutputsFn>(dlsym(hModule, kCreateOutputsSymbol));
        return pfnCreate ? pfnCreate() : nullptr;
    }();
    return pOutputs;
}

} // namespace soundsink
