/*
 * VeltaApi.h - the codec device library of the Velta MPEG board.
 *
 * The board has two halves: an encoder (ENC_ functions, capture) and a decoder
 * (DEC_ functions, playback). Every call names a session number 1..8 first; a
 * session is opened with *_Initialize and closed with *_Terminate. The codec
 * number (ENC_/DEC_Set_Codec_Number) selects which board a session drives when
 * several run side by side; it defaults to 0 (the first board).
 *
 * Results: every function returns VELTA_SUCCESS (0) or one of the VELTA_ERROR_
 * codes below. The functions never throw and never block for longer than the
 * operation they name (a stop waits for the files to be complete).
 *
 * Threads: all functions may be called from any thread, but not concurrently
 * for the same session, except the Get_Status / Get_Time / Get_Frame_Count
 * queries, which may run beside anything. Callbacks run on the library's own
 * threads (see VeltaCallback).
 *
 * Windows: a window handle (VeltaWindow) is an opaque pointer. The host passes
 * its QWidget as the parent of the overlay window; the overlay window the
 * library returns is a QWidget child of that parent, owned by the library and
 * destroyed by *_Destroy_Overlay_Window or *_Terminate.
 *
 * Records are little-endian, packed as documented by the static_asserts at the
 * end of this header; they are exchanged by address and copied at the call.
 */
#ifndef VELTA_API_H
#define VELTA_API_H

#include <stddef.h>
#include <stdint.h>

#if defined(VELTA_BUILDING_LIBRARY)
#define VELTA_API __attribute__((visibility("default")))
#else
#define VELTA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- limits */

#define VELTA_SESSION_MIN 1
#define VELTA_SESSION_MAX 8
#define VELTA_MAX_PATH 520 /* bytes of a path including its NUL, UTF-8 */

/* ------------------------------------------------------- results / errors */

enum VeltaError {
    VELTA_SUCCESS = 0,
    VELTA_ERROR_PENDING = 1,
    VELTA_ERROR_SYSTEM_ERROR = 2,
    VELTA_ERROR_NOT_PENDING = 3,
    VELTA_ERROR_INVALID_ASYNCOP = 4,
    VELTA_ERROR_UNSUPPORTED = 5,  /* e.g. an audio layer the board cannot encode */
    VELTA_ERROR_INVALID_TYPE = 6, /* session number outside 1..8 */
    VELTA_ERROR_INVALID_OPTION = 7,
    VELTA_ERROR_INVALID_ADDRESS = 8, /* a required pointer was NULL */
    VELTA_ERROR_LIMIT_EXCEEDED = 9,  /* e.g. a path longer than VELTA_MAX_PATH */
    VELTA_ERROR_INVALID_HANDLE = 10,
    VELTA_ERROR_INVALID_STREAM = 11,
    VELTA_ERROR_INVALID_BUFFER = 12,
    VELTA_ERROR_INVALID_MESSAGE = 13,
    VELTA_ERROR_CANCELED = 14,
    VELTA_ERROR_BUSY = 15, /* the session or board is used by another session */
    VELTA_ERROR_BUFFER_ERROR = 16,
    VELTA_ERROR_MESSAGE_ERROR = 17,
    VELTA_ERROR_BAD_PARAM = 18, /* a record field outside its range */
    VELTA_ERROR_HARDWARE_ERROR = 19,
    VELTA_ERROR_ALLOC_FAILURE = 20,
    VELTA_ERROR_INVALID_EVENT = 21,
    VELTA_ERROR_INVALID_STATE = 22, /* the call does not fit the session's state */
    VELTA_ERROR_CURRENT_STATE = 23,
    VELTA_ERROR_INVALID_FRAME_TYPE = 24,
    VELTA_ERROR_INSUFFICIENT_BUFFERS = 25,
    VELTA_ERROR_TIMEOUT = 26,
    VELTA_ERROR_INVALID_CODEC_STATE = 27, /* session not initialised */
    VELTA_ERROR_INVALID_FORMAT = 28,      /* a file the decoder cannot play */
    VELTA_ERROR_INVALID_OPERATION = 29,
    VELTA_ERROR_OVERFLOW = 30,
    VELTA_ERROR_UNDERFLOW = 31,
    VELTA_ERROR_SESSION_CANCELED = 32,
    VELTA_ERROR_UCODE_NOT_FOUND = 33,
    VELTA_ERROR_AUDIO_UCODE_NOT_FOUND = 34,
    VELTA_ERROR_PARSE_ERROR = 35,
    VELTA_ERROR_END_OF_STREAM = 36,
    VELTA_ERROR_DISK_FULL = 37, /* the recording stopped because the disk is full */
    VELTA_ERROR_STREAMS_CLOSED = 38,
    VELTA_ERROR_INTERNAL_ERROR = 39,
    VELTA_ERROR_INVALID_SHORT_BUFFER = 40,
    VELTA_ERROR_NO_VIDEO_SOURCE = 41, /* no signal on the selected input */
    VELTA_ERROR_DEVICE_NOT_FOUND = 42,
    VELTA_ERROR_EVENT_DATA_OVERRUN = 43,
    VELTA_ERROR_EVENT_DATA_UNDERRUN = 44,
    VELTA_ERROR_EVENT_DEVICE_ERROR = 45,
    VELTA_ERROR_EVENT_LOSS_OF_VIDEO = 46,
    VELTA_ERROR_EVENT_EVENT_LOSS = 47,
    VELTA_ERROR_EVENT_UNRECOVERABLE_ERROR = 48,
    VELTA_ERROR_EVENT_WARNING = 49,
    VELTA_ERROR_EVENT_VIDEO_ENCODER_VBV_UNDERFLOW = 50,
    VELTA_ERROR_EVENT_VIDEO_ENCODER_OVERRUN_STATE = 51, /* frames could not be encoded in time */
    VELTA_ERROR_LAST = 51
};

