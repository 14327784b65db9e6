#include "app/HandOffMessage.h"

#include "app/AppHelpers.h"
#include "app/FileName.h"

#include <QDir>

namespace {

constexpr int kHeaderBytes = 3;

int DeclaredLength(const QByteArray& data)
{
    return static_cast<uint8_t>(data[1]) | (static_cast<uint8_t>(data[2]) << 8);
}

} // namespace

QByteArray MakeHandOffMessage(const QString& canonicalPath)
{
    const QByteArray path = FileNameToBytes(canonicalPath);
    if (path.size() > kMaxPathBytes)
        return {};
    QByteArray message;
    message.append(path.isEmpty() ? 'R' : 'F');
    message.append(static_cast<char>(path.size() & 0xFF));
    message.append(static_cast<char>((path.size() >> 8) & 0xFF));
    message.append(path);
    return message;
}

HandOffFraming FrameHandOffMessage(const QByteArray& received)
{
    if (received.size() > kHeaderBytes + kMaxPathBytes)
        return HandOffFraming::TooLong;
    if (received.size() < kHeaderBytes || received.size() < kHeaderBytes + DeclaredLength(received))
        return HandOffFraming::More;
    return HandOffFraming::Whole;
}

bool ParseHandOffMessage(const QByteArray& data, char* pKind, QString* pPath)
{
    if (data.size() < kHeaderBytes)
        return false;
    const char kind = data[0];
    const int length = DeclaredLength(data);
    if ((kind != 'R' && kind != 'F') || length > kMaxPathBytes || data.size() != kHeaderBytes + length)
        return false;
    if (kind == 'R') {
        if (length != 0)
            return false;
        *pKind = kind;
        pPath->clear();
        return true;
    }
    const QByteArray bytes = data.mid(kHeaderBytes);
    if (bytes.isEmpty() || bytes.contains('\0'))
        return false;
    // The bytes as the sender's system gave them; not every name is UTF-8.
    const QString path = FileNameFromBytes(bytes);
    // The sender canonicalises; anything else would be resolved against this
    // instance's working folder, not the sender's.
    if (!path.startsWith(QLatin1Char('/')) || QDir::cleanPath(path) != path)
        return false;
    *pKind = kind;
    *pPath = path;
    return true;
}
