#include "StudioTestFixture.h"

#include "app/AppHelpers.h"
#include "app/FileName.h"
#include "app/SingleInstance.h"
#include "app/StudioApp.h"
#include "mainframe/MainFrame.h"
#include "skin/StartScreen.h"
#include "video/OverlayFrame.h"

#include "MainFramePeer.h"
#include "NonRegularPaths.h"
#include "VeltaApi.h"

#include <QApplication>
#include <QFileDialog>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Calls = std::vector<std::string>;

class Startup : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }
    // An empty file in dir: something a hand-off can name.
    static QString MakeEmptyFile(const QTemporaryDir& dir, const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    QTemporaryDir m_runtime;
};

TEST_F(Startup, ProbeCyclesThroughEightSessionsAndReportsOnce)
{
    Velta().SetRule("ENC_Can_Initialize", [](const std::vector<long long>&) { return VELTA_ERROR_DEVICE_NOT_FOUND; });
    CStudioApp app;
    EXPECT_FALSE(app.InitInstance({QStringLiteral("/ID:2")}));
    EXPECT_EQ(Messages(), (Calls{"Device not found."}));
    const Calls probe = Velta().Calls({"ENC_Set_Codec", "ENC_Can_Initialize"});
    ASSERT_EQ(probe.size(), 16u);
    EXPECT_EQ(probe.front(), "ENC_Set_Codec_Number(1,2)");
    EXPECT_EQ(probe.back(), "ENC_Can_Initialize(8)");
    EXPECT_EQ(app.MainFrame(), nullptr);
}

TEST_F(Startup, ProbeKeepsTheFirstUsableSession)
{
    Velta().SetRule("ENC_Can_Initialize",
                    [](const std::vector<long long>& a) { return a[0] == 4 ? 0 : VELTA_ERROR_BUSY; });
    CStudioApp app;
    EXPECT_TRUE(app.FindEncoderDevice());
    EXPECT_EQ(g_nEncoderSession, 4);
    // Without an instance number no codec number is set.
    EXPECT_TRUE(Velta().Calls({"ENC_Set_Codec"}).empty());
}

TEST_F(Startup, NumberedInstanceUsesItsOwnSectionsAndCodec)
{
    CStudioApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("/ID:2")}));
    EXPECT_EQ(app.m_szGeneralSection, QStringLiteral("2\\Settings"));
    EXPECT_EQ(app.m_szCaptureSection, QStringLiteral("2\\Settings\\Capture"));
    EXPECT_EQ(app.m_szPlaybackSection, QStringLiteral("2\\Settings\\Playback"));
    EXPECT_EQ(Velta().Calls({"ENC_Set_Codec", "ENC_Initialize"}),
              (Calls{"ENC_Set_Codec_Number(1,2)", "ENC_Set_Codec_Number(1,2)", "ENC_Initialize(1)"}));
    app.ExitInstance();
}

TEST_F(Startup, BareIdKeepsPlainSectionsAndNoCodecNumber)
{
    CStudioApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("-ID")}));
    EXPECT_EQ(app.m_szGeneralSection, QStringLiteral("Settings"));
    EXPECT_TRUE(Velta().Calls({"ENC_Set_Codec"}).empty());
    app.ExitInstance();
}

TEST_F(Startup, SecondStartHandsOverAndTheFirstValidatesWhatItGets)
{
    QTemporaryDir media;
    const QString clip = MakeEmptyFile(media, QStringLiteral("my clip.mpg"));

    CStudioApp first;
    ASSERT_TRUE(first.InitInstance({}));
    CMainFrame* frame = first.MainFrame();
    ASSERT_NE(frame, nullptr);

    // A second start in the same process stands in for a second process: the
    // lock is held, so it hands over and gives up.
    QString sent;
    ASSERT_TRUE(CanonicalizePath(media.filePath(QStringLiteral("./my clip.mpg")), &sent));
    EXPECT_TRUE(SendHandOff(first.m_szWindowClass, sent));
    PumpUntil([&] { return Peer(frame).m_strCurrentFile == clip; });
    EXPECT_EQ(Peer(frame).m_strCurrentFile, clip);

    // Raw messages: too long, not a path, with a NUL, unknown kind.
    const QByteArray bad[] = {
        QByteArray("F\x08\x02", 3) + QByteArray(520, 'a'),
        QByteArray("F\x02\x00", 3) + QByteArray("\xff\xfe", 2),
        QByteArray("F\x03\x00", 3) + QByteArray("a\0b", 3),
        QByteArray("X\x00\x00", 3),
    };
    for (const QByteArray& message : bad) {
        QLocalSocket socket;
        socket.connectToServer(HandOffServerName(first.m_szWindowClass));
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        socket.waitForBytesWritten(1000);
        PumpEvents(100);
        EXPECT_EQ(Peer(frame).m_strCurrentFile, clip);
    }
    first.ExitInstance();
}

