#include "app/SingleInstance.h"

#include "app/AppHelpers.h"
#include "app/HandOffMessage.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

QString RuntimeDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

// False when the path does not fit a socket address.
bool SocketAddress(const QByteArray& path, sockaddr_un* pAddress)
{
    std::memset(pAddress, 0, sizeof *pAddress);
    pAddress->sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof pAddress->sun_path)
        return false;
    std::memcpy(pAddress->sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

// Only a peer running as this user may hand over files.
bool PeerIsSameUser(int fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

// Binds a listening socket at path that only this user can reach: made in a
// private folder, narrowed, then moved into place, so that it is never
// reachable with wider rights.
int ListenPrivately(const QByteArray& path)
{
    sockaddr_un address{};
    if (!SocketAddress(path, &address))
        return -1;
    const int slash = path.lastIndexOf('/');
    QByteArray folder = (slash > 0 ? path.left(slash) : QByteArray(".")) + "/.ostrel-handoff-XXXXXX";
    if (!mkdtemp(folder.data()))
        return -1;
    const QByteArray staging = folder + "/s";
    int fd = -1;
    if (SocketAddress(staging, &address))
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const bool bListening = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                            && chmod(staging.constData(), S_IRUSR | S_IWUSR) == 0
                            && rename(staging.constData(), path.constData()) == 0 && listen(fd, SOMAXCONN) == 0;
    unlink(staging.constData());
    rmdir(folder.constData());
    if (!bListening && fd >= 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// One peer's connection: its message gathered as it arrives, two seconds to
// deliver it, then closed.
class CHandOffConnection : public QObject {
public:
    CHandOffConnection(int fd, QObject* parent, std::function<void(const QByteArray&)> onMessage)
        : QObject(parent), m_nFd(fd), m_notifier(fd, QSocketNotifier::Read), m_onMessage(std::move(onMessage))
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
        QTimer::singleShot(2000, this, [this] { Close(); });
    }
    ~CHandOffConnection() override
    {
        if (m_nFd >= 0)
            close(m_nFd);
    }

private:
    void OnReadable()
    {
        char buffer[1024];
        for (;;) {
            const ssize_t n = read(m_nFd, buffer, sizeof buffer);
            if (n > 0) {
                m_data.append(buffer, n);
                const HandOffFraming framing = FrameHandOffMessage(m_data);
                if (framing == HandOffFraming::TooLong) {
                    Close();
                    return;
                }
                if (framing == HandOffFraming::Whole) {
                    // Closed first: what the message starts may run an event
                    // loop (a message box) that must not find this peer.
                    const QByteArray message = m_data;
                    const auto onMessage = m_onMessage;
                    Close();
                    onMessage(message);
                    return;
                }
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            // The peer closed before a whole message, or the line failed.
            Close();
            return;
        }
    }

    void Close()
    {
        m_notifier.setEnabled(false);
        if (m_nFd >= 0) {
            close(m_nFd);
            m_nFd = -1;
        }
        deleteLater();
    }

    int m_nFd;
    QSocketNotifier m_notifier;
    std::function<void(const QByteArray&)> m_onMessage;
    QByteArray m_data;
};

// Waits for fd to become ready for events until the deadline.
bool WaitFor(int fd, short events, SteadyClock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0)
            return false;
        pollfd pfd{fd, events, 0};
        const int n = poll(&pfd, 1, static_cast<int>(left.count()));
        if (n > 0)
            return (pfd.revents & events) != 0;
        if (n < 0 && errno != EINTR)
            return false;
    }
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

CInstanceGuard::CInstanceGuard(const QString& mutexName) : m_path(QFile::encodeName(InstanceLockPath(mutexName))) {}

CInstanceGuard::~CInstanceGuard() { Release(); }

bool CInstanceGuard::TryAcquire()
{
    if (m_nFd >= 0)
        return true;
    for (int nAttempt = 0; nAttempt < 8; ++nAttempt) {
        const int fd = open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return false;
        }
        // The instance before may have removed the file between the open and
        // the lock: only a lock on the file the name still leads to counts.
        struct stat held {};
        struct stat named {};
        if (fstat(fd, &held) == 0 && stat(m_path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            m_nFd = fd;
            return true;
        }
        close(fd);
    }
    return false;
}

void CInstanceGuard::Release()
{
    if (m_nFd < 0)
        return;
    // Removed while still held, so that a later start never locks a file
    // that is no longer the one named.
    unlink(m_path.constData());
    close(m_nFd);
    m_nFd = -1;
}

CHandOffServer::CHandOffServer(const QString& className, QObject* parent)
    : QObject(parent), m_strName(HandOffServerName(className))
{}

CHandOffServer::~CHandOffServer()
{
    if (m_nListenFd < 0)
        return;
    m_pAcceptNotifier.reset();
    close(m_nListenFd);
    unlink(QFile::encodeName(m_strName).constData());
}

bool CHandOffServer::Listen()
{
    if (m_nListenFd >= 0)
        return true;
    // The caller holds the instance lock, so a socket left behind is stale.
    const QByteArray path = QFile::encodeName(m_strName);
    unlink(path.constData());
    m_nListenFd = ListenPrivately(path);
    if (m_nListenFd < 0)
        return false;
    m_pAcceptNotifier = std::make_unique<QSocketNotifier>(m_nListenFd, QSocketNotifier::Read);
    connect(m_pAcceptNotifier.get(), &QSocketNotifier::activated, this, &CHandOffServer::OnNewConnection);
    return true;
}

void CHandOffServer::OnNewConnection()
{
    for (;;) {
        const int fd = accept4(m_nListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE) {
                // Out of descriptors: the waiting peers stay queued, and the
                // socket is not watched for a moment rather than reported
                // ready again at once for ever.
                m_pAcceptNotifier->setEnabled(false);
                QTimer::singleShot(100, this, [this] {
                    if (m_pAcceptNotifier)
                        m_pAcceptNotifier->setEnabled(true);
                });
            }
            // Drained (EAGAIN): the rest come with the next turn of the loop.
            return;
        }
        if (!PeerIsSameUser(fd)) {
            close(fd);
            continue;
        }
        new CHandOffConnection(fd, this, [this](const QByteArray& message) { OnMessage(message); });
    }
}

void CHandOffServer::OnMessage(const QByteArray& message)
{
    char kind = 0;
    QString path;
    if (!ParseHandOffMessage(message, &kind, &path))
        return;
    if (onRaise)
        onRaise();
    if (kind == 'F' && onFile)
        onFile(path);
}

bool SendHandOff(const QString& className, const QString& canonicalPath)
{
    const QByteArray message = MakeHandOffMessage(canonicalPath);
    sockaddr_un address{};
    if (message.isEmpty() || !SocketAddress(QFile::encodeName(HandOffServerName(className)), &address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto deadline = SteadyClock::now() + std::chrono::seconds(1);
    bool bConnected = false;
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            bConnected = true;
            break;
        }
        // A full backlog: the first instance is busy; try again shortly.
        if ((errno != EAGAIN && errno != EINTR) || SteadyClock::now() >= deadline)
            break;
        usleep(10000);
    }
    qsizetype nSent = 0;
    while (bConnected && nSent < message.size()) {
        const ssize_t n =
            send(fd, message.constData() + nSent, static_cast<size_t>(message.size() - nSent), MSG_NOSIGNAL);
        if (n > 0) {
            nSent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline)) {
            continue;
        } else {
            break;
        }
    }
    close(fd);
    return bConnected && nSent == message.size();
}
