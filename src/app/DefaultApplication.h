// The desktop's default application for a kind of file, found by GIO's
// application registry as the freedesktop.org desktops find it (mimeapps.list
// per desktop and user before system, MIME aliases and subclasses,
// mimeinfo.cache, removed associations, hidden entries and TryExec). No
// xdg-utils, no shell: the result is a program and its argument list, to be
// started directly.
//
// GIO reads the XDG_* folders once per process: tests that change them run
// the lookup in a fresh process.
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
// no Exec line, or one that runs in a terminal).
bool FindDefaultApplication(const QString& mimeType, const QString& file, DesktopLaunch* pLaunch);

// Splits a desktop entry's Exec value into words (the entry's quoting rules)
// and expands its field codes: %f %F %u %U become file as one word (added at
// the end when there is none), %% a percent sign; the others are dropped.
// False for an empty or badly quoted line.
bool ExpandExecLine(const QString& exec, const QString& file, QString* pProgram, QStringList* pArgs);
