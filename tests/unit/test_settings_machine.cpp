// The read-only machine tree: found in the first configuration directory that
// has one, read below HKEY_LOCAL_MACHINE without regard to case.
#include "device/MachineSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class MachineSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // Both are saved so that TearDown can tell an unset variable from an empty one and put
        // back exactly what was there.
        m_bHadDirs = qEnvironmentVariableIsSet("XDG_CONFIG_DIRS");
        m_savedDirs = qgetenv("XDG_CONFIG_DIRS");
    }

    void TearDown() override
    {
        if (m_bHadDirs)
            qputenv("XDG_CONFIG_DIRS", m_savedDirs);
        else
            qunsetenv("XDG_CONFIG_DIRS");
    }

    QString dir(const QString& name) const { return m_root.filePath(name); }

    // Writes the file in the registry editor's text form, with its header and CRLF line ends,
    // below one configuration directory. An ASSERT here ends only this helper, not the test.
    void writeMachineFile(const QString& dirName, const QByteArray& body)
    {
        ASSERT_TRUE(QDir().mkpath(dir(dirName) + u"/PELMORA"_s));
        QFile out(dir(dirName) + u"/PELMORA/Machine.reg"_s);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Windows Registry Editor Version 5.00\r\n\r\n" + body);
    }

    // The directories as one colon-separated list, in search order.
    void useDirs(const QStringList& dirs) { qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dirs.join(u':'))); }

    QTemporaryDir m_root;
    QByteArray m_savedDirs;
    bool m_bHadDirs = false;
};

} // namespace

TEST_F(MachineSettings, FirstDirectoryWithTheFileWins)
{
    writeMachineFile(u"second"_s, "[HKEY_LOCAL_MACHINE\\Software\\PELMORA\\Serdeck]\r\n\"Shared\"=\"/opt/two\"\r\n");
    writeMachineFile(u"third"_s, "[HKEY_LOCAL_MACHINE\\Software\\PELMORA\\Serdeck]\r\n\"Shared\"=\"/opt/three\"\r\n");
    QDir().mkpath(dir(u"first"_s));

    // The relative entry is skipped and the first directory has no file, so the second one's file
    // is found; listing third before second then finds the third's file.
    useDirs({u"relative/ignored"_s, dir(u"first"_s), dir(u"second"_s), dir(u"third"_s)});
    EXPECT_EQ(CMachineSettings::FilePath(), dir(u"second"_s) + u"/PELMORA/Machine.reg"_s);
    EXPECT_EQ(CMachineSettings::SerdeckLocation(), u"/opt/two"_s);

    useDirs({dir(u"third"_s), dir(u"second"_s)});
    EXPECT_EQ(CMachineSettings::SerdeckLocation(), u"/opt/three"_s);

    // A list whose directories hold no file gives an empty path and an empty location.
    useDirs({dir(u"first"_s)});
    EXPECT_TRUE(CMachineSettings::FilePath().isEmpty());
    EXPECT_TRUE(CMachineSettings::SerdeckLocation().isEmpty());
}

TEST_F(MachineSettings, ReadsStringsByKeyPathOnly)
{
    writeMachineFile(u"etc"_s, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Pelmora\\Serdeck]\r\n"
                               "\"Shared\"=\"/usr/lib/serdeck\"\r\n"
                               "\"Number\"=dword:00000001\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                               "\"Shared\"=\"/user\"\r\n");
    useDirs({dir(u"etc"_s)});

    // Key paths and value names match without regard to case, with or without the HKLM prefix, and
    // a bare path reads the machine tree only. A dword is not returned as a string, though
    // ReadValue gives it.
    EXPECT_EQ(CMachineSettings::ReadString(u"software\\pelmora\\serdeck"_s, u"SHARED"_s), u"/usr/lib/serdeck"_s);
    EXPECT_EQ(CMachineSettings::ReadString(u"HKLM\\SOFTWARE\\Pelmora\\Serdeck"_s, u"Shared"_s), u"/usr/lib/serdeck"_s);
    EXPECT_FALSE(CMachineSettings::ReadString(u"SOFTWARE\\Pelmora\\Serdeck"_s, u"Number"_s)) << "not text";
    EXPECT_EQ(CMachineSettings::ReadValue(u"SOFTWARE\\Pelmora\\Serdeck"_s, u"Number"_s)->toDword(), 1);
    EXPECT_FALSE(CMachineSettings::ReadString(u"Software\\Other"_s, u"Shared"_s)) << "user keys are not machine keys";
    EXPECT_EQ(CMachineSettings::ReadString(u"HKEY_CURRENT_USER\\Software\\Other"_s, u"Shared"_s), u"/user"_s);
}

TEST_F(MachineSettings, DamagedFileReadsAsEmpty)
{
    ASSERT_TRUE(QDir().mkpath(dir(u"etc/PELMORA"_s)));
    QFile out(dir(u"etc/PELMORA/Machine.reg"_s));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Eleven bytes that are not the text form; reading them leaves the location empty.
    out.write(QByteArray("\x00\x01garbage\xff", 11));
    out.close();
    useDirs({dir(u"etc"_s)});
    EXPECT_TRUE(CMachineSettings::SerdeckLocation().isEmpty());
}