/* Name of an error code ("VELTA_ERROR_TIMEOUT"), "VELTA_SUCCESS" for 0, NULL
 * for a code outside 0..51. The string is static. */
VELTA_API const char* Velta_Error_Name(int code);

/* ------------------------------------------------------ status and events */

enum VeltaStatus {
    VELTA_STATUS_IDLE = 1,    /* session initialised, nothing running */
    VELTA_STATUS_STOPPED = 3, /* decoder: a file is loaded and stopped */
    VELTA_STATUS_PAUSED = 5,  /* decoder: paused */
    VELTA_STATUS_RUNNING = 7  /* encoder: recording; decoder: playing */
};

enum VeltaEvent {
    VELTA_EVENT_END = 2 /* the recording or the playback has ended */
};

/* Capture modes of ENC_Record_Movie, which are also the stream types of
 * ENC_Set_Movie_File (3 records both elementary files). */
enum VeltaCaptureMode {
    VELTA_CAPTURE_AUDIO = 1,
    VELTA_CAPTURE_VIDEO = 2,
    VELTA_CAPTURE_AUDIO_VIDEO = 3,
    VELTA_CAPTURE_SYSTEM = 16
};

/* Stream types of DEC_Get_Type and FileInfoRecord.nStreamType. */
enum VeltaStreamType {
    VELTA_STREAM_PCM = 0,
    VELTA_STREAM_MPEG1_AUDIO = 1,
    VELTA_STREAM_MPEG1_VIDEO = 2,
    VELTA_STREAM_MPEG1_SYSTEM = 3,
    VELTA_STREAM_MPEG2_AUDIO = 4,
    VELTA_STREAM_MPEG2_VIDEO = 5,
    VELTA_STREAM_MPEG2_PROGRAM = 6
};

/* Callback of two 32-bit arguments: nSession is the session that reports,
 * nCode the event (VeltaEvent) or the error code (VeltaError).
 * Runs on a thread of the library, never on the caller's thread. It may call
 * the query functions (Get_Status, Get_Time, Get_Frame_Count, Get_Record_Time,
 * Get_Movie_File) and post work elsewhere; it must not call *_Terminate or
 * *_Initialize of the same session. The encoder's end event comes after every
 * file of the recording is complete and closed. */
typedef void (*VeltaCallback)(int32_t nSession, int32_t nCode);

/* Opaque window and monitor handles: a QWidget* and a QScreen*. */
typedef void* VeltaWindow;
typedef void* VeltaMonitor;

/* ---------------------------------------------------------------- records */

typedef struct AudioParameter { /* encoder sound, 28 bytes */
    int32_t nSamplingFrequency; /* 32000, 44100, 48000 Hz */
    int32_t nReserved2;
    int32_t nMute;       /* 1 muted */
    int32_t nLeftLevel;  /* 0..255 */
    int32_t nRightLevel; /* 0..255 */
    int32_t nReserved6;
    int32_t nReserved7;
} AudioParameter;

typedef struct DecAudioParameter { /* decoder sound, 12 bytes */
    int32_t nMute;
    int32_t nLeftLevel;  /* 0..255 */
    int32_t nRightLevel; /* 0..255 */
} DecAudioParameter;

typedef struct VideoParameter { /* encoder input picture, 28 bytes */
    int32_t nTvSystem;          /* 0 NTSC (525 lines), 1 PAL (625 lines) */
    int32_t nInputSource;       /* 0 composite (input 0), 1 S-video (input 1) */
    int32_t nBrightness;        /* 0..255 */
    int32_t nContrast;          /* -128..127 */
    int32_t nHue;               /* -128..127 */
    int32_t nSaturation;        /* -128..127 */
    int32_t nVideoOut;          /* 0 off, 1 on */
} VideoParameter;

typedef struct DecVideoParameter { /* decoder picture, 4 bytes */
    int32_t nTvSystem;
} DecVideoParameter;

typedef struct OverlayParameter { /* preview picture, 12 bytes */
    int32_t nBrightness;          /* 0..255 */
    int32_t nContrast;            /* 0..127 */
    int32_t nSaturation;          /* 0..127 */
} OverlayParameter;

typedef struct OverlayRect { /* source rectangle of the overlay, 16 bytes */
    int32_t nLeft;
    int32_t nTop;
    int32_t nWidth;
    int32_t nHeight;
} OverlayRect;

typedef struct VideoEncodeParameter { /* legacy video encode record, 32 bytes */
    int32_t nCodingMode;
    int32_t nProfileAndLevel;
    int32_t nConvertType;
    int16_t nImageLeft;
    int16_t nImageTop;
    int16_t nImageWidth;
    int16_t nImageHeight;
    int32_t nBitrate;
    int32_t nEncodeType;
    int32_t nGopPattern;
} VideoEncodeParameter;

