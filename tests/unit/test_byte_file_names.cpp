// File names that are not UTF-8: Linux names are bytes, and the program
// carries them as the system gives them, through the command line, the
// hand-off to a running instance, the settings and the board library.
#include "ProgramProcess.h"
#include "StudioTestFixture.h"

#include "app/AppHelpers.h"
#include "app/FileName.h"
#include "app/SingleInstance.h"
#include "app/StudioApp.h"
#include "mainframe/MainFrame.h"
#include "mainframe/RecentFiles.h"

#include "MainFramePeer.h"

#include <regfile/RegFile.h>

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Names as another system's programs leave them: Latin-1, a lone byte of a
// UTF-8 sequence, an overlong "/", bytes of a UTF-16 surrogate.
const QByteArray kOddNames[] = {
    QByteArray("\xff\xfe.m2p"), QByteArray("caf\xe9 cr\xe8me.m2p"), QByteArray("a\x80z.m2p"),
    QByteArray("\xc0\xaf.m2p"), QByteArray("\xed\xa0\x80.m2p"),
};

bool MakeFile(const QByteArray& path, const QByteArray& bytes = "x")
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool bWritten = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return bWritten;
}

} // namespace

TEST(FileNames, BytesSurviveTheRoundTrip)
{
    for (const QByteArray& name : kOddNames) {
        const QString carried = FileNameFromBytes("/v/" + name);
        EXPECT_EQ(FileNameToBytes(carried), "/v/" + name) << name.toHex().constData();
        EXPECT_FALSE(carried.contains(QChar::ReplacementCharacter));
    }
    // Valid UTF-8 reads as Qt reads it.
    const QByteArray utf8 = "/home/ann/Vid\xc3\xa9os/\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xac.m2p";
    EXPECT_EQ(FileNameFromBytes(utf8), QString::fromUtf8(utf8));
    EXPECT_EQ(FileNameToBytes(QString::fromUtf8(utf8)), utf8);
}

class ByteNames : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        ASSERT_TRUE(m_media.isValid());
        m_folder = QFile::encodeName(m_media.path());
    }
    void TearDown() override
    {
        // QTemporaryDir lists its folder through Qt, which skips these names.
        for (const QByteArray& name : kOddNames)
            ::unlink((m_folder + '/' + name).constData());
        StudioTestFixture::TearDown();
    }
    QTemporaryDir m_runtime;
    QTemporaryDir m_media;
    QByteArray m_folder;
};

// In the program: a name from the command line, the hand-off, a drop and
// Open Recent reaches the board as its bytes, and is stored so.
TEST_F(ByteNames, EveryDoorGivesTheBoardTheBytes)
{
    for (const QByteArray& name : kOddNames)
        ASSERT_TRUE(MakeFile(m_folder + '/' + name));
    const QString first = FileNameFromBytes(m_folder + '/' + kOddNames[0]);

    CStudioApp app;
    ASSERT_TRUE(app.InitInstance({first}));
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    PumpEvents(100);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const auto opened = [](const QByteArray& path) {
        const std::vector<std::string> calls = Velta().Calls({"DEC_Set_Movie_File_Ex"});
        return std::find(calls.begin(), calls.end(), "DEC_Set_Movie_File_Ex(2,\"" + path.toStdString() + "\")")
               != calls.end();
    };
    EXPECT_TRUE(opened(m_folder + '/' + kOddNames[0])) << "command line";
    EXPECT_EQ(FileNameToBytes(Peer(frame).m_strCurrentFile), m_folder + '/' + kOddNames[0]);

    // A second start hands the next over.
    QString sent;
    ASSERT_TRUE(CanonicalizePath(FileNameFromBytes(m_folder + "/./" + kOddNames[1]), &sent));
    EXPECT_TRUE(SendHandOff(app.m_szWindowClass, sent));
    EXPECT_TRUE(PumpUntil([&] {
        return FileNameToBytes(Peer(frame).m_strCurrentFile) == m_folder + '/' + kOddNames[1];
    })) << "hand-off";

    // A drop carries its name percent-encoded.
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 "file://" + (m_folder + '/' + kOddNames[2]).toPercentEncoding("/") + "\r\n");
    EXPECT_EQ(FileNameToBytes(CMainFrame::FirstDroppedFile(&data)), m_folder + '/' + kOddNames[2]);

    // The settings keep the name whole, and Open Recent finds its file.
    EXPECT_TRUE(RecentFiles::Existing().contains(first));
    app.ExitInstance();
}

// The real program given such a name on its command line, and a running
// one handed such a name by a second start: each plays it (its recent list
// gets it), and each ends on SIGTERM as usual.
TEST_F(ByteNames, TheProgramPlaysThemFromTheCommandLineAndTheHandOff)
{
    QProcess capture;
    capture.start(TestBinaryPath(QStringLiteral("veltactl")),
                  {QStringLiteral("capture"), QStringLiteral("--out"), m_media.filePath(QStringLiteral("clip")),
                   QStringLiteral("--mode"), QStringLiteral("16"), QStringLiteral("--seconds"), QStringLiteral("1")});
    ASSERT_TRUE(capture.waitForFinished(120000));
    ASSERT_EQ(capture.exitCode(), 0) << capture.readAllStandardError().constData();
    const QByteArray clip = m_folder + "/clip.m2p";
    const QByteArray byCommandLine = m_folder + '/' + kOddNames[0];
    const QByteArray byHandOff = m_folder + '/' + kOddNames[1];
    ASSERT_EQ(::link(clip.constData(), byCommandLine.constData()), 0);
    ASSERT_EQ(::link(clip.constData(), byHandOff.constData()), 0);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString settings = home.filePath(QStringLiteral("config/PELMORA/Ostrel.reg"));
    const auto firstRecent = [&] {
        const auto value =
            regfile::readString(settings, QStringLiteral("HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings"),
                                QStringLiteral("RecentFile1"));
        return value ? FileNameToBytes(*value) : QByteArray();
    };
    const QList<QByteArray> refusals = {"does not exist", "not an MPEG file"};
    QProcessEnvironment env = ProgramEnvironment(home.path());
    env.insert(QStringLiteral("OSTREL_STARTUP_TRACE"), QStringLiteral("1"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    StartWithByteArguments(program, TestBinaryPath(QStringLiteral("ostrel")), {byCommandLine});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray log;
    ASSERT_TRUE(WaitForOutput(program, &log, {"main window shown"})) << log.constData();
    while (firstRecent() != byCommandLine && !program.waitForFinished(200)) {
        log += program.readAllStandardOutput();
        ASSERT_FALSE(log.contains(refusals[0]) || log.contains(refusals[1])) << log.constData();
    }
    EXPECT_EQ(firstRecent(), byCommandLine) << "not played from the command line: " << log.constData();

    QProcess second;
    second.setProcessEnvironment(env);
    StartWithByteArguments(second, TestBinaryPath(QStringLiteral("ostrel")), {byHandOff});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    while (firstRecent() != byHandOff && !program.waitForFinished(200)) {
        log += program.readAllStandardOutput();
        ASSERT_FALSE(log.contains(refusals[0]) || log.contains(refusals[1])) << log.constData();
    }
    EXPECT_EQ(firstRecent(), byHandOff) << "not played from the hand-off: " << log.constData();

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
