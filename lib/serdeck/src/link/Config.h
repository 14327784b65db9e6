// Where the library finds its deck: the device path of COM port n and the
// virtual VTR's tape. Looked up at each connection, so a change applies the
// next time a connection opens.
//
// $XDG_CONFIG_HOME/PELMORA/Serdeck.conf (default ~/.config/PELMORA/Serdeck.conf)
// holds "key=value" lines; keys ignore case, "#" and ";" start comments and
// "[section]" lines are ignored:
//   COM1=/dev/ttyUSB0          device path of COM port 1 (COM2..COM4 alike)
//   VirtualFps=25              frame rate of the virtual VTR: 30 (default) or 25
//   VirtualStart=01:00:00:00   time code of the virtual tape's first frame
// The environment overrides the file: SERDECK_COM<n>, SERDECK_VIRTUAL_FPS,
// SERDECK_VIRTUAL_START.
#pragma once

#include "tape/TapeModel.h"

#include <optional>
#include <string>

namespace serdeck {

std::string ConfigFilePath();
// A value of the file; nothing when the file or the key is missing.
std::optional<std::string> ReadConfigValue(const std::string& strKey);

// SERDECK_COM<n>, else COM<n> of the file, else /dev/ttyS<n-1>; pnSource
// (may be null) receives which of the three it was (CplPortSource).
std::string DevicePathOfPort(int nPort, int* pnSource = nullptr);

// Sets a key of the file (an empty value removes it), keeping every other
// line; the file is written aside and renamed over the old one. False when
// it cannot be written.
bool WriteConfigValue(const std::string& strKey, const std::string& strValue);

TapeConfig VirtualTapeConfig();

// "HH:MM:SS:FF" (any non-digit separates) in frames at nFps; -1 when it is
// not a time code.
int64_t ParseTimecode(const std::string& strText, int nFps);

} // namespace serdeck
