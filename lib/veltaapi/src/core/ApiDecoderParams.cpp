// The decoder's picture and sound records: each Get returns what was last Set.
#include "core/Board.h"
#include "core/Validate.h"

using namespace velta;

namespace {

// Opens the decoder half first, so a bad or closed session reports its own error before a null
// pointer does. The media object is told only when edit returns success, and a rejected value
// leaves the stored record as it was.
template <class T, class Edit>
int SetDecoder(int session, const T* value, Edit&& edit)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, Half::Decoder, slot))
        return rc;
    if (!value)
        return VELTA_ERROR_INVALID_ADDRESS;
    int rc = VELTA_SUCCESS;
    slot->EditDecoder([&](DecoderParams& p) { rc = edit(p); });
    if (rc == VELTA_SUCCESS) {
        if (auto media = slot->Media())
            media->ParametersChanged();
    }
    return rc;
}

template <class T, class Read>
int GetDecoder(int session, T* out, Read&& read)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, Half::Decoder, slot))
        return rc;
    if (!out)
        return VELTA_ERROR_INVALID_ADDRESS;
    // Decoder() returns a copy taken under the slot's params lock, so read sees one consistent
    // record.
    read(slot->Decoder());
    return VELTA_SUCCESS;
}

} // namespace

extern "C" {

int DEC_Set_Video_Parameter(int nSession, const DecVideoParameter* pParam)
{
    return SetDecoder(nSession, pParam, [&](DecoderParams& p) {
        // Validation runs inside the edit and before the assignment, so a rejected record never
        // replaces the stored one.
        if (int rc = ValidateDecVideoParameter(*pParam))
            return rc;
        p.video = *pParam;
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int DEC_Get_Video_Parameter(int nSession, DecVideoParameter* pParam)
{
    return GetDecoder(nSession, pParam, [&](const DecoderParams& p) { *pParam = p.video; });
}

int DEC_Set_Audio_Parameter(int nSession, const DecAudioParameter* pParam)
{
    return SetDecoder(nSession, pParam, [&](DecoderParams& p) {
        // Same order as for the picture record: check first, then store.
        if (int rc = ValidateDecAudioParameter(*pParam))
            return rc;
        p.audio = *pParam;
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int DEC_Get_Audio_Parameter(int nSession, DecAudioParameter* pParam)
{
    return GetDecoder(nSession, pParam, [&](const DecoderParams& p) { *pParam = p.audio; });
}

} // extern "C"
