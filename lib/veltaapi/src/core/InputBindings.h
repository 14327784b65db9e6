// InputBindings - which source feeds input 0 (composite) and input 1
// (S-video): VELTA_INPUT0 / VELTA_INPUT1, else the values "Input0" / "Input1"
// of the user's settings key Software\PELMORA\VeltaBoard, else "testsignal".
// Read afresh at every query so that a changed binding applies to the next
// start of the source.
#pragma once

#include <string>

namespace velta {

std::string InputBinding(int input);

// Where a binding came from, for diagnostics ("environment", "settings",
// "default").
std::string InputBindingOrigin(int input);

} // namespace velta
