/*
 * Resolves which source name feeds input 0 or 1, and which of three places supplied it: an
 * environment variable, a user setting, or the built-in default.
 */
#include "core/InputBindings.h"

#include <cstdlib>

#include "regfile/RegFile.h"

namespace velta {

namespace {

const char* const kDefaultSource = "testsignal";

struct Binding {
    std::string source;
    std::string origin;
};

Binding Resolve(int input)
{
    // Any input other than 0 uses the second variable, and the Input1 value below.
    const char* env = std::getenv(input == 0 ? "VELTA_INPUT0" : "VELTA_INPUT1");
    if (env && *env)
        return {env, "environment"};
    const auto value = regfile::readUserString(QStringLiteral("Software\\PELMORA\\VeltaBoard"),
                                               input == 0 ? QStringLiteral("Input0") : QStringLiteral("Input1"));
    // A value made only of whitespace falls through to the default; other values are used trimmed.
    if (value && !value->trimmed().isEmpty())
        return {value->trimmed().toStdString(), "settings"};
    return {kDefaultSource, "default"};
}

} // namespace

std::string InputBinding(int input) { return Resolve(input).source; }

std::string InputBindingOrigin(int input) { return Resolve(input).origin; }

} // namespace velta
