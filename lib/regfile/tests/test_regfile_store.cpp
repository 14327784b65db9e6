// The settings file on disk: created on the first write, replaced atomically,
// never overwritten when damaged, and shared by processes writing at once.
#include <regfile/RegFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using regfile::RegValue;

namespace {

// The key every test writes under. It begins with a hive name, and KeyPathsWithoutHiveAreRefused
// shows that writes to a path without one are refused.
const QString kKey = u"HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings\\Capture"_s;
// writeAsWriter treats any count above this as the batched path. The tests with 25 values write
// one value per call; the thousand-value test writes in batches.
constexpr int kValuesPerWriter = 25;
// Set only in a child started by startWriter. In an ordinary run it is unset, so
// RegFileWriterProcess.WritesItsValues skips itself.
const char kWriterVariable[] = "OSTREL_REGFILE_WRITER";

class RegFileStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own temporary directory, removed with the fixture, so every test
        // starts with no settings file.
        ASSERT_TRUE(m_dir.isValid());
        // The file's subdirectory does not exist yet. MissingFileReadsEmptyAndFirstWriteCreatesIt
        // relies on that to check that reads create nothing.
        m_strFile = m_dir.filePath(u"PELMORA/Ostrel.reg"_s);
    }

    void writeBytes(const QByteArray& bytes)
    {
        // Creates the parent directory itself, so bytes can be planted before any regfile call has
        // made it.
        QDir().mkpath(QFileInfo(m_strFile).absolutePath());
        QFile file(m_strFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes when it goes out of scope, so the bytes are on disk before the test's
        // next regfile call.
        file.write(bytes);
    }

    QByteArray fileBytes(const QString& path) const
    {
        QFile file(path);
        // A missing or unopenable file yields an empty array, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // This test program started again as a writer of nValues values.
    std::unique_ptr<QProcess> startWriter(const QString& writer, int nValues) const
    {
        // The process is returned already started but not waited for; each caller decides whether
        // to wait for the start.
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWriterVariable), writer);
        env.insert(u"OSTREL_REGFILE_PATH"_s, m_strFile);
        env.insert(u"OSTREL_REGFILE_COUNT"_s, QString::number(nValues));
        process->setProcessEnvironment(env);
        // Forwarded channels put the child's gtest output and assertion messages into this run's
        // output.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // The filter runs only the writer test in the child, which reads the three variables set
        // above. A failed assertion there gives a nonzero exit code, which the parent checks.
        process->start(QCoreApplication::applicationFilePath(),
                       {u"--gtest_filter=RegFileWriterProcess.WritesItsValues"_s});
        return process;
    }

    QStringList damagedCopies() const
    {
        // The pattern matches every copy set aside from a damaged file, sorted by name.
        return QDir(QFileInfo(m_strFile).absolutePath())
            .entryList({u"Ostrel.reg.damaged-*"_s}, QDir::Files, QDir::Name);
    }

    QTemporaryDir m_dir;
    QString m_strFile;
};

// Gives 0 when stat fails, so a missing file compares as inode 0.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The writes one process makes in the concurrency tests: its own values in a
// shared key, interleaved with a shared counter-like value.
void writeAsWriter(const QString& strFile, const QString& strWriter, int nValues = kValuesPerWriter)
{
    // Many values: ten to a transaction, as a program saving its state does,
    // so that a thousand fit in the test's time on a slow disk.
    if (nValues > kValuesPerWriter) {
        // Batches of ten: 1000 values take 100 applyChanges calls, the last writing values
        // 990..999. qMin caps a final short batch; for 26 values the batches are 0..9, 10..19 and
        // 20..25.
        for (int i = 0; i < nValues; i += 10) {
            QList<regfile::RegChange> changes;
            for (int j = i; j < qMin(i + 10, nValues); ++j)
                changes.append({regfile::RegChange::Op::SetValue, kKey, strWriter + u'_' + QString::number(j),
                                RegValue::fromDword(j)});
            // An ASSERT in a void helper returns only from the helper. The test still fails, and
            // in a child the exit code becomes nonzero.
            ASSERT_EQ(regfile::applyChanges(strFile, changes), 0);
        }
        return;
    }
    // Two separate writes per iteration, so writers also race on LastWriter. Only the per-writer
    // values are checked later, because LastWriter ends with whoever wrote last.
    for (int i = 0; i < nValues; ++i) {
        ASSERT_EQ(regfile::writeDword(strFile, kKey, strWriter + u'_' + QString::number(i), i), 0);
        ASSERT_EQ(regfile::writeString(strFile, kKey, u"LastWriter"_s, strWriter), 0);
    }
}

} // namespace

