// Reading and writing settings in a .reg file on disk.
//
// Reads never fail: a missing, unreadable or damaged file reads as an empty
// tree, so callers fall back to their defaults. Every write is one
// transaction: it takes a lock file next to the settings file ("<file>.lock",
// shared with other processes), re-reads the file under the lock, applies only
// its own changes and replaces the file atomically (temporary file and
// rename). Two processes writing at the same time therefore never lose each
// other's values. A damaged file is renamed to "<file>.damaged-<yyyyMMdd-
// HHmmss>" before the write replaces it, with whatever could still be read
// from it carried over; it is never overwritten silently. The folder of the
// file is created on the first write.
//
// All functions are safe to call from any thread; nothing is cached, each call
// reads the file afresh.
//
// Write results are 0 on success, otherwise an errno value: ENOLCK when the
// lock could not be had within a few seconds, EACCES for a file or folder
// that cannot be read or written, EIO for other failures, EINVAL for a key
// path that does not start with a hive or a name containing a line break.
#pragma once

#include "regfile/RegDocument.h"
#include "regfile/RegValue.h"

#include <QList>
#include <QString>

#include <optional>

namespace regfile {

// ---- Where the trees live -------------------------------------------------

// The per-user tree: $XDG_CONFIG_HOME/PELMORA/Ostrel.reg (XDG_CONFIG_HOME unset
// or relative: ~/.config). Read from the environment at every call.
QString userFilePath();

// The machine tree: PELMORA/Machine.reg in the first directory of
// $XDG_CONFIG_DIRS (default /etc/xdg) that has it; empty when none has.
QString machineFilePath();

inline constexpr char16_t kCurrentUser[] = u"HKEY_CURRENT_USER";
inline constexpr char16_t kLocalMachine[] = u"HKEY_LOCAL_MACHINE";

// ---- Reading --------------------------------------------------------------

// The value, or nothing when the file, the key or the value is missing.
std::optional<RegValue> readValue(const QString& filePath, const QString& keyPath, const QString& valueName);
// Typed shortcuts: nothing also when the value is of another kind.
std::optional<QString> readString(const QString& filePath, const QString& keyPath, const QString& valueName);
std::optional<qint32> readDword(const QString& filePath, const QString& keyPath, const QString& valueName);
bool keyExists(const QString& filePath, const QString& keyPath);

// The whole file as it reads now (empty when missing or unreadable).
RegDocument readDocument(const QString& filePath);

// A string of the per-user tree, key path relative to HKEY_CURRENT_USER:
//   regfile::readUserString(u"Software\\PELMORA\\VeltaBoard"_s, u"Input0"_s)
std::optional<QString> readUserString(const QString& keyPathBelowUser, const QString& valueName);

// ---- Writing --------------------------------------------------------------

struct RegChange {
    enum class Op { SetValue, DeleteValue, CreateKey, DeleteKey };
    Op op = Op::SetValue;
    QString keyPath;
    QString valueName;
    RegValue value;
};

// Applies all changes in one transaction (see above). A change that leaves
// the tree as it is does not rewrite a healthy file.
int applyChanges(const QString& filePath, const QList<RegChange>& changes);

int writeValue(const QString& filePath, const QString& keyPath, const QString& valueName, const RegValue& value);
int writeDword(const QString& filePath, const QString& keyPath, const QString& valueName, qint32 value);
int writeString(const QString& filePath, const QString& keyPath, const QString& valueName, const QString& text);
int createKey(const QString& filePath, const QString& keyPath);
int deleteValue(const QString& filePath, const QString& keyPath, const QString& valueName);

} // namespace regfile
