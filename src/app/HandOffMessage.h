// The message a later start hands the first instance over its socket, apart
// from the socket, so that what arrives can be judged byte by byte.
//
// Wire format of a hand-off, one message per connection:
//   1 byte  kind: 'R' raise the window, 'F' raise and open the file
//   2 bytes length of the path in bytes, little-endian (0 for 'R')
//   n bytes the canonical path as the file system has it (UTF-8 where it
//           is; other bytes are kept, see app/FileName.h), no terminator,
//           n <= 519
// The receiver drops a connection from another user, a message that is too
// long, truncated, contains a NUL, or whose path is not absolute and
// canonical.
#pragma once

#include <QByteArray>
#include <QString>

// 'R' for an empty path, else 'F' with the path; empty when the path is
// longer than the receiver takes.
QByteArray MakeHandOffMessage(const QString& canonicalPath);

// What the bytes received so far on one connection amount to.
enum class HandOffFraming {
    More,    // a message has begun and is not whole yet
    Whole,   // the declared length has arrived: ParseHandOffMessage judges it
    TooLong, // more than any message can hold: drop the connection
};
HandOffFraming FrameHandOffMessage(const QByteArray& received);

// Parses one hand-off message; false when it must be dropped.
bool ParseHandOffMessage(const QByteArray& data, char* pKind, QString* pPath);
