#include "core/Board.h"

#include "core/GuiThread.h"
#include "core/SimFaults.h"

namespace velta {

namespace {

std::mutex g_factoryMutex;
MediaFactory g_factories[2] = {nullptr, nullptr};

int HalfIndex(Half half) { return half == Half::Encoder ? 0 : 1; }

int OpenCode(Half half) { return half == Half::Encoder ? 1 : 2; }

bool ValidSession(int session) { return session >= VELTA_SESSION_MIN && session <= VELTA_SESSION_MAX; }

} // namespace

bool RegisterMediaFactory(Half half, MediaFactory factory)
{
    std::lock_guard lock(g_factoryMutex);
    g_factories[HalfIndex(half)] = factory;
    return true;
}

// ---------------------------------------------------------------- SessionSlot

void SessionSlot::PostEvent(int32_t code) { m_callbacks.PostEvent(code); }

void SessionSlot::PostError(int32_t code) { m_callbacks.PostError(code); }

EncoderParams SessionSlot::Encoder() const
{
    std::lock_guard lock(m_paramsMutex);
    return m_encoder;
}

DecoderParams SessionSlot::Decoder() const
{
    std::lock_guard lock(m_paramsMutex);
    return m_decoder;
}

std::shared_ptr<SessionMedia> SessionSlot::Media() const
{
    std::lock_guard lock(m_mediaMutex);
    return m_media;
}

// ---------------------------------------------------------------------- Board

Board& Board::Instance()
{
    static Board board;
    return board;
}

Board::Board()
{
    for (int i = 0; i < VELTA_SESSION_MAX; ++i) {
        m_slots[i].m_nNumber = i + 1;
        m_open[i].store(0);
    }
}

int Board::Open(int session, Half half, SessionSlot*& slot)
{
    if (!ValidSession(session))
        return VELTA_ERROR_INVALID_TYPE;
    if (m_open[session - 1].load() != OpenCode(half))
        return VELTA_ERROR_INVALID_CODEC_STATE;
    slot = &m_slots[session - 1];
    return VELTA_SUCCESS;
}

int Board::CanInitializeLocked(int session, Half half) const
{
    if (!ValidSession(session))
        return VELTA_ERROR_INVALID_TYPE;
    const int codec = m_pending[session - 1][HalfIndex(half)].codec;
    if (SimFaults::Current().noDevice || codec >= kBoards)
        return VELTA_ERROR_DEVICE_NOT_FOUND;
    if (m_open[session - 1].load() != 0)
        return VELTA_ERROR_BUSY;
    // Each board has one encoder and one decoder.
    for (int i = 0; i < VELTA_SESSION_MAX; ++i) {
        if (m_open[i].load() == OpenCode(half) && m_slots[i].m_nCodec == codec)
            return VELTA_ERROR_BUSY;
    }
    return VELTA_SUCCESS;
}

int Board::CanInitialize(int session, Half half)
{
    std::lock_guard lock(m_mutex);
    return CanInitializeLocked(session, half);
}

int Board::SetCodecNumber(int session, Half half, int codec)
{
    if (!ValidSession(session))
        return VELTA_ERROR_INVALID_TYPE;
    if (codec < 0)
        return VELTA_ERROR_BAD_PARAM;
    std::lock_guard lock(m_mutex);
    m_pending[session - 1][HalfIndex(half)].codec = codec;
    return VELTA_SUCCESS;
}

int Board::SetCallbacks(int session, Half half, VeltaCallback event, VeltaCallback error)
{
    if (!ValidSession(session))
        return VELTA_ERROR_INVALID_TYPE;
    std::lock_guard lock(m_mutex);
    auto& pending = m_pending[session - 1][HalfIndex(half)];
    pending.event = event;
    pending.error = error;
    return VELTA_SUCCESS;
}

int Board::Initialize(int session, Half half)
{
    std::lock_guard lock(m_mutex);
    if (int rc = CanInitializeLocked(session, half))
        return rc;
    SessionSlot& slot = m_slots[session - 1];
    const Pending& pending = m_pending[session - 1][HalfIndex(half)];
    slot.m_half = half;
    slot.m_nCodec = pending.codec;
    // Like the hardware, a fresh encoder passes its input to the monitor
    // output at once; the host only stops it around changes it must not see.
    const bool monitorAtStart = half == Half::Encoder;
    slot.m_bMonitor.store(monitorAtStart);
    slot.m_nStatus.store(VELTA_STATUS_IDLE);
    {
        std::lock_guard paramsLock(slot.m_paramsMutex);
        slot.m_encoder = FreshEncoderParams();
        slot.m_decoder = FreshDecoderParams();
    }
    slot.m_overlay.SetSourceRect(half == Half::Encoder ? slot.m_encoder.overlayRect : slot.m_decoder.overlayRect);
    MediaFactory factory = nullptr;
    {
        std::lock_guard factoryLock(g_factoryMutex);
        factory = g_factories[HalfIndex(half)];
    }
    slot.m_callbacks.Open(session, pending.event, pending.error);
    // The slot counts as open before the media object is made, so that the
    // factory may use the slot like any API function would.
    m_open[session - 1].store(OpenCode(half));
    std::shared_ptr<SessionMedia> media = factory ? factory(slot) : nullptr;
    {
        std::lock_guard mediaLock(slot.m_mediaMutex);
        slot.m_media = media;
    }
    if (media && monitorAtStart)
        media->MonitorChanged(true);
    return VELTA_SUCCESS;
}

int Board::Terminate(int session, Half half)
{
    SessionSlot* slot = nullptr;
    std::shared_ptr<SessionMedia> media;
    {
        std::lock_guard lock(m_mutex);
        if (int rc = Open(session, half, slot))
            return rc;
        // Closing: no API call reaches the slot, no initialisation takes it,
        // and the lock is free while the media work winds down.
        m_open[session - 1].store(kClosing);
        std::lock_guard mediaLock(slot->m_mediaMutex);
        media = std::move(slot->m_media);
        slot->m_media.reset();
    }
    // Callbacks go first: a recording completed by the shutdown reports nothing.
    slot->m_callbacks.Close();
    if (media)
        media->Shutdown();
    media.reset();
    slot->m_bMonitor.store(false);
    // The overlay window is the library's; it goes with the session.
    RunOnGuiThread([slot] {
        slot->m_overlay.Destroy();
        return VELTA_SUCCESS;
    });
    m_open[session - 1].store(0);
    return VELTA_SUCCESS;
}

} // namespace velta
