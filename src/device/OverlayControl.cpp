#include "device/OverlayControl.h"

#include "device/MulDiv.h"
#include "device/Sessions.h"

#include "VeltaApi.h"

#include <QEvent>
#include <QMouseEvent>

COverlayControl& OverlayControl()
{
    static COverlayControl instance;
    return instance;
}

// Stands in for the window procedure the program puts in front of the
// library's own: it sees every event first and passes all of them on.
class COverlayControl::CDoubleClickFilter : public QObject {
public:
    explicit CDoubleClickFilter(COverlayControl& owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && m_owner.m_pNotify)
            m_owner.m_pNotify->ToggleFullScreen();
        return QObject::eventFilter(watched, event);
    }

private:
    COverlayControl& m_owner;
};

COverlayControl::COverlayControl() : m_pFilter(std::make_unique<CDoubleClickFilter>(*this)) {}

COverlayControl::~COverlayControl() = default;

bool COverlayControl::Create(StudioMode nMode, QWidget* pParent, int x, int y, int nWidth, int nHeight)
{
    VeltaWindow hWindow = nullptr;
    const int result = IsPlaybackMode(nMode)
                           ? DEC_Create_Overlay_Window(g_nDecoderSession, pParent, &hWindow, x, y, nWidth, nHeight)
                           : ENC_Create_Overlay_Window(g_nEncoderSession, pParent, &hWindow, x, y, nWidth, nHeight);
    m_pWindow = static_cast<QWidget*>(hWindow);
    return result == 0;
}

bool COverlayControl::Destroy(StudioMode nMode)
{
    Detach();
    const int result = IsPlaybackMode(nMode) ? DEC_Destroy_Overlay_Window(g_nDecoderSession)
                                             : ENC_Destroy_Overlay_Window(g_nEncoderSession);
    m_pWindow = nullptr;
    return result == 0;
}

bool COverlayControl::StartMonitor(StudioMode nMode)
{
    return (IsPlaybackMode(nMode) ? DEC_Start_Monitor(g_nDecoderSession) : ENC_Start_Monitor(g_nEncoderSession)) == 0;
}

bool COverlayControl::StopMonitor(StudioMode nMode, int* pbRunning)
{
    int bRunning = 0;
    if (IsPlaybackMode(nMode))
        DEC_Get_Monitor_Status(g_nDecoderSession, &bRunning);
    else
        ENC_Get_Monitor_Status(g_nEncoderSession, &bRunning);
    if (pbRunning)
        *pbRunning = bRunning;
    if (!bRunning)
        return true;
    return (IsPlaybackMode(nMode) ? DEC_Stop_Monitor(g_nDecoderSession) : ENC_Stop_Monitor(g_nEncoderSession)) == 0;
}

bool COverlayControl::Move(StudioMode nMode, int x, int y)
{
    return (IsPlaybackMode(nMode) ? DEC_Move_Overlay_Window(g_nDecoderSession, x, y)
                                  : ENC_Move_Overlay_Window(g_nEncoderSession, x, y))
           == 0;
}

bool COverlayControl::Resize(StudioMode nMode, int nWidth, int nHeight)
{
    return (IsPlaybackMode(nMode) ? DEC_Resize_Overlay_Window(g_nDecoderSession, nWidth, nHeight)
                                  : ENC_Resize_Overlay_Window(g_nEncoderSession, nWidth, nHeight))
           == 0;
}

bool COverlayControl::Show(StudioMode nMode, bool bShow)
{
    return (IsPlaybackMode(nMode) ? DEC_Show_Overlay_Window(g_nDecoderSession, bShow ? 1 : 0)
                                  : ENC_Show_Overlay_Window(g_nEncoderSession, bShow ? 1 : 0))
           == 0;
}

bool COverlayControl::SetSourceRect(StudioMode nMode, int nWidth, int nHeight)
{
    Detach();
    const OverlayRect rect{0, 0, nWidth & 0xFFFF, nHeight & 0xFFFF};
    const int result = IsPlaybackMode(nMode) ? DEC_Set_Overlay_Rect(g_nDecoderSession, &rect)
                                             : ENC_Set_Overlay_Rect(g_nEncoderSession, &rect);
    Attach(nMode, m_pApplicationMainWnd);
    return result == 0;
}

bool COverlayControl::Attach(StudioMode nMode, IOverlayHost* pMainWnd)
{
    m_pNotify = pMainWnd;
    if (!pMainWnd)
        return false;
    VeltaWindow hWindow = nullptr;
    const int result = IsPlaybackMode(nMode) ? DEC_Get_Overlay_Window(g_nDecoderSession, &hWindow)
                                             : ENC_Get_Overlay_Window(g_nEncoderSession, &hWindow);
    if (result != 0)
        return false;
    if (!hWindow)
        return true;
    m_pWindow = static_cast<QWidget*>(hWindow);
    // A second Attach without Detach would stack the filter on itself; the
    // event filter list makes that harmless, so detach first.
    Detach();
    m_pWindow->installEventFilter(m_pFilter.get());
    m_pFiltered = m_pWindow;
    m_bAttached = true;
    QSize size;
    if (pMainWnd->GetVideoClientSize(&size))
        Resize(nMode, size.width(), size.height());
    return true;
}

void COverlayControl::Detach()
{
    if (m_bAttached && m_pFiltered)
        m_pFiltered->removeEventFilter(m_pFilter.get());
    m_pFiltered = nullptr;
    m_bAttached = false;
}

namespace {

// A record that could not be read is not written back (its zeros would reach
// the board).
int SetOverlayField(StudioMode nMode, int32_t OverlayParameter::*field, int nDeviceValue)
{
    OverlayParameter rec{};
    if (IsPlaybackMode(nMode)) {
        if (const int result = DEC_Get_Overlay_Parameter(g_nDecoderSession, &rec))
            return result;
        rec.*field = nDeviceValue;
        return DEC_Set_Overlay_Parameter(g_nDecoderSession, &rec);
    }
    if (const int result = ENC_Get_Overlay_Parameter(g_nEncoderSession, &rec))
        return result;
    rec.*field = nDeviceValue;
    return ENC_Set_Overlay_Parameter(g_nEncoderSession, &rec);
}

} // namespace

int COverlayControl::SetOverlayBrightness(StudioMode nMode, int nValue)
{
    return SetOverlayField(nMode, &OverlayParameter::nBrightness, MulDiv(nValue, 255, 99));
}

int COverlayControl::SetOverlayContrast(StudioMode nMode, int nValue)
{
    return SetOverlayField(nMode, &OverlayParameter::nContrast, MulDiv(nValue, 127, 99));
}

int COverlayControl::SetOverlaySaturation(StudioMode nMode, int nValue)
{
    return SetOverlayField(nMode, &OverlayParameter::nSaturation, MulDiv(nValue, 127, 99));
}
