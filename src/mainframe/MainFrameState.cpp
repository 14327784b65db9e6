// Construction, the persisted values and destruction of the main window.
#include "mainframe/MainFrame.h"
#include "skin/LevelMeterWnd.h"

#include "capture/CapturePanel.h"
#include "deck/DeckPanel.h"
#include "device/OverlayControl.h"
#include "playback/PlaybackPanel.h"
#include "playback/WavePlayer.h"
#include "skin/AdjustPanels.h"
#include "video/OverlayFrame.h"

#include "res/StringTable.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

std::atomic<CMainFrame*> g_pMainFrame{nullptr};

namespace {

QSize PrimaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// The persisted integers of the main window: name, section, default (from the
// primary screen's size where it is a position), and how it maps to a member.
} // namespace

struct CMainFrame::PersistedValue {
    const char* pszName;
    SettingsSection section;
    int (*defaultFor)(QSize screen);
    int (*get)(const CMainFrame& f);
    void (*set)(CMainFrame& f, int v);
    static const PersistedValue kTable[];
};

// Divisions truncate toward zero, as the default positions are defined.
const CMainFrame::PersistedValue CMainFrame::PersistedValue::kTable[] = {
    {"MainPosXo", SettingsSection::General, [](QSize s) { return (s.width() - 744) / 2; },
     [](const CMainFrame& f) { return f.m_nMainPosX; }, [](CMainFrame& f, int v) { f.m_nMainPosX = v; }},
    {"MainPosYo", SettingsSection::General, [](QSize s) { return (s.height() - 130) / 2; },
     [](const CMainFrame& f) { return f.m_nMainPosY; }, [](CMainFrame& f, int v) { f.m_nMainPosY = v; }},
    {"OverlayXo", SettingsSection::General, [](QSize s) { return (s.width() - 732) / 2; },
     [](const CMainFrame& f) { return f.m_geometry.SeparatePosition().x(); },
     [](CMainFrame& f, int v) {
         f.m_geometry.SetSeparatePosition({v, f.m_geometry.SeparatePosition().y()});
     }},
    {"OverlayYo", SettingsSection::General, [](QSize s) { return (s.height() - 511) / 2; },
     [](const CMainFrame& f) { return f.m_geometry.SeparatePosition().y(); },
     [](CMainFrame& f, int v) {
         f.m_geometry.SetSeparatePosition({f.m_geometry.SeparatePosition().x(), v});
     }},
    {"IntegratedMainPosXo", SettingsSection::General, [](QSize s) { return (s.width() - 744) / 2; },
     [](const CMainFrame& f) { return f.m_nIntegratedMainPosX; },
     [](CMainFrame& f, int v) { f.m_nIntegratedMainPosX = v; }},
    {"IntegratedMainPosYo", SettingsSection::General, [](QSize s) { return (s.height() - 616) / 2; },
     [](const CMainFrame& f) { return f.m_nIntegratedMainPosY; },
     [](CMainFrame& f, int v) { f.m_nIntegratedMainPosY = v; }},
    {"ModeState", SettingsSection::General, [](QSize) { return 16; },
     [](const CMainFrame& f) { return static_cast<int>(f.m_nMode & ~ModePlayback); },
     [](CMainFrame& f, int v) {
         StudioMode mode = static_cast<StudioMode>(v) & ~ModePlayback;
         if ((mode & ModeAdjustMask) == 0)
             mode |= ModeAdjustInput;
         f.m_nMode = mode;
     }},
    {"Aspect", SettingsSection::General, [](QSize) { return 0; },
     [](const CMainFrame& f) { return int(f.m_bFixAspect); }, [](CMainFrame& f, int v) { f.m_bFixAspect = v != 0; }},
    {"Ratio", SettingsSection::General, [](QSize) { return 0; }, [](const CMainFrame& f) { return f.m_nBaseSize; },
     [](CMainFrame& f, int v) { f.m_nBaseSize = v; }},
    {"VolumeBoth", SettingsSection::General, [](QSize) { return 0; },
     [](const CMainFrame& f) { return int(f.m_bVolumeLock); }, [](CMainFrame& f, int v) { f.m_bVolumeLock = v != 0; }},
    {"LeftOutputAtt", SettingsSection::General, [](QSize) { return 99; },
     [](const CMainFrame& f) { return f.m_nLeftAtt; }, [](CMainFrame& f, int v) { f.m_nLeftAtt = v; }},
    {"RightOutputAtt", SettingsSection::General, [](QSize) { return 99; },
     [](const CMainFrame& f) { return f.m_nRightAtt; }, [](CMainFrame& f, int v) { f.m_nRightAtt = v; }},
    {"Overlay", SettingsSection::General, [](QSize) { return 1; },
     [](const CMainFrame& f) { return int(f.m_bShowVideo); }, [](CMainFrame& f, int v) { f.m_bShowVideo = v != 0; }},
    {"Mute", SettingsSection::General, [](QSize) { return 0; }, [](const CMainFrame& f) { return int(f.m_bMute); },
     [](CMainFrame& f, int v) { f.m_bMute = v != 0; }},
    {"Repeat", SettingsSection::Playback, [](QSize) { return 0; }, [](const CMainFrame& f) { return int(f.m_bRepeat); },
     [](CMainFrame& f, int v) { f.m_bRepeat = v != 0; }},
    {"Integrated", SettingsSection::General, [](QSize) { return 1; },
     [](const CMainFrame& f) { return int(f.m_bIntegrated); }, [](CMainFrame& f, int v) { f.m_bIntegrated = v != 0; }},
    {"NeedResize", SettingsSection::General, [](QSize) { return 0; },
     [](const CMainFrame& f) { return int(f.m_bNeedResize); }, [](CMainFrame& f, int v) { f.m_bNeedResize = v != 0; }},
    {"BatchCapture", SettingsSection::General, [](QSize) { return 0; },
     [](const CMainFrame& f) { return int(f.m_bBatchCapture); },
     [](CMainFrame& f, int v) { f.m_bBatchCapture = v != 0; }},
    {"ShowDeckControl", SettingsSection::General, [](QSize) { return 0; },
     [](const CMainFrame& f) { return int(f.m_bShowDeckControl); },
     [](CMainFrame& f, int v) { f.m_bShowDeckControl = v != 0; }},
    {"OverlayPlacedByUser", SettingsSection::General, [](QSize) { return 0; },
     [](const CMainFrame& f) { return int(f.m_geometry.IsPlacedByUser()); },
     [](CMainFrame& f, int v) { f.m_geometry.SetPlacedByUser(v != 0); }},
};