typedef struct VideoEncodeParameterEx { /* video encoding, 56 bytes */
    int32_t nCodingMode;                /* 1 MPEG-1, 2 MPEG-2 */
    int32_t nProfileAndLevel;           /* 72 MP@ML, 74 MP@LL, 88 SP@ML */
    int32_t nConvertType;               /* 0 720 wide, 1 352 x 240/288, 2 352 x 480/576 */
    int16_t nImageLeft;
    int16_t nImageTop;
    int16_t nImageWidth;
    int16_t nImageHeight;
    int32_t nBitrate;         /* bits per second */
    int32_t nEncodeType;      /* 0 CBR, 1 VBR */
    int32_t nGopPattern;      /* 0 I pictures only, 1 M/N pattern */
    int16_t nPictureInterval; /* M */
    int16_t nPicturePerGop;   /* N */
    int32_t nVbrPeak;         /* bits per second */
    int32_t nClosedGop;       /* 0/1 */
    int32_t nGopComplete;     /* 0/1: every GOP starts with a sequence header */
    int16_t nAspectRatio;     /* 2 = 4:3, 3 = 16:9 */
    int16_t nPadding;
    int32_t nDeviceField; /* the library's own; send back as read */
} VideoEncodeParameterEx;

typedef struct AudioEncodeParameter { /* MPEG audio encoding, 32 bytes */
    int32_t nLayer;                   /* 1 or 2 */
    int32_t nProtection;              /* 1 = CRC */
    int32_t nBitrate;                 /* bits per second */
    int32_t nChannelNum;              /* 0 stereo, 1 mono, 2 dual channel, 3 joint stereo */
    int32_t nModeEx;                  /* joint stereo mode extension */
    int32_t nCopyright;
    int32_t nOriginal;
    int32_t nEmphasis; /* 0 none, 1 50/15 us, 3 CCITT J.17 */
} AudioEncodeParameter;

typedef struct DecodeParameter { /* decoder options, 20 bytes */
    int32_t nOption1;            /* always 1 */
    int32_t nOption2;            /* always 1 */
    int32_t nOption3;            /* always 1 */
    int32_t nWideConversion;     /* 16:9 display conversion, 0 off */
    int32_t nReserved;
} DecodeParameter;

typedef struct FileInfoRecord { /* file information, 188 bytes */
    int32_t nStreamType;        /*   0 VeltaStreamType */
    int32_t nReserved4;
    int32_t nTvStandard;     /*   8 1 NTSC, 3 PAL */
    int32_t nFrameRateX1000; /*  12 frames per second x 1000, 0 unknown */
    int32_t nDurationMs;     /*  16 playing time in ms, 0 unknown */
    int32_t nMuxRate;        /*  20 system/program stream rate, bits per second */
    int32_t nReserved24[9];
    int32_t nAudioSamplingFrequency; /*  60 Hz */
    int32_t nAudioChannels;          /*  64 1 or 2 */
    int32_t nReserved68[7];
    int32_t nProfileAndLevel; /*  96 72 MP@ML, 74 MP@LL, 88 SP@ML */
    int32_t nReserved100[2];
    uint16_t nPictureWidth;  /* 108 pixels */
    uint16_t nPictureHeight; /* 110 lines */
    int32_t nReserved112;
    int32_t nVideoBitRate; /* 116 units of 400 bits per second */
    uint16_t nReserved120[9];
    uint16_t nAspectRatio; /* 138 48 = 16:9, else 4:3 */
    int32_t nReserved140[2];
    int32_t nAudioLayer;   /* 148 */
    int32_t nProtection;   /* 152 nonzero: CRC */
    int32_t nAudioBitRate; /* 156 bits per second */
    int32_t nAudioMode;    /* 160 0 stereo, 1 joint stereo, 2 dual, 3 mono */
    int32_t nReserved164;
    int32_t nCopyright; /* 168 */
    int32_t nOriginal;  /* 172 */
    int32_t nEmphasis;  /* 176 0 none, 1 50/15 us, 3 CCITT J.17 */
    int32_t nReserved180;
    uint16_t nFieldSequence; /* 184 1 top first, 2 bottom first, 3 frame */
    uint16_t nReserved186;
} FileInfoRecord;

/* ------------------------------------------------------------- start, stop */

/* 0 when a session with this number could be initialised now; VELTA_ERROR_BUSY
 * when it is in use, VELTA_ERROR_DEVICE_NOT_FOUND when there is no board. */
VELTA_API int ENC_Can_Initialize(int nSession);
VELTA_API int DEC_Can_Initialize(int nSession);
/* Selects the board (codec number >= 0) for the next initialisation. */
VELTA_API int ENC_Set_Codec_Number(int nSession, int nCodec);
VELTA_API int DEC_Set_Codec_Number(int nSession, int nCodec);
/* Registers the callbacks for the next initialisation. The three reserved
 * arguments of the encoder must be 0. Either callback may be NULL. */
VELTA_API int ENC_Set_Callback(int nSession, VeltaCallback pfnEvent, VeltaCallback pfnError, int32_t nReserved1,
                               int32_t nReserved2, int32_t nReserved3);
