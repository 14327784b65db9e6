#include "app/StudioApp.h"

#include "app/AfterFirstPaint.h"
#include "app/AppHelpers.h"
#include "app/BatchCommandLine.h"
#include "app/FileName.h"
#include "app/ProgramOptions.h"
#include "app/SignalBridge.h"
#include "app/StartupTrace.h"
#include "batch/HeadlessBatch.h"
#include "device/RegSettings.h"
#include "device/Sessions.h"
#include "device/Settings.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MessageBox.h"
#include "playback/PlaybackPanel.h"
#include "playback/WavePlayer.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "skin/SkinBitmap.h"

#include "VeltaApi.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSessionManager>
#include <QThread>

#include <cstdio>
#include <memory>

CStudioApp* CStudioApp::s_pInstance = nullptr;

CStudioApp::CStudioApp() { s_pInstance = this; }

CStudioApp::~CStudioApp()
{
    m_pMainFrame.reset();
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

namespace {

// The skin's art is decoded on a thread of its own while start-up goes on,
// the start screen's first, so the UI thread does not decode it. Not for the
// headless batch, which shows no window.
void PreloadSkin()
{
    std::vector<int> ids{IDB_START_SCREEN};
    QDirIterator it(QStringLiteral(":/bitmaps"));
    while (it.hasNext()) {
        bool bNumber = false;
        const int nId = it.nextFileInfo().completeBaseName().toInt(&bNumber);
        if (bNumber && nId != IDB_START_SCREEN)
            ids.push_back(nId);
    }
    SkinBitmap().Preload(std::move(ids));
}

} // namespace

int CStudioApp::Run(int argc, char** argv)
{
    StartupTrace::Mark("main (dynamic loading done)");
    QStringList rawArgs;
    for (int i = 1; i < argc; ++i)
        rawArgs << FileNameFromBytes(argv[i]);
    // Answered before any display is opened, as Linux programs do.
    const ProgramOptions options = ParseProgramOptions(rawArgs);
    switch (options.action) {
    case ProgramOptions::Action::Help:
        std::fputs(HelpText().toLocal8Bit().constData(), stdout);
        return 0;
    case ProgramOptions::Action::Version:
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        return 0;
    case ProgramOptions::Action::Error:
        std::fprintf(stderr, "ostrel: %s\n%s\nTry 'ostrel --help' for more information.\n",
                     options.strError.toLocal8Bit().constData(), UsageLine().toLocal8Bit().constData());
        return kExitUsage;
    case ProgramOptions::Action::Run:
        break;
    }
    if (IsBatchCaptureCommand(rawArgs))
        return RunBatchCapture(argc, argv, rawArgs);

    // Qt Multimedia's FFmpeg back end plays what the GStreamer base plug-ins
    // cannot; it must be chosen before the first multimedia object exists.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // The art decodes on the other core while Qt connects to the display:
    // the start screen and the first composition of the window wait for it.
    // libpng decodes it from the embedded resources, which need no
    // application object.
    PreloadSkin();
    QApplication application(argc, argv);
    StartupTrace::Mark("QApplication and platform");
    // The art's decoder thread reads through Qt: it ends before Qt does.
    const auto endPreload = qScopeGuard([] { SkinBitmap().EndPreload(); });
    // Qt's accessibility bridge connects to the session bus when the first
    // window is shown and waits for it; without a bus address in the
    // environment that means running dbus-launch. Connecting on another
    // thread now overlaps that wait with the rest of start-up.
    const std::unique_ptr<QThread, void (*)(QThread*)> busConnect(
        QThread::create([] { QDBusConnection::sessionBus(); }), [](QThread* pThread) {
            pThread->wait();
            delete pThread;
        });
    busConnect->start();
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    QApplication::setOrganizationName(QStringLiteral("PELMORA"));
    // The desktop entry's name: Wayland's application id, so the compositor
    // shows the entry's icon and name for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.pelmora.Ostrel"));
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(OSTREL_VERSION_MAJOR).arg(OSTREL_VERSION_MINOR).arg(OSTREL_VERSION_PATCH));
    QApplication::setQuitOnLastWindowClosed(false);

    CStudioApp app;
    // Qt has taken its own options out of argv. Its arguments() would have
    // replaced the bytes of a file name that is not UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << FileNameFromBytes(argv[i]);
    if (!app.InitInstance(args))
        return app.ExitInstance();
    if (!app.HasQuit())
        QApplication::exec();
    return app.ExitInstance();
}

