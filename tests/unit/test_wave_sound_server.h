// A private PulseAudio server with a null output for the tests that play PCM
// sound: started once per test program, before anything asks Qt Multimedia
// for devices (Qt connects to the sound server once per process), and
// stopped after the last test. Include it and put REQUIRE_TEST_SOUND_SERVER()
// in the fixture's SetUp.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// gtest runs SetUp once before the first test of the program and TearDown once after the last. The
// only instance comes from Instance(), because the constructor is private.
class TestSoundServer : public ::testing::Environment {
public:
    static TestSoundServer& Instance()
    {
        // The lambda runs only on the first call, so the server is registered once however many
        // test files include the header. gtest then owns and deletes it, so nothing here deletes
        // pServer.
        static TestSoundServer* pServer = [] {
            auto* p = new TestSoundServer;
            ::testing::AddGlobalTestEnvironment(p); // gtest owns it
            return p;
        }();
        return *pServer;
    }

    void SetUp() override
    {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        // A missing executable only records a skip reason. Running() stays false, and
        // REQUIRE_TEST_SOUND_SERVER checks the skip reason first, so tests skip rather than fail.
        if (exe.isEmpty()) {
            m_strSkip = "pulseaudio is not installed, so there is no sound server to play PCM files through "
                        "(./build.sh installs it)";
            return;
        }
        // The temporary directory holds the server's home, runtime, config and state folders, its
        // socket and its log, and is removed together with m_pDir.
        m_pDir = std::make_unique<QTemporaryDir>();
        const QString dir = m_pDir->path();
        for (const char* sub : {"home", "run", "config", "state"})
            QDir(dir).mkpath(QString::fromLatin1(sub));
        // Owner-only access is the mode an XDG runtime directory is expected to have.
        QFile::setPermissions(dir + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_strSocket = dir + QStringLiteral("/native");

        m_pProcess = std::make_unique<QProcess>();
        // Every per-user path the server reads or writes is pointed into the temporary directory,
        // so it loads none of the user's settings and leaves no state behind. An inherited
        // PULSE_SERVER is dropped.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir + QStringLiteral("/run/pulse"));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), dir + QStringLiteral("/state"));
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_pProcess->setProcessEnvironment(env);
        m_pProcess->setStandardOutputFile(dir + QStringLiteral("/pulseaudio.log"));
        // Standard output truncates the log and standard error appends to the same file, so both
        // streams end up in the one log that is read back if the socket never opens.
        m_pProcess->setStandardErrorFile(dir + QStringLiteral("/pulseaudio.log"), QIODevice::Append);
        // --system=false: root may run a per-user server too.
        m_pProcess->start(exe, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                                QStringLiteral("--system=false"), QStringLiteral("--exit-idle-time=-1"),
                                QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                                QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                                QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr"),
                                QStringLiteral("-L"), QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                                QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + m_strSocket});
        // This only proves that the process launched. A failure here records an error, so the
        // tests fail rather than skip.
        if (!m_pProcess->waitForStarted(10000)) {
            m_strError = "pulseaudio did not start: " + m_pProcess->errorString().toStdString();
            return;
        }
        // Polls the socket up to 200 times, each a connect of at most 100 ms plus 50 ms of sleep,
        // so about 30 s in all. It stops at once if the server exits.
        for (int i = 0; i < 200 && m_pProcess->state() == QProcess::Running; ++i) {
            QLocalSocket probe;
            probe.connectToServer(m_strSocket);
            if (probe.waitForConnected(100)) {
                probe.disconnectFromServer();
                // Set in this process before Qt Multimedia first connects, so its sound client
                // talks to the private server.
                qputenv("PULSE_SERVER", (QStringLiteral("unix:") + m_strSocket).toUtf8());
                m_bRunning = true;
                return;
            }
            QThread::msleep(50);
        }
        // Reached on timeout or on an early exit. If the log cannot be opened, readAll returns
        // nothing and the message ends after its heading.
        QFile log(dir + QStringLiteral("/pulseaudio.log"));
        log.open(QIODevice::ReadOnly);
        m_strError = "pulseaudio did not open its socket; its log:\n" + log.readAll().toStdString();
    }

    void TearDown() override
    {
        // Terminates first, kills after 5 s if the server is still running, then waits again so
        // the process is reaped before the QProcess is destroyed.
        if (m_pProcess && m_pProcess->state() != QProcess::NotRunning) {
            m_pProcess->terminate();
            if (!m_pProcess->waitForFinished(5000))
                m_pProcess->kill();
            m_pProcess->waitForFinished(2000);
        }
        m_pProcess.reset();
        m_bRunning = false;
    }

    // True only once a connection to the socket has succeeded.
    bool Running() const { return m_bRunning; }
    const std::string& SkipReason() const { return m_strSkip; }
    const std::string& Error() const { return m_strError; }
    // The null output's monitor, for recording what was played.
    static QString MonitorSource() { return QStringLiteral("null.monitor"); }

private:
    TestSoundServer() = default;

    // Kept until gtest deletes the environment, after the server process is gone.
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<QProcess> m_pProcess;
    QString m_strSocket;
    bool m_bRunning = false;
    // Non-empty only when the pulseaudio executable was not found.
    std::string m_strSkip;
    // Set when the server failed to start or failed to open its socket.
    std::string m_strError;
};

// Registers the server with gtest when the test program starts.
inline TestSoundServer& g_testSoundServer = TestSoundServer::Instance();

// In a fixture's SetUp: skips when pulseaudio is absent, fails when it is
// present but would not run.
#define REQUIRE_TEST_SOUND_SERVER()                                                                                    \
    do {                                                                                                               \
        if (!TestSoundServer::Instance().SkipReason().empty())                                                         \
            GTEST_SKIP() << TestSoundServer::Instance().SkipReason();                                                  \
        ASSERT_TRUE(TestSoundServer::Instance().Running()) << TestSoundServer::Instance().Error();                     \
    } while (0)
