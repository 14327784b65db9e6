// The desktop's default application for a kind of file, found the way the
// freedesktop.org desktops find it: the mimeapps.list files (per desktop
// first, user before system), then the installed desktop entries that list
// the type. No xdg-utils, no shell: the result is a program and its argument
// list, to be started directly.
#pragma once

#include <QString>
#include <QStringList>

struct DesktopLaunch {
    QString strDesktopId; // "org.gnome.Evince.desktop"
    QString strProgram;   // first word of Exec, as written
    QStringList args;     // the rest, the file in place of its field code
};

// The default application for mimeType opening file; false when no usable
// one is registered (none named, entry missing or hidden, TryExec not found,
// no Exec line).
bool FindDefaultApplication(const QString& mimeType, const QString& file, DesktopLaunch* pLaunch);

// Splits a desktop entry's Exec value into words (the entry's quoting rules)
// and expands its field codes: %f %F %u %U become file as one word (added at
// the end when there is none), %% a percent sign; the others are dropped.
// False for an empty or badly quoted line.
bool ExpandExecLine(const QString& exec, const QString& file, QString* pProgram, QStringList* pArgs);

// The folders searched, in order, from the XDG_* variables and their defaults.
QStringList MimeAppsListFiles();
QStringList ApplicationDirs();
