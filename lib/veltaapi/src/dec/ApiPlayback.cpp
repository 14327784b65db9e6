// The DEC_ playback functions: thin wrappers over the session's DecoderMedia.
#include "core/Board.h"
#include "dec/DecoderMedia.h"

#include <cstring>
#include <memory>

using velta::Board;
using velta::Half;
using velta::SessionSlot;
using velta::dec::DecoderMedia;

namespace {

// The decoder of an open session, or the error that says why there is none.
int OpenDecoder(int nSession, std::shared_ptr<DecoderMedia>& media)
{
    // A nonzero rc means the session's decoder half could not be opened. slot is only set on
    // success.
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(nSession, Half::Decoder, slot))
        return rc;
    // static_pointer_cast does no runtime type check. An empty media pointer is reported as
    // VELTA_ERROR_INTERNAL_ERROR rather than dereferenced.
    media = std::static_pointer_cast<DecoderMedia>(slot->Media());
    return media ? VELTA_SUCCESS : VELTA_ERROR_INTERNAL_ERROR;
}

// The local shared_ptr holds the DecoderMedia until fn returns. Session errors are returned before
// fn runs, so a bad session takes precedence over any bad argument that fn checks.
template <class F>
int WithDecoder(int nSession, F&& fn)
{
    std::shared_ptr<DecoderMedia> media;
    if (int rc = OpenDecoder(nSession, media))
        return rc;
    return fn(*media);
}

} // namespace

extern "C" {

int DEC_Can_Playback(int nSession)
{
    // Succeeds exactly when the decoder half opens and has media.
    return WithDecoder(nSession, [](DecoderMedia&) { return static_cast<int>(VELTA_SUCCESS); });
}

int DEC_Set_Movie_File_Ex(int nSession, const char* pszPath, FileInfoRecord* pInfo)
{
    return WithDecoder(nSession, [&](DecoderMedia& media) {
        // Because this check runs inside fn, an invalid session is reported before a null path. A
        // path with no terminator within VELTA_MAX_PATH bytes returns VELTA_ERROR_LIMIT_EXCEEDED.
        if (!pszPath)
            return static_cast<int>(VELTA_ERROR_INVALID_ADDRESS);
        if (::strnlen(pszPath, VELTA_MAX_PATH) >= VELTA_MAX_PATH)
            return static_cast<int>(VELTA_ERROR_LIMIT_EXCEEDED);
        FileInfoRecord info;
        const int rc = media.Load(pszPath, info);
        // pInfo is optional. It receives whatever Load left in info, even when Load fails.
        if (pInfo)
            *pInfo = info;
        return rc;
    });
}

int DEC_Set_Decode_Parameter(int nSession, const DecodeParameter* pParam)
{
    // Calls Open directly instead of WithDecoder, because only the slot is needed. These parameter
    // calls therefore work even when the slot has no media, which WithDecoder would reject.
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(nSession, Half::Decoder, slot))
        return rc;
    if (!pParam)
        return VELTA_ERROR_INVALID_ADDRESS;
    // Only nWideConversion is range-checked; the other fields are stored as given.
    if (pParam->nWideConversion != 0 && pParam->nWideConversion != 1)
        return VELTA_ERROR_BAD_PARAM;
    // Replaces the whole decode record in one edit.
    slot->EditDecoder([&](velta::DecoderParams& p) { p.decode = *pParam; });
    return VELTA_SUCCESS;
}

int DEC_Get_Decode_Parameter(int nSession, DecodeParameter* pParam)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(nSession, Half::Decoder, slot))
        return rc;
    if (!pParam)
        return VELTA_ERROR_INVALID_ADDRESS;
    *pParam = slot->Decoder().decode;
    return VELTA_SUCCESS;
}

int DEC_Play(int nSession)
{
    return WithDecoder(nSession, [](DecoderMedia& media) { return media.Engine().Play(); });
}

int DEC_Play_From(int nSession, uint32_t nMilliseconds)
{
    return WithDecoder(nSession, [&](DecoderMedia& media) { return media.Engine().PlayFrom(nMilliseconds); });
}

int DEC_Pause(int nSession)
{
    return WithDecoder(nSession, [](DecoderMedia& media) { return media.Engine().Pause(); });
}

int DEC_Resume(int nSession)
{
    return WithDecoder(nSession, [](DecoderMedia& media) { return media.Engine().Resume(); });
}

