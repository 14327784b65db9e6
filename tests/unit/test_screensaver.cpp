// The screen saver stays off while the program runs: a private session bus
// with a stand-in org.freedesktop.ScreenSaver service that counts the holds,
// which appears late, restarts and goes away as a desktop's does.
#include "app/ScreenSaver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

class FakeSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::atomic<int> nHolds{0};
    std::atomic<uint32_t> nNextCookie{100};

public Q_SLOTS:
    Q_SCRIPTABLE uint Inhibit(const QString&, const QString&)
    {
        ++nHolds;
        return nNextCookie++;
    }
    Q_SCRIPTABLE void UnInhibit(uint) { --nHolds; }
};

// One stand-in service on its own connection and thread, as another process
// would be: the program's blocking calls must not wait on this thread.
class SaverService {
public:
    explicit SaverService(const QString& address) : m_name(QStringLiteral("saver%1").arg(++s_nCount))
    {
        m_thread.start();
        m_saver.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_saver,
            [this, address] {
                QDBusConnection bus = QDBusConnection::connectToBus(address, m_name);
                bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_saver,
                                   QDBusConnection::ExportScriptableSlots);
                m_bUp = bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
            },
            Qt::BlockingQueuedConnection);
    }
    ~SaverService()
    {
        QMetaObject::invokeMethod(
            &m_saver, [this] { QDBusConnection::disconnectFromBus(m_name); }, Qt::BlockingQueuedConnection);
        m_saver.moveToThread(nullptr);
        m_thread.quit();
        m_thread.wait();
    }
    bool IsUp() const { return m_bUp; }
    int Holds() const { return m_saver.nHolds; }

private:
    static inline int s_nCount = 0;
    QString m_name;
    QThread m_thread;
    FakeSaver m_saver;
    bool m_bUp = false;
};

// Events for a while, until done() or the time is up.
template <class F>
bool WaitFor(F done, int milliseconds = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class ScreenSaverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        s_pBus = new QProcess;
        s_pBus->start(daemon,
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!s_pBus->waitForStarted(5000) || !s_pBus->waitForReadyRead(5000))
            return;
        s_address = QString::fromUtf8(s_pBus->readLine()).trimmed();
        // Before the first use of the session bus in this process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", s_address.toUtf8());
    }
    static void TearDownTestSuite()
    {
        if (s_pBus) {
            s_pBus->kill();
            s_pBus->waitForFinished(3000);
            delete s_pBus;
            s_pBus = nullptr;
        }
    }
    void SetUp() override
    {
        if (s_address.isEmpty())
            GTEST_SKIP() << "no dbus-daemon to run a private session bus";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }

    static inline QProcess* s_pBus = nullptr;
    static inline QString s_address;
};

TEST_F(ScreenSaverTest, WithoutAServiceNothingIsHeld)
{
    CScreenSaverInhibitor inhibitor;
    EXPECT_FALSE(inhibitor.Inhibit());
    EXPECT_FALSE(inhibitor.Reassert());
    EXPECT_FALSE(inhibitor.IsInhibited());
}

TEST_F(ScreenSaverTest, HeldOnceAndGivenBack)
{
    SaverService saver(s_address);
    ASSERT_TRUE(saver.IsUp());
    {
        CScreenSaverInhibitor inhibitor;
        EXPECT_TRUE(inhibitor.Inhibit());
        EXPECT_EQ(saver.Holds(), 1);
        // A settings change with the same screen saver running: nothing to do.
        EXPECT_FALSE(inhibitor.Reassert());
        EXPECT_EQ(saver.Holds(), 1);
    }
    EXPECT_EQ(saver.Holds(), 0); // given back when the program ends
}

TEST_F(ScreenSaverTest, AScreenSaverThatStartsOrRestartsLaterIsHeldOffToo)
{
    CScreenSaverInhibitor inhibitor;
    inhibitor.KeepOff();
    auto first = std::make_unique<SaverService>(s_address);
    ASSERT_TRUE(first->IsUp());
    EXPECT_TRUE(WaitFor([&] { return first->Holds() == 1; })) << "a screen saver that started later is not held off";
    EXPECT_TRUE(inhibitor.IsInhibited());

    first.reset(); // the desktop's screen saver restarts and forgets the hold
    SaverService second(s_address);
    ASSERT_TRUE(second.IsUp());
    EXPECT_TRUE(WaitFor([&] { return second.Holds() == 1; })) << "the restarted screen saver is not held off";
}

} // namespace

#include "test_screensaver.moc"
