// File inspection: DEC_Get_File_Type, DEC_Get_File_Information and
// DEC_Get_Playback_Time_Ex describe any file without touching the board, so
// they answer for any valid session number, open or not (the application asks
// about dropped files while only the encoder is open).
#include "VeltaApi.h"
#include "dec/FileInspector.h"

#include <cstring>

namespace {

int Inspect(int nSession, const char* pszPath, FileInfoRecord& info)
{
    info = FileInfoRecord{};
    if (nSession < VELTA_SESSION_MIN || nSession > VELTA_SESSION_MAX)
        return VELTA_ERROR_INVALID_TYPE;
    if (!pszPath)
        return VELTA_ERROR_INVALID_ADDRESS;
    if (::strnlen(pszPath, VELTA_MAX_PATH) >= VELTA_MAX_PATH)
        return VELTA_ERROR_LIMIT_EXCEEDED;
    return velta::dec::InspectFile(pszPath, info);
}

} // namespace

extern "C" {

int DEC_Get_File_Type(int nSession, const char* pszPath, FileInfoRecord* pInfo)
{
    if (!pInfo)
        return nSession < VELTA_SESSION_MIN || nSession > VELTA_SESSION_MAX ? VELTA_ERROR_INVALID_TYPE
                                                                            : VELTA_ERROR_INVALID_ADDRESS;
    return Inspect(nSession, pszPath, *pInfo);
}

int DEC_Get_File_Information(int nSession, const char* pszPath, FileInfoRecord* pInfo)
{
    return DEC_Get_File_Type(nSession, pszPath, pInfo);
}

int DEC_Get_Playback_Time_Ex(int nSession, const char* pszPath, uint32_t* pnMilliseconds)
{
    if (!pnMilliseconds)
        return nSession < VELTA_SESSION_MIN || nSession > VELTA_SESSION_MAX ? VELTA_ERROR_INVALID_TYPE
                                                                            : VELTA_ERROR_INVALID_ADDRESS;
    FileInfoRecord info;
    const int rc = Inspect(nSession, pszPath, info);
    *pnMilliseconds = rc == VELTA_SUCCESS ? static_cast<uint32_t>(info.nDurationMs) : 0;
    return rc;
}

} // extern "C"
