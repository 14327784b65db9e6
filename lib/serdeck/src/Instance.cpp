#include "Instance.h"

#include "link/Config.h"
#include "link/LoopbackTransport.h"
#include "link/SerialTransport.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace serdeck {

CInstance::~CInstance()
{
    if (auto link = TakeLink())
        link->Shutdown();
}

void CInstance::SetCallbacks(CplStatusCallback pfnStatus, CplErrorCallback pfnError)
{
    m_pfnStatus.store(pfnStatus);
    m_pfnError.store(pfnError);
}

bool CInstance::Initialize(int32_t nDeckType)
{
    if (nDeckType != CPL_DECK_NINE_PIN && nDeckType != CPL_DECK_VIRTUAL)
        return false;
    std::lock_guard<std::mutex> lock(m_lifecycle);
    if (m_bInitialized)
        return false;
    m_bInitialized = true;
    m_nDeckType.store(nDeckType);
    return true;
}

bool CInstance::OpenConnection(int32_t nPort)
{
    std::lock_guard<std::mutex> lock(m_lifecycle);
    if (!m_bInitialized)
        return false;
    if (Link())
        return true;
    {
        std::lock_guard<std::mutex> linkLock(m_linkMutex);
        m_strLastError.clear();
    }

    std::unique_ptr<ITransport> pTransport;
    std::string strDeck;
    std::string strDevice;
    if (m_nDeckType.load() == CPL_DECK_VIRTUAL) {
        pTransport = std::make_unique<CLoopbackTransport>(VirtualTapeConfig());
        strDeck = "the virtual VTR";
    } else {
        if (nPort < CPL_PORT_MIN || nPort > CPL_PORT_MAX) {
            ReportError(CPL_ERR_PARAMETER, CPL_DETAIL_CONNECTING,
                        "There is no COM port " + std::to_string(nPort) + "; ports are 1 to 4.");
            return false;
        }
        const std::string strPath = DevicePathOfPort(nPort);
        const std::string strPort = "COM" + std::to_string(nPort) + " (" + strPath + ")";
        std::string strError;
        auto pSerial = CSerialTransport::Open(strPath, strError);
        if (!pSerial) {
            ReportError(CPL_ERR_TEXT, CPL_DETAIL_CONNECTING, "Cannot open " + strPort + ": " + strError);
            return false;
        }
        pTransport = std::move(pSerial);
        strDeck = "the deck on " + strPort;
        strDevice = strPath;
    }

    auto pLink = std::make_shared<CDeckLink>(std::move(pTransport), std::move(strDeck), *this);
    if (!pLink->Start())
        return false;
    std::string strFamily = "Virtual VTR (built in)";
    if (m_nDeckType.load() != CPL_DECK_VIRTUAL) {
        ninepin::DeviceType type;
        strFamily = pLink->GetDeviceType(type) ? ninepin::FamilyName(type) : "deck that does not tell its type";
    }
    std::lock_guard<std::mutex> linkLock(m_linkMutex);
    m_pLink = std::move(pLink);
    m_strFamily = std::move(strFamily);
    m_strDevice = std::move(strDevice);
    return true;
}

std::shared_ptr<CDeckLink> CInstance::TakeLink()
{
    std::lock_guard<std::mutex> lock(m_linkMutex);
    return std::exchange(m_pLink, nullptr);
}

bool CInstance::CloseConnection()
{
    std::lock_guard<std::mutex> lock(m_lifecycle);
    auto pLink = TakeLink();
    if (!pLink)
        return false;
    pLink->Shutdown();
    return true;
}

bool CInstance::Terminate()
{
    std::lock_guard<std::mutex> lock(m_lifecycle);
    if (!m_bInitialized)
        return false;
    if (auto pLink = TakeLink())
        pLink->Shutdown();
    m_bInitialized = false;
    m_nDeckType.store(0);
    SetCallbacks(nullptr, nullptr);
    return true;
}

std::shared_ptr<CDeckLink> CInstance::Link() const
{
    std::lock_guard<std::mutex> lock(m_linkMutex);
    return m_pLink;
}

void CInstance::ReportSeek(int32_t nState, int32_t nResult)
{
    if (CplStatusCallback pfn = m_pfnStatus.load())
        pfn(m_nNumber, nState, nResult);
}

void CInstance::FillInfo(CplDeckInfo& info) const
{
    info = CplDeckInfo{};
    auto copy = [](char* pszOut, const std::string& strText) {
        const size_t n = std::min(strText.size(), size_t{CPL_TEXT_BYTES - 1});
        std::memcpy(pszOut, strText.data(), n);
        pszOut[n] = '\0';
    };
    std::lock_guard<std::mutex> lock(m_linkMutex);
    copy(info.lastError, m_strLastError);
    if (!m_pLink)
        return;
    info.connected = 1;
    ninepin::DeviceType type;
    if (m_nDeckType.load() != CPL_DECK_VIRTUAL && m_pLink->GetDeviceType(type)) {
        info.hasDeviceType = 1;
        info.deviceType[0] = type.nHigh;
        info.deviceType[1] = type.nLow;
    }
    copy(info.family, m_strFamily);
    copy(info.device, m_strDevice);
}

void CInstance::ReportError(int32_t nCode, int32_t nDetail, const std::string& strText)
{
    if (nDetail == CPL_DETAIL_CONNECTING) {
        std::lock_guard<std::mutex> lock(m_linkMutex);
        m_strLastError = strText;
    }
    m_reports.Post(m_pfnError.load(), m_nNumber, nCode, nDetail, strText);
}

CLibrary& CLibrary::Get()
{
    static CLibrary library;
    return library;
}

CLibrary::CLibrary()
{
    for (int32_t n = 0; n < CPL_INSTANCE_MAX; ++n)
        m_instances[n] = std::make_unique<CInstance>(n + 1, m_reports);
}

CInstance* CLibrary::Instance(int32_t nNumber)
{
    if (nNumber < CPL_INSTANCE_MIN || nNumber > CPL_INSTANCE_MAX)
        return nullptr;
    return m_instances[nNumber - 1].get();
}

} // namespace serdeck
