// The settings front ends over the user's Ostrel.reg: defaults, the two
// per-instance key compositions, the scoped key's 260-byte strings, values of
// the wrong kind, and files that are damaged or in the registry editor's
// UTF-16 form.
#include "device/RegSettings.h"
#include "device/Settings.h"
#include "device/SettingsWriter.h"

#include <regfile/RegFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

using namespace Qt::StringLiterals;
using regfile::RegValue;

namespace {

// The application key's full path in the user's file; profile keys are written and checked below
// it.
const QString kApp = u"HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel"_s;

// Every test gets its own empty XDG_CONFIG_HOME and the profile of instance 0.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_savedHome = qgetenv("XDG_CONFIG_HOME");
        m_bHadHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // The temporary folder becomes the configuration home before the profile is configured, so
        // each file a test touches lies inside it.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        SettingsProfile::Configure(SettingsProfileConfig{});
    }

    void TearDown() override
    {
        // The profile is reset before the variable is restored, so the next test starts from
        // instance 0.
        SettingsProfile::Configure(SettingsProfileConfig{});
        if (m_bHadHome)
            qputenv("XDG_CONFIG_HOME", m_savedHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QString file() const { return m_home.filePath(u"PELMORA/Ostrel.reg"_s); }

    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file()).absolutePath());
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    void store(const QString& keyBelowApp, const QString& name, const RegValue& value)
    {
        // Writes straight through the file library, past the front ends, so a test can set up what
        // they will find; 0 means the write succeeded.
        ASSERT_EQ(regfile::writeValue(file(), kApp + u'\\' + keyBelowApp, name, value), 0);
    }

    std::optional<RegValue> stored(const QString& keyBelowApp, const QString& name) const
    {
        return regfile::readValue(file(), kApp + u'\\' + keyBelowApp, name);
    }

    QTemporaryDir m_home;
    QByteArray m_savedHome;
    bool m_bHadHome = false;
};

} // namespace

TEST_F(SettingsStore, FirstRunReadsDefaultsAndTheFirstWriteCreatesThePath)
{
    QString strFile = u"unchanged"_s;
    EXPECT_EQ(CIntSetting(u"VideoBitrate"_s, 6000000).Read(SettingsSection::Capture), 6000000);
    CStringSetting(u"CurrentFile"_s, u"capture.m2p"_s).Read(SettingsSection::General, strFile);
    EXPECT_EQ(strFile, u"capture.m2p"_s);
    // Reads with no file return the defaults and make no folder; the first write below creates the
    // folder and the file.
    EXPECT_FALSE(QFileInfo::exists(m_home.filePath(u"PELMORA"_s))) << "named reads create nothing";

    EXPECT_TRUE(CIntSetting(u"VideoBitrate"_s, 6000000).Write(SettingsSection::Capture, 5000000));
    EXPECT_EQ(SettingsProfile::FilePath(), file());
    EXPECT_EQ(stored(u"Settings\\Capture"_s, u"VideoBitrate"_s)->toDword(), 5000000);
    EXPECT_EQ(CIntSetting(u"VideoBitrate"_s, 6000000).Read(SettingsSection::Capture), 5000000);
}

TEST_F(SettingsStore, DefaultsBelongToTheReader)
{
    // The default belongs to each object. While nothing is stored, two readers of the same name
    // each give their own default; once a value is stored, both give the stored value. The scoped
    // key takes its default with each call.
    const CIntSetting captureBitrate(u"VideoBitrate"_s, 6000000);
    const CIntSetting playbackBitrate(u"VideoBitrate"_s, 4000000);
    EXPECT_EQ(captureBitrate.Read(SettingsSection::Capture), 6000000);
    EXPECT_EQ(playbackBitrate.Read(SettingsSection::Capture), 4000000);
    EXPECT_EQ(playbackBitrate.Default(), 4000000);

    store(u"Settings\\Capture"_s, u"VideoBitrate"_s, RegValue::fromDword(8000000));
    EXPECT_EQ(captureBitrate.Read(SettingsSection::Capture), 8000000);
    EXPECT_EQ(playbackBitrate.Read(SettingsSection::Capture), 8000000);
    EXPECT_EQ(playbackBitrate.Default(), 4000000);
    EXPECT_EQ(CRegSettings(SettingsSection::Capture).ReadInt(u"VideoBitrate"_s, 1), 8000000);
    EXPECT_EQ(CRegSettings(SettingsSection::Capture).ReadInt(u"Missing"_s, 1), 1);
}