VELTA_API int DEC_Set_Callback(int nSession, VeltaCallback pfnEvent, VeltaCallback pfnError);
/* Opens the session. VELTA_ERROR_BUSY when the number or the board's half is
 * taken, VELTA_ERROR_DEVICE_NOT_FOUND without a board. A fresh encoder reports
 * the device defaults: NTSC, input 1, MPEG-2 MP@ML 720 x 480 at 6 Mbit/s CBR,
 * 15/3 GOP, 48 kHz layer 2 stereo 224 kbit/s, capture.m2p in the working
 * directory. */
VELTA_API int ENC_Initialize(int nSession);
VELTA_API int DEC_Initialize(int nSession);
/* Closes the session; a running recording is stopped and completed first,
 * without an end event. */
VELTA_API int ENC_Terminate(int nSession);
VELTA_API int DEC_Terminate(int nSession);

/* ---------------------------------------------------------------- recording */

/* nStreamType 1 audio file, 2 video file, 16 multiplexed file. */
VELTA_API int ENC_Set_Movie_File(int nSession, int nStreamType, const char* pszPath);
/* Copies the path with its NUL; VELTA_ERROR_INVALID_BUFFER when it does not fit. */
VELTA_API int ENC_Get_Movie_File(int nSession, int nStreamType, char* pszPath, int nSize);
/* Record-time limit in seconds, in force when bEnabled is nonzero. */
VELTA_API int ENC_Set_Record_Time(int nSession, int nSeconds, int bEnabled);
VELTA_API int ENC_Get_Record_Time(int nSession, int* pnSeconds, int* pbEnabled);
/* 0 when the encoder is idle and may be configured and record. */
VELTA_API int ENC_Can_Record(int nSession);
/* Prepares a recording with the current settings. */
VELTA_API int ENC_Init_Movie(int nSession);
/* Starts recording in a VeltaCaptureMode. VELTA_ERROR_NO_VIDEO_SOURCE when the
 * selected input has no signal, VELTA_ERROR_UNSUPPORTED for an audio layer the
 * board cannot encode, VELTA_ERROR_SYSTEM_ERROR when a file cannot be made. */
VELTA_API int ENC_Record_Movie(int nSession, int nCaptureMode);
/* Stops a recording; the end event follows once the files are complete. */
VELTA_API int ENC_Stop(int nSession);
/* *pnStatus: VELTA_STATUS_RUNNING while recording, else VELTA_STATUS_IDLE. */
VELTA_API int ENC_Get_Status(int nSession, int* pnStatus);
/* Media time recorded so far (or by the last recording), in seconds. */
VELTA_API int ENC_Get_Time(int nSession, double* pdSeconds);
/* Frames in the file so far (or of the last recording). */
VELTA_API int ENC_Get_Frame_Count(int nSession, uint32_t* pnFrames);
/* Pictures of the recording so far (or of the last one) that could not be
 * encoded in time and are missing from the file; the first loss is also
 * reported as VELTA_ERROR_EVENT_VIDEO_ENCODER_OVERRUN_STATE. */
VELTA_API int ENC_Get_Lost_Frame_Count(int nSession, uint32_t* pnFrames);
/* Board extension: deck time code of the first picture of the next recording.
 * The time code is packed as the deck library packs it (hours in the least
 * significant byte, then minutes, seconds, and frames in the most significant
 * byte; binary, non-drop, frames counted at 30 for 525-line and 25 for 625-line
 * TV systems). The video encoder writes it into the first GOP header and counts
 * on picture by picture in every later GOP header (drop-frame flag clear).
 * When the bound input carries tape time code of its own (the `tape` input),
 * the recording begins with the input picture of exactly that time code: one
 * that has already passed is taken from the pictures of the last second the
 * board keeps (while its monitor or a recording runs), one still to come is
 * waited for. At most two seconds: a tape that never brings it (stopped or
 * still elsewhere) lets the recording begin with the next picture, and so does
 * at once a moving tape that went past it before the kept second; then
 * ENC_Get_First_Timecode tells what it began with and the GOP headers count
 * from that picture's time code instead. -1 clears it: recordings then keep
 * the board's own GOP time codes (from 00:00:00;00, drop-frame at the
 * 525-line rate). The value applies to every later ENC_Record_Movie until it
 * is changed (one that no longer fits the TV system makes ENC_Record_Movie
 * answer VELTA_ERROR_BAD_PARAM); VELTA_ERROR_BAD_PARAM for a time code
 * outside 0..23:59:59 or a frame count beyond the TV system's. */
VELTA_API int ENC_Set_Start_Timecode(int nSession, int32_t nPackedTimecode);
VELTA_API int ENC_Get_Start_Timecode(int nSession, int32_t* pnPackedTimecode);
/* The input's own time code (packed as above) of the first picture of the
 * recording in progress or of the last one; -1 when the input carries no tape
 * time code or nothing has been recorded yet. */
