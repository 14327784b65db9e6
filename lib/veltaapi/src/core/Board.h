// Board.h - the process-wide state of the software board, and how the two
// media halves plug into it.
//
// The board keeps eight session slots. A slot is opened as an encoder or a
// decoder by *_Initialize and holds, for as long as it is open:
//   - the parameter records of its half, each Get returning the last Set
//     (SessionSlot::Encoder() / Decoder(), copies taken under the slot's lock);
//   - the callbacks registered before the initialisation, delivered in order
//     on the slot's own callback thread (PostEvent / PostError, any thread);
//   - the overlay window (SessionSlot::Overlay(): Present() a QImage from any
//     thread, the widget itself lives on the GUI thread);
//   - the monitor flag (MonitorRunning());
//   - the media object of its half (SessionMedia), made by the factory that
//     half registers with RegisterMediaFactory() from a static initialiser.
//
// How the decoder half hooks in:
//   static const bool registered = velta::RegisterMediaFactory(
//       velta::Half::Decoder, [](velta::SessionSlot& slot) -> std::shared_ptr<velta::SessionMedia> {
//           return std::make_shared<Player>(slot); });
//   int DEC_Play(int nSession) {
//       velta::SessionSlot* slot = nullptr;
//       if (int rc = velta::Board::Instance().Open(nSession, velta::Half::Decoder, slot)) return rc;
//       auto player = std::static_pointer_cast<Player>(slot->Media());
//       ...
//   }
// The slot outlives everything (it is part of a static table), so a media
// object may keep a reference to it. Its Shutdown() is called by
// DEC_Terminate before the slot is closed; after it returns the media object
// must not post callbacks or present frames any more.
#pragma once

#include "VeltaApi.h"
#include "core/CallbackQueue.h"
#include "core/OverlayHost.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace velta {

enum class Half { Encoder, Decoder };

class SessionSlot;

// The media work of one open session.
class SessionMedia {
public:
    virtual ~SessionMedia() = default;
    // Stops all work; no callback or frame afterwards. Caller's thread.
    virtual void Shutdown() = 0;
    // The monitor was started or stopped (ENC_/DEC_Start_Monitor, Stop_Monitor).
    virtual void MonitorChanged(bool running) {}
    // A parameter record of this half was set.
    virtual void ParametersChanged() {}
};

using MediaFactory = std::shared_ptr<SessionMedia> (*)(SessionSlot& slot);
// Returns true so that it can initialise a static.
bool RegisterMediaFactory(Half half, MediaFactory factory);

// Everything an encoder session is configured with. Fresh values: Defaults.h.
struct EncoderParams {
    VideoParameter video;
    AudioParameter audio;
    OverlayParameter overlay;
    OverlayRect overlayRect;
    VideoEncodeParameterEx videoEncode;
    AudioEncodeParameter audioEncode;
    int videoCdMode;
    int audioFormat;
    int recordSeconds;
    int recordEnabled;
    int32_t startTimecode; // packed deck time code of the first picture, -1 none
    char audioFile[VELTA_MAX_PATH];
    char videoFile[VELTA_MAX_PATH];
    char systemFile[VELTA_MAX_PATH];
    char encodeFile[VELTA_MAX_PATH]; // ENC_Set_Video_Encode_File, "" when none
};

struct DecoderParams {
    DecVideoParameter video;
    DecAudioParameter audio;
    OverlayParameter overlay;
    OverlayRect overlayRect;
    DecodeParameter decode;
};

EncoderParams FreshEncoderParams();
DecoderParams FreshDecoderParams();

class SessionSlot {
public:
    int Number() const { return m_nNumber; }
    Half GetHalf() const { return m_half; }
    int Codec() const { return m_nCodec; }

    // Any thread. Delivered in the order posted, on the slot's callback
    // thread; dropped once the session is terminated.
    void PostEvent(int32_t code);
    void PostError(int32_t code);

    EncoderParams Encoder() const;
    DecoderParams Decoder() const;
    // Changes the records under the slot's lock (used by the API functions).
    template <class F>
    void EditEncoder(F&& edit)
    {
        std::lock_guard lock(m_paramsMutex);
        edit(m_encoder);
    }
    template <class F>
    void EditDecoder(F&& edit)
    {
        std::lock_guard lock(m_paramsMutex);
        edit(m_decoder);
    }

    bool MonitorRunning() const { return m_bMonitor.load(); }
    void SetMonitorRunning(bool running) { m_bMonitor.store(running); }

    // The VeltaStatus the half reports; kept by its media object, read by
    // *_Get_Status and by the parameter setters (which refuse some changes
    // while the encoder records). VELTA_STATUS_IDLE after initialisation.
    int Status() const { return m_nStatus.load(); }
    void SetStatus(int status) { m_nStatus.store(status); }

    OverlayHost& Overlay() { return m_overlay; }
    std::shared_ptr<SessionMedia> Media() const;

private:
    friend class Board;
    int m_nNumber = 0;
    Half m_half = Half::Encoder;
    int m_nCodec = 0;
    std::atomic<bool> m_bMonitor{false};
    std::atomic<int> m_nStatus{VELTA_STATUS_IDLE};
    mutable std::mutex m_paramsMutex;
    EncoderParams m_encoder{};
    DecoderParams m_decoder{};
    OverlayHost m_overlay;
    mutable std::mutex m_mediaMutex;
    std::shared_ptr<SessionMedia> m_media;
    CallbackQueue m_callbacks;
};

class Board {
public:
    static Board& Instance();

    // The number of boards (codec numbers 0 .. kBoards-1) this machine has.
    static constexpr int kBoards = 16;

    // 0 and the slot when the session is open as this half; else
    // VELTA_ERROR_INVALID_TYPE (number outside 1..8) or
    // VELTA_ERROR_INVALID_CODEC_STATE (not open as this half).
    int Open(int session, Half half, SessionSlot*& slot);

    int CanInitialize(int session, Half half);
    int SetCodecNumber(int session, Half half, int codec);
    int SetCallbacks(int session, Half half, VeltaCallback event, VeltaCallback error);
    int Initialize(int session, Half half);
    int Terminate(int session, Half half);

private:
    Board();
    struct Pending {
        int codec = 0;
        VeltaCallback event = nullptr;
        VeltaCallback error = nullptr;
    };
    int CanInitializeLocked(int session, Half half) const;

    std::mutex m_mutex; // opening and closing of slots
    std::array<SessionSlot, VELTA_SESSION_MAX> m_slots;
    static constexpr int kClosing = 3;
    std::array<std::atomic<int>, VELTA_SESSION_MAX> m_open; // 0 closed, 1 encoder, 2 decoder, 3 closing
    std::array<std::array<Pending, 2>, VELTA_SESSION_MAX> m_pending;
};

} // namespace velta
