// Monitor and overlay window of both halves. Widget work runs on the GUI
// thread whichever thread calls.
#include "core/Board.h"
#include "core/GuiThread.h"
#include "core/SimFaults.h"
#include "core/Validate.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace velta;

namespace {

// Largest picture the overlay scaler takes, per TV system.
constexpr int kMaxOverlayWidth = 720;
// A TV system value of 1 selects the 576 limit; any other value selects 480.
constexpr int kMaxOverlayHeightNtsc = 480;
constexpr int kMaxOverlayHeightPal = 576;

int StartMonitor(int session, Half half, bool run)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, half, slot))
        return rc;
    // Asking for the state already in force succeeds without notifying the media object.
    if (slot->MonitorRunning() == run)
        return VELTA_SUCCESS;
    slot->SetMonitorRunning(run);
    if (auto media = slot->Media())
        media->MonitorChanged(run);
    return VELTA_SUCCESS;
}

int MonitorStatus(int session, Half half, int* running)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, half, slot))
        return rc;
    if (!running)
        return VELTA_ERROR_INVALID_ADDRESS;
    *running = slot->MonitorRunning() ? 1 : 0;
    return VELTA_SUCCESS;
}

// Reads the TV system from the record of the half this slot was initialised as.
int TvSystem(SessionSlot& slot)
{
    return slot.GetHalf() == Half::Encoder ? slot.Encoder().video.nTvSystem : slot.Decoder().video.nTvSystem;
}

int CanOverlay(int session, Half half, VeltaMonitor monitor, int width, int height)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, half, slot))
        return rc;
    // The simulated no-overlay fault is checked before the size, so it wins over a bad size.
    if (SimFaults::Current().noOverlay)
        return VELTA_ERROR_UNSUPPORTED;
    if (width <= 0 || height <= 0)
        return VELTA_ERROR_BAD_PARAM;
    // Example: 720 by 576 passes with TV system 1, but gives VELTA_ERROR_LIMIT_EXCEEDED with any
    // other value, since the height limit is then 480.
    const int maxHeight = TvSystem(*slot) == 1 ? kMaxOverlayHeightPal : kMaxOverlayHeightNtsc;
    if (width > kMaxOverlayWidth || height > maxHeight)
        return VELTA_ERROR_LIMIT_EXCEEDED;
    // A null monitor means no screen check, so the size limits alone decide.
    if (!monitor)
        return VELTA_SUCCESS;
    // The screen list is read on the GUI thread. The handle counts as valid only if it matches one
    // of the screens by pointer.
    return RunOnGuiThread([monitor] {
        const auto screens = QGuiApplication::screens();
        for (QScreen* screen : screens) {
            if (screen == monitor)
                return static_cast<int>(VELTA_SUCCESS);
        }
        return static_cast<int>(VELTA_ERROR_INVALID_HANDLE);
    });
}

int CreateOverlay(int session, Half half, VeltaWindow parent, VeltaWindow* window, int x, int y, int width, int height)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, half, slot))
        return rc;
    // Both pointers are checked before the fault switch, so null arguments are reported even when
    // overlays are disabled.
    if (!parent || !window)
        return VELTA_ERROR_INVALID_ADDRESS;
    if (SimFaults::Current().noOverlay)
        return VELTA_ERROR_UNSUPPORTED;
    return RunOnGuiThread([&] {
        QWidget* created = nullptr;
        // The parent handle is cast to a QWidget pointer before it is handed to the overlay host.
        const int rc = slot->Overlay().Create(static_cast<QWidget*>(parent), x, y, width, height, &created);
        // *window is written only on success, so on failure the caller's variable keeps its old
        // value.
        if (rc == VELTA_SUCCESS)
            *window = created;
        return rc;
    });
}

// Opens the half and runs fn on its overlay host on the GUI thread, passing fn's result through;
// destroy, show, move and resize all go this way.
template <class Fn>
int WithOverlay(int session, Half half, Fn&& fn)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, half, slot))
        return rc;
    return RunOnGuiThread([&] { return fn(slot->Overlay()); });
}

int DestroyOverlay(int session, Half half)
{
    return WithOverlay(session, half, [](OverlayHost& overlay) {
        // With no window there is nothing to destroy, so this reports VELTA_ERROR_INVALID_HANDLE
        // rather than success.
        if (!overlay.Window())
            return static_cast<int>(VELTA_ERROR_INVALID_HANDLE);
        overlay.Destroy();
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int GetOverlay(int session, Half half, VeltaWindow* window)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, half, slot))
        return rc;
    if (!window)
        return VELTA_ERROR_INVALID_ADDRESS;
    return RunOnGuiThread([&] {
        *window = slot->Overlay().Window();
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int SetOverlayRect(int session, Half half, const OverlayRect* rect)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, half, slot))
        return rc;
    if (!rect)
        return VELTA_ERROR_INVALID_ADDRESS;
    // Validation comes first, so a bad rectangle changes neither the record nor the overlay host.
    if (int rc = ValidateOverlayRect(*rect))
        return rc;
    // The rectangle is stored in the record of this half and handed straight to the overlay host.
    // Unlike the parameter setter, this does not notify the media object.
    if (half == Half::Encoder)
        slot->EditEncoder([&](EncoderParams& p) { p.overlayRect = *rect; });
    else
        slot->EditDecoder([&](DecoderParams& p) { p.overlayRect = *rect; });
    slot->Overlay().SetSourceRect(*rect);
    return VELTA_SUCCESS;
}

