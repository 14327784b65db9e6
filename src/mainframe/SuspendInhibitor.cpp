/*
 * Keeps the machine from suspending by holding a sleep lock from logind, taken over the system
 * bus. Acquire asks for the lock once and keeps the returned descriptor. Release drops that
 * descriptor.
 */
#include "mainframe/SuspendInhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

bool CSuspendInhibitor::Acquire()
{
    if (IsHeld())
        return true;
    // Once logind was found missing, every later Acquire returns false without touching the bus
    // again.
    if (m_bUnavailable)
        return false;
    QDBusConnection bus = QDBusConnection::systemBus();
    // Only a missing bus or service marks logind unavailable for good. A failed Inhibit call below
    // does not, so a later Acquire asks again.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value()) {
        m_bUnavailable = true;
        return false;
    }
    QDBusInterface manager(kService, kPath, kInterface, bus);
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep"), QStringLiteral("Ostrel"),
                     QStringLiteral("Video is shown"), QStringLiteral("block"));
    if (!reply.isValid())
        return false;
    // The reply carries a file descriptor, and the lock lasts while it stays open. The result is
    // whether a valid descriptor came back.
    m_lock = reply.value();
    return IsHeld();
}

void CSuspendInhibitor::Release()
{
    // Closing the descriptor ends the lock.
    m_lock = QDBusUnixFileDescriptor();
}
