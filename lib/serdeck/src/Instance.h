// The four instances of the library and what each holds: its callbacks, its
// deck type and its connection. All instances live in one process-wide table
// (CLibrary) that is torn down when the library is unloaded.
#pragma once

#include "Serdeck.h"
#include "link/DeckLink.h"
#include "link/ReportQueue.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace serdeck {

class CInstance final : public IDeckReporter {
public:
    CInstance(int32_t nNumber, CReportQueue& reports) : m_nNumber(nNumber), m_reports(reports) {}
    ~CInstance();

    void SetCallbacks(CplStatusCallback pfnStatus, CplErrorCallback pfnError);
    bool Initialize(int32_t nDeckType);
    bool OpenConnection(int32_t nPort);
    bool CloseConnection();
    bool Terminate();

    // The connection, or nullptr; a caller's copy stays usable (and answers
    // "failed") after the connection closed under it.
    std::shared_ptr<CDeckLink> Link() const;
    int32_t DeckType() const { return m_nDeckType.load(); }

    void FillInfo(CplDeckInfo& info) const;

    void ReportSeek(int32_t nState, int32_t nResult) override;
    void ReportError(int32_t nCode, int32_t nDetail, const std::string& strText) override;

private:
    std::shared_ptr<CDeckLink> TakeLink();

    const int32_t m_nNumber;
    CReportQueue& m_reports;
    std::atomic<CplStatusCallback> m_pfnStatus{nullptr};
    std::atomic<CplErrorCallback> m_pfnError{nullptr};
    std::atomic<int32_t> m_nDeckType{0};

    std::mutex m_lifecycle; // Initialize, OpenConnection, CloseConnection, Terminate
    bool m_bInitialized = false;

    mutable std::mutex m_linkMutex;
    std::shared_ptr<CDeckLink> m_pLink;
    std::string m_strFamily;    // of the connected deck
    std::string m_strDevice;    // its device path
    std::string m_strLastError; // why the last OpenConnection failed
};

class CLibrary {
public:
    static CLibrary& Get();
    // nullptr for a number outside 1..4.
    CInstance* Instance(int32_t nNumber);

private:
    CLibrary();

    CReportQueue m_reports; // declared first: outlives the instances
    std::array<std::unique_ptr<CInstance>, CPL_INSTANCE_MAX> m_instances;
};

} // namespace serdeck