VELTA_API int ENC_Get_First_Timecode(int nSession, int32_t* pnPackedTimecode);
/* Board extension: the lost pictures of the recording in progress (or of the
 * last one) by cause. nEncoderOverrun: pictures the source delivered that
 * could not be encoded in time (the encoder more than two seconds behind);
 * nSourceGap: pictures the source failed to deliver (a gap in its picture
 * clock, e.g. a V4L2 device's timestamps jumping); nOffered: the pictures of
 * the recording's time so far, lost ones included, so the file holds
 * nOffered - nEncoderOverrun - nSourceGap pictures. The sum of the two is
 * what ENC_Get_Lost_Frame_Count reports. Sound-only recordings lose no
 * pictures. May be called beside anything, like ENC_Get_Frame_Count. */
typedef struct VeltaLostFrames {
    uint32_t nEncoderOverrun;
    uint32_t nSourceGap;
    uint32_t nOffered;
    uint32_t nReserved; /* 0 */
} VeltaLostFrames;
VELTA_API int ENC_Get_Lost_Frames(int nSession, VeltaLostFrames* pLost);
/* A file of "Name=value" lines that overrides VideoEncodeParameterEx fields
 * (the field names of the record without the n prefix). */
VELTA_API int ENC_Set_Video_Encode_File(int nSession, const char* pszPath);

/* ----------------------------------------------------------------- encoding */

VELTA_API int ENC_Set_Video_Encode_Parameter_Ex(int nSession, const VideoEncodeParameterEx* pParam);
VELTA_API int ENC_Get_Video_Encode_Parameter_Ex(int nSession, VideoEncodeParameterEx* pParam);
VELTA_API int ENC_Get_Video_Encode_Parameter(int nSession, VideoEncodeParameter* pParam);
/* 1: the board records a Video CD stream whatever the other settings say. */
VELTA_API int ENC_Set_VideoCD_Mode(int nSession, int nMode);
VELTA_API int ENC_Get_VideoCD_Mode(int nSession, int* pnMode);
/* 0 MPEG audio, 1 PCM mono, 2 PCM stereo (16-bit WAV). */
VELTA_API int ENC_Set_Audio_Format(int nSession, int nFormat);
VELTA_API int ENC_Get_Audio_Format(int nSession, int* pnFormat);
VELTA_API int ENC_Set_Audio_Encode_Parameter(int nSession, const AudioEncodeParameter* pParam);
VELTA_API int ENC_Get_Audio_Encode_Parameter(int nSession, AudioEncodeParameter* pParam);
/* 0 and *pnSource = the input with a signal; VELTA_ERROR_NO_VIDEO_SOURCE when none has. */
VELTA_API int ENC_Detect_Video_Input_Source(int nSession, int* pnSource);
/* The source bound to input 0 or 1 ("testsignal", "file:PATH",
 * "v4l2:/dev/videoN[,alsa=DEVICE]"), copied with its NUL; no session needed.
 * VELTA_ERROR_BAD_PARAM for another input, VELTA_ERROR_INVALID_BUFFER when
 * it does not fit. Bindings come from VELTA_INPUT0 / VELTA_INPUT1, else from
 * the values "Input0" / "Input1" of the settings key
 * Software\PELMORA\VeltaBoard, else "testsignal". */
VELTA_API int Velta_Get_Input_Binding(int nInput, char* pszSource, int nSize);

/* ----------------------------------------------------------- picture, sound */

VELTA_API int ENC_Set_Video_Parameter(int nSession, const VideoParameter* pParam);
VELTA_API int ENC_Get_Video_Parameter(int nSession, VideoParameter* pParam);
VELTA_API int ENC_Set_Audio_Parameter(int nSession, const AudioParameter* pParam);
VELTA_API int ENC_Get_Audio_Parameter(int nSession, AudioParameter* pParam);
VELTA_API int DEC_Set_Video_Parameter(int nSession, const DecVideoParameter* pParam);
VELTA_API int DEC_Get_Video_Parameter(int nSession, DecVideoParameter* pParam);
VELTA_API int DEC_Set_Audio_Parameter(int nSession, const DecAudioParameter* pParam);
VELTA_API int DEC_Get_Audio_Parameter(int nSession, DecAudioParameter* pParam);

/* Board extension: peak levels of the sound, for level meters. The encoder
 * reports the sound it takes from the input (what a recording records, and
 * while only previewing what it would record); the decoder the sound it plays,
 * before its output levels, at the moment it is heard. Each value is the
 * highest sample magnitude of a block of 50 ms in hundredths of a dBFS (0 is
 * full scale, -600 is -6 dBFS), VELTA_LEVEL_SILENCE for digital silence; a
 * mono source reports the same level on both sides. nUpdate counts the blocks
 * (about 20 a second), so a reader can tell a new value from the last one.
 * VELTA_LEVELS_SOUND is set while sound flows: clear (and both levels
 * VELTA_LEVEL_SILENCE) while a recording without sound runs, while the
 * decoder is not playing, or when the file has no sound or there is no audio
 * output. VELTA_LEVELS_MUTED mirrors the half's mute setting (the levels
 * still describe the signal). Never blocks; may be called from any thread
 * beside anything. */
#define VELTA_LEVEL_SILENCE (-10000)
#define VELTA_LEVELS_SOUND 1
#define VELTA_LEVELS_MUTED 2
typedef struct VeltaAudioLevels {
    int32_t nPeakLeft; /* hundredths of a dBFS */
    int32_t nPeakRight;
    uint32_t nUpdate;
    int32_t nFlags; /* VELTA_LEVELS_ bits */
} VeltaAudioLevels;
VELTA_API int ENC_Get_Audio_Levels(int nSession, VeltaAudioLevels* pLevels);
VELTA_API int DEC_Get_Audio_Levels(int nSession, VeltaAudioLevels* pLevels);

