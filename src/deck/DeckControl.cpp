#include "deck/DeckControl.h"

#include "app/ResolveSymbol.h"

#include "device/MachineSettings.h"
#include "mainframe/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <QThread>

#include <dlfcn.h>

#include <cstring>
#include <mutex>

CDeckControl g_DeckControl;
std::atomic<int32_t> g_nDeckState{0};
std::atomic<int32_t> g_nDeckResult{0};

namespace {

// The buffer the "Shared" value is read into, terminator included.
constexpr int kSharedValueBytes = 260;
constexpr int32_t kFirstInstance = 1;
constexpr int32_t kLastInstance = 4;
constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

std::mutex g_setupMutex;
CDeckControl::SetupDialog g_setupDialog;

QByteArray LibraryPath()
{
    const auto shared = CMachineSettings::ReadString(CMachineSettings::kSerdeckKey.toString(),
                                                     CMachineSettings::kSerdeckSharedValue.toString());
    const QByteArray folder = shared ? shared->toUtf8() : QByteArray();
    if (!shared || folder.size() + 1 > kSharedValueBytes)
        return QByteArray(kDeckLibraryFileName);
    return folder + '/' + kDeckLibraryFileName;
}

// Deck messages go through the main window; before it exists or after it is
// gone there is nobody to tell but the application, if any.
void ShowOneDeckMessage(const QString& text)
{
    if (IMessageOwner* pOwner = MessageOwner()) {
        pOwner->ShowMessage(text, QMessageBox::Warning);
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        ShowAppMessageBox(nullptr, text, QMessageBox::Warning);
}

// One deck box at a time (UI thread). A deck that keeps reporting would
// otherwise open a box inside the last one's loop for every report, until
// the stack ran out. What arrives meanwhile waits, once per text; a report
// of the fault whose box is open is not shown again.
void ShowDeckMessageNow(const QString& text)
{
    static bool s_bShowing = false;
    static QStringList s_waiting;
    if (s_bShowing) {
        if (!s_waiting.contains(text))
            s_waiting.append(text);
        return;
    }
    s_bShowing = true;
    QString next = text;
    for (;;) {
        ShowOneDeckMessage(next);
        s_waiting.removeAll(next);
        if (s_waiting.isEmpty())
            break;
        next = s_waiting.takeFirst();
    }
    s_bShowing = false;
}

// The library's report thread does not wait for the answer: the UI thread may
// at that moment be closing the connection, which waits for that thread.
void ShowDeckMessage(const QString& text)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        ShowDeckMessageNow(text);
        return;
    }
    QMetaObject::invokeMethod(
        app, [text] { ShowDeckMessageNow(text); }, Qt::QueuedConnection);
}

} // namespace

CDeckControl::CDeckControl() { Load(); }

CDeckControl::~CDeckControl() { Unload(); }

bool CDeckControl::Load()
{
    if (m_hLibrary)
        return true;
    void* hLibrary = dlopen(LibraryPath().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!hLibrary)
        return false;

    DeckEntryPoints cpl;
    const bool bComplete =
        ResolveSymbol(hLibrary, "CPL_SetCallback", cpl.SetCallback)
        && ResolveSymbol(hLibrary, "CPL_Initialize", cpl.Initialize)
        && ResolveSymbol(hLibrary, "CPL_OpenConnection", cpl.OpenConnection)
        && ResolveSymbol(hLibrary, "CPL_CloseConnection", cpl.CloseConnection)
        && ResolveSymbol(hLibrary, "CPL_Terminate", cpl.Terminate)
        && ResolveSymbol(hLibrary, "CPL_GetConfig", cpl.GetConfig) && ResolveSymbol(hLibrary, "CPL_Play", cpl.Play)
        && ResolveSymbol(hLibrary, "CPL_Stop", cpl.Stop) && ResolveSymbol(hLibrary, "CPL_Pause", cpl.Pause)
        && ResolveSymbol(hLibrary, "CPL_Rewind", cpl.Rewind)
        && ResolveSymbol(hLibrary, "CPL_FastForward", cpl.FastForward)
        && ResolveSymbol(hLibrary, "CPL_ForwardFrame", cpl.ForwardFrame)
        && ResolveSymbol(hLibrary, "CPL_BackwardFrame", cpl.BackwardFrame)
        && ResolveSymbol(hLibrary, "CPL_Forward", cpl.Forward) && ResolveSymbol(hLibrary, "CPL_Reverse", cpl.Reverse)
        && ResolveSymbol(hLibrary, "CPL_GetStatus", cpl.GetStatus)
        && ResolveSymbol(hLibrary, "CPL_GetTimecode", cpl.GetTimecode) && ResolveSymbol(hLibrary, "CPL_Seek", cpl.Seek)
        && ResolveSymbol(hLibrary, "CPL_CanCommand", cpl.CanCommand);
    if (!bComplete) {
        dlclose(hLibrary);
        return false;
    }
    m_cpl = cpl;
    // The extensions are optional: another library may not have them.
    ResolveSymbol(hLibrary, "CPL_GetPortDevice", m_ext.GetPortDevice);
    ResolveSymbol(hLibrary, "CPL_SetPortDevice", m_ext.SetPortDevice);
    ResolveSymbol(hLibrary, "CPL_GetDeckInfo", m_ext.GetDeckInfo);
    m_hLibrary = hLibrary;
    return true;
}

