// The encoder's parameter records: each Get returns what was last Set.
#include "core/Board.h"
#include "core/EncodeFile.h"
#include "core/Validate.h"

#include <cstring>

using namespace velta;

namespace {

// Any allows the call during a recording; Idle refuses it with VELTA_ERROR_INVALID_STATE while the
// status is running.
enum class While { Any, Idle };

// Opens the session, checks the pointer and the state, lets edit change the
// records under the slot's lock and tells the media object.
template <class T, class Edit>
int SetEncoder(int session, const T* value, While when, Edit&& edit)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, Half::Encoder, slot))
        return rc;
    if (!value)
        return VELTA_ERROR_INVALID_ADDRESS;
    // The status is read once, so edit sees the same recording flag that the Idle check used.
    const bool recording = slot->Status() == VELTA_STATUS_RUNNING;
    if (when == While::Idle && recording)
        return VELTA_ERROR_INVALID_STATE;
    int rc = VELTA_SUCCESS;
    slot->EditEncoder([&](EncoderParams& p) { rc = edit(p, recording); });
    // Media() returns a shared pointer copy, so the media object stays alive through
    // ParametersChanged even if Terminate clears the slot meanwhile.
    if (rc == VELTA_SUCCESS) {
        if (auto media = slot->Media())
            media->ParametersChanged();
    }
    return rc;
}

template <class T, class Read>
int GetEncoder(int session, T* out, Read&& read)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(session, Half::Encoder, slot))
        return rc;
    if (!out)
        return VELTA_ERROR_INVALID_ADDRESS;
    read(slot->Encoder());
    return VELTA_SUCCESS;
}

// Maps a stream type to its path buffer in p; any other type gives null, which callers turn into
// VELTA_ERROR_BAD_PARAM.
char* MovieFileField(EncoderParams& p, int streamType)
{
    switch (streamType) {
    case VELTA_CAPTURE_AUDIO:
        return p.audioFile;
    case VELTA_CAPTURE_VIDEO:
        return p.videoFile;
    case VELTA_CAPTURE_SYSTEM:
        return p.systemFile;
    default:
        return nullptr;
    }
}

int CopyPathIn(char* to, const char* from)
{
    const size_t length = std::strlen(from);
    // The length excludes the terminator, so a path of VELTA_MAX_PATH - 1 characters is the
    // longest taken; the copy includes the terminator.
    if (length >= VELTA_MAX_PATH)
        return VELTA_ERROR_LIMIT_EXCEEDED;
    std::memcpy(to, from, length + 1);
    return VELTA_SUCCESS;
}

} // namespace