/* ---------------------------------------------------- monitor, video window */

/* The monitor is the live preview (encoder) or the picture output (decoder). */
VELTA_API int ENC_Start_Monitor(int nSession);
VELTA_API int ENC_Stop_Monitor(int nSession);
VELTA_API int ENC_Get_Monitor_Status(int nSession, int* pbRunning);
VELTA_API int DEC_Start_Monitor(int nSession);
VELTA_API int DEC_Stop_Monitor(int nSession);
VELTA_API int DEC_Get_Monitor_Status(int nSession, int* pbRunning);
/* 0 when an overlay of this size can be shown on the monitor (a QScreen*). */
VELTA_API int ENC_Can_Overlay_Window(int nSession, VeltaMonitor hMonitor, int nWidth, int nHeight);
VELTA_API int DEC_Can_Overlay_Window(int nSession, VeltaMonitor hMonitor, int nWidth, int nHeight);
/* Creates the overlay window as a child of hParent at (x, y) of the parent. */
VELTA_API int ENC_Create_Overlay_Window(int nSession, VeltaWindow hParent, VeltaWindow* phWindow, int x, int y,
                                        int nWidth, int nHeight);
VELTA_API int DEC_Create_Overlay_Window(int nSession, VeltaWindow hParent, VeltaWindow* phWindow, int x, int y,
                                        int nWidth, int nHeight);
VELTA_API int ENC_Destroy_Overlay_Window(int nSession);
VELTA_API int DEC_Destroy_Overlay_Window(int nSession);
VELTA_API int ENC_Show_Overlay_Window(int nSession, int bShow);
VELTA_API int DEC_Show_Overlay_Window(int nSession, int bShow);
/* Screen coordinates of the overlay's top-left corner. */
VELTA_API int ENC_Move_Overlay_Window(int nSession, int x, int y);
VELTA_API int DEC_Move_Overlay_Window(int nSession, int x, int y);
VELTA_API int ENC_Resize_Overlay_Window(int nSession, int nWidth, int nHeight);
VELTA_API int DEC_Resize_Overlay_Window(int nSession, int nWidth, int nHeight);
/* *phWindow = the overlay window, or NULL when none exists. */
VELTA_API int ENC_Get_Overlay_Window(int nSession, VeltaWindow* phWindow);
VELTA_API int DEC_Get_Overlay_Window(int nSession, VeltaWindow* phWindow);
/* Part of the source picture that the overlay shows. */
VELTA_API int ENC_Set_Overlay_Rect(int nSession, const OverlayRect* pRect);
VELTA_API int DEC_Set_Overlay_Rect(int nSession, const OverlayRect* pRect);
VELTA_API int ENC_Set_Overlay_Parameter(int nSession, const OverlayParameter* pParam);
VELTA_API int ENC_Get_Overlay_Parameter(int nSession, OverlayParameter* pParam);
VELTA_API int DEC_Set_Overlay_Parameter(int nSession, const OverlayParameter* pParam);
VELTA_API int DEC_Get_Overlay_Parameter(int nSession, OverlayParameter* pParam);

/* ----------------------------------------------------------------- playback */

/* Playback of one loaded file per decoder session. Pictures go to the
 * session's overlay window (when one exists), sound to the default Qt
 * Multimedia output with the DecAudioParameter levels and mute; playback is
 * paced by the sound the device reports played, or by the system clock when
 * there is no sound or no output device. The calls below return once the
 * change took effect: DEC_Get_Status and DEC_Get_Time already tell the new
 * state. Position rules: loading a file, DEC_Stop and the end of the file put
 * the position at 0; DEC_Seek moves it; DEC_Play starts from it. Calls that
 * need a file return VELTA_ERROR_INVALID_STATE when none is loaded, and
 * VELTA_ERROR_INVALID_CODEC_STATE when the session is not open as a decoder. */

/* 0 when the decoder can play (the session is open as a decoder). */
VELTA_API int DEC_Can_Playback(int nSession);
/* Loads a file for playback and describes it. VELTA_ERROR_INVALID_FORMAT for
 * a file that is not MPEG-1/2 video or MPEG audio in an elementary, system or
 * program stream; VELTA_ERROR_SYSTEM_ERROR when it cannot be opened. A file
 * that plays is stopped first, without an end event. On failure nothing stays
 * loaded (status 1) and *pInfo is zero. pInfo may be NULL. */
VELTA_API int DEC_Set_Movie_File_Ex(int nSession, const char* pszPath, FileInfoRecord* pInfo);
/* nWideConversion must be 0 or 1 (VELTA_ERROR_BAD_PARAM otherwise); the
 * other fields are kept as given. */
VELTA_API int DEC_Set_Decode_Parameter(int nSession, const DecodeParameter* pParam);
VELTA_API int DEC_Get_Decode_Parameter(int nSession, DecodeParameter* pParam);
/* Plays from the current position (0, or where DEC_Seek put it); resumes when
 * paused; does nothing while playing. */
