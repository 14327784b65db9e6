// libFuzzer target: what arrives on the single-instance socket. The first
// byte sets the size of the pieces the bytes come in (as readyRead delivers
// them); each piece goes through the framing, a whole message through the
// parse. A message that is taken must be one the sender could have made for
// an absolute canonical path.
#include "app/HandOffMessage.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t nPiece = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    QByteArray received;
    for (qsizetype nAt = 0; nAt < stream.size(); nAt += static_cast<qsizetype>(nPiece)) {
        received += stream.mid(nAt, static_cast<qsizetype>(nPiece));
        const HandOffFraming framing = FrameHandOffMessage(received);
        if (framing == HandOffFraming::TooLong)
            return 0;
        if (framing == HandOffFraming::More)
            continue;
        char kind = 0;
        QString path;
        if (!ParseHandOffMessage(received, &kind, &path))
            return 0;
        if (kind == 'R' && !path.isEmpty())
            std::abort();
        if (kind == 'F' && (!path.startsWith(u'/') || QDir::cleanPath(path) != path))
            std::abort();
        if (kind != 'R' && kind != 'F')
            std::abort();
        if (MakeHandOffMessage(path) != received)
            std::abort();
        return 0;
    }
    return 0;
}
