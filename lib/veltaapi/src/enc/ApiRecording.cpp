// Recording: the ENC_ functions that start, stop and follow a recording.
#include "core/Board.h"
#include "enc/CaptureEngine.h"

using namespace velta;

namespace {

// The session's capture engine, or the error of opening the session.
int Engine(int session, std::shared_ptr<CaptureEngine>& engine)
{
    // The session is opened for its encoder half; any nonzero code from Open is passed back
    // unchanged and `engine` is left untouched.
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, Half::Encoder, slot))
        return rc;
    // The cast is unchecked; it relies on the encoder-half factory registered in
    // CaptureEngine.cpp, which creates a CaptureEngine. A slot without media gives an internal
    // error.
    engine = std::static_pointer_cast<CaptureEngine>(slot->Media());
    return engine ? VELTA_SUCCESS : VELTA_ERROR_INTERNAL_ERROR;
}

} // namespace

extern "C" {

int ENC_Can_Record(int nSession)
{
    std::shared_ptr<CaptureEngine> engine;
    // Every ENC_ function opens the session before checking its pointer argument, so a bad
    // session's error wins over a null address.
    if (int rc = Engine(nSession, engine))
        return rc;
    // Gives VELTA_ERROR_INVALID_STATE while the slot's status is running, and success otherwise.
    return engine->CanRecord();
}

int ENC_Init_Movie(int nSession)
{
    std::shared_ptr<CaptureEngine> engine;
    if (int rc = Engine(nSession, engine))
        return rc;
    // Builds a trial plan for video capture only. A system error from the plan counts as success
    // here; any other error is returned.
    return engine->InitMovie();
}

int ENC_Record_Movie(int nSession, int nCaptureMode)
{
    std::shared_ptr<CaptureEngine> engine;
    if (int rc = Engine(nSession, engine))
        return rc;
    // Returns once the recorder is open and handed to the capture thread, and the status is
    // already running. The recording itself begins with a later picture.
    return engine->Record(nCaptureMode);
}

int ENC_Stop(int nSession)
{
    std::shared_ptr<CaptureEngine> engine;
    if (int rc = Engine(nSession, engine))
        return rc;
    // Only asks the recorder to stop; the capture thread finishes it. Gives invalid state unless
    // the status is running.
    return engine->Stop();
}

int ENC_Get_Status(int nSession, int* pnStatus)
{
    SessionSlot* slot = nullptr;
    // The status comes from the slot, not the engine, so this works even when the session has no
    // capture engine.
    if (int rc = Board::Instance().Open(nSession, Half::Encoder, slot))
        return rc;
    if (!pnStatus)
        return VELTA_ERROR_INVALID_ADDRESS;
    *pnStatus = slot->Status();
    return VELTA_SUCCESS;
}

int ENC_Get_Time(int nSession, double* pdSeconds)
{
    std::shared_ptr<CaptureEngine> engine;
    if (int rc = Engine(nSession, engine))
        return rc;
    if (!pdSeconds)
        return VELTA_ERROR_INVALID_ADDRESS;
    *pdSeconds = engine->Seconds();
    return VELTA_SUCCESS;
}

int ENC_Get_Frame_Count(int nSession, uint32_t* pnFrames)
{
    std::shared_ptr<CaptureEngine> engine;
    if (int rc = Engine(nSession, engine))
        return rc;
    if (!pnFrames)
        return VELTA_ERROR_INVALID_ADDRESS;
    *pnFrames = engine->FramesWritten();
    return VELTA_SUCCESS;
}

int ENC_Get_Lost_Frame_Count(int nSession, uint32_t* pnFrames)
{
    std::shared_ptr<CaptureEngine> engine;
    if (int rc = Engine(nSession, engine))
        return rc;
    if (!pnFrames)
        return VELTA_ERROR_INVALID_ADDRESS;
    *pnFrames = engine->FramesLost();
    return VELTA_SUCCESS;
}

int ENC_Get_Lost_Frames(int nSession, VeltaLostFrames* pLost)
{
    std::shared_ptr<CaptureEngine> engine;
    if (int rc = Engine(nSession, engine))
        return rc;
    if (!pLost)
        return VELTA_ERROR_INVALID_ADDRESS;
    engine->LostFrames(*pLost);
    return VELTA_SUCCESS;
}

int ENC_Get_Audio_Levels(int nSession, VeltaAudioLevels* pLevels)
{
    std::shared_ptr<CaptureEngine> engine;
    if (int rc = Engine(nSession, engine))
        return rc;
    if (!pLevels)
        return VELTA_ERROR_INVALID_ADDRESS;
    engine->AudioLevels(*pLevels);
    return VELTA_SUCCESS;
}

int ENC_Get_First_Timecode(int nSession, int32_t* pnPackedTimecode)
{
    std::shared_ptr<CaptureEngine> engine;
    if (int rc = Engine(nSession, engine))
        return rc;
    if (!pnPackedTimecode)
        return VELTA_ERROR_INVALID_ADDRESS;
    *pnPackedTimecode = engine->FirstTimecode();
    return VELTA_SUCCESS;
}

int ENC_Detect_Video_Input_Source(int nSession, int* pnSource)
{
    std::shared_ptr<CaptureEngine> engine;
    if (int rc = Engine(nSession, engine))
        return rc;
    if (!pnSource)
        return VELTA_ERROR_INVALID_ADDRESS;
    // Tries the selected input first, then the other one (1 - selected). The input is written only
    // on success.
    return engine->DetectInput(*pnSource);
}

} // extern "C"