// Runs only when the concurrency test below starts this binary as a writer.
TEST(RegFileWriterProcess, WritesItsValues)
{
    const QString strWriter = qEnvironmentVariable(kWriterVariable);
    if (strWriter.isEmpty())
        GTEST_SKIP() << "started by RegFileStore.ProcessesWritingAtOnceLoseNothing";
    // A missing or unparsable count reads as 0, which would write nothing.
    writeAsWriter(qEnvironmentVariable("OSTREL_REGFILE_PATH"), strWriter,
                  qEnvironmentVariableIntValue("OSTREL_REGFILE_COUNT"));
}

TEST_F(RegFileStore, MissingFileReadsEmptyAndFirstWriteCreatesIt)
{
    // A read of a missing file reports no value rather than failing.
    EXPECT_FALSE(regfile::readValue(m_strFile, kKey, u"Time"_s));
    EXPECT_FALSE(regfile::keyExists(m_strFile, kKey));
    // Checks the parent directory, so a read that created only the directory is caught too.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_strFile).absolutePath())) << "reads must not create anything";

    ASSERT_EQ(regfile::writeDword(m_strFile, kKey, u"Time"_s, 60), 0);
    // Written as "Time" and read as "time": value names match without regard to case.
    EXPECT_EQ(regfile::readDword(m_strFile, kKey, u"time"_s), 60);
    EXPECT_TRUE(fileBytes(m_strFile).startsWith("Windows Registry Editor Version 5.00\n"));
    // The lock file used during the write is gone once the write returns.
    EXPECT_FALSE(QFileInfo::exists(m_strFile + u".lock"_s));
}

// Reads share a parse of the file while it stays the same; every way the
// file can change under them is seen by the next read.
TEST_F(RegFileStore, ReadsSeeEveryChangeToTheFile)
{
    const QByteArray header = "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings\\Capture]\n";
    writeBytes(header + "\"Time\"=dword:00000001\n");
    // Written a while ago, as at a program's start: its parse is kept.
    const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    // With the timestamp far in the past, the same-size, same-inode rewrite below gets a new
    // modification time. That is the only sign of the change.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(m_strFile).constData(), past, 0), 0);
    ASSERT_EQ(regfile::readDword(m_strFile, kKey, u"Time"_s), 1);

    // Rewritten in place, same size, same inode: an editor saving over it.
    writeBytes(header + "\"Time\"=dword:00000002\n");
    // The parse kept from the read above must not be used once the file's contents change.
    EXPECT_EQ(regfile::readDword(m_strFile, kKey, u"Time"_s), 2);

    // Replaced by another writer (a rename).
    ASSERT_EQ(regfile::writeDword(m_strFile, kKey, u"Time"_s, 3), 0);
    EXPECT_EQ(regfile::readDword(m_strFile, kKey, u"Time"_s), 3);
    EXPECT_TRUE(regfile::keyExists(m_strFile, kKey));

    ASSERT_TRUE(QFile::remove(m_strFile));
    // After removal, reads report nothing instead of the parse kept from the last read.
    EXPECT_FALSE(regfile::readDword(m_strFile, kKey, u"Time"_s));
    EXPECT_FALSE(regfile::keyExists(m_strFile, kKey));

    writeBytes(header + "\"Time\"=dword:00000004\n");
    EXPECT_EQ(regfile::readDword(m_strFile, kKey, u"Time"_s), 4);
    // readDocument and readDword see the same newly created file.
    EXPECT_EQ(regfile::readDocument(m_strFile).value(kKey, u"Time"_s)->toDword(), 4);
}