// The socket only this user may reach; peers that connect and send nothing,
// or half a message, are cut after two seconds and do not keep a real
// hand-off out; the socket goes with the instance.
TEST_F(Startup, HandOffSocketIsPrivateAndOutlastsSilentPeers)
{
    QTemporaryDir media;
    const QString clip = MakeEmptyFile(media, QStringLiteral("clip.mpg"));

    CStudioApp first;
    ASSERT_TRUE(first.InitInstance({}));
    const QString socketPath = HandOffServerName(first.m_szWindowClass);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(socketPath).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < 64; ++i) {
        auto peer = std::make_unique<QLocalSocket>();
        peer->connectToServer(socketPath);
        ASSERT_TRUE(peer->waitForConnected(1000));
        if (i % 2)
            peer->write(QByteArray("F\x20\x00/", 4));
        silent.push_back(std::move(peer));
    }
    EXPECT_TRUE(SendHandOff(first.m_szWindowClass, clip));
    PumpUntil([&] { return Peer(first.MainFrame()).m_strCurrentFile == clip; });
    EXPECT_EQ(Peer(first.MainFrame()).m_strCurrentFile, clip);

    PumpUntil([&] { return silent.back()->state() == QLocalSocket::UnconnectedState; }, 4000);
    for (const auto& peer : silent) {
        peer->waitForDisconnected(0);
        EXPECT_EQ(peer->state(), QLocalSocket::UnconnectedState);
    }
    first.ExitInstance();
    EXPECT_FALSE(QFile::exists(socketPath));
}

// The first instance's lock: one holder at a time, a file left by a crash is
// no obstacle, and a holder that is killed takes its lock with it.
TEST_F(Startup, InstanceLockHasOneHolderAndGoesWithIt)
{
    const QString name = QStringLiteral("GuardTest");
    const QByteArray path = QFile::encodeName(InstanceLockPath(name));
    {
        QFile left(QFile::decodeName(path));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("4242\n");
    }
    {
        CInstanceGuard first(name);
        ASSERT_TRUE(first.TryAcquire());
        CInstanceGuard second(name);
        EXPECT_FALSE(second.TryAcquire());
        first.Release();
        EXPECT_FALSE(QFile::exists(QFile::decodeName(path)));
        EXPECT_TRUE(second.TryAcquire());
    }
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path))) << "the lock file outlived its guard";

    // Another process holds it (only system calls after the fork), then is killed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(path.constData(), O_RDWR | O_CREAT, 0600);
        const char c = (fd >= 0 && flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
        if (write(ready[1], &c, 1) == 1)
            pause();
        _exit(1);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    ASSERT_EQ(c, 'y');
    CInstanceGuard later(name);
    EXPECT_FALSE(later.TryAcquire());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(later.TryAcquire());
}

// The busy cursor answers a switch the user asks for; the first mode's entry
// at start-up, behind the start screen, shows none.
TEST_F(Startup, OnlyAModeSwitchOfTheShownWindowShowsTheBusyCursor)
{
    std::vector<bool> busy;
    const auto record = [&busy](const std::vector<long long>&) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busy.push_back(cursor && cursor->shape() == Qt::WaitCursor);
        return 0;
    };
    Velta().SetRule("ENC_Initialize", record);
    Velta().SetRule("DEC_Initialize", record);
    CStudioApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isVisible());
    ASSERT_TRUE(frame->SwitchMode(frame->CurrentMode() | ModePlayback));
    ASSERT_TRUE(frame->SwitchMode(frame->CurrentMode() & ~ModePlayback));
    EXPECT_EQ(busy, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    app.ExitInstance();
}

