// The real program (build/ostrel) in a process of its own: offscreen, with
// its own settings, runtime (single instance) and videos folders, its
// messages logged to standard error.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

inline QString TestBinaryPath(const QString& strName)
{
    return qEnvironmentVariable("OSTREL_TEST_BINARY_DIR", QDir::currentPath()) + u'/' + strName;
}

inline QProcessEnvironment ProgramEnvironment(const QString& strHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), strHome + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), strHome);
    env.insert(QStringLiteral("XDG_VIDEOS_DIR"), strHome + QStringLiteral("/videos"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ostrel.message.info=true"));
    env.remove(QStringLiteral("VELTA_SIM"));
    return env;
}

// QProcess hands its arguments over as UTF-8; a shell's printf gives the
// program the very bytes of each argument instead.
inline void StartWithByteArguments(QProcess& process, const QString& strProgram, const QList<QByteArray>& args)
{
    QString script = QStringLiteral("exec \"$0\"");
    QStringList shellArgs{strProgram};
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString format;
        for (const char ch : args[i]) {
            const auto byte = static_cast<unsigned char>(ch);
            if (byte == '%')
                format += QStringLiteral("%%");
            else if (byte == '\\' || byte < 0x20 || byte >= 0x7f)
                format += QStringLiteral("\\%1").arg(uint(byte), 3, 8, QLatin1Char(u'0'));
            else
                format += QLatin1Char(ch);
        }
        shellArgs << format;
        script += QStringLiteral(" \"$(printf \"$%1\")\"").arg(i + 1);
    }
    process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script} + shellArgs);
}

// Reads the process's output (its channels merged) into *pLog until it
// holds one of texts; false when the process ends or falls silent for a
// minute first.
inline bool WaitForOutput(QProcess& process, QByteArray* pLog, const QList<QByteArray>& texts)
{
    for (;;) {
        for (const QByteArray& text : texts) {
            if (pLog->contains(text))
                return true;
        }
        if (!process.waitForReadyRead(60000))
            return false;
        *pLog += process.readAllStandardOutput();
    }
}
