// The user manual command: finding the desktop's PDF application in a private
// XDG tree, turning its Exec line into a program and arguments, and what the
// main window does with and without one.
//
// GIO reads the XDG folders and XDG_CURRENT_DESKTOP once per process, so a
// lookup in a tree arranged by the test runs in a child process (a death test
// in the "threadsafe" style re-runs the test up to that point in a fresh
// process) and reports what it found on standard error.
#include "StudioTestFixture.h"

#include "app/DefaultApplication.h"
#include "mainframe/MainFrame.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// In a fresh process: run body, which returns what to report; the child ends
// with status 0 and the report as "found[...]".
void ExpectInFreshProcess(const std::function<QString()>& body, const QString& expected)
{
    // The flag stays set for every later death test in this process; it is set on each call so
    // every use of the helper gets the threadsafe style.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected text becomes a regex: letters and digits pass through and every other character
    // is wrapped in a bracket class so it is taken literally, e.g. "kde4-okular.desktop" becomes
    // "kde4[-]okular[.]desktop"; an empty expectation makes "found\[\]", which matches only an
    // empty report.
    QString pattern;
    for (const QChar c : expected)
        pattern += c.isLetterOrNumber() ? QString(c) : QStringLiteral("[") + c + u']';
    // std::_Exit ends the child without atexit handlers or static destructors, so only the flushed
    // report and status 0 reach the parent, which searches standard error for the pattern.
    EXPECT_EXIT(
        {
            const QString report = body();
            std::fprintf(stderr, "found[%s]\n", report.toUtf8().constData());
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), (QStringLiteral("found\\[") + pattern + QStringLiteral("\\]")).toStdString());
}

// kFile holds spaces, a dollar sign and double quotes, so any word splitting, variable expansion
// or quote stripping of the path shows up as a changed or split argument.
const QString kFile = QStringLiteral("/tmp/a b/$HOME \"x\".pdf");

