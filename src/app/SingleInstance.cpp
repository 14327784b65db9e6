#include "app/SingleInstance.h"

#include "app/AppHelpers.h"
#include "app/HandOffMessage.h"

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
            const HandOffFraming framing = FrameHandOffMessage(data);
            if (framing == HandOffFraming::TooLong) {
                socket->abort();
                return;
            }
            socket->setProperty("handoff", data);
            if (framing == HandOffFraming::More)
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
    const QByteArray message = MakeHandOffMessage(canonicalPath);
    if (message.isEmpty())
        return false;
    socket.write(message);
    const bool written = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return written;
}