extern "C" {

int ENC_Set_Video_Parameter(int nSession, const VideoParameter* pParam)
{
    return SetEncoder(nSession, pParam, While::Any, [&](EncoderParams& p, bool recording) {
        // Validation comes before the recording check, so an invalid record fails with its
        // validation code even while recording.
        if (int rc = ValidateVideoParameter(*pParam))
            return rc;
        // The picture may be adjusted during a recording; its format may not.
        if (recording && (pParam->nTvSystem != p.video.nTvSystem || pParam->nInputSource != p.video.nInputSource))
            return static_cast<int>(VELTA_ERROR_INVALID_STATE);
        p.video = *pParam;
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int ENC_Get_Video_Parameter(int nSession, VideoParameter* pParam)
{
    return GetEncoder(nSession, pParam, [&](const EncoderParams& p) { *pParam = p.video; });
}

int ENC_Set_Audio_Parameter(int nSession, const AudioParameter* pParam)
{
    return SetEncoder(nSession, pParam, While::Any, [&](EncoderParams& p, bool recording) {
        if (int rc = ValidateAudioParameter(*pParam))
            return rc;
        // During a recording only the sampling frequency is fixed; the other audio fields may
        // still change.
        if (recording && pParam->nSamplingFrequency != p.audio.nSamplingFrequency)
            return static_cast<int>(VELTA_ERROR_INVALID_STATE);
        p.audio = *pParam;
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int ENC_Get_Audio_Parameter(int nSession, AudioParameter* pParam)
{
    return GetEncoder(nSession, pParam, [&](const EncoderParams& p) { *pParam = p.audio; });
}

int ENC_Set_Video_Encode_Parameter_Ex(int nSession, const VideoEncodeParameterEx* pParam)
{
    return SetEncoder(nSession, pParam, While::Idle, [&](EncoderParams& p, bool) {
        if (int rc = ValidateVideoEncode(*pParam))
            return rc;
        p.videoEncode = *pParam;
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int ENC_Get_Video_Encode_Parameter_Ex(int nSession, VideoEncodeParameterEx* pParam)
{
    return GetEncoder(nSession, pParam, [&](const EncoderParams& p) { *pParam = p.videoEncode; });
}

// There is no separate short record: it is built from ten fields of the stored Ex record, so it
// always reflects the last Ex set.
int ENC_Get_Video_Encode_Parameter(int nSession, VideoEncodeParameter* pParam)
{
    return GetEncoder(nSession, pParam, [&](const EncoderParams& p) {
        const VideoEncodeParameterEx& ex = p.videoEncode;
        *pParam =
            VideoEncodeParameter{ex.nCodingMode, ex.nProfileAndLevel, ex.nConvertType, ex.nImageLeft,  ex.nImageTop,
                                 ex.nImageWidth, ex.nImageHeight,     ex.nBitrate,     ex.nEncodeType, ex.nGopPattern};
    });
}

int ENC_Set_VideoCD_Mode(int nSession, int nMode)
{
    // &nMode only serves the null check, since a local's address is never null; the range check
    // happens inside the edit.
    return SetEncoder(nSession, &nMode, While::Idle, [&](EncoderParams& p, bool) {
        if (nMode != 0 && nMode != 1)
            return static_cast<int>(VELTA_ERROR_BAD_PARAM);
        p.videoCdMode = nMode;
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int ENC_Get_VideoCD_Mode(int nSession, int* pnMode)
{
    return GetEncoder(nSession, pnMode, [&](const EncoderParams& p) { *pnMode = p.videoCdMode; });
}

int ENC_Set_Audio_Format(int nSession, int nFormat)
{
    // Like the VideoCD mode, the format is refused during a recording, and only 0, 1 and 2 are
    // accepted.
    return SetEncoder(nSession, &nFormat, While::Idle, [&](EncoderParams& p, bool) {
        if (nFormat < 0 || nFormat > 2)
            return static_cast<int>(VELTA_ERROR_BAD_PARAM);
        p.audioFormat = nFormat;
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int ENC_Get_Audio_Format(int nSession, int* pnFormat)
{
    return GetEncoder(nSession, pnFormat, [&](const EncoderParams& p) { *pnFormat = p.audioFormat; });
}

int ENC_Set_Audio_Encode_Parameter(int nSession, const AudioEncodeParameter* pParam)
{
    return SetEncoder(nSession, pParam, While::Idle, [&](EncoderParams& p, bool) {
        if (int rc = ValidateAudioEncode(*pParam))
            return rc;
        p.audioEncode = *pParam;
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int ENC_Get_Audio_Encode_Parameter(int nSession, AudioEncodeParameter* pParam)
{
    return GetEncoder(nSession, pParam, [&](const EncoderParams& p) { *pParam = p.audioEncode; });
}

int ENC_Set_Movie_File(int nSession, int nStreamType, const char* pszPath)
{
    // The path pointer serves as the null check. An unknown stream type or a too-long path is
    // rejected before any copy, leaving the field unchanged.
    return SetEncoder(nSession, pszPath, While::Idle, [&](EncoderParams& p, bool) {
        char* field = MovieFileField(p, nStreamType);
        if (!field)
            return static_cast<int>(VELTA_ERROR_BAD_PARAM);
        return CopyPathIn(field, pszPath);
    });
}

int ENC_Get_Movie_File(int nSession, int nStreamType, char* pszPath, int nSize)
{
    SessionSlot* slot = nullptr;
    if (int rc = Board::Instance().Open(nSession, Half::Encoder, slot))
        return rc;
    if (!pszPath)
        return VELTA_ERROR_INVALID_ADDRESS;
    // A copy of the record, so strlen and memcpy work on a snapshot that a concurrent Set cannot
    // change during the copy.
    EncoderParams p = slot->Encoder();
    const char* field = MovieFileField(p, nStreamType);
    if (!field)
        return VELTA_ERROR_BAD_PARAM;
    const size_t length = std::strlen(field);
    // nSize must hold the text plus its terminator: a stored path of 5 characters needs nSize of
    // at least 6. Zero or negative sizes are rejected.
    if (nSize <= 0 || length + 1 > static_cast<size_t>(nSize))
        return VELTA_ERROR_INVALID_BUFFER;
    std::memcpy(pszPath, field, length + 1);
    return VELTA_SUCCESS;
}

int ENC_Set_Record_Time(int nSession, int nSeconds, int bEnabled)
{
    // Applies to the next recording; the running one keeps its limit.
    return SetEncoder(nSession, &nSeconds, While::Any, [&](EncoderParams& p, bool) {
        // Zero seconds is accepted only with the limit disabled: (0, 0) is stored, (0, 1) fails.
        if (nSeconds < 0 || (bEnabled && nSeconds == 0))
            return static_cast<int>(VELTA_ERROR_BAD_PARAM);
        p.recordSeconds = nSeconds;
        p.recordEnabled = bEnabled ? 1 : 0;
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int ENC_Get_Record_Time(int nSession, int* pnSeconds, int* pbEnabled)
{
    // The checked pointer is null when either argument is null: a null pbEnabled gives null
    // directly, and a null pnSeconds passes through as itself. Both must be set to get
    // VELTA_SUCCESS.
    int* both = pbEnabled ? pnSeconds : nullptr;
    return GetEncoder(nSession, both, [&](const EncoderParams& p) {
        *pnSeconds = p.recordSeconds;
        *pbEnabled = p.recordEnabled;
    });
}

int ENC_Set_Start_Timecode(int nSession, int32_t nPackedTimecode)
{
    // Applies to the next recording; the running one keeps its own.
    return SetEncoder(nSession, &nPackedTimecode, While::Any, [&](EncoderParams& p, bool) {
        // -1 skips the check. Any other value is checked against the TV system stored at this
        // moment, so set the video parameter first when both change.
        if (nPackedTimecode != -1 && !IsPackedTimecode(nPackedTimecode, p.video.nTvSystem))
            return static_cast<int>(VELTA_ERROR_BAD_PARAM);
        p.startTimecode = nPackedTimecode;
        return static_cast<int>(VELTA_SUCCESS);
    });
}

int ENC_Get_Start_Timecode(int nSession, int32_t* pnPackedTimecode)
{
    return GetEncoder(nSession, pnPackedTimecode, [&](const EncoderParams& p) { *pnPackedTimecode = p.startTimecode; });
}

int ENC_Set_Video_Encode_File(int nSession, const char* pszPath)
{
    return SetEncoder(nSession, pszPath, While::Idle, [&](EncoderParams& p, bool) {
        // An empty path clears the stored name and reads no file.
        if (*pszPath == '\0') {
            p.encodeFile[0] = '\0';
            return static_cast<int>(VELTA_SUCCESS);
        }
        if (std::strlen(pszPath) >= VELTA_MAX_PATH)
            return static_cast<int>(VELTA_ERROR_LIMIT_EXCEEDED);
        // Read now so that a bad file is reported to the caller; read again
        // when a recording starts, so later edits of the file count.
        VideoEncodeParameterEx probe = p.videoEncode;
        if (int rc = ApplyVideoEncodeFile(pszPath, probe))
            return rc;
        return CopyPathIn(p.encodeFile, pszPath);
    });
}

} // extern "C"
