// Names that are no regular file, for the tests of whatever opens a file the
// user names: a FIFO (whose open(2) waits for a writer for ever), a link to
// it, a folder, a device, and names of nothing at all (missing, a dangling
// link, a link loop).
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

struct NonRegularPath {
    const char* what;
    QString path;
    bool bExists; // there is something by that name (the missing ones are not)
};

// Made in dir, each name ending in suffix (".wav", ".m2p").
inline std::vector<NonRegularPath> MakeNonRegularPaths(const QString& dir, const QString& suffix)
{
    const auto name = [&](const char* stem) { return dir + u'/' + QLatin1String(stem) + suffix; };
    const auto link = [](const QString& target, const QString& path) {
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0)
            << path.toStdString();
    };
    EXPECT_EQ(::mkfifo(QFile::encodeName(name("fifo")).constData(), 0600), 0);
    link(name("fifo"), name("to_fifo"));
    EXPECT_TRUE(QDir(dir).mkdir(QStringLiteral("folder") + suffix));
    link(name("nowhere"), name("dangling"));
    link(name("loop"), name("loop"));
    std::vector<NonRegularPath> paths;
    paths.push_back({"FIFO", name("fifo"), true});
    paths.push_back({"link to a FIFO", name("to_fifo"), true});
    paths.push_back({"folder", name("folder"), true});
    paths.push_back({"device", QStringLiteral("/dev/null"), true});
    paths.push_back({"missing", name("missing"), false});
    paths.push_back({"dangling link", name("dangling"), false});
    paths.push_back({"link loop", name("loop"), false});
    return paths;
}