void CDeckControl::Unload()
{
    if (!m_hLibrary)
        return;
    Close();
    dlclose(m_hLibrary);
    m_hLibrary = nullptr;
    m_cpl = DeckEntryPoints{};
    m_ext = DeckExtensionPoints{};
}

bool CDeckControl::InitializeInstance(int32_t nInstance)
{
    m_cpl.SetCallback(nInstance, &CDeckControl::DeckStatusCallback, &CDeckControl::DeckErrorCallback);
    return m_cpl.Initialize(nInstance, m_nDeckType.load()) != 0;
}

int32_t CDeckControl::Open()
{
    if (!IsLoaded())
        return 0;
    if (IsConnected())
        return 1;
    if (!InitializeInstance(m_nInstance.load())) {
        // Another program (or board) may hold that instance: take the first
        // one that initialises.
        bool bInitialized = false;
        for (int32_t nInstance = kFirstInstance; nInstance <= kLastInstance && !bInitialized; ++nInstance) {
            m_nInstance.store(nInstance);
            bInitialized = InitializeInstance(nInstance);
        }
        if (!bInitialized) {
            m_nInstance.store(kFirstInstance);
            m_nConnected.store(0);
            m_strOpenFailure = "The deck-control library has no free instance: another program may be using all four.";
            return 0;
        }
    }
    const int32_t nInstance = m_nInstance.load();
    const int32_t nConnected = m_cpl.OpenConnection(nInstance, m_nComPort.load());
    DeckInfo info{};
    const bool bInfo = m_ext.GetDeckInfo && m_ext.GetDeckInfo(nInstance, &info) != 0;
    auto text = [](const char* psz) { return std::string(psz, strnlen(psz, kDeckTextBytes)); };
    m_strFamily.clear();
    m_strDevice.clear();
    m_strOpenFailure.clear();
    if (nConnected == 0) {
        if (bInfo)
            m_strOpenFailure = text(info.szLastError);
        m_cpl.Terminate(nInstance);
    } else if (bInfo) {
        m_strFamily = text(info.szFamily);
        m_strDevice = text(info.szDevice);
    }
    m_nConnected.store(nConnected);
    return nConnected;
}

int32_t CDeckControl::OpenAndTell()
{
    const int32_t nConnected = Open();
    if (nConnected == 0)
        TellOpenFailure();
    return nConnected;
}

void CDeckControl::TellOpenFailure()
{
    if (!IsLoaded() || IsConnected())
        return;
    const std::string strWhy = m_strOpenFailure.empty()
                                   ? "The deck on COM" + std::to_string(m_nComPort.load()) + " cannot be reached."
                                   : m_strOpenFailure;
    ShowDeckMessage(QString::fromStdString(strWhy));
}

void CDeckControl::Close()
{
    if (!IsLoaded() || !IsConnected())
        return;
    const int32_t nInstance = m_nInstance.load();
    m_cpl.CloseConnection(nInstance);
    m_cpl.Terminate(nInstance);
    m_nConnected.store(0);
}

template <typename Fn>
int32_t CDeckControl::Connected(Fn&& fn)
{
    if (!IsLoaded() || !IsConnected())
        return 0;
    return fn(m_nInstance.load());
}

int32_t CDeckControl::GetConfig(int32_t* pnIndex, int32_t* pnType, char* pszName)
{
    if (!IsLoaded())
        return 0;
    return m_cpl.GetConfig(m_nInstance.load(), pnIndex, pnType, pszName);
}

int32_t CDeckControl::Play()
{
    return Connected([this](int32_t n) { return m_cpl.Play(n); });
}

int32_t CDeckControl::Stop()
{
    return Connected([this](int32_t n) { return m_cpl.Stop(n); });
}

int32_t CDeckControl::Pause()
{
    return Connected([this](int32_t n) { return m_cpl.Pause(n); });
}

int32_t CDeckControl::Rewind()
{
    return Connected([this](int32_t n) { return m_cpl.Rewind(n); });
}

int32_t CDeckControl::FastForward()
{
    return Connected([this](int32_t n) { return m_cpl.FastForward(n); });
}

int32_t CDeckControl::ForwardFrame()
{
    return Connected([this](int32_t n) { return m_cpl.ForwardFrame(n); });
}

int32_t CDeckControl::BackwardFrame()
{
    return Connected([this](int32_t n) { return m_cpl.BackwardFrame(n); });
}