VELTA_API int DEC_Play(int nSession);
/* Plays from a position in milliseconds (past the end: the end). */
VELTA_API int DEC_Play_From(int nSession, uint32_t nMilliseconds);
/* VELTA_ERROR_INVALID_STATE unless playing. */
VELTA_API int DEC_Pause(int nSession);
/* VELTA_ERROR_INVALID_STATE unless paused. */
VELTA_API int DEC_Resume(int nSession);
/* Stops playback; the end event follows when it was playing or paused. When
 * already stopped, nothing happens (no event). */
VELTA_API int DEC_Stop(int nSession);
/* Moves the position to a millisecond and shows the picture there, decoded
 * forward from the I picture before it. A stopped decoder stays stopped (the
 * next DEC_Play starts there), a paused one stays paused, a playing one plays
 * on from there. */
VELTA_API int DEC_Seek(int nSession, uint32_t nMilliseconds);
/* *pnStatus: 7 playing, 5 paused, 3 stopped, 1 no file. */
VELTA_API int DEC_Get_Status(int nSession, int* pnStatus);
/* Current position in seconds. */
VELTA_API int DEC_Get_Time(int nSession, double* pdSeconds);
/* Length of the loaded file in milliseconds. */
VELTA_API int DEC_Get_Playback_Time(int nSession, uint32_t* pnMilliseconds);
/* Length of any file in milliseconds; like DEC_Get_File_Information it needs
 * no open session. */
VELTA_API int DEC_Get_Playback_Time_Ex(int nSession, const char* pszPath, uint32_t* pnMilliseconds);
/* VeltaStreamType of the loaded file (0 and VELTA_ERROR_INVALID_STATE when
 * none is loaded). */
VELTA_API int DEC_Get_Type(int nSession, int32_t* pnType);
/* As DEC_Get_Type; *pnRestart becomes nonzero when the next play must start
 * from the beginning of the file (the loaded file changed on disk: it is then
 * loaded afresh, its record and length taken again, the position put at 0). */
VELTA_API int DEC_Get_Type_Ex(int nSession, int32_t* pnType, int32_t* pnRestart);
/* Picture size of the loaded file; 0 x 0 for sound only. */
VELTA_API int DEC_Get_Image_Size(int nSession, int* pnWidth, int* pnHeight);

/* ---------------------------------------------------------- file inspection */

/* The file inspection functions read only the streams' headers (64 KB at each
 * end of the file, more only while what they look for is not found, 3 MB at
 * most, whatever the file's size) and describe any file without touching the
 * board: they answer for
 * any valid session number, open or not. Results: 0, VELTA_ERROR_INVALID_FORMAT
 * (not MPEG-1/2 video or MPEG audio in an elementary, MPEG-1 system or MPEG-2
 * program stream; the record is then zero), VELTA_ERROR_SYSTEM_ERROR (cannot
 * be opened), VELTA_ERROR_INVALID_TYPE, VELTA_ERROR_INVALID_ADDRESS,
 * VELTA_ERROR_LIMIT_EXCEEDED (path longer than VELTA_MAX_PATH).
 *
 * Audio elementary streams are MPEG-2 audio (type 4) when the frame header's
 * ID bit marks the 16/22.05/24 kHz extension, or when the file is named
 * ".m2a" (the board's name for the audio of an MPEG-2 capture, which carries
 * MPEG-1 layer II frames at 32/44.1/48 kHz); otherwise MPEG-1 audio (type 1).
 * The aspect ratio field holds the display aspect code in its high nibble
 * (32 = 4:3, 48 = 16:9, derived from the pixel shape for MPEG-1). The video
 * bit rate of a stream that gives no maximum (all-ones marker) is the average
 * over the file. The TV standard is 3 (PAL) for 25 and 50 pictures per
 * second, 1 (NTSC) for other rates, 0 without video. */

/* 0 when the decoder can play the file; fills the stream type of pInfo (and
 * the rest of the record, as DEC_Get_File_Information does). */
VELTA_API int DEC_Get_File_Type(int nSession, const char* pszPath, FileInfoRecord* pInfo);
/* Fills the whole record from the file's own headers. */
VELTA_API int DEC_Get_File_Information(int nSession, const char* pszPath, FileInfoRecord* pInfo);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ------------------------------------------------------ record layout checks */

#ifdef __cplusplus
#define VELTA_STATIC_ASSERT static_assert
#else
#define VELTA_STATIC_ASSERT _Static_assert
#endif

VELTA_STATIC_ASSERT(sizeof(AudioParameter) == 28, "AudioParameter");
VELTA_STATIC_ASSERT(sizeof(DecAudioParameter) == 12, "DecAudioParameter");
VELTA_STATIC_ASSERT(sizeof(VideoParameter) == 28, "VideoParameter");
VELTA_STATIC_ASSERT(sizeof(DecVideoParameter) == 4, "DecVideoParameter");
VELTA_STATIC_ASSERT(sizeof(OverlayParameter) == 12, "OverlayParameter");
VELTA_STATIC_ASSERT(sizeof(OverlayRect) == 16, "OverlayRect");
VELTA_STATIC_ASSERT(sizeof(VideoEncodeParameter) == 32, "VideoEncodeParameter");
VELTA_STATIC_ASSERT(sizeof(VideoEncodeParameterEx) == 56, "VideoEncodeParameterEx");
VELTA_STATIC_ASSERT(sizeof(AudioEncodeParameter) == 32, "AudioEncodeParameter");
VELTA_STATIC_ASSERT(sizeof(DecodeParameter) == 20, "DecodeParameter");
VELTA_STATIC_ASSERT(sizeof(FileInfoRecord) == 188, "FileInfoRecord");
VELTA_STATIC_ASSERT(sizeof(VeltaLostFrames) == 16, "VeltaLostFrames");
VELTA_STATIC_ASSERT(sizeof(VeltaAudioLevels) == 16, "VeltaAudioLevels");