// Each case gives an Exec line, the program it must yield and the arguments, with "{F}" replaced
// by kFile before comparing.
TEST(ExecLine, FieldCodesAndQuoting)
{
    struct Case {
        const char* exec;
        const char* program;
        QStringList args; // "{F}" stands for the file
    };
    // Expected: %U, %u, %f and %F become the file; %i, %c and %k vanish; %% gives %; with no code
    // the file is appended; two file codes still give one file; a quoted "%f" stays literal.
    const Case cases[] = {
        {"evince %U", "evince", {QStringLiteral("{F}")}},
        {"okular", "okular", {QStringLiteral("{F}")}}, // no code: the file goes last
        {"\"/opt/My Viewer/view\" --page=1 %f",
         "/opt/My Viewer/view",
         {QStringLiteral("--page=1"), QStringLiteral("{F}")}},
        {"viewer --file=%f", "viewer", {QStringLiteral("--file={F}")}},
        {"viewer %i %c %k %U", "viewer", {QStringLiteral("{F}")}},
        {"viewer 100%% %u", "viewer", {QStringLiteral("100%"), QStringLiteral("{F}")}},
        {"viewer %F %U", "viewer", {QStringLiteral("{F}")}}, // one file, given once
        {"flatpak run org.x.View @@u %u @@",
         "flatpak",
         {QStringLiteral("run"), QStringLiteral("org.x.View"), QStringLiteral("@@u"), QStringLiteral("{F}"),
          QStringLiteral("@@")}},
        {"\"a\\\"b\\\\c\" \"%f\"", "a\"b\\c", {QStringLiteral("%f"), QStringLiteral("{F}")}}, // quoted: no code
        {"  viewer\t%f  ", "viewer", {QStringLiteral("{F}")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        QString program;
        QStringList args;
        ASSERT_TRUE(ExpandExecLine(QString::fromUtf8(c.exec), kFile, &program, &args));
        EXPECT_EQ(program, QString::fromUtf8(c.program));
        QStringList expected;
        // The placeholder may sit inside a word, so "--file={F}" must come back as one argument
        // with the whole path after "--file=".
        for (const QString& a : c.args)
            expected << QString(a).replace(QStringLiteral("{F}"), kFile);
        EXPECT_EQ(args, expected);
    }
    // Rejected lines: empty, only whitespace, an unclosed quote, and a line whose only word is a
    // field code, which leaves no program.
    for (const char* bad : {"", "   ", "\"viewer %f", "%f"}) {
        SCOPED_TRACE(bad);
        QString program;
        QStringList args;
        EXPECT_FALSE(ExpandExecLine(QString::fromUtf8(bad), kFile, &program, &args));
    }
}

// A private XDG tree: config home, one config dir, data home, one data dir.
class XdgTree : public ::testing::Test {
public: // the case tables arrange through it
    // Each XDG variable is pointed into the private tree, and the desktop name is removed (Set
    // unsets on an empty value) so no desktop-specific list applies unless a case sets one.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // "bin" holds the stub programs that Program writes for the entries' Exec lines.
        for (const char* dir : {"config", "etc", "data/applications", "share/applications", "bin"})
            QDir().mkpath(m_root.filePath(QLatin1String(dir)));
        Set("XDG_CONFIG_HOME", m_root.filePath(QStringLiteral("config")));
        Set("XDG_CONFIG_DIRS", m_root.filePath(QStringLiteral("etc")));
        Set("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")));
        Set("XDG_DATA_DIRS", m_root.filePath(QStringLiteral("share")));
        Set("XDG_CURRENT_DESKTOP", QString());
    }
    // Restoring in reverse means a variable Set twice ends with its first saved value:
    // XDG_CURRENT_DESKTOP saved in SetUp, then again before "KDE", is put back to what it was
    // before the test.
    void TearDown() override
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            // A null saved value is treated as an absent variable and unset again; anything else
            // is written back.
            if (it->second.isNull())
                qunsetenv(it->first.c_str());
            else
                qputenv(it->first.c_str(), it->second);
        }
    }
    // The old value is recorded before each change, so every call adds an entry even for a name
    // already set.
    void Set(const char* name, const QString& value)
    {
        m_saved.emplace_back(name, qgetenv(name));
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    // Paths are relative to the tree and the folder must already exist; a failed ASSERT here
    // returns from this helper only, not from the calling test.
    void Write(const QString& relative, const QString& text)
    {
        QFile file(m_root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    // An executable program at bin/name.
    QString Program(const QString& name)
    {
        // The stub is made owner-executable so an entry's program exists and can run; the absolute
        // path returned goes into the Exec line.
        const QString path = m_root.filePath(QStringLiteral("bin/") + name);
        Write(QStringLiteral("bin/") + name, QStringLiteral("#!/bin/sh\n"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // A desktop entry in share/applications (or in dir), opening with bin/name.
    void Entry(const QString& id, const QString& extra = {}, const QString& dir = QStringLiteral("share/applications"))
    {
        // The program name is the id's last path part before its first dot: "kde4/okular.desktop"
        // gives bin/okular and "Exec=<tree>/bin/okular %U", with extra keys appended after.
        Write(dir + QLatin1Char('/') + id,
              QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %U\n%3")
                  .arg(id, Program(id.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0)), extra));
    }
    // In the child: what the lookup finds; the child's tree goes with it.
    QString FoundAndClean()
    {
        // An empty id reports that the lookup found nothing.
        DesktopLaunch launch;
        const QString id =
            FindDefaultApplication(QStringLiteral("application/pdf"), kFile, &launch) ? launch.strDesktopId : QString();
        // The child re-ran the test and made its own temporary tree; std::_Exit skips its
        // destructor, so the tree is removed here.
        m_root.remove();
        return id;
    }

    // Each process has its own temporary folder; the cases recreate the same path between runs.
    QTemporaryDir m_root;
    // Variable names with the values they had before Set, in the order they were changed.
    std::vector<std::pair<std::string, QByteArray>> m_saved;
};

TEST_F(XdgTree, NothingRegisteredFindsNothing)
{
    // The only entry handles text/plain, and no list or cache names a PDF handler.
    Entry(QStringLiteral("editor.desktop"), QStringLiteral("MimeType=text/plain;\n"));
    ExpectInFreshProcess([this] { return FoundAndClean(); }, QString());
}

TEST_F(XdgTree, DefaultsAreTakenInTheirOrder)
{
    // All cases run in one test; each gets a fresh tree and environment and its own child process.
    struct Case {
        const char* name;
        std::function<void(XdgTree&)> arrange;
        const char* expected; // empty: none
    };
    const QString list = QStringLiteral("[Default Applications]\napplication/pdf=%1\n");
    const std::vector<Case> cases = {
        {"the named entry",
         [&](XdgTree& t) {
             t.Entry(QStringLiteral("evince.desktop"));
             t.Write(QStringLiteral("config/mimeapps.list"), list.arg(QStringLiteral("evince.desktop;")));
         },
         "evince.desktop"},
        {"a missing entry is passed over",
         [&](XdgTree& t) {
             t.Entry(QStringLiteral("okular.desktop"));
             t.Write(QStringLiteral("config/mimeapps.list"), list.arg(QStringLiteral("gone.desktop;okular.desktop;")));
         },
         "okular.desktop"},
        {"hidden and unrunnable entries are passed over",
         [&](XdgTree& t) {
             t.Entry(QStringLiteral("hidden.desktop"), QStringLiteral("Hidden=true\n"));
             t.Entry(QStringLiteral("absent.desktop"), QStringLiteral("TryExec=/nonexistent/viewer\n"));
             // Hidden=true and a TryExec path that does not exist must both be skipped, leaving
             // nothing.
             t.Write(QStringLiteral("config/mimeapps.list"), list.arg(QStringLiteral("hidden.desktop;absent.desktop")));
         },
         ""},
        {"the user's list before the system's",
         [&](XdgTree& t) {
             t.Entry(QStringLiteral("mine.desktop"));
             t.Entry(QStringLiteral("site.desktop"));
             // Both lists name an installed entry; the one in config home must win over the one in
             // the config dirs.
             t.Write(QStringLiteral("etc/mimeapps.list"), list.arg(QStringLiteral("site.desktop")));
             t.Write(QStringLiteral("config/mimeapps.list"), list.arg(QStringLiteral("mine.desktop")));
         },
         "mine.desktop"},
        {"the desktop's own list first",
         [&](XdgTree& t) {
             // With the desktop set to KDE, kde-mimeapps.list in config home must take precedence
             // over the plain mimeapps.list that names evince.
             t.Set("XDG_CURRENT_DESKTOP", QStringLiteral("KDE"));
             t.Entry(QStringLiteral("okular.desktop"));
             t.Entry(QStringLiteral("evince.desktop"));
             t.Write(QStringLiteral("config/mimeapps.list"), list.arg(QStringLiteral("evince.desktop")));
             t.Write(QStringLiteral("config/kde-mimeapps.list"), list.arg(QStringLiteral("okular.desktop")));
         },
         "okular.desktop"},
        {"an entry listing the type when no list names one",
         [&](XdgTree& t) {
             // No mimeapps.list here: the entry is found only through the type index.
             t.Entry(QStringLiteral("viewer.desktop"), QStringLiteral("MimeType=image/png;application/pdf;\n"));
             // As update-desktop-database indexes it when the entry is installed.
             t.Write(QStringLiteral("share/applications/mimeinfo.cache"),
                     QStringLiteral("[MIME Cache]\napplication/pdf=viewer.desktop;\nimage/png=viewer.desktop;\n"));
         },
         "viewer.desktop"},
        {"a removed association is not used",
         [&](XdgTree& t) {
             // The entry lists the PDF type, yet the test expects no result after the association
             // is removed.
             t.Entry(QStringLiteral("viewer.desktop"), QStringLiteral("MimeType=application/pdf;\n"));
             t.Write(QStringLiteral("config/mimeapps.list"),
                     QStringLiteral("[Removed Associations]\napplication/pdf=viewer.desktop;\n"));
         },
         ""},
        {"an entry in a sub-folder by its dashed id",
         [&](XdgTree& t) {
             QDir().mkpath(t.m_root.filePath(QStringLiteral("share/applications/kde4")));
             t.Entry(QStringLiteral("kde4/okular.desktop"));
             // An entry in a sub-folder is named by its relative path with '/' turned into '-'.
             t.Write(QStringLiteral("config/mimeapps.list"), list.arg(QStringLiteral("kde4-okular.desktop")));
         },
         "kde4-okular.desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's variables are restored and its saved list dropped, so each case's
        // records cover only its own changes; the folder is emptied and recreated at the same path
        // before SetUp points the variables at it again.
        TearDown();
        m_saved.clear();
        QDir(m_root.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_root.path()));
        SetUp();
        c.arrange(*this);
        // A fresh child per case makes GIO read this case's tree and desktop name rather than an
        // earlier one.
        ExpectInFreshProcess([this] { return FoundAndClean(); }, QString::fromUtf8(c.expected));
    }
}

TEST_F(XdgTree, TheLaunchCarriesTheFileAsOneArgument)
{
    Entry(QStringLiteral("evince.desktop"));
    Write(QStringLiteral("config/mimeapps.list"),
          QStringLiteral("[Default Applications]\napplication/pdf=evince.desktop\n"));
    ExpectInFreshProcess(
        [this] {
            DesktopLaunch launch;
            if (!FindDefaultApplication(QStringLiteral("application/pdf"), kFile, &launch))
                return QStringLiteral("nothing");
            // The program must be the stub from the Exec line and the arguments exactly one
            // element, the unchanged kFile, which %U has replaced.
            const bool bExpected =
                launch.strProgram == m_root.filePath(QStringLiteral("bin/evince")) && launch.args == QStringList{kFile};
            m_root.remove();
            // On a mismatch the program and arguments are reported joined by '|', so the failure
            // shows what was found.
            return bExpected ? QStringLiteral("as expected") : launch.strProgram + u'|' + launch.args.join(u'|');
        },
        QStringLiteral("as expected"));
}

// The command on the main window, with the fake board.
class UserManualCommand : public StudioTestFixture {
protected:
    // The hook records each box's text and icon and answers Ok, so no dialog waits for a user.
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_xdg.isValid());
        SetMessageBoxHook([this](const QString& text, QMessageBox::Icon icon, QMessageBox::StandardButtons) {
            m_boxes.emplace_back(text.toStdString(), icon);
            return QMessageBox::Ok;
        });
        // Data home, data dirs and config dirs point into an empty temporary tree, so only entries
        // the test writes can be found.
        QDir().mkpath(m_xdg.filePath(QStringLiteral("data/applications")));
        QDir().mkpath(m_xdg.filePath(QStringLiteral("share")));
        for (const auto& [name, dir] :
             {std::pair{"XDG_DATA_HOME", "data"}, {"XDG_DATA_DIRS", "share"}, {"XDG_CONFIG_DIRS", "share"}})
            qputenv(name, m_xdg.filePath(QLatin1String(dir)).toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        // The frame is created after the environment is set.
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->Create());
    }
    void TearDown() override
    {
        // The frame is destroyed before the variables are unset and the base fixture is torn down.
        frame.reset();
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
            qunsetenv(name);
        StudioTestFixture::TearDown();
    }
    QTemporaryDir m_xdg;
    std::vector<std::pair<std::string, QMessageBox::Icon>> m_boxes;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(UserManualCommand, WithoutAViewerItSaysSoAndStartsNothing)
{
    // The test expects the command to be handled and to show exactly one message box.
    EXPECT_TRUE(frame->OnCommand(57667));
    ASSERT_EQ(m_boxes.size(), 1u);
    // No product named: any PDF viewer will do, and the manual's full path
    // lets the user open it by hand.
    EXPECT_EQ(m_boxes[0].first, "You need a PDF viewer to read the Ostrel user manual.\n\nThe manual is "
                                    + CMainFrame::UserManualPath().toStdString());
    // An absolute path in the message lets the user find the file without knowing the working
    // directory.
    EXPECT_TRUE(QFileInfo(CMainFrame::UserManualPath()).isAbsolute());
    EXPECT_EQ(m_boxes[0].second, QMessageBox::Warning);
}

TEST_F(UserManualCommand, TheViewerGetsTheManualBesideTheProgram)
{
    // The viewer stub writes its argument count and arguments here.
    const QString record = m_xdg.filePath(QStringLiteral("started.txt"));
    const QString viewer = m_xdg.filePath(QStringLiteral("viewer.sh"));
    {
        QFile script(viewer);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The stub writes the count, then each argument on its own line, to a .tmp file and
        // renames it, so the record appears only when complete, e.g. "1\n<manual path>\n" for one
        // argument.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                         .arg(record)
                         .toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile entry(m_xdg.filePath(QStringLiteral("data/applications/fakepdf.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        // The Exec line uses %f, so the manual path must reach the stub as its single argument.
        entry.write(
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Fake\nExec=%1 %f\nMimeType=application/pdf;\n")
                .arg(viewer)
                .toUtf8());
        // As update-desktop-database indexes it when the entry is installed.
        QFile cache(m_xdg.filePath(QStringLiteral("data/applications/mimeinfo.cache")));
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write("[MIME Cache]\napplication/pdf=fakepdf.desktop;\n");
    }
    // The viewer is registered after another lookup may have read the folders:
    // the command and what the viewer was given are checked in a fresh process.
    ExpectInFreshProcess(
        [&] {
            // Success means the command reported a start and showed no message box.
            if (!frame->OpenUserManual() || !m_boxes.empty())
                return QStringLiteral("not started");
            QElapsedTimer timer;
            timer.start();
            // The viewer runs as a separate process, so the record is polled every 20 ms for up to
            // 10 seconds.
            while (!QFile::exists(record) && timer.elapsed() < 10000)
                QThread::msleep(20);
            QFile file(record);
            if (!file.open(QIODevice::ReadOnly))
                return QStringLiteral("the viewer was not started");
            // SkipEmptyParts drops the empty piece after the final newline.
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            m_xdg.remove();
            // Exactly "1" followed by the manual path proves the viewer got one argument, the
            // manual.
            return lines == QStringList{QStringLiteral("1"), CMainFrame::UserManualPath()} ? QStringLiteral("started")
                                                                                           : lines.join(u'|');
        },
        QStringLiteral("started"));
    // The manual path must name a PDF file.
    EXPECT_TRUE(CMainFrame::UserManualPath().endsWith(QStringLiteral(".pdf")));
}

} // namespace