int SetOverlayParameter(int session, Half half, const OverlayParameter* param)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, half, slot))
        return rc;
    if (!param)
        return VELTA_ERROR_INVALID_ADDRESS;
    if (int rc = ValidateOverlayParameter(*param))
        return rc;
    // The record is chosen by half, as for the rectangle. Afterwards the media object, if one
    // exists, is told of the change.
    if (half == Half::Encoder)
        slot->EditEncoder([&](EncoderParams& p) { p.overlay = *param; });
    else
        slot->EditDecoder([&](DecoderParams& p) { p.overlay = *param; });
    if (auto media = slot->Media())
        media->ParametersChanged();
    return VELTA_SUCCESS;
}

int GetOverlayParameter(int session, Half half, OverlayParameter* param)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, half, slot))
        return rc;
    if (!param)
        return VELTA_ERROR_INVALID_ADDRESS;
    *param = half == Half::Encoder ? slot->Encoder().overlay : slot->Decoder().overlay;
    return VELTA_SUCCESS;
}

} // namespace

extern "C" {

// Start and stop share one helper, and the Boolean picks the target state.
int ENC_Start_Monitor(int nSession) { return StartMonitor(nSession, Half::Encoder, true); }
int ENC_Stop_Monitor(int nSession) { return StartMonitor(nSession, Half::Encoder, false); }
int DEC_Start_Monitor(int nSession) { return StartMonitor(nSession, Half::Decoder, true); }
int DEC_Stop_Monitor(int nSession) { return StartMonitor(nSession, Half::Decoder, false); }

int ENC_Get_Monitor_Status(int nSession, int* pbRunning) { return MonitorStatus(nSession, Half::Encoder, pbRunning); }
int DEC_Get_Monitor_Status(int nSession, int* pbRunning) { return MonitorStatus(nSession, Half::Decoder, pbRunning); }

// Each wrapper passes its own half. A session initialised as the other half fails in Board::Open
// with VELTA_ERROR_INVALID_CODEC_STATE.
int ENC_Can_Overlay_Window(int nSession, VeltaMonitor hMonitor, int nWidth, int nHeight)
{
    return CanOverlay(nSession, Half::Encoder, hMonitor, nWidth, nHeight);
}
int DEC_Can_Overlay_Window(int nSession, VeltaMonitor hMonitor, int nWidth, int nHeight)
{
    return CanOverlay(nSession, Half::Decoder, hMonitor, nWidth, nHeight);
}

int ENC_Create_Overlay_Window(int nSession, VeltaWindow hParent, VeltaWindow* phWindow, int x, int y, int nWidth,
                              int nHeight)
{
    return CreateOverlay(nSession, Half::Encoder, hParent, phWindow, x, y, nWidth, nHeight);
}
int DEC_Create_Overlay_Window(int nSession, VeltaWindow hParent, VeltaWindow* phWindow, int x, int y, int nWidth,
                              int nHeight)
{
    return CreateOverlay(nSession, Half::Decoder, hParent, phWindow, x, y, nWidth, nHeight);
}

int ENC_Destroy_Overlay_Window(int nSession) { return DestroyOverlay(nSession, Half::Encoder); }
int DEC_Destroy_Overlay_Window(int nSession) { return DestroyOverlay(nSession, Half::Decoder); }

// Any nonzero bShow shows the window.
int ENC_Show_Overlay_Window(int nSession, int bShow)
{
    return WithOverlay(nSession, Half::Encoder, [&](OverlayHost& o) { return o.Show(bShow != 0); });
}
int DEC_Show_Overlay_Window(int nSession, int bShow)
{
    return WithOverlay(nSession, Half::Decoder, [&](OverlayHost& o) { return o.Show(bShow != 0); });
}

int ENC_Move_Overlay_Window(int nSession, int x, int y)
{
    return WithOverlay(nSession, Half::Encoder, [&](OverlayHost& o) { return o.Move(x, y); });
}
int DEC_Move_Overlay_Window(int nSession, int x, int y)
{
    return WithOverlay(nSession, Half::Decoder, [&](OverlayHost& o) { return o.Move(x, y); });
}

int ENC_Resize_Overlay_Window(int nSession, int nWidth, int nHeight)
{
    return WithOverlay(nSession, Half::Encoder, [&](OverlayHost& o) { return o.Resize(nWidth, nHeight); });
}
int DEC_Resize_Overlay_Window(int nSession, int nWidth, int nHeight)
{
    return WithOverlay(nSession, Half::Decoder, [&](OverlayHost& o) { return o.Resize(nWidth, nHeight); });
}

int ENC_Get_Overlay_Window(int nSession, VeltaWindow* phWindow)
{
    return GetOverlay(nSession, Half::Encoder, phWindow);
}
int DEC_Get_Overlay_Window(int nSession, VeltaWindow* phWindow)
{
    return GetOverlay(nSession, Half::Decoder, phWindow);
}

int ENC_Set_Overlay_Rect(int nSession, const OverlayRect* pRect)
{
    return SetOverlayRect(nSession, Half::Encoder, pRect);
}
int DEC_Set_Overlay_Rect(int nSession, const OverlayRect* pRect)
{
    return SetOverlayRect(nSession, Half::Decoder, pRect);
}

int ENC_Set_Overlay_Parameter(int nSession, const OverlayParameter* pParam)
{
    return SetOverlayParameter(nSession, Half::Encoder, pParam);
}
int ENC_Get_Overlay_Parameter(int nSession, OverlayParameter* pParam)
{
    return GetOverlayParameter(nSession, Half::Encoder, pParam);
}
int DEC_Set_Overlay_Parameter(int nSession, const OverlayParameter* pParam)
{
    return SetOverlayParameter(nSession, Half::Decoder, pParam);
}
int DEC_Get_Overlay_Parameter(int nSession, OverlayParameter* pParam)
{
    return GetOverlayParameter(nSession, Half::Decoder, pParam);
}

} // extern "C"
