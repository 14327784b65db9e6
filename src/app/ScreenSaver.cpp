#include "app/ScreenSaver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>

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

QString ServiceOwner()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return {};
    return bus.interface()->serviceOwner(kService).value();
}

} // namespace

CScreenSaverInhibitor::CScreenSaverInhibitor() = default;

CScreenSaverInhibitor::~CScreenSaverInhibitor() { Release(); }

bool CScreenSaverInhibitor::Inhibit()
{
    if (m_bInhibited || !ServicePresent())
        return false;
    QDBusInterface saver(kService, kPath, kService, QDBusConnection::sessionBus());
    QDBusReply<uint32_t> reply =
        saver.call(QStringLiteral("Inhibit"), QStringLiteral("Ostrel"), QStringLiteral("Video capture and playback"));
    if (!reply.isValid())
        return false;
    m_nCookie = reply.value();
    m_bInhibited = true;
    m_strOwner = ServiceOwner();
    return true;
}

bool CScreenSaverInhibitor::Reassert()
{
    if (!ServicePresent())
        return false;
    // A hold lives with the service that gave it: a new owner knows none.
    if (m_bInhibited && ServiceOwner() == m_strOwner)
        return false;
    m_bInhibited = false;
    return Inhibit();
}

void CScreenSaverInhibitor::KeepOff()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (m_pWatcher || !bus.isConnected())
        return;
    m_pWatcher = std::make_unique<QDBusServiceWatcher>(
        kService, bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(m_pWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, m_pWatcher.get(),
                     [this](const QString&, const QString&, const QString& newOwner) {
                         if (!newOwner.isEmpty())
                             Reassert();
                     });
}

void CScreenSaverInhibitor::Release()
{
    if (!m_bInhibited)
        return;
    QDBusInterface saver(kService, kPath, kService, QDBusConnection::sessionBus());
    // Only the service that gave the cookie can take it back.
    if (ServiceOwner() == m_strOwner)
        saver.call(QStringLiteral("UnInhibit"), m_nCookie);
    m_bInhibited = false;
}