int CStudioApp::RunBatchCapture(int argc, char** argv, const QStringList& args)
{
    HeadlessBatchOptions options;
    QString error;
    if (!ParseBatchCaptureArgs(args, &options, &error)) {
        std::fprintf(stderr, "ostrel: %s\n%s\n", error.toLocal8Bit().constData(),
                     BatchCaptureUsage().toLocal8Bit().constData());
        return kBatchBadList;
    }
    // No window is ever shown: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    QApplication::setOrganizationName(QStringLiteral("PELMORA"));
    QApplication::setQuitOnLastWindowClosed(false);

    // The settings of the first instance; no single-instance hand-off: the
    // batch shares nothing with a running window.
    CStudioApp app;
    SettingsProfileConfig profile;
    profile.strCompanyKey = app.m_szCompanyKey;
    profile.strApplication = QStringLiteral("Ostrel");
    profile.strGeneralSection = app.m_szGeneralSection;
    profile.strCaptureSection = app.m_szCaptureSection;
    profile.strPlaybackSection = app.m_szPlaybackSection;
    SettingsProfile::Configure(profile);
    return RunHeadlessBatch(options, [&app] { return app.FindEncoderDevice(); });
}

bool CStudioApp::FindEncoderDevice()
{
    const int32_t start = g_nEncoderSession;
    int32_t session = start;
    do {
        if (m_nInstanceNumber != 0)
            ENC_Set_Codec_Number(session, m_nInstanceNumber);
        if (ENC_Can_Initialize(session) == 0) {
            g_nEncoderSession = session;
            return true;
        }
        session = NextSession(session);
    } while (session != start);
    return false;
}

bool CStudioApp::FindDecoderDevice()
{
    const int32_t start = g_nDecoderSession;
    int32_t session = start;
    do {
        if (m_nInstanceNumber != 0)
            DEC_Set_Codec_Number(session, m_nInstanceNumber);
        if (DEC_Can_Initialize(session) == 0) {
            g_nDecoderSession = session;
            return true;
        }
        session = NextSession(session);
    } while (session != start);
    return false;
}

bool CStudioApp::InitInstance(const QStringList& args)
{
    // From the first moment a box may be open: a signal must not wait for
    // the main loop, which may never come.
    m_pSignals = std::make_unique<CSignalBridge>([this] { RequestQuit(); });

    m_bShowSplash = CStudioCommandLineInfo::ShowSplash(args);

    CStudioCommandLineInfo cmdInfo;
    cmdInfo.Parse(args);
    m_bNumberedInstance = cmdInfo.m_bInstanceSwitch;
    m_nInstanceNumber = cmdInfo.m_nInstanceNumber;

    if (!m_bNumberedInstance) {
        m_pInstanceMutex = std::make_unique<CInstanceGuard>(kInstanceMutexName);
        if (!m_pInstanceMutex->TryAcquire()) {
            m_pInstanceMutex.reset();
            QString canonical;
            if (!CanonicalizePath(cmdInfo.m_strFileName, &canonical))
                canonical.clear();
            SendHandOff(m_szWindowClass, canonical);
            return false;
        }
        // The window class: how a later start finds this instance.
        m_pHandOffServer = std::make_unique<CHandOffServer>(m_szWindowClass);
        if (!m_pHandOffServer->Listen())
            return false;
    }

    StartupTrace::Mark("single instance");

    if (m_nInstanceNumber != 0) {
        const QString prefix = QStringLiteral("%1\\").arg(m_nInstanceNumber);
        m_szGeneralSection.prepend(prefix);
        m_szCaptureSection.prepend(prefix);
        m_szPlaybackSection.prepend(prefix);
    }

    SettingsProfileConfig profile;
    profile.strCompanyKey = m_szCompanyKey;
    profile.strApplication = QStringLiteral("Ostrel");
    profile.strGeneralSection = m_szGeneralSection;
    profile.strCaptureSection = m_szCaptureSection;
    profile.strPlaybackSection = m_szPlaybackSection;
    profile.nInstanceNumber = m_nInstanceNumber;
    SettingsProfile::Configure(profile);

    {
        CRegSettings general(SettingsSection::General);
        const int nModeState = general.ReadInt(QStringLiteral("ModeState"), 0);
        StartupTrace::Mark("settings");
        const bool bFound = (nModeState & 0x01) ? FindDecoderDevice() : FindEncoderDevice();
        if (!bFound) {
            ShowAppMessageBox(nullptr, LoadStringId(IDS_ERR_DEVICE_NOT_FOUND), QMessageBox::NoIcon, QMessageBox::Ok);
            return false;
        }
        StartupTrace::Mark("device probe");
    }

    m_pMainFrame = std::make_unique<CMainFrame>();
    StartupTrace::Mark("main window object and skin");
    if (cmdInfo.m_bAnySwitch && cmdInfo.m_bEncodeFileSwitch && !cmdInfo.m_strFileName.isEmpty())
        m_pMainFrame->SetEncodeParamFile(cmdInfo.m_strFileName);

    if (m_pHandOffServer) {
        CMainFrame* pFrame = m_pMainFrame.get();
        m_pHandOffServer->onRaise = [pFrame] {
            if (pFrame->isMinimized())
                pFrame->showNormal();
            QWidget* pActive = QApplication::activeModalWidget();
            QWidget* pFront = pActive ? pActive : pFrame;
            pFront->raise();
            pFront->activateWindow();
        };
        m_pHandOffServer->onFile = [pFrame](const QString& path) { pFrame->OnHandOff(path); };
    }

    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [this](QSessionManager&) {
        if (m_pMainFrame)
            m_pMainFrame->EndSession();
    });

    const bool bCreated = m_pMainFrame->Create();
    StartupTrace::Mark("capture mode entry");
    if (!bCreated)
        return true; // the failed mode posted its own close request

    OpenCommandLineFile(cmdInfo);
    return true;
}

