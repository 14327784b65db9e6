#include "app/SingleInstance.h"

#include "app/AppHelpers.h"
#include "app/FileName.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

QString RuntimeDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

// Only a peer running as this user may hand over files.
bool PeerIsSameUser(QLocalSocket* socket)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

constexpr int kHeaderBytes = 3;

} // namespace

QString InstanceLockPath(const QString& mutexName)
{
    return RuntimeDir() + u'/' + mutexName + QStringLiteral("-%1.lock").arg(getuid());
}

QString HandOffServerName(const QString& className)
{
    return RuntimeDir() + u'/' + className + QStringLiteral("-%1.sock").arg(getuid());
}

CInstanceGuard::CInstanceGuard(const QString& mutexName)
    : m_pLock(std::make_unique<QLockFile>(InstanceLockPath(mutexName)))
{
    // A lock left by a crashed instance is taken over (its process is gone).
    m_pLock->setStaleLockTime(0);
}

bool CInstanceGuard::TryAcquire() { return m_pLock->tryLock(0); }

void CInstanceGuard::Release() { m_pLock->unlock(); }

bool ParseHandOffMessage(const QByteArray& data, char* pKind, QString* pPath)
{
    if (data.size() < kHeaderBytes)
        return false;
    const char kind = data[0];
    const int length = static_cast<uint8_t>(data[1]) | (static_cast<uint8_t>(data[2]) << 8);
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

CHandOffServer::CHandOffServer(const QString& className, QObject* parent)
    : QObject(parent), m_strName(HandOffServerName(className))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &CHandOffServer::OnNewConnection);
}

bool CHandOffServer::Listen()
{
    // The caller holds the instance lock, so a socket left behind is stale.
    QLocalServer::removeServer(m_strName);
    return m_server.listen(m_strName);
}

void CHandOffServer::OnNewConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        // A peer gets two seconds to deliver its message.
        QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QByteArray data = socket->property("handoff").toByteArray() + socket->readAll();
            if (data.size() > kHeaderBytes + kMaxPathBytes) {
                socket->abort();
                return;
            }
            socket->setProperty("handoff", data);
            if (data.size() < kHeaderBytes)
                return;
            const int length = static_cast<uint8_t>(data[1]) | (static_cast<uint8_t>(data[2]) << 8);
            if (data.size() < kHeaderBytes + length)
                return;
            char kind = 0;
            QString path;
            const bool valid = ParseHandOffMessage(data, &kind, &path);
            socket->disconnectFromServer();
            if (!valid)
                return;
            if (onRaise)
                onRaise();
            if (kind == 'F' && onFile)
                onFile(path);
        });
    }
}

bool SendHandOff(const QString& className, const QString& canonicalPath)
{
    QLocalSocket socket;
    socket.connectToServer(HandOffServerName(className));
    if (!socket.waitForConnected(1000))
        return false;
    const QByteArray path = FileNameToBytes(canonicalPath);
    if (path.size() > kMaxPathBytes)
        return false;
    QByteArray message;
    message.append(path.isEmpty() ? 'R' : 'F');
    message.append(static_cast<char>(path.size() & 0xFF));
    message.append(static_cast<char>((path.size() >> 8) & 0xFF));
    message.append(path);
    socket.write(message);
    const bool written = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return written;
}
