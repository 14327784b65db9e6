// The last ten files played or recorded, the newest first, kept in the
// settings (General: "RecentFile1" to "RecentFile10") so that every start
// and every running instance of the same user sees the same list.
#pragma once

#include <QString>
#include <QStringList>

namespace RecentFiles {

constexpr int kMaxFiles = 10;

// Puts an absolute path first; an earlier entry of it moves up, the oldest
// beyond ten goes.
void Add(const QString& path);
// The stored list as it is, missing files included.
QStringList Stored();
// The files that still exist, as the menus show them; the missing ones are
// dropped from the store too.
QStringList Existing();

} // namespace RecentFiles