TEST_F(RegFileStore, WritingTheStoredValueLeavesTheFileAlone)
{
    ASSERT_EQ(regfile::writeDword(m_strFile, kKey, u"Time"_s, 60), 0);
    const ino_t before = inodeOf(m_strFile);
    // A different case and the same value: the unchanged inode shows the file was not rewritten.
    ASSERT_EQ(regfile::writeDword(m_strFile, kKey, u"TIME"_s, 60), 0);
    EXPECT_EQ(inodeOf(m_strFile), before);
    ASSERT_EQ(regfile::writeDword(m_strFile, kKey, u"Time"_s, 61), 0);
    EXPECT_NE(inodeOf(m_strFile), before) << "a change replaces the file by renaming";
}

TEST_F(RegFileStore, DamagedFileIsKeptAsideBeforeTheNextWrite)
{
    QByteArray garbage(2000, '\0');
    // Bytes computed from their index, so every run plants the same content that does not parse as
    // a settings file.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) ^ (i >> 3));
    writeBytes(garbage);

    EXPECT_FALSE(regfile::readValue(m_strFile, kKey, u"Time"_s));
    // A read leaves a damaged file byte for byte as it was.
    EXPECT_EQ(fileBytes(m_strFile), garbage) << "reading never touches the file";

    ASSERT_EQ(regfile::writeDword(m_strFile, kKey, u"Time"_s, 5), 0);
    // The write first moved the damaged file aside, unchanged, then wrote a fresh one.
    ASSERT_EQ(damagedCopies().size(), 1);
    EXPECT_EQ(fileBytes(QFileInfo(m_strFile).absolutePath() + u'/' + damagedCopies().first()), garbage);
    EXPECT_EQ(regfile::readDword(m_strFile, kKey, u"Time"_s), 5);
    EXPECT_FALSE(regfile::readDocument(m_strFile).isDamaged());

    // A second damage in the same second keeps both copies.
    writeBytes(garbage + "x");
    ASSERT_EQ(regfile::writeDword(m_strFile, kKey, u"Time"_s, 6), 0);
    EXPECT_EQ(damagedCopies().size(), 2);
}

TEST_F(RegFileStore, WhatCanStillBeReadSurvivesTheRewrite)
{
    const QByteArray damaged = "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings\\Capture]\n"
                               "\"VideoBitrate\"=dword:005b8d80\n"
                               "\"Broken\"=dword:zz\n";
    writeBytes(damaged);
    // 0x005b8d80 is 6000000: the good line is read even though the next line is damaged.
    EXPECT_EQ(regfile::readDword(m_strFile, kKey, u"VideoBitrate"_s), 6000000);

    ASSERT_EQ(regfile::writeDword(m_strFile, kKey, u"Time"_s, 5), 0);
    // The whole damaged file is kept aside, and the value that could be read is carried into the
    // rewritten file.
    ASSERT_EQ(damagedCopies().size(), 1);
    EXPECT_EQ(fileBytes(QFileInfo(m_strFile).absolutePath() + u'/' + damagedCopies().first()), damaged);
    EXPECT_EQ(regfile::readDword(m_strFile, kKey, u"VideoBitrate"_s), 6000000);
    EXPECT_EQ(regfile::readDword(m_strFile, kKey, u"Time"_s), 5);
}

TEST_F(RegFileStore, UnreadableFileIsNeitherReadNorReplaced)
{
    // A directory in the file's place cannot be read, not even by root.
    ASSERT_TRUE(QDir().mkpath(m_strFile));
    EXPECT_FALSE(regfile::readValue(m_strFile, kKey, u"Time"_s));
    // The write fails with a nonzero code. The directory is neither replaced nor set aside as
    // damaged.
    EXPECT_NE(regfile::writeDword(m_strFile, kKey, u"Time"_s, 1), 0);
    EXPECT_TRUE(QFileInfo(m_strFile).isDir());
    EXPECT_TRUE(damagedCopies().isEmpty());
}

TEST_F(RegFileStore, KeyPathsWithoutHiveAreRefused)
{
    // A path without a hive and a value name holding a line break both give EINVAL, and neither
    // creates a file.
    EXPECT_EQ(regfile::writeDword(m_strFile, u"Software\\PELMORA"_s, u"A"_s, 1), EINVAL);
    EXPECT_EQ(regfile::writeDword(m_strFile, kKey, u"Two\nlines"_s, 1), EINVAL);
    EXPECT_FALSE(QFileInfo::exists(m_strFile));
}

