// Common ground of the deck panel's tests: the process's deck binding
// (g_DeckControl) loaded from a library the test chooses through the machine
// tree, as the program finds it, and put back without one afterwards.
#pragma once

#include "StudioTestFixture.h"

#include "deck/CommSetupDlg.h"
#include "deck/DeckControl.h"
#include "mainframe/MainFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <memory>
#include <sstream>
#include <string>

// Under ThreadSanitizer (a build with OSTREL_SANITIZE_THREAD): Qt and the
// GLib event loop under it are not instrumented. Qt's painting hands image
// work to pooled threads, its event queue and D-Bus thread pass objects
// between threads, and a message raised on a library thread waits for the UI
// thread, all through synchronisation TSan cannot see; what Qt's own code
// does to memory is invisible to it anyway. So calls into the sanitizer's
// interceptors from inside those libraries are not checked, and hand-overs
// through a blocking queued call are suppressed. The program's own code (the
// panel, the poller, the binding) stays checked. Only a ThreadSanitizer
// runtime calls this.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "race:QMetaObject::invokeMethodImpl\n"
           "race:QtPrivate::QFunctorSlotObject*::impl\n";
}

// The scripted fake library's test controls, through a handle of its own on
// the same file (so the same loaded library as the binding's).
class CFakeDeck {
public:
    explicit CFakeDeck(const QString& path)
    {
        m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            return;
        m_reset = reinterpret_cast<void (*)()>(dlsym(m_handle, "FakeSerdeck_Reset"));
        m_setOpenResult = reinterpret_cast<void (*)(int32_t)>(dlsym(m_handle, "FakeSerdeck_SetOpenResult"));
        m_calls = reinterpret_cast<const char* (*)()>(dlsym(m_handle, "FakeSerdeck_Calls"));
        Reset();
    }
    ~CFakeDeck()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    CFakeDeck(const CFakeDeck&) = delete;
    CFakeDeck& operator=(const CFakeDeck&) = delete;

    bool Loaded() const { return m_handle && m_reset && m_setOpenResult && m_calls; }
    // Forgets the calls so far; connections succeed again.
    void Reset() { m_reset(); }
    void SetOpenResult(int32_t nResult) { m_setOpenResult(nResult); }
    // Every call since the last reset, "Name instance args" a line.
    std::string Calls() const { return m_calls(); }

private:
    void* m_handle = nullptr;
    void (*m_reset)() = nullptr;
    void (*m_setOpenResult)(int32_t) = nullptr;
    const char* (*m_calls)() = nullptr;
};

// The calls without the time code reads of a running poller, which come in
// between anything else at any moment.
inline std::string WithoutTimecodeReads(const std::string& calls)
{
    std::istringstream in(calls);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("GetTimecode", 0) != 0)
            out += line + "\n";
    }
    return out;
}

// Handles events until pred holds or the time is up; the last answer.
template <typename Pred>
bool WaitFor(Pred pred, int milliseconds = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > milliseconds)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A main window that closes its video window before it goes, as the close
// protocol does.
struct CloseDeckFrame {
    void operator()(CMainFrame* p) const
    {
        p->CloseVideo();
        delete p;
    }
};
using DeckFramePtr = std::unique_ptr<CMainFrame, CloseDeckFrame>;

class DeckPanelTest : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_machineDir.isValid());
        m_bHadDirs = qEnvironmentVariableIsSet("XDG_CONFIG_DIRS");
        m_savedDirs = qgetenv("XDG_CONFIG_DIRS");
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_machineDir.path()));
        m_nSavedType = g_DeckControl.GetDeckType();
        m_nSavedPort = g_DeckControl.GetComPort();
        // As the deck panel installs it when the program starts.
        CDeckControl::SetSetupDialog(&CCommSetupDlg::RunModal);
    }

    void TearDown() override
    {
        UseNoLibrary();
        CDeckControl::SetSetupDialog(&CCommSetupDlg::RunModal);
        g_DeckControl.SetDeckType(m_nSavedType);
        g_DeckControl.SetComPort(m_nSavedPort);
        if (m_bHadDirs)
            qputenv("XDG_CONFIG_DIRS", m_savedDirs);
        else
            qunsetenv("XDG_CONFIG_DIRS");
        StudioTestFixture::TearDown();
    }

    static QString BuildDir() { return qEnvironmentVariable("OSTREL_TEST_BINARY_DIR", QDir::currentPath()); }

    // The binding loads again from the library the machine tree names.
    void Reload(const QString& folder)
    {
        // A report the library is still delivering waits for this thread;
        // unloading joins the library's report thread.
        PumpEvents(20);
        g_DeckControl.Unload();
        ASSERT_TRUE(QDir().mkpath(m_machineDir.path() + QStringLiteral("/PELMORA")));
        QFile out(m_machineDir.path() + QStringLiteral("/PELMORA/Machine.reg"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Pelmora\\Serdeck]\r\n\"Shared\"=\""
                  + folder.toUtf8() + "\"\r\n");
        out.close();
        g_DeckControl.Load();
    }

    void UseNoLibrary()
    {
        Reload(QStringLiteral("/nonexistent/pelmora"));
        ASSERT_FALSE(g_DeckControl.IsLoaded());
    }

    // The fake (built with the deck library's tests); the binding on it.
    CFakeDeck UseFakeLibrary()
    {
        const QString folder = BuildDir() + QStringLiteral("/lib/serdeck/tests/fake-complete");
        Reload(folder);
        EXPECT_TRUE(g_DeckControl.IsLoaded()) << "build serdeck_fake_complete: " << folder.toStdString();
        g_DeckControl.SetDeckType(1);
        g_DeckControl.SetComPort(1);
        return CFakeDeck(folder + QStringLiteral("/") + QLatin1String(kDeckLibraryFileName));
    }

    // The real library next to the program.
    void UseRealLibrary()
    {
        Reload(BuildDir());
        ASSERT_TRUE(g_DeckControl.IsLoaded()) << "build serdeck in " << BuildDir().toStdString();
    }

    // A created main window in capture mode (separate video layout), with
    // the deck strip as "ShowDeckControl" says.
    DeckFramePtr MakeFrame(bool bShowDeck)
    {
        CIntSetting(QStringLiteral("Integrated"), 1).Write(SettingsSection::General, 0);
        CIntSetting(QStringLiteral("ShowDeckControl"), 0).Write(SettingsSection::General, bShowDeck ? 1 : 0);
        DeckFramePtr frame(new CMainFrame);
        EXPECT_TRUE(frame->Create());
        return frame;
    }

    QTemporaryDir m_machineDir;
    QByteArray m_savedDirs;
    bool m_bHadDirs = false;
    int32_t m_nSavedType = 0;
    int32_t m_nSavedPort = 0;
};