TEST_F(SettingsStore, NumbersKeepTheirSign)
{
    // A dword holds each int and comes back with its sign, so -1 reads as -1, not 4294967295.
    for (const int nValue : {-1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0}) {
        CIntSetting setting(u"Xo"_s, 7);
        ASSERT_TRUE(setting.Write(SettingsSection::General, nValue));
        EXPECT_EQ(setting.Read(SettingsSection::General), nValue);
    }
}

TEST_F(SettingsStore, SectionsComposePerInstanceAsStored)
{
    // The two compositions differ. The profile key puts the instance number before Settings, as
    // 3\Settings\Capture below the application key, while the scoped key puts it after, as
    // Settings\3\Capture. Instance 0 adds no number to either.
    struct Case {
        int nInstance;
        SettingsSection section;
        const char16_t* pszProfileKey; // below the application key
        const char16_t* pszRegKey;     // below HKEY_CURRENT_USER
    };
    const Case cases[] = {
        {0, SettingsSection::General, u"Settings", u"Software\\Pelmora\\Ostrel\\Settings"},
        {0, SettingsSection::Capture, u"Settings\\Capture", u"Software\\Pelmora\\Ostrel\\Settings\\Capture"},
        {0, SettingsSection::Playback, u"Settings\\Playback", u"Software\\Pelmora\\Ostrel\\Settings\\Playback"},
        {3, SettingsSection::General, u"3\\Settings", u"Software\\Pelmora\\Ostrel\\Settings\\3"},
        {3, SettingsSection::Capture, u"3\\Settings\\Capture", u"Software\\Pelmora\\Ostrel\\Settings\\3\\Capture"},
        {3, SettingsSection::Playback, u"3\\Settings\\Playback", u"Software\\Pelmora\\Ostrel\\Settings\\3\\Playback"},
        {12, SettingsSection::Capture, u"12\\Settings\\Capture", u"Software\\Pelmora\\Ostrel\\Settings\\12\\Capture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "instance " << c.nInstance << " section " << int(c.section));
        SettingsProfile::Configure(SettingsProfileConfig::ForInstance(c.nInstance));
        EXPECT_EQ(SettingsProfile::SectionKeyPath(c.section), kApp + u'\\' + QString::fromUtf16(c.pszProfileKey));

        ASSERT_TRUE(CIntSetting(u"Named"_s, 0).Write(c.section, 100 + c.nInstance));
        EXPECT_EQ(stored(QString::fromUtf16(c.pszProfileKey), u"Named"_s)->toDword(), 100 + c.nInstance);

        CRegSettings key(c.section);
        EXPECT_EQ(key.Status(), 0);
        // The scoped path uses other letter case than kApp; both reach the same file because names
        // match without regard to case.
        EXPECT_EQ(key.KeyPath(), QString::fromUtf16(c.pszRegKey));
        // Constructing the scoped key already creates it in the file, before any write.
        EXPECT_TRUE(regfile::keyExists(file(), u"HKCU\\"_s + key.KeyPath())) << "opening creates the key";
        ASSERT_EQ(key.WriteString(u"Scoped"_s, u"x"_s), 0);
        EXPECT_EQ(regfile::readString(file(), u"HKCU\\"_s + QString::fromUtf16(c.pszRegKey), u"Scoped"_s), u"x"_s);
    }
}

// With instance 3 the two front ends use different keys, so a value written through one is not
// seen by the other. The named read falls back to its default and the scoped read to 60.
TEST_F(SettingsStore, InstanceThreeKeepsTheFrontEndsApart)
{
    SettingsProfile::Configure(SettingsProfileConfig::ForInstance(3));
    ASSERT_EQ(CRegSettings(SettingsSection::Capture).WriteString(u"BatchCapturePath"_s, u"/videos/"_s), 0);
    ASSERT_TRUE(CIntSetting(u"Time"_s, 60).Write(SettingsSection::Capture, 90));

    QString strPath = u"unchanged"_s;
    CStringSetting(u"BatchCapturePath"_s, u"default"_s).Read(SettingsSection::Capture, strPath);
    EXPECT_EQ(strPath, u"default"_s) << "named settings of instance 3 live under 3\\Settings\\Capture";
    EXPECT_EQ(CRegSettings(SettingsSection::Capture).ReadInt(u"Time"_s, 60), 60);
    EXPECT_EQ(CIntSetting(u"Time"_s, 60).Read(SettingsSection::Capture), 90);

    // Without an instance number both front ends share Settings\Capture.
    SettingsProfile::Configure(SettingsProfileConfig::ForInstance(0));
    ASSERT_EQ(CRegSettings(SettingsSection::Capture).WriteString(u"BatchCapturePath"_s, u"/shared/"_s), 0);
    CStringSetting(u"BatchCapturePath"_s, u"default"_s).Read(SettingsSection::Capture, strPath);
    EXPECT_EQ(strPath, u"/shared/"_s);
}

TEST_F(SettingsStore, ConfiguredSectionNamesAreUsedAsGiven)
{
    SettingsProfileConfig config;
    config.strCompanyKey = u"Acme"_s;
    config.strApplication = u"Tool"_s;
    config.strCaptureSection = u"Grab"_s;
    SettingsProfile::Configure(config);
    // The configured company, application and capture section names go into the path as given;
    // NumberedSection puts the instance number in front.
    ASSERT_TRUE(CIntSetting(u"V"_s, 0).Write(SettingsSection::Capture, 1));
    EXPECT_EQ(regfile::readDword(file(), u"HKCU\\Software\\Acme\\Tool\\Grab"_s, u"V"_s), 1);
    EXPECT_EQ(SettingsProfileConfig::NumberedSection(u"Settings\\Capture"_s, 2), u"2\\Settings\\Capture"_s);
}

TEST_F(SettingsStore, ScopedStringsMustFitTheirBuffer)
{
    // The scoped buffer holds 260 bytes of UTF-8 including the terminator, so 259 bytes fit. 129
    // two-byte characters are 258 bytes and fit, 130 are 260 and do not, and 255 ASCII bytes plus
    // a four-byte character make 259. A stored value that does not fit reads as the default; it is
    // not cut.
    const QString e = u"é"_s; // two UTF-8 bytes
    struct Case {
        const char* pszName;
        QString strStored;
        bool bFits;
    };
    const Case cases[] = {
        {"259 ASCII bytes", QString(259, u'a'), true},
        {"260 ASCII bytes", QString(260, u'a'), false},
        {"258 bytes in two-byte characters", e.repeated(129), true},
        {"260 bytes in two-byte characters", e.repeated(130), false},
        {"259 bytes, four-byte character last", QString(255, u'a') + u"🎬"_s, true},
        {"empty", QString(), true},
    };
    CRegSettings key(SettingsSection::Capture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(key.WriteString(u"BatchCaptureFile"_s, c.strStored), 0);
        QString strOut;
        key.ReadString(u"BatchCaptureFile"_s, u"default"_s, &strOut);
        EXPECT_EQ(strOut, c.bFits ? c.strStored : u"default"_s);
        // Named settings have no such limit.
        CStringSetting(u"BatchCaptureFile"_s, u"default"_s).Read(SettingsSection::Capture, strOut);
        EXPECT_EQ(strOut, c.strStored);
    }
}

TEST_F(SettingsStore, ScopedDefaultsAreCutToTheBuffer)
{
    CRegSettings key(SettingsSection::Capture);
    QString strOut;
    // A default is cut to 259 bytes at a character boundary: 200 two-byte characters become 129,
    // or 258 bytes, since a 130th would need 260. A null output pointer is accepted.
    key.ReadString(u"Missing"_s, QString(300, u'a'), &strOut);
    EXPECT_EQ(strOut, QString(259, u'a'));
    key.ReadString(u"Missing"_s, u"é"_s.repeated(200), &strOut);
    EXPECT_EQ(strOut, u"é"_s.repeated(129)) << "never half a character";
    key.ReadString(u"Missing"_s, u"x"_s, nullptr); // does nothing, does not crash
}

TEST_F(SettingsStore, ValuesOfTheWrongKindReadAsTheDefault)
{
    // Integer reads accept only a four-byte dword. String reads accept raw type 1 and type 2 data
    // in UTF-16, with or without a terminator. Anything else reads as the default, even 4 bytes of
    // binary holding 5 or a qword.
    struct Case {
        const char* pszName;
        RegValue value;
        std::optional<int> nAsInt;        // what an integer read yields, nothing = default
        std::optional<QString> strAsText; // what a string read yields, nothing = default
    };
    const Case cases[] = {
        {"dword", RegValue::fromDword(5), 5, std::nullopt},
        {"string holding digits", RegValue::fromString(u"5"_s), std::nullopt, u"5"_s},
        {"qword, larger than 4 bytes", RegValue::fromQword(5), std::nullopt, std::nullopt},
        {"4-byte binary", RegValue::fromBinary(QByteArray("\x05\0\0\0", 4)), std::nullopt, std::nullopt},
        {"dword of 8 bytes", RegValue::fromRaw(4, QByteArray(8, '\0')), std::nullopt, std::nullopt},
        {"expandable string", RegValue::fromRaw(2, QByteArray("a\0\0\0", 4)), std::nullopt, u"a"_s},
        {"string without terminator", RegValue::fromRaw(1, QByteArray("a\0b\0", 4)), std::nullopt, u"ab"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        store(u"Settings\\Capture"_s, u"Value"_s, c.value);
        // Each case overwrites the same value, and each kind of read is checked through both front
        // ends.
        EXPECT_EQ(CIntSetting(u"Value"_s, -7).Read(SettingsSection::Capture), c.nAsInt.value_or(-7));
        EXPECT_EQ(CRegSettings(SettingsSection::Capture).ReadInt(u"Value"_s, -7), c.nAsInt.value_or(-7));

        QString strOut;
        CStringSetting(u"Value"_s, u"default"_s).Read(SettingsSection::Capture, strOut);
        EXPECT_EQ(strOut, c.strAsText.value_or(u"default"_s));
        CRegSettings(SettingsSection::Capture).ReadString(u"Value"_s, u"default"_s, &strOut);
        EXPECT_EQ(strOut, c.strAsText.value_or(u"default"_s));
    }
}

TEST_F(SettingsStore, SectionsOutsideTheThreeDoNothing)
{
    // 3 is one past the three sections. For it, named reads return 0 rather than their default,
    // writes return false, and a string read leaves its output untouched; the one key stored
    // beforehand stays the only key in the file.
    const auto bogus = static_cast<SettingsSection>(3);
    store(u"Settings"_s, u"Value"_s, RegValue::fromDword(5));

    EXPECT_EQ(CIntSetting(u"Value"_s, 9).Read(bogus), 0);
    EXPECT_FALSE(CIntSetting(u"Value"_s, 9).Write(bogus, 1));
    QString strOut = u"unchanged"_s;
    CStringSetting(u"Value"_s, u"default"_s).Read(bogus, strOut);
    EXPECT_EQ(strOut, u"unchanged"_s);
    EXPECT_FALSE(CStringSetting(u"Value"_s, u"default"_s).Write(static_cast<SettingsSection>(-1), u"x"_s));
    EXPECT_EQ(regfile::readDocument(file()).keyPaths().size(), 1) << "nothing else was written";

    // The scoped key adds no section part for an unknown number.
    CRegSettings key(bogus);
    // The scoped key falls back to plain Settings for it, where it finds the 5 stored above.
    EXPECT_EQ(key.KeyPath(), u"Software\\Pelmora\\Ostrel\\Settings"_s);
    EXPECT_EQ(key.ReadInt(u"Value"_s, 9), 5);
}

TEST_F(SettingsStore, NamesMatchWithoutCaseAndKeepTheStoredSpelling)
{
    writeFile("Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\pelmora\\OSTREL\\settings\\CAPTURE]\n"
              "\"videobitrate\"=dword:003d0900\n");
    const CIntSetting bitrate(u"VideoBitrate"_s, 6000000);
    // dword:003d0900 is 4000000, found under a key and a name spelled in other letter case.
    EXPECT_EQ(bitrate.Read(SettingsSection::Capture), 4000000);
    EXPECT_EQ(CRegSettings(SettingsSection::Capture).ReadInt(u"VIDEOBITRATE"_s, 0), 4000000);

    // The write reuses the stored spelling of the key and the value name, so the file still has
    // one key holding one value.
    ASSERT_TRUE(bitrate.Write(SettingsSection::Capture, 5000000));
    const auto doc = regfile::readDocument(file());
    EXPECT_EQ(doc.keyPaths(), QStringList{u"HKEY_CURRENT_USER\\SOFTWARE\\pelmora\\OSTREL\\settings\\CAPTURE"_s});
    EXPECT_EQ(doc.valueNames(kApp + u"\\Settings\\Capture"_s), QStringList{u"videobitrate"_s});
    EXPECT_EQ(bitrate.Read(SettingsSection::Capture), 5000000);
}

TEST_F(SettingsStore, RegistryEditorUtf16ExportIsRead)
{
    const QString text = u"Windows Registry Editor Version 5.00\r\n\r\n"
                         u"[HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings]\r\n"
                         u"\"CurrentFile\"=\"/home/ann/Vidéos/日本.m2p\"\r\n"
                         u"\"ModeState\"=dword:00000020\r\n\r\n"_s;
    // A registry editor export: UTF-16LE with a byte order mark and CRLF line ends.
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    writeFile(encoder(text));

    QString strFile;
    CStringSetting(u"CurrentFile"_s, u"capture.m2p"_s).Read(SettingsSection::General, strFile);
    EXPECT_EQ(strFile, u"/home/ann/Vidéos/日本.m2p"_s);
    EXPECT_EQ(CRegSettings(SettingsSection::General).ReadInt(u"ModeState"_s, 0), 32);

    // The next write keeps every value and writes UTF-8.
    ASSERT_TRUE(CIntSetting(u"Mute"_s, 0).Write(SettingsSection::General, 1));
    QFile in(file());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The rewritten file starts with the plain UTF-8 header and an LF line end, and the non-ASCII
    // path survives the change of encoding.
    EXPECT_TRUE(in.readAll().startsWith("Windows Registry Editor Version 5.00\n"));
    CStringSetting(u"CurrentFile"_s, u"capture.m2p"_s).Read(SettingsSection::General, strFile);
    EXPECT_EQ(strFile, u"/home/ann/Vidéos/日本.m2p"_s);
}

TEST_F(SettingsStore, DamagedFileReadsDefaultsAndIsKeptAside)
{
    QByteArray garbage;
    for (int i = 0; i < 1024; ++i)
        garbage.append(char((i * 131) ^ 0x5a));
    writeFile(garbage);

    EXPECT_EQ(CIntSetting(u"Time"_s, 60).Read(SettingsSection::Capture), 60);
    QString strPath;
    CRegSettings(SettingsSection::Capture).ReadString(u"BatchCapturePath"_s, u"/default/"_s, &strPath);
    EXPECT_EQ(strPath, u"/default/"_s);

    // The first write after a damaged read sets the old bytes aside, byte for byte, in a single
    // copy named Ostrel.reg.damaged-* beside the new file.
    ASSERT_TRUE(CIntSetting(u"Time"_s, 60).Write(SettingsSection::Capture, 30));
    EXPECT_EQ(CIntSetting(u"Time"_s, 60).Read(SettingsSection::Capture), 30);
    const QStringList copies =
        QDir(QFileInfo(file()).absolutePath()).entryList({u"Ostrel.reg.damaged-*"_s}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    QFile copy(QFileInfo(file()).absolutePath() + u'/' + copies.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), garbage);
}

TEST_F(SettingsStore, UnusableFileLeavesTheScopedKeyClosed)
{
    // A directory at the file's path makes the file unusable: the scoped key opens with a non-zero
    // status, reads give the default and writes fail.
    ASSERT_TRUE(QDir().mkpath(file())); // a directory where the file belongs
    CRegSettings key(SettingsSection::Capture);
    EXPECT_NE(key.Status(), 0);
    EXPECT_EQ(key.ReadInt(u"Time"_s, 60), 60);
    QString strOut;
    key.ReadString(u"BatchCapturePath"_s, u"/default/"_s, &strOut);
    EXPECT_EQ(strOut, u"/default/"_s);
    EXPECT_NE(key.WriteString(u"BatchCapturePath"_s, u"/x/"_s), 0);
    EXPECT_FALSE(CIntSetting(u"Time"_s, 60).Write(SettingsSection::Capture, 1));
    EXPECT_EQ(CIntSetting(u"Time"_s, 60).Read(SettingsSection::Capture), 60);
}

namespace {

// Records what the failure handler is told while a test runs.
struct FailureLog {
    FailureLog()
    {
        // The handler is installed for the log's lifetime and removed in the destructor, so each
        // case's log holds only that case's reports.
        SetSettingsFailureHandler([this](const QString& strFile, int nError) {
            files << strFile;
            errors.push_back(nError);
        });
    }
    ~FailureLog() { SetSettingsFailureHandler({}); }
    QStringList files;
    std::vector<int> errors;
};

// This variable carries the settings file path to the child process and tells the child test to
// run.
const char kLockHolderVariable[] = "OSTREL_SETTINGS_LOCK_HOLDER";

} // namespace

// In these cases ENOLCK, EIO and EACCES are tried up to three times, stopping at the first
// success. When all three attempts fail, the last result is returned and reported once. EINVAL is
// tried once and not reported.
TEST(SettingsWriter, FailedWritesAreRetriedThenReported)
{
    const struct {
        const char* what;
        std::vector<int> results; // what each attempt returns, in turn
        int nExpected;
        int nAttempts;
        bool bReported;
    } cases[] = {
        {"first attempt succeeds", {0}, 0, 1, false},
        {"lock busy once", {ENOLCK, 0}, 0, 2, false},
        {"lock busy twice", {ENOLCK, ENOLCK, 0}, 0, 3, false},
        {"a rename lost once", {EIO, 0}, 0, 2, false},
        {"a folder in the file's place", {EACCES, EACCES, EACCES}, EACCES, 3, true},
        {"lock never free", {ENOLCK, ENOLCK, ENOLCK}, ENOLCK, 3, true},
        {"malformed, not repeated", {EINVAL}, EINVAL, 1, false},
    };
    // Each attempt returns the next listed result and counts itself; an attempt past the list
    // still counts and returns -1, so any extra try shows in nCalls.
    const auto run = [](const QString& strFile, const std::vector<int>& results, size_t* pnCalls) {
        return WriteSettingsRetried(
            strFile, [&] { return *pnCalls < results.size() ? results[(*pnCalls)++] : (++*pnCalls, -1); });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString strFile = u"/home/ann/.config/"_s + QString::fromLatin1(c.what) + u"/Ostrel.reg"_s;
        FailureLog log;
        size_t nCalls = 0;
        EXPECT_EQ(run(strFile, c.results, &nCalls), c.nExpected);
        EXPECT_EQ(nCalls, size_t(c.nAttempts));
        // Only the cases whose every retried attempt failed are reported.
        EXPECT_EQ(log.files.size(), c.bReported ? 1 : 0);
        if (!c.bReported)
            continue;
        EXPECT_EQ(log.files.value(0), strFile);
        EXPECT_EQ(log.errors.front(), c.nExpected);

        // The file failed for good: its next write is tried once, and one
        // that works brings the retries back.
        nCalls = 0;
        EXPECT_EQ(run(strFile, {EACCES}, &nCalls), EACCES);
        EXPECT_EQ(nCalls, 1u);
        // The single try fails and is reported again; a later success clears the mark, and the
        // next busy lock is retried as before.
        EXPECT_EQ(log.files.size(), 2);
        nCalls = 0;
        EXPECT_EQ(run(strFile, {0}, &nCalls), 0);
        nCalls = 0;
        EXPECT_EQ(run(strFile, {ENOLCK, 0}, &nCalls), 0);
        EXPECT_EQ(nCalls, 2u);
    }
}

// Started by the test below: holds the settings file's lock for a while.
TEST(SettingsLockHolder, HoldsTheLock)
{
    const QString strFile = qEnvironmentVariable(kLockHolderVariable);
    // Skipped unless the parent test set the variable, so a plain run of the suite passes over it.
    if (strFile.isEmpty())
        GTEST_SKIP() << "started by SettingsStore.ALockHeldPastItsTimeoutLosesNoValue";
    QLockFile lock(strFile + u".lock"_s);
    // tryLock(0) does not wait, so the lock must be free when the child starts; only after taking
    // it does the child print locked for the parent.
    ASSERT_TRUE(lock.tryLock(0));
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    // Longer than one attempt waits for the lock, shorter than all of them.
    std::this_thread::sleep_for(std::chrono::seconds(7));
}

// Another process keeps the lock past one write's timeout (as a crowd of
// writers can): the value is still stored, and nothing is reported.
TEST_F(SettingsStore, ALockHeldPastItsTimeoutLosesNoValue)
{
    QDir().mkpath(QFileInfo(file()).absolutePath());
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kLockHolderVariable), file());
    holder.setProcessEnvironment(env);
    // The same test binary, filtered to the holder test, becomes the other process.
    holder.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=SettingsLockHolder.HoldsTheLock"_s});
    ASSERT_TRUE(holder.waitForStarted());
    QByteArray output;
    // Waits for the locked line, so the write below starts while the lock is held.
    while (!output.contains("locked")) {
        ASSERT_TRUE(holder.waitForReadyRead(30000)) << "the holder never took the lock";
        output += holder.readAllStandardOutput();
    }

    FailureLog log;
    // The write outlasts the held lock through its retries, so it succeeds and nothing is
    // reported.
    EXPECT_TRUE(CIntSetting(u"Time"_s, 60).Write(SettingsSection::Capture, 42));
    EXPECT_EQ(CIntSetting(u"Time"_s, 60).Read(SettingsSection::Capture), 42);
    EXPECT_TRUE(log.files.isEmpty());
    ASSERT_TRUE(holder.waitForFinished(30000));
    // The holder ends with status 0 only if its tryLock and the rest of its test passed.
    EXPECT_EQ(holder.exitCode(), 0);
}

// A folder where the file belongs: every front end's write fails for good
// and says so, with the file.
TEST_F(SettingsStore, WritesThatCannotBeDoneAreReported)
{
    ASSERT_TRUE(QDir().mkpath(file()));
    FailureLog log;
    EXPECT_FALSE(CIntSetting(u"Time"_s, 60).Write(SettingsSection::Capture, 1));
    EXPECT_FALSE(CStringSetting(u"CurrentFile"_s, u"capture.m2p"_s).Write(SettingsSection::General, u"/a.m2p"_s));
    CRegSettings key(SettingsSection::Capture);
    EXPECT_NE(key.Status(), 0);
    // Each of the three reports once, with the file: the two writes and the opening of the scoped
    // key.
    EXPECT_EQ(log.files, QStringList(3, file()));
}
