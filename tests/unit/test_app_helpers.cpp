/*
 * Checks four helpers. FormatFileSizeKB turns a file's size into whole kilobytes with
 * comma-grouped thousands, and refuses missing and non-regular paths without touching its output.
 * GetFrameSize maps a TV system and size code to a width and height. CanonicalizePath makes a path
 * absolute and resolves dots without following links, and MulDiv scales with rounding. The tests
 * share no state besides temporary directories and, briefly, the process's current directory.
 */
#include "app/AppHelpers.h"
#include "device/MulDiv.h"

#include "NonRegularPaths.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AppHelpers, FormatFileSizeKBGroupsThousands)
{
    QTemporaryDir dir;
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0KB"},
        {1023, "0KB"},
        {1024, "1KB"},
        {1024000, "1,000KB"},
        {1024000000, "1,000,000KB"},
        {1024LL * 1234567, "1,234,567KB"},
        {1024LL * 1005, "1,005KB"},
    };
    // Sizes are cut to whole kilobytes, so 1023 bytes gives 0KB; 1024 × 1005 gives 1,005KB, so
    // groups after the first keep their leading zeros.
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(c.bytes));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.bytes)); // sparse: no real gigabyte written
        file.close();
        QString text = QStringLiteral("untouched");
        EXPECT_TRUE(FormatFileSizeKB(path, &text));
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.bytes;
    }
    QString text = QStringLiteral("untouched");
    // A missing file returns false and leaves the text as it was.
    EXPECT_FALSE(FormatFileSizeKB(dir.filePath(QStringLiteral("missing")), &text));
    EXPECT_EQ(text, QStringLiteral("untouched"));
    // The file-information sheet asks on the UI thread: a FIFO must not hold it.
    for (const NonRegularPath& c : MakeNonRegularPaths(dir.path(), QStringLiteral(".m2p"))) {
        EXPECT_FALSE(FormatFileSizeKB(c.path, &text)) << c.what;
        EXPECT_EQ(text, QStringLiteral("untouched")) << c.what;
    }
}

TEST(AppHelpers, GetFrameSizeByCodeAndSystem)
{
    const struct {
        int tv, code, w, h;
    } cases[] = {
        {0, 0, 720, 480}, {0, 1, 352, 240}, {0, 2, 352, 480}, {1, 0, 720, 576},
        {1, 1, 352, 288}, {1, 2, 352, 576}, {2, 1, 352, 240}, {-1, 0, 720, 480},
    };
    for (const auto& c : cases) {
        int w = -1, h = -1;
        // TV systems 2 and -1 get the same sizes as system 0.
        GetFrameSize(&w, &h, c.tv, c.code);
        EXPECT_EQ(w, c.w) << c.tv << "/" << c.code;
        EXPECT_EQ(h, c.h) << c.tv << "/" << c.code;
    }
    int w = 7, h = 9;
    // Code 3 is outside the table, so the outputs keep their 7 and 9.
    GetFrameSize(&w, &h, 0, 3);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
}

TEST(AppHelpers, CanonicalizePathResolvesDotsAndKeepsLinks)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("a/b"));
    QFile file(dir.filePath(QStringLiteral("a/b/clip.mpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a/b")), dir.filePath(QStringLiteral("link"))));

    QString out;
    EXPECT_TRUE(CanonicalizePath(dir.filePath(QStringLiteral("a/./b/../b/clip.mpg")), &out));
    EXPECT_EQ(out, dir.filePath(QStringLiteral("a/b/clip.mpg")));
    // The path keeps the link's name rather than its target a/b.
    EXPECT_TRUE(CanonicalizePath(dir.filePath(QStringLiteral("link/clip.mpg")), &out));
    EXPECT_EQ(out, dir.filePath(QStringLiteral("link/clip.mpg")));

    const QString saved = QDir::currentPath();
    // A relative path is resolved against the current directory, which is put back afterwards so
    // later tests see the original one.
    QDir::setCurrent(dir.filePath(QStringLiteral("a")));
    EXPECT_TRUE(CanonicalizePath(QStringLiteral("b/clip.mpg"), &out));
    EXPECT_EQ(out, dir.filePath(QStringLiteral("a/b/clip.mpg")));
    QDir::setCurrent(saved);

    out = QStringLiteral("stale");
    // On failure the output is cleared, not left stale.
    EXPECT_FALSE(CanonicalizePath(dir.filePath(QStringLiteral("a/b/none.mpg")), &out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(CanonicalizePath(QString(), &out));
    // A path with a 600-character name is refused.
    EXPECT_FALSE(CanonicalizePath(QStringLiteral("/") + QString(600, u'x'), &out));
}

TEST(DeviceScaling, MulDivRoundsHalfAwayFromZero)
{
    const struct {
        int a, b, c, r;
    } cases[] = {
        {0, 255, 99, 0},   {50, 255, 99, 129}, {99, 255, 99, 255}, {50, 127, 99, 64}, {99, 127, 99, 127},
        {71, 99, 141, 50}, {-3, 1, 2, -2},     {3, 1, 2, 2},       {1, 1, 0, -1},
    };
    // Halves round away from zero: -3/2 = -1.5 gives -2 and 3/2 gives 2; 50 × 255 / 99 ≈ 128.8
    // gives 129; 71 × 99 / 141 ≈ 49.85 gives 50, the knob's x 71 read back as value 50; a zero
    // divisor gives -1.
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
}