CMainFrame::CMainFrame()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_pCapturePanel(std::make_unique<CCapturePanel>(this)),
      m_pPlaybackPanel(std::make_unique<CPlaybackPanel>(this)),
      m_pInputAdjust(std::make_unique<CInputAdjustPanel>(this)),
      m_pPreviewAdjust(std::make_unique<CPreviewAdjustPanel>(this)),
      m_pComponentAdjust(std::make_unique<CComponentAdjustPanel>(this)),
      m_pDeckPanel(std::make_unique<CDeckPanel>(this)), m_pLevelMeter(std::make_unique<CLevelMeter>(this)),
      m_currentFileSetting(QStringLiteral("CurrentFile"), QStringLiteral("capture.m2p"))
{
    const QSize screen = PrimaryScreenSize();
    for (const PersistedValue& value : PersistedValue::kTable)
        m_intSettings.push_back(
            {CIntSetting(QString::fromLatin1(value.pszName), value.defaultFor(screen)), value.section});
    LoadSettings();
    m_nPrevMode = m_nMode;
    ComputeWindowSize();
}

CMainFrame::~CMainFrame()
{
    // A window destroyed without the close protocol still gives its session
    // back to the board, which would otherwise refuse the next one.
    if (m_bEncoderOpen || m_bDecoderOpen)
        TermMode(m_nMode, true);
    // The watch thread reads this window's values: it ends before they go,
    // also when a hung board never reports the end of the recording.
    m_recording.StopWatchThread(std::chrono::seconds(10));
    // The video window asks the panels about the mode as it goes: it must go
    // while they still exist.
    delete m_pVideoWnd;
    SaveSettings();
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
    if (MessageOwner() == this)
        SetMessageOwner(nullptr);
    if (OverlayControl().ApplicationMainWindow() == this)
        OverlayControl().SetApplicationMainWindow(nullptr);
}

void CMainFrame::LoadSettings()
{
    m_currentFileSetting.Read(SettingsSection::General, m_strCurrentFile);
    for (size_t i = 0; i < m_intSettings.size(); ++i)
        PersistedValue::kTable[i].set(*this, m_intSettings[i].setting.Read(m_intSettings[i].section));
}

void CMainFrame::SaveSettings() const
{
    m_currentFileSetting.Write(SettingsSection::General, m_strCurrentFile);
    for (size_t i = 0; i < m_intSettings.size(); ++i)
        m_intSettings[i].setting.Write(m_intSettings[i].section, PersistedValue::kTable[i].get(*this));
}

void CMainFrame::ComputeWindowSize()
{
    m_nWindowWidth = 744;
    if (!m_bIntegrated)
        m_nWindowHeight = 130;
    else
        m_nWindowHeight = m_bPal ? 712 : 616;
    if (!IsPlaybackMode(m_nMode) && m_bShowDeckControl)
        m_nWindowHeight += 40;
}

bool CMainFrame::Create()
{
    g_pMainFrame = this;
    SetMessageOwner(this);
    // The PCM player's mode reports come here (sent, on the UI thread).
    WavePlayer().SetNotifyTarget(this);
    OverlayControl().SetApplicationMainWindow(this);
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("OstrelMainClass"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Every pixel comes from the back buffer (paintEvent): Qt's own fill of
    // the background first was a second pass over the whole window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(m_nWindowWidth, m_nWindowHeight);
    CreateAccelerators();
    return SwitchMode(m_nMode);
}
