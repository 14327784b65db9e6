// The machine-wide settings tree, read-only: PELMORA/Machine.reg in the first
// directory of $XDG_CONFIG_DIRS (default /etc/xdg) that has one, with keys
// below HKEY_LOCAL_MACHINE. An administrator writes it; the program only reads.
// A missing or damaged file reads as empty. Safe from any thread.
#pragma once

#include <regfile/RegValue.h>

#include <QString>

#include <optional>

class CMachineSettings {
public:
    // Where the deck-control library is installed.
    static constexpr QStringView kSerdeckKey = u"SOFTWARE\\Pelmora\\Serdeck";
    static constexpr QStringView kSerdeckSharedValue = u"Shared";

    // The file in use now; empty when no configuration directory has one.
    static QString FilePath();

    // strKeyPath is below HKEY_LOCAL_MACHINE ("SOFTWARE\Pelmora\Serdeck"); a
    // path that already names a hive is taken as it is. Nothing when the
    // file, key or value is missing.
    static std::optional<regfile::RegValue> ReadValue(const QString& strKeyPath, const QString& strName);
    // The text of a string value; nothing also when it is not text.
    static std::optional<QString> ReadString(const QString& strKeyPath, const QString& strName);

    // "Shared" of SOFTWARE\Pelmora\Serdeck; empty when it is not set.
    static QString SerdeckLocation();
};