TEST(HandOffMessage, ParserTable)
{
    const struct {
        QByteArray data;
        bool valid;
        char kind;
        const char* path;
    } cases[] = {
        {QByteArray("R\x00\x00", 3), true, 'R', ""},
        {QByteArray("F\x04\x00/a/b", 7), true, 'F', "/a/b"},
        {QByteArray("F\x05\x00/a/b", 7), false, 0, ""},
        {QByteArray("F\x00\x00", 3), false, 0, ""},
        {QByteArray("R\x01\x00x", 4), false, 0, ""},
        {QByteArray("F\x08\x02", 3) + QByteArray(520, 'a'), false, 0, ""},
        {QByteArray("F\x07\x02/", 4) + QByteArray(518, 'a'), true, 'F', nullptr},
        {QByteArray("F\x03\x00/\xc3\xa9", 6), true, 'F', "/\xc3\xa9"},
        {QByteArray("F\x02\x00\xc3\x28", 5), false, 0, ""},
        // A name's bytes as the file system has them, UTF-8 or not.
        {QByteArray("F\x09\x00/a/\xff\xfe.m2p", 12), true, 'F', "/a/\xff\xfe.m2p"},
        {QByteArray("F\x06\x00/\xe9t\xe9/b", 9), true, 'F', "/\xe9t\xe9/b"},
        {QByteArray("F", 1), false, 0, ""},
        // Only absolute canonical paths: the receiver's folder is not the sender's.
        {QByteArray("F\x0c\x00sub/clip.m2p", 15), false, 0, ""},
        {QByteArray("F\x07\x00/a/../b", 10), false, 0, ""},
        {QByteArray("F\x05\x00/a//b", 8), false, 0, ""},
        {QByteArray("F\x05\x00/a/./", 8), false, 0, ""},
        {QByteArray("F\x03\x00/a/", 6), false, 0, ""},
    };
    for (const auto& c : cases) {
        char kind = 0;
        QString path;
        EXPECT_EQ(ParseHandOffMessage(c.data, &kind, &path), c.valid) << c.data.toHex().left(40).constData();
        if (c.valid) {
            EXPECT_EQ(kind, c.kind);
            if (c.path) {
                EXPECT_EQ(FileNameToBytes(path), QByteArray(c.path));
            }
        }
    }
}

// The receiver reads a message in whatever pieces the socket delivers: it
// waits until the declared length has arrived and drops a connection that
// sends more than any message holds.
TEST(HandOffMessage, FramingWaitsForTheDeclaredLength)
{
    const QByteArray message = MakeHandOffMessage(QStringLiteral("/tmp/clip.m2p"));
    ASSERT_EQ(message, QByteArray("F\x0d\x00/tmp/clip.m2p", 16));
    EXPECT_EQ(MakeHandOffMessage(QString()), QByteArray("R\x00\x00", 3));
    EXPECT_TRUE(MakeHandOffMessage(u'/' + QString(519, u'a')).isEmpty());

    const struct {
        QByteArray received;
        HandOffFraming framing;
    } cases[] = {
        {QByteArray(), HandOffFraming::More},
        {message.left(2), HandOffFraming::More},
        {message.left(15), HandOffFraming::More},
        {message, HandOffFraming::Whole},
        {message + 'x', HandOffFraming::Whole}, // the parse refuses it
        {QByteArray("R\x00\x00", 3), HandOffFraming::Whole},
        {QByteArray("F\xff\xff", 3) + QByteArray(519, 'a'), HandOffFraming::More},
        {QByteArray("F\xff\xff", 3) + QByteArray(520, 'a'), HandOffFraming::TooLong},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameHandOffMessage(c.received), c.framing) << c.received.toHex().left(40).constData();
}

// A file named at start that the board cannot play (text named .mpg): the
// window is up before the message, and afterwards the program is in capture
// mode with its live picture; no file dialog appears by itself.
TEST_F(Startup, RefusedCommandLineFileLeavesAWorkingCaptureMode)
{
    QTemporaryDir media;
    const QString path = media.filePath(QStringLiteral("notmpeg.mpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a video\n");
    file.close();
    // The board refuses it however it is asked.
    Velta().Script("DEC_Get_File_Type", {VELTA_ERROR_INVALID_FORMAT});
    Velta().Script("DEC_Set_Movie_File_Ex", {VELTA_ERROR_INVALID_FORMAT});

    std::vector<std::string> shown;
    bool bWindowVisibleAtMessage = false;
    bool bStartScreenAtMessage = true;
    SetMessageBoxHook([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        shown.push_back(text.toStdString());
        const CMainFrame* pFrame = g_pMainFrame;
        bWindowVisibleAtMessage = pFrame && pFrame->isVisible();
        bStartScreenAtMessage = CStartScreen::Current() != nullptr;
        return QMessageBox::Ok;
    });

    CStudioApp app;
    ASSERT_TRUE(app.InitInstance({path}));
    PumpEvents(100);
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              (path + QStringLiteral("\n\nThis file is not an MPEG file, or the file format is not supported."))
                  .toStdString());
    EXPECT_TRUE(bWindowVisibleAtMessage) << "the message must not stand over an empty screen";
    // The start screen would stand over the message and take its first key.
    EXPECT_FALSE(bStartScreenAtMessage);
    EXPECT_FALSE(IsPlaybackMode(Peer(frame).m_nMode));
    EXPECT_TRUE(Velta().Calls({"DEC_Initialize", "ENC_Terminate"}).empty());
    EXPECT_EQ(frame->height(), 616);
    ASSERT_NE(Peer(frame).m_pVideoWnd, nullptr);
    EXPECT_TRUE(Peer(frame).m_pVideoWnd->isVisible());
    EXPECT_NE(Peer(frame).m_strCurrentFile, path);
    for (QWidget* pWindow : QApplication::topLevelWidgets())
        EXPECT_FALSE(pWindow->isVisible() && qobject_cast<QFileDialog*>(pWindow)) << "no dialog by itself";
    app.ExitInstance();
}

