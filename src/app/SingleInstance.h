// One running instance per user: a lock file marks the first instance (the
// named mutex), and a local socket that only this user may reach lets a later
// start find it, raise its window and hand it a file (the window search and
// the data-copy message). Both live in $XDG_RUNTIME_DIR (else the temp folder).
// The message itself is in HandOffMessage.h.
//
// The socket is a plain Unix stream socket watched by the event loop: Qt
// Network, with the Kerberos and proxy libraries it brings, would be loaded
// by every start for it.
#pragma once

#include "app/HandOffMessage.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <functional>
#include <memory>

// The lock is the kernel's (flock) on the lock file: it goes with the process
// however that ends, so a crash leaves nothing stale to judge, and taking it
// writes nothing that must reach the disk.
class CInstanceGuard {
public:
    explicit CInstanceGuard(const QString& mutexName);
    ~CInstanceGuard();
    CInstanceGuard(const CInstanceGuard&) = delete;
    CInstanceGuard& operator=(const CInstanceGuard&) = delete;
    // True when this process became the first instance.
    bool TryAcquire();
    void Release();

private:
    QByteArray m_path;
    int m_nFd = -1;
};

class CHandOffServer : public QObject {
    Q_OBJECT
public:
    explicit CHandOffServer(const QString& className, QObject* parent = nullptr);
    ~CHandOffServer() override;
    CHandOffServer(const CHandOffServer&) = delete;
    CHandOffServer& operator=(const CHandOffServer&) = delete;

    // Listens; false when the name cannot be taken.
    bool Listen();

    std::function<void()> onRaise;
    std::function<void(const QString& path)> onFile;

private:
    void OnNewConnection();
    void OnMessage(const QByteArray& message);

    QString m_strName;
    int m_nListenFd = -1;
    std::unique_ptr<QSocketNotifier> m_pAcceptNotifier;
};

// A later start: ask the first instance to come to the front and, when a path
// is given, to take the file. Returns within about a second whatever happens.
bool SendHandOff(const QString& className, const QString& canonicalPath);

// Names of the lock file and the socket for a constant and this user.
QString InstanceLockPath(const QString& mutexName);
QString HandOffServerName(const QString& className);