void CStudioApp::RequestQuit()
{
    m_bQuitRequested = true;
    m_dialogCanceller.Start();
    if (m_pMainFrame && !m_pMainFrame->IsClosed())
        m_pMainFrame->EndSession();
    else
        QCoreApplication::quit();
}

bool CStudioApp::HasQuit() const { return m_bQuitRequested && (!m_pMainFrame || m_pMainFrame->IsClosed()); }

void CStudioApp::OpenCommandLineFile(const CStudioCommandLineInfo& cmdInfo)
{
    CMainFrame& frame = *m_pMainFrame;
    const bool bFile = !cmdInfo.m_bAnySwitch && !cmdInfo.m_strFileName.isEmpty();
    QString canonical;
    bool bPlayback = false;
    bool bRefused = false;
    QString previous;
    if (bFile && CanonicalizePath(cmdInfo.m_strFileName, &canonical)) {
        // A file the board cannot play is refused once the window is up:
        // the program stays in capture mode with its live picture.
        bRefused = !IsPlayableFile(canonical);
    }
    if (!bRefused && !canonical.isEmpty()) {
        previous = frame.CurrentFile();
        frame.SetCurrentFile(canonical);
        frame.PlaybackPanel().m_strFile = canonical;
        frame.PlaybackPanel().SavePlaybackSettings();
        bPlayback = IsPlaybackMode(frame.CurrentMode()) || frame.SwitchMode(frame.CurrentMode() | ModePlayback);
    }

    frame.setFixedSize(frame.SavedWindowSize());
    frame.move(frame.SavedMainPosition());
    frame.setAcceptDrops(true);
    // What the user does not see waits for the window: the session bus may
    // first have to be found or started, the sound server asked.
    RunAfterFirstPaint(&frame, [this] {
        HoldScreenSaverOff();
        WavePlayer().PcmAvailable();
    });
    // After the line above: the filter installed last sees the paint first.
    StartupTrace::MarkFirstPaint(&frame);
    frame.show();
    StartupTrace::Mark("main window shown");
    // Without a window manager (Xvfb) keys reach the program only once it has
    // the focus.
    frame.activateWindow();
    frame.raise();

    if (!bFile)
        return;
    if (canonical.isEmpty()) {
        // Named but not taken: missing (a dangling or looping link too), or
        // a path longer than the program carries. Said, not ignored: the
        // user would otherwise wait for a file that never comes.
        const QString& named = cmdInfo.m_strFileName;
        const QString shown = QDir::cleanPath(AbsoluteFileName(named));
        if (FileNameExists(named))
            ShowUnsupportedFileMessage(shown);
        else
            ShowMissingFileMessage(shown);
        return;
    }
    if (bRefused) {
        ShowUnsupportedFileMessage(canonical);
        return;
    }
    if (bPlayback && IsPlaybackMode(frame.CurrentMode())) {
        frame.Play();
        return;
    }
    frame.SetCurrentFile(previous);
    frame.PlaybackPanel().m_strFile = previous;
    frame.PlaybackPanel().SavePlaybackSettings();
    if (IsPlaybackMode(frame.CurrentMode()))
        frame.SwitchMode(frame.CurrentMode() & ~ModePlayback);
}

void CStudioApp::HoldScreenSaverOff()
{
    m_bScreenSaverWasActive = m_screenSaver.Inhibit();
    // A screen saver that starts (or restarts) later is held off as well.
    m_screenSaver.KeepOff();
    StartupTrace::Mark("screen saver");
}

int CStudioApp::ExitInstance()
{
    SkinBitmap().EndPreload();
    m_pMainFrame.reset();
    m_screenSaver.Release();
    m_pHandOffServer.reset();
    if (m_pInstanceMutex)
        m_pInstanceMutex->Release();
    m_pSignals.reset();
    return 0;
}
