#include "app/ScreenSaver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

bool ServicePresent()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(kService).value();
}

} // namespace

bool CScreenSaverInhibitor::Inhibit()
{
    if (m_bInhibited || !ServicePresent())
        return false;
    QDBusInterface saver(kService, kPath, kService, QDBusConnection::sessionBus());
    QDBusReply<uint32_t> reply = saver.call(QStringLiteral("Inhibit"), QStringLiteral("Ostrel"),
                                            QStringLiteral("Video capture and playback"));
    if (!reply.isValid())
        return false;
    m_nCookie = reply.value();
    m_bInhibited = true;
    return true;
}

void CScreenSaverInhibitor::Release()
{
    if (!m_bInhibited)
        return;
    QDBusInterface saver(kService, kPath, kService, QDBusConnection::sessionBus());
    saver.call(QStringLiteral("UnInhibit"), m_nCookie);
    m_bInhibited = false;
}
