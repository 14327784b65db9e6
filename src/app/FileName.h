// File names as the system gives them. Linux file names are bytes, and not
// every name is UTF-8; Qt 6 turns what it cannot decode into U+FFFD (and its
// folder listings skip such names), so a name carried the usual way through a
// QString no longer names its file. The program carries each byte that is not
// part of valid UTF-8 as the lone surrogate U+DC80..U+DCFF, as Python's
// "surrogateescape" does, and hands the file system, the board library and
// other processes the original bytes again. A name that is valid UTF-8 reads
// as it always did.
//
// So a path that may come from outside (the command line, a hand-off, a drop,
// a dialog, the settings) reaches the system only through FileNameToBytes, or
// through the helpers below; never through QFile::encodeName, QFileInfo or
// toUtf8, which would name another file.
#pragma once

#include <QByteArray>
#include <QString>

QString FileNameFromBytes(const QByteArray& bytes);
QByteArray FileNameToBytes(const QString& name);

class QUrl;
// The local file of a file: URL (a drop, a dialog's choice) from its
// percent-encoded bytes; QUrl::toLocalFile would replace what is not UTF-8.
// Empty for any other URL.
QString FileNameFromUrl(const QUrl& url);

// The name made absolute against the working folder, by text alone:
// QFileInfo::absoluteFilePath goes through Qt's own encoding of the name and
// would replace the bytes carried here.
QString AbsoluteFileName(const QString& name);

// stat(2) of the bytes: the name exists (following links), is a regular
// file (or a link to one), is a folder. False when it cannot be reached.
bool FileNameExists(const QString& name);
bool IsRegularFileName(const QString& name);
bool IsFolderName(const QString& name);
// The size of the file, -1 when it cannot be reached.
qint64 FileNameSize(const QString& name);
