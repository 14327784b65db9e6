// Opening files the user names. A FIFO blocks open(2) until a writer comes,
// on the UI thread and for ever; a device may never end. So a file is read
// only when it is a regular file (or a link to one).
#pragma once

#include <QFile>
#include <QString>

// Opens path read-only into pFile (closed first) when it is a regular file.
// Anything else is refused before it is opened, and the open itself never
// waits, so a name swapped for a FIFO in between is refused as well. mode
// may add QIODevice::Unbuffered.
bool OpenRegularFile(QFile* pFile, const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly);