// A file named at start that cannot be taken is said so, once the window is
// up: one that is not there (also a dangling or looping link) as missing,
// anything else the board cannot open (a FIFO, whose open would wait for
// ever; a folder; a path longer than the program carries) as unsupported.
// Either way the program stays in capture mode and opens no dialog by itself.
TEST_F(Startup, CommandLineFilesThatCannotBeTakenAreSaidSo)
{
    QTemporaryDir media;
    std::vector<NonRegularPath> cases = MakeNonRegularPaths(media.path(), QStringLiteral(".m2p"));
    // 600 bytes, in folders of legal name length; one there, one not.
    const QString deep = media.path() + u'/' + QString(200, u'd') + u'/' + QString(200, u'e');
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longName = deep + u'/' + QString(595 - deep.size(), u'f') + QStringLiteral(".m2p");
    ASSERT_EQ(longName.toUtf8().size(), 600);
    QFile longFile(longName);
    ASSERT_TRUE(longFile.open(QIODevice::WriteOnly));
    longFile.close();
    cases.push_back({"600-byte path", longName, true});
    cases.push_back(
        {"600-byte path to nothing", deep + u'/' + QString(595 - deep.size(), u'g') + QStringLiteral(".m2p"), false});

    for (const NonRegularPath& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t nBefore = Messages().size();
        CStudioApp app;
        ASSERT_TRUE(app.InitInstance({c.path}));
        PumpEvents(100);
        CMainFrame* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        const std::vector<std::string> all = Messages();
        const std::vector<std::string> shown(all.begin() + static_cast<long>(nBefore), all.end());
        const QString expected = c.path + QStringLiteral("\n\n")
                                 + (c.bExists ? QStringLiteral("This file is not an MPEG file, or the file format is "
                                                               "not supported.")
                                              : QStringLiteral("This file does not exist."));
        EXPECT_EQ(shown, std::vector<std::string>{expected.toStdString()});
        EXPECT_FALSE(IsPlaybackMode(Peer(frame).m_nMode));
        EXPECT_NE(Peer(frame).m_strCurrentFile, c.path);
        for (QWidget* pWindow : QApplication::topLevelWidgets())
            EXPECT_FALSE(pWindow->isVisible() && qobject_cast<QFileDialog*>(pWindow)) << "no dialog by itself";
        app.ExitInstance();
    }
}

// A folder where the settings file belongs: the program starts and runs on
// its defaults, and the user is told once, with the file, that nothing can
// be saved; not at every one of the writes that follow.
TEST_F(Startup, SettingsThatCannotBeSavedAreSaidSoOnce)
{
    ASSERT_TRUE(QDir().mkpath(SettingsFile()));
    const std::string expected = (QStringLiteral("Settings cannot be saved to\n") + SettingsFile()
                                  + QStringLiteral("\n\nChanges are kept only until the program ends."))
                                     .toStdString();
    {
        CStudioApp app;
        ASSERT_TRUE(app.InitInstance({}));
        CMainFrame* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        PumpEvents(100);
        EXPECT_EQ(Messages(), std::vector<std::string>{expected});
        app.ExitInstance();
        EXPECT_EQ(Messages(), std::vector<std::string>{expected}) << "told once a run";
    }
    // The next run tells again.
    CStudioApp app;
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{expected, expected}));
    app.ExitInstance();
}
