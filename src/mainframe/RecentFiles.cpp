#include "mainframe/RecentFiles.h"

#include "app/FileName.h"
#include "device/Settings.h"

#include <QFileInfo>

namespace RecentFiles {

namespace {

CStringSetting Entry(int n) { return CStringSetting(QStringLiteral("RecentFile%1").arg(n), QString()); }

void Store(const QStringList& files)
{
    for (int n = 1; n <= kMaxFiles; ++n)
        Entry(n).Write(SettingsSection::General, files.value(n - 1));
}

} // namespace

QStringList Stored()
{
    QStringList files;
    for (int n = 1; n <= kMaxFiles; ++n) {
        QString path;
        Entry(n).Read(SettingsSection::General, path);
        if (!path.isEmpty())
            files << path;
    }
    return files;
}

void Add(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return;
    QStringList files = Stored();
    // Paths compare exactly: on this system two spellings are two files.
    files.removeAll(path);
    files.prepend(path);
    Store(files.mid(0, kMaxFiles));
}

QStringList Existing()
{
    const QStringList stored = Stored();
    QStringList files;
    for (const QString& path : stored)
        if (IsRegularFileName(path))
            files << path;
    if (files != stored)
        Store(files);
    return files;
}

} // namespace RecentFiles