int32_t CDeckControl::Forward()
{
    return Connected([this](int32_t n) {
        return m_cpl.Forward(n, m_nDeckType.load() == kDeckTypeNinePin ? kDeckSpeedNinePin : kDeckSpeedOther);
    });
}

int32_t CDeckControl::Reverse()
{
    return Connected([this](int32_t n) {
        return m_cpl.Reverse(n, m_nDeckType.load() == kDeckTypeNinePin ? kDeckSpeedNinePin : kDeckSpeedOther);
    });
}

int32_t CDeckControl::GetStatus(int32_t* pnStatus)
{
    return Connected([&](int32_t n) { return m_cpl.GetStatus(n, pnStatus); });
}

int32_t CDeckControl::GetTimecode(DeckTimecode* pTimecode)
{
    return Connected([&](int32_t n) { return m_cpl.GetTimecode(n, pTimecode); });
}

int32_t CDeckControl::Seek(int32_t nPackedTimecode)
{
    return Connected([&](int32_t n) { return m_cpl.Seek(n, nPackedTimecode); });
}

int32_t CDeckControl::CanCommand(DeckCommand nCommand)
{
    return Connected([&](int32_t n) { return m_cpl.CanCommand(n, static_cast<int32_t>(nCommand)); });
}

uint32_t CDeckControl::CommandMask()
{
    uint32_t nMask = 0;
    for (int32_t n = static_cast<int32_t>(DeckCommand::Play); n <= static_cast<int32_t>(DeckCommand::BackwardFrame);
         ++n) {
        if (CanCommand(static_cast<DeckCommand>(n)) != 0)
            nMask |= 1u << n;
    }
    return nMask;
}

bool CDeckControl::GetPortDevice(int32_t nPort, std::string& strPath, int32_t* pnSource)
{
    if (!IsLoaded() || !m_ext.GetPortDevice)
        return false;
    char path[kDeckTextBytes] = {};
    int32_t nSource = kDeckPortDefault;
    if (m_ext.GetPortDevice(m_nInstance.load(), nPort, path, &nSource) == 0)
        return false;
    strPath.assign(path, strnlen(path, sizeof path));
    if (pnSource)
        *pnSource = nSource;
    return true;
}

bool CDeckControl::SetPortDevice(int32_t nPort, const std::string& strPath)
{
    if (!IsLoaded() || !m_ext.SetPortDevice)
        return false;
    return m_ext.SetPortDevice(m_nInstance.load(), nPort, strPath.c_str()) != 0;
}

void CDeckControl::SetSetupDialog(SetupDialog dialog)
{
    std::lock_guard<std::mutex> lock(g_setupMutex);
    g_setupDialog = std::move(dialog);
}

int CDeckControl::RunSetup()
{
    if (!IsLoaded())
        return kDialogCancel;
    SetupDialog dialog;
    {
        std::lock_guard<std::mutex> lock(g_setupMutex);
        dialog = g_setupDialog;
    }
    if (!dialog)
        return kDialogCancel;
    int32_t nComPort = m_nComPort.load();
    int32_t nDeckType = m_nDeckType.load();
    const int nResult = dialog(nComPort, nDeckType);
    if (nResult == kDialogOk) {
        m_nComPort.store(nComPort);
        m_nDeckType.store(nDeckType);
    }
    return nResult;
}

void CDeckControl::DeckStatusCallback(int32_t, int32_t nState, int32_t nResult)
{
    g_nDeckResult.store(nResult);
    g_nDeckState.store(nState);
}

void CDeckControl::DeckErrorCallback(int32_t, int32_t nCode, int32_t nDetail, const char* pszText)
{
    // A connection that fails is shown where the user looks (the deck
    // panel's "no deck"), and told in a message only when the user has just
    // asked for it (OpenAndTell).
    if (nDetail == kDeckDetailConnecting)
        return;
    QString text;
    if (nCode == kDeckErrorText) {
        text = QString::fromUtf8(pszText ? pszText : "");
    } else if (const int nStringId = DeckErrorStringId(nCode); nStringId != 0) {
        text = LoadStringId(nStringId);
    }
    // A number the string table does not hold has nothing to say.
    if (!text.isEmpty())
        ShowDeckMessage(text);
}

bool CDeckControl::RunButtonCommand(int nButtonId)
{
    switch (nButtonId) {
    case ID_DECK_STOP:
        Stop();
        break;
    case ID_DECK_PLAY:
        Play();
        break;
    case ID_DECK_PAUSE:
        Pause();
        break;
    case ID_DECK_REWIND:
        Rewind();
        break;
    case ID_DECK_REVERSE:
        Reverse();
        break;
    case ID_DECK_BACKWARD_FRAME:
        BackwardFrame();
        break;
    case ID_DECK_FORWARD_FRAME:
        ForwardFrame();
        break;
    case ID_DECK_FORWARD:
        Forward();
        break;
    case ID_DECK_FAST_FORWARD:
        FastForward();
        break;
    default:
        return false;
    }
    return true;
}
