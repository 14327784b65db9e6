// The deck binding: the program's single gateway to the deck-control library.
// It finds and loads the library, keeps the connection, guards every call so
// that a missing library or a closed connection simply yields 0, chooses the
// library instance, runs the Setup communication dialog and turns the
// library's error reports into messages.
//
// One object, g_DeckControl, exists for the whole process (static storage):
// the library is loaded before main() and released after it.
//
// Who calls what:
//   - the capture settings set the deck type and COM port ("CplType",
//     "CurComPort") when they are created and read them back when they are
//     destroyed (SetDeckType/SetComPort, GetDeckType/GetComPort);
//   - the deck panel and the Batch Capture dialog (UI thread): Open, Close,
//     RunSetup, the transport commands, CanCommand;
//   - the deck panel's poller thread: IsConnected, GetTimecode;
//   - the batch worker thread: GetStatus, GetTimecode, Seek, Stop, Play and
//     the status report g_nDeckState / g_nDeckResult.
// Calls from these threads are not serialised here: the library is safe to
// enter from several threads (lib/serdeck/include/Serdeck.h). Open, Close and
// RunSetup belong to the UI thread.
#pragma once

#include "deck/DeckLibrary.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class CDeckControl {
public:
    // Loads the library (Load).
    CDeckControl();
    // Closes the connection and releases the library (Unload).
    virtual ~CDeckControl();

    CDeckControl(const CDeckControl&) = delete;
    CDeckControl& operator=(const CDeckControl&) = delete;

    // The library named by the machine tree's "Shared" value of
    // HKEY_LOCAL_MACHINE\SOFTWARE\Pelmora\Serdeck (a folder, at most 259
    // bytes), else libserdeck.so.1 on the library search path. True when it
    // loaded with all 19 entry points; a library missing one is released.
    // Nothing is shown on failure.
    bool Load();
    // Close, then release the library.
    void Unload();
    bool IsLoaded() const { return m_hLibrary != nullptr; }

    // Connects: the current instance first, then instances 1 to 4 in turn if
    // it refuses to initialise. Returns the library's nonzero connection
    // value, 1 when already connected, 0 without a library or a deck.
    int32_t Open();
    // Open, and when the connection the user just asked for fails, one
    // warning that says why in the library's words (the port and the reason,
    // such as a device the user may not use). Open alone tells nothing: a
    // deck that is not there is shown as "no deck", not announced.
    int32_t OpenAndTell();
    // The warning of OpenAndTell alone: why the last Open failed.
    void TellOpenFailure();
    // Disconnects and terminates the instance; nothing when not connected.
    void Close();
    bool IsConnected() const { return m_nConnected.load() != 0; }

    // The deck types the library offers (needs the library only). *pnIndex 0
    // in: the number of types out; *pnIndex i: type and name (248 bytes) of
    // entry i.
    int32_t GetConfig(int32_t* pnIndex, int32_t* pnType, char* pszName);

    // Transport commands; 0 without a library or a connection.
    int32_t Play();
    int32_t Stop();
    int32_t Pause();
    int32_t Rewind();
    int32_t FastForward();
    int32_t ForwardFrame();
    int32_t BackwardFrame();
    // Shuttle at speed 5 when the deck type is 1, else 48.
    int32_t Forward();
    int32_t Reverse();
    // 1 stopped, 0 playing (other values: the library's).
    int32_t GetStatus(int32_t* pnStatus);
    int32_t GetTimecode(DeckTimecode* pTimecode);
    // Starts a cue-up; its progress arrives in g_nDeckState / g_nDeckResult.
    int32_t Seek(int32_t nPackedTimecode);
    int32_t CanCommand(DeckCommand nCommand);
    // CanCommand of the nine commands as bits (1 << command); 0 when not
    // connected. Any thread.
    uint32_t CommandMask();
    // The transport command of a deck button id (1127..1135); false for any
    // other id. The command's own result is not reported: the buttons follow
    // CanCommand instead.
    bool RunButtonCommand(int nButtonId);

    // Shows the Setup communication dialog starting from the COM port and
    // deck type; on OK (1) takes the chosen ones, which the next Open uses
    // (the callers close and reopen). Returns the dialog's result: 1 OK,
    // 2 Cancel; 2 at once, showing nothing, without a library or without a
    // dialog set with SetSetupDialog.
    int RunSetup();

    // The Setup communication dialog as RunSetup shows it: modal, starting
    // from nComPort and nDeckType; returns 1 (OK) with the chosen values left
    // in them, or 2 (Cancel). CCommSetupDlg provides it once at start-up;
    // tests provide their own.
    using SetupDialog = std::function<int(int32_t& nComPort, int32_t& nDeckType)>;
    static void SetSetupDialog(SetupDialog dialog);

    // UI thread. The connected deck's model family ("Sony BVW-75 (525
    // lines)") and device path, empty when not connected or when the library
    // does not tell; why the last Open failed, in the library's words.
    const std::string& DeckFamily() const { return m_strFamily; }
    const std::string& DeckDevice() const { return m_strDevice; }
    const std::string& LastOpenFailure() const { return m_strOpenFailure; }

    // Where COM port n (1..4) leads: its device path and where that comes
    // from (kDeckPort*); false without a library that tells.
    bool GetPortDevice(int32_t nPort, std::string& strPath, int32_t* pnSource = nullptr);
    // Points COM port n at a device for the next Open (stored where the
    // library reads it; SERDECK_COM<n> still wins); "" restores the default.
    bool SetPortDevice(int32_t nPort, const std::string& strPath);
    bool CanChoosePorts() const { return m_ext.GetPortDevice && m_ext.SetPortDevice; }

    int32_t GetDeckType() const { return m_nDeckType.load(); }
    void SetDeckType(int32_t nDeckType) { m_nDeckType.store(nDeckType); }
    int32_t GetComPort() const { return m_nComPort.load(); }
    void SetComPort(int32_t nComPort) { m_nComPort.store(nComPort); }
    // The library instance in use, 1..4; never stored.
    int32_t GetInstance() const { return m_nInstance.load(); }

    // The library's callbacks, on its threads.
    static void DeckStatusCallback(int32_t nIgnored, int32_t nState, int32_t nResult);
    static void DeckErrorCallback(int32_t nIgnored, int32_t nCode, int32_t nDetail, const char* pszText);

private:
    template <typename Fn>
    int32_t Connected(Fn&& fn);
    bool InitializeInstance(int32_t nInstance);

    // Set by Load and Unload only (construction and destruction).
    void* m_hLibrary = nullptr;
    DeckEntryPoints m_cpl;
    DeckExtensionPoints m_ext;

    // UI thread only (Open).
    std::string m_strFamily;
    std::string m_strDevice;
    std::string m_strOpenFailure;

    // Atomic, shared between the UI thread, the poller and the batch worker.
    std::atomic<int32_t> m_nConnected{0};
    std::atomic<int32_t> m_nDeckType{0}; // "CplType"; 0 until the capture settings set it
    std::atomic<int32_t> m_nComPort{0};  // "CurComPort", 1..4; 0 until set
    std::atomic<int32_t> m_nInstance{1};
};

// The one binding of the process.
extern CDeckControl g_DeckControl;

// The last cue-up report, written by DeckStatusCallback and read by the batch
// worker; both start at 0 and are never reset by the program. The result is
// published before the state, so a reader that sees the state 1 (ended) also
// sees that cue-up's result.
extern std::atomic<int32_t> g_nDeckState;
extern std::atomic<int32_t> g_nDeckResult;