int DEC_Stop(int nSession)
{
    return WithDecoder(nSession, [](DecoderMedia& media) { return media.Engine().Stop(); });
}

int DEC_Seek(int nSession, uint32_t nMilliseconds)
{
    return WithDecoder(nSession, [&](DecoderMedia& media) { return media.Engine().Seek(nMilliseconds); });
}

int DEC_Get_Status(int nSession, int* pnStatus)
{
    return WithDecoder(nSession, [&](DecoderMedia& media) {
        if (!pnStatus)
            return static_cast<int>(VELTA_ERROR_INVALID_ADDRESS);
        *pnStatus = media.Engine().Status();
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int DEC_Get_Time(int nSession, double* pdSeconds)
{
    return WithDecoder(nSession, [&](DecoderMedia& media) {
        if (!pdSeconds)
            return static_cast<int>(VELTA_ERROR_INVALID_ADDRESS);
        *pdSeconds = media.Engine().Position();
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int DEC_Get_Playback_Time(int nSession, uint32_t* pnMilliseconds)
{
    return WithDecoder(nSession, [&](DecoderMedia& media) {
        if (!pnMilliseconds)
            return static_cast<int>(VELTA_ERROR_INVALID_ADDRESS);
        FileInfoRecord info;
        // The duration is read from the engine only for a loaded file. Otherwise the caller gets 0
        // and VELTA_ERROR_INVALID_STATE.
        const bool bLoaded = media.Info(info);
        *pnMilliseconds = bLoaded ? media.Engine().DurationMs() : 0;
        return static_cast<int>(bLoaded ? VELTA_SUCCESS : VELTA_ERROR_INVALID_STATE);
    });
}

int DEC_Get_Type(int nSession, int32_t* pnType)
{
    return WithDecoder(nSession, [&](DecoderMedia& media) {
        if (!pnType)
            return static_cast<int>(VELTA_ERROR_INVALID_ADDRESS);
        FileInfoRecord info;
        // nStreamType is written even when nothing is loaded, taking whatever Info left in info.
        // Only the return code tells the two cases apart.
        const bool bLoaded = media.Info(info);
        *pnType = info.nStreamType;
        return static_cast<int>(bLoaded ? VELTA_SUCCESS : VELTA_ERROR_INVALID_STATE);
    });
}

int DEC_Get_Type_Ex(int nSession, int32_t* pnType, int32_t* pnRestart)
{
    return WithDecoder(nSession, [&](DecoderMedia& media) {
        if (!pnType || !pnRestart)
            return static_cast<int>(VELTA_ERROR_INVALID_ADDRESS);
        // A file rewritten since it was loaded (a new recording under the same
        // name) is loaded afresh, and playing must start at its beginning.
        *pnRestart = media.ReloadIfChanged() ? 1 : 0;
        // Read after any reload, so the type describes the file as it is now.
        FileInfoRecord info;
        const bool bLoaded = media.Info(info);
        *pnType = info.nStreamType;
        return static_cast<int>(bLoaded ? VELTA_SUCCESS : VELTA_ERROR_INVALID_STATE);
    });
}

int DEC_Get_Image_Size(int nSession, int* pnWidth, int* pnHeight)
{
    return WithDecoder(nSession, [&](DecoderMedia& media) {
        if (!pnWidth || !pnHeight)
            return static_cast<int>(VELTA_ERROR_INVALID_ADDRESS);
        FileInfoRecord info;
        const bool bLoaded = media.Info(info);
        *pnWidth = info.nPictureWidth;
        *pnHeight = info.nPictureHeight;
        return static_cast<int>(bLoaded ? VELTA_SUCCESS : VELTA_ERROR_INVALID_STATE);
    });
}

int DEC_Get_Audio_Levels(int nSession, VeltaAudioLevels* pLevels)
{
    // Checked before the session, unlike the other getters, so a null pointer is reported even for
    // an invalid session.
    if (!pLevels)
        return VELTA_ERROR_INVALID_ADDRESS;
    return WithDecoder(nSession, [pLevels](DecoderMedia& media) {
        // Always succeeds once the decoder opens.
        media.Engine().ReadMeter(*pLevels);
        return static_cast<int>(VELTA_SUCCESS);
    });
}

} // extern "C"
