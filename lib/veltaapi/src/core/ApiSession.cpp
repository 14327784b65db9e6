// Opening and closing sessions of both halves.
#include "core/Board.h"

using velta::Board;
using velta::Half;

extern "C" {

// Reports whether Initialize would succeed now, using the codec number last set for this session
// and half.
int ENC_Can_Initialize(int nSession) { return Board::Instance().CanInitialize(nSession, Half::Encoder); }

int DEC_Can_Initialize(int nSession) { return Board::Instance().CanInitialize(nSession, Half::Decoder); }

// The codec number is only recorded here; it takes effect at the next Initialize of this session
// and half.
int ENC_Set_Codec_Number(int nSession, int nCodec)
{
    return Board::Instance().SetCodecNumber(nSession, Half::Encoder, nCodec);
}

int DEC_Set_Codec_Number(int nSession, int nCodec)
{
    return Board::Instance().SetCodecNumber(nSession, Half::Decoder, nCodec);
}

int ENC_Set_Callback(int nSession, VeltaCallback pfnEvent, VeltaCallback pfnError, int32_t nReserved1,
                     int32_t nReserved2, int32_t nReserved3)
{
    // The encoder setter checks the session range itself and requires all three reserved values to
    // be zero before it stores the callbacks.
    if (nSession < VELTA_SESSION_MIN || nSession > VELTA_SESSION_MAX)
        return VELTA_ERROR_INVALID_TYPE;
    if (nReserved1 != 0 || nReserved2 != 0 || nReserved3 != 0)
        return VELTA_ERROR_INVALID_OPTION;
    return Board::Instance().SetCallbacks(nSession, Half::Encoder, pfnEvent, pfnError);
}

int DEC_Set_Callback(int nSession, VeltaCallback pfnEvent, VeltaCallback pfnError)
{
    return Board::Instance().SetCallbacks(nSession, Half::Decoder, pfnEvent, pfnError);
}

// Set the codec number and callbacks first, because Initialize copies them from the pending
// settings.
int ENC_Initialize(int nSession) { return Board::Instance().Initialize(nSession, Half::Encoder); }

int DEC_Initialize(int nSession) { return Board::Instance().Initialize(nSession, Half::Decoder); }

int ENC_Terminate(int nSession) { return Board::Instance().Terminate(nSession, Half::Encoder); }

int DEC_Terminate(int nSession) { return Board::Instance().Terminate(nSession, Half::Decoder); }

} // extern "C"
