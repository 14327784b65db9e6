#include "core/InputBindings.h"

#include <cstdlib>

#if defined(VELTA_HAVE_REGFILE)
#include "regfile/RegFile.h"
#endif

namespace velta {

namespace {

const char* const kDefaultSource = "testsignal";

struct Binding {
    std::string source;
    std::string origin;
};

Binding Resolve(int input)
{
    const char* env = std::getenv(input == 0 ? "VELTA_INPUT0" : "VELTA_INPUT1");
    if (env && *env)
        return {env, "environment"};
#if defined(VELTA_HAVE_REGFILE)
    const auto value = regfile::readUserString(QStringLiteral("Software\\PELMORA\\VeltaBoard"),
                                               input == 0 ? QStringLiteral("Input0") : QStringLiteral("Input1"));
    if (value && !value->trimmed().isEmpty())
        return {value->trimmed().toStdString(), "settings"};
#endif
    return {kDefaultSource, "default"};
}

} // namespace

std::string InputBinding(int input) { return Resolve(input).source; }

std::string InputBindingOrigin(int input) { return Resolve(input).origin; }

} // namespace velta
