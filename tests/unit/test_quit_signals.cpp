// SIGTERM and SIGINT end the real program at any moment, also while a box
// of start-up stands in its own modal loop before the main loop has run: the
// box is cancelled, the window closes through its close protocol, and the
// process ends with its normal status.
#include "ProgramProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>

TEST(QuitSignals, EndTheProgramWhileAStartUpBoxIsOpen)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString notMpeg = work.filePath(QStringLiteral("notes.m2p"));
    QFile file(notMpeg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a video\n");
    file.close();

    const struct {
        const char* what;
        const char* sim; // VELTA_SIM
        QStringList args;
        QByteArray boxText; // the box's text as the program logs it
        int nSignal;
    } cases[] = {
        {"no board, SIGTERM", "nodevice", {}, "Device not found.", SIGTERM},
        {"no board, SIGINT", "nodevice", {}, "Device not found.", SIGINT},
        {"a file it cannot play, SIGTERM", "", {notMpeg}, "This file is not an MPEG file", SIGTERM},
        {"a missing file, SIGINT",
         "",
         {work.filePath(QStringLiteral("gone.m2p"))},
         "This file does not exist.",
         SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment env = ProgramEnvironment(home.path());
        env.insert(QStringLiteral("VELTA_SIM"), QString::fromLatin1(c.sim));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(TestBinaryPath(QStringLiteral("ostrel")), c.args);
        ASSERT_TRUE(program.waitForStarted());

        QByteArray log;
        ASSERT_TRUE(WaitForOutput(program, &log, {c.boxText})) << "no box; the program said: " << log.constData();
        ::kill(static_cast<pid_t>(program.processId()), c.nSignal);
        const bool bEnded = program.waitForFinished(60000);
        if (!bEnded) {
            program.kill();
            program.waitForFinished();
        }
        EXPECT_TRUE(bEnded) << "the signal was lost while the box was open";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself, not by the program";
        EXPECT_EQ(program.exitCode(), 0);
    }
}