VELTA_STATIC_ASSERT(offsetof(AudioParameter, nMute) == 8, "AudioParameter.nMute");
VELTA_STATIC_ASSERT(offsetof(AudioParameter, nRightLevel) == 16, "AudioParameter.nRightLevel");
VELTA_STATIC_ASSERT(offsetof(VideoParameter, nVideoOut) == 24, "VideoParameter.nVideoOut");
VELTA_STATIC_ASSERT(offsetof(VideoEncodeParameter, nImageWidth) == 16, "VideoEncodeParameter.nImageWidth");
VELTA_STATIC_ASSERT(offsetof(VideoEncodeParameter, nImageHeight) == 18, "VideoEncodeParameter.nImageHeight");
VELTA_STATIC_ASSERT(offsetof(VideoEncodeParameter, nBitrate) == 20, "VideoEncodeParameter.nBitrate");
VELTA_STATIC_ASSERT(offsetof(VideoEncodeParameterEx, nImageLeft) == 12, "VideoEncodeParameterEx.nImageLeft");
VELTA_STATIC_ASSERT(offsetof(VideoEncodeParameterEx, nImageWidth) == 16, "VideoEncodeParameterEx.nImageWidth");
VELTA_STATIC_ASSERT(offsetof(VideoEncodeParameterEx, nBitrate) == 20, "VideoEncodeParameterEx.nBitrate");
VELTA_STATIC_ASSERT(offsetof(VideoEncodeParameterEx, nPictureInterval) == 32,
                    "VideoEncodeParameterEx.nPictureInterval");
VELTA_STATIC_ASSERT(offsetof(VideoEncodeParameterEx, nPicturePerGop) == 34, "VideoEncodeParameterEx.nPicturePerGop");
VELTA_STATIC_ASSERT(offsetof(VideoEncodeParameterEx, nVbrPeak) == 36, "VideoEncodeParameterEx.nVbrPeak");
VELTA_STATIC_ASSERT(offsetof(VideoEncodeParameterEx, nGopComplete) == 44, "VideoEncodeParameterEx.nGopComplete");
VELTA_STATIC_ASSERT(offsetof(VideoEncodeParameterEx, nAspectRatio) == 48, "VideoEncodeParameterEx.nAspectRatio");
VELTA_STATIC_ASSERT(offsetof(VideoEncodeParameterEx, nDeviceField) == 52, "VideoEncodeParameterEx.nDeviceField");
VELTA_STATIC_ASSERT(offsetof(AudioEncodeParameter, nEmphasis) == 28, "AudioEncodeParameter.nEmphasis");
VELTA_STATIC_ASSERT(offsetof(DecodeParameter, nWideConversion) == 12, "DecodeParameter.nWideConversion");
VELTA_STATIC_ASSERT(offsetof(FileInfoRecord, nTvStandard) == 8, "FileInfoRecord.nTvStandard");
VELTA_STATIC_ASSERT(offsetof(FileInfoRecord, nAudioSamplingFrequency) == 60, "FileInfoRecord.nAudioSamplingFrequency");
VELTA_STATIC_ASSERT(offsetof(FileInfoRecord, nProfileAndLevel) == 96, "FileInfoRecord.nProfileAndLevel");
VELTA_STATIC_ASSERT(offsetof(FileInfoRecord, nPictureWidth) == 108, "FileInfoRecord.nPictureWidth");
VELTA_STATIC_ASSERT(offsetof(FileInfoRecord, nPictureHeight) == 110, "FileInfoRecord.nPictureHeight");
VELTA_STATIC_ASSERT(offsetof(FileInfoRecord, nVideoBitRate) == 116, "FileInfoRecord.nVideoBitRate");
VELTA_STATIC_ASSERT(offsetof(FileInfoRecord, nAspectRatio) == 138, "FileInfoRecord.nAspectRatio");
VELTA_STATIC_ASSERT(offsetof(FileInfoRecord, nAudioLayer) == 148, "FileInfoRecord.nAudioLayer");
VELTA_STATIC_ASSERT(offsetof(FileInfoRecord, nAudioMode) == 160, "FileInfoRecord.nAudioMode");
VELTA_STATIC_ASSERT(offsetof(FileInfoRecord, nCopyright) == 168, "FileInfoRecord.nCopyright");
VELTA_STATIC_ASSERT(offsetof(FileInfoRecord, nEmphasis) == 176, "FileInfoRecord.nEmphasis");
VELTA_STATIC_ASSERT(offsetof(FileInfoRecord, nFieldSequence) == 184, "FileInfoRecord.nFieldSequence");

#undef VELTA_STATIC_ASSERT

#endif /* VELTA_API_H */