TEST_F(RegFileStore, LockLeftByADeadProcessDoesNotBlockWriting)
{
    QProcess gone;
    gone.start(u"true"_s, {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    // Once the process has finished, the pid written into the lock names no running process.
    ASSERT_TRUE(gone.waitForFinished());

    QDir().mkpath(QFileInfo(m_strFile).absolutePath());
    QFile lock(m_strFile + u".lock"_s);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // QLockFile's own layout: pid, application name, host name.
    lock.write(QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n'
               + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();

    // The write proceeds despite the lock file, which names a finished process on this host.
    EXPECT_EQ(regfile::writeDword(m_strFile, kKey, u"Time"_s, 1), 0);
    EXPECT_EQ(regfile::readDword(m_strFile, kKey, u"Time"_s), 1);
}

TEST_F(RegFileStore, ThreadsWritingAtOnceLoseNothing)
{
    std::vector<std::thread> threads;
    // Three threads of one process write the same file through separate calls.
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([this, t] { writeAsWriter(m_strFile, u"Thread"_s + QString::number(t)); });
    for (auto& thread : threads)
        thread.join();

    const auto doc = regfile::readDocument(m_strFile);
    for (int t = 0; t < 3; ++t) {
        for (int i = 0; i < kValuesPerWriter; ++i)
            EXPECT_EQ(doc.value(kKey, u"Thread%1_%2"_s.arg(t).arg(i))->toDword(), i);
    }
}

TEST_F(RegFileStore, ProcessesWritingAtOnceLoseNothing)
{
    const QStringList writers = {u"Alpha"_s, u"Beta"_s};
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QString& writer : writers) {
        auto process = startWriter(writer, kValuesPerWriter);
        processes.push_back(std::move(process));
    }
    // This process writes at the same time.
    writeAsWriter(m_strFile, u"Parent"_s);
    for (auto& process : processes) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    const auto doc = regfile::readDocument(m_strFile);
    // No damage and no aside copies: a copy would mean some writer found a half-written file.
    EXPECT_FALSE(doc.isDamaged());
    for (const QString& writer : writers + QStringList{u"Parent"_s}) {
        for (int i = 0; i < kValuesPerWriter; ++i) {
            const auto value = doc.value(kKey, writer + u'_' + QString::number(i));
            ASSERT_TRUE(value) << qPrintable(writer) << " value " << i << " was lost";
            EXPECT_EQ(value->toDword(), i);
        }
    }
    EXPECT_TRUE(damagedCopies().isEmpty());
    // No writer leaves its lock behind.
    EXPECT_FALSE(QFileInfo::exists(m_strFile + u".lock"_s));
}

// Two programs sharing the file for a long stretch: each of their thousand
// values survives the other's rewrites.
TEST_F(RegFileStore, TwoProcessesWritingAThousandValuesEachLoseNone)
{
    constexpr int kValues = 1000;
    const QStringList writers = {u"First"_s, u"Second"_s};
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QString& writer : writers) {
        auto process = startWriter(writer, kValues);
        // Waits for each start, so both children are running before the waits for their ends.
        ASSERT_TRUE(process->waitForStarted());
        processes.push_back(std::move(process));
    }
    for (auto& process : processes) {
        // A generous limit of 240 seconds for 1000 values per writer, written in batches of ten.
        ASSERT_TRUE(process->waitForFinished(240000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << "a write of a writer failed";
    }

    const auto doc = regfile::readDocument(m_strFile);
    EXPECT_FALSE(doc.isDamaged());
    // Collects every missing or wrong name instead of stopping at the first, so the failure
    // reports how many were lost.
    QStringList lost;
    for (const QString& writer : writers) {
        for (int i = 0; i < kValues; ++i) {
            const QString name = writer + u'_' + QString::number(i);
            const auto value = doc.value(kKey, name);
            if (!value || value->toDword() != i)
                lost << name;
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " lost, first " << qPrintable(lost.value(0));
    EXPECT_TRUE(damagedCopies().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_strFile + u".lock"_s));
}
