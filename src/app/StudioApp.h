// The application object: everything before the main window exists and after
// it is gone. It parses the command line, keeps one running instance per user
// (or runs a numbered instance with its own settings and board), holds the
// screen saver off, probes the codec device and creates the main window.
#pragma once

#include "app/CommandLine.h"
#include "app/DialogCanceller.h"
#include "app/ScreenSaver.h"
#include "app/SettingsFailureNotice.h"
#include "app/SingleInstance.h"

#include <QString>
#include <QStringList>

#include <memory>

class CMainFrame;
class CSignalBridge;

class CStudioApp {
public:
    CStudioApp();
    ~CStudioApp();
    CStudioApp(const CStudioApp&) = delete;
    CStudioApp& operator=(const CStudioApp&) = delete;

    // The whole process: QApplication, InitInstance, the event loop, ExitInstance.
    static int Run(int argc, char** argv);
    static CStudioApp* Instance() { return s_pInstance; }

    // False when start-up ends before a main window exists (another instance
    // runs, no device, the window could not be made).
    bool InitInstance(const QStringList& args);
    int ExitInstance();

    bool FindEncoderDevice();
    bool FindDecoderDevice();

    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }

    // SIGTERM, SIGINT: end at any moment. Cancels every dialog (a start-up
    // box too) and closes the main window through its close protocol, or
    // ends start-up when there is none yet.
    void RequestQuit();
    // The program was asked to end and nothing is left to wait for: the
    // event loop must not start (a quit before it would be lost).
    bool HasQuit() const;

    QString m_szWindowClass = QStringLiteral("OstrelMainClass");
    QString m_szCompanyKey = QStringLiteral("PELMORA");
    QString m_szGeneralSection = QStringLiteral("Settings");
    QString m_szCaptureSection = QStringLiteral("Settings\\Capture");
    QString m_szPlaybackSection = QStringLiteral("Settings\\Playback");
    int m_nInstanceNumber = 0;
    bool m_bNumberedInstance = false;
    bool m_bScreenSaverWasActive = false;
    bool m_bShowSplash = true;

    static inline const QString kInstanceMutexName = QStringLiteral("Pelmora_Ostrel");

private:
    // ostrel --batch-capture LIST.cbl [--deck ...]: the batch without a window.
    static int RunBatchCapture(int argc, char** argv, const QStringList& args);
    void OpenCommandLineFile(const CStudioCommandLineInfo& cmdInfo);
    // Once the main window is painted (see RunAfterFirstPaint).
    void HoldScreenSaverOff();

    static CStudioApp* s_pInstance;

    // Before the main window: it writes its last values as it goes.
    CSettingsFailureNotice m_settingsNotice;
    std::unique_ptr<CInstanceGuard> m_pInstanceMutex;
    std::unique_ptr<CHandOffServer> m_pHandOffServer;
    CScreenSaverInhibitor m_screenSaver;
    std::unique_ptr<CSignalBridge> m_pSignals;
    CDialogCanceller m_dialogCanceller;
    bool m_bQuitRequested = false;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
