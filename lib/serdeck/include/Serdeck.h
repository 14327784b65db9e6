/*
 * Serdeck.h - the deck-control library: drives a video tape deck (VTR) so that
 * clips can be captured by time code.
 *
 * The library is opened at run time (dlopen "libserdeck.so.1"); a program
 * resolves the 19 CPL_ functions below by name. Plain C, no Qt, no exceptions.
 *
 * Instances: every call names an instance number 1..4 first. An instance is
 * made usable with CPL_Initialize (choosing a deck type), connected to its
 * deck with CPL_OpenConnection and released with CPL_CloseConnection and
 * CPL_Terminate. Instances are independent: four decks can be driven side by
 * side. Instances belong to the process; two processes cannot share a deck,
 * because a serial port is opened exclusively.
 *
 * Results: every function returns nonzero for success and 0 for failure. Why
 * something failed is reported through the error callback (CplErrorCallback)
 * where the table at CplError says so; queries that merely have nothing fresh
 * to tell (a deck that stopped answering) fail without a report of their own.
 *
 * Threads: every function may be called from any thread, also concurrently
 * for the same instance. No call blocks its caller for long: the status and
 * time-code queries answer at once from values the library's I/O thread keeps
 * fresh; a command waits for the deck's acknowledgement at most 80 ms (see
 * PROTOCOL.md for the time budget); CPL_OpenConnection, which asks the deck who
 * it is, returns within 100 ms.
 *
 * Deck types (CPL_GetConfig lists them in this order):
 *   1  CPL_DECK_NINE_PIN  a VTR on an RS-422 "9-pin" serial line, 38400 bit/s,
 *                         8 data bits, odd parity, 1 stop bit. COM port n is a
 *                         device path: the environment variable SERDECK_COM<n>,
 *                         else "COM<n>=<path>" in $XDG_CONFIG_HOME/PELMORA/
 *                         Serdeck.conf, else /dev/ttyS<n-1>. A USB adapter
 *                         (/dev/ttyUSB0) or a pseudo-terminal (tools/vtrsim)
 *                         can be named.
 *   2  CPL_DECK_VIRTUAL   a built-in virtual VTR with a two-hour tape; it needs
 *                         no port (the port number is accepted and ignored).
 *                         Its frame rate is 30 (time code counted at 30 frames,
 *                         played at 30000/1001 frames a second) unless
 *                         SERDECK_VIRTUAL_FPS or "VirtualFps=25" in
 *                         Serdeck.conf asks for 25.
 *
 * Speeds of CPL_Forward / CPL_Reverse, by deck type:
 *   type 1: a shuttle step 1..9 = 0.1, 0.25, 0.5, 1, 3, 5, 10, 15, 24 times
 *           play speed (step 5: three times play speed).
 *   type 2: sixteenths of play speed, 1..384 (48: three times play speed).
 *   Other values fail with CPL_ERR_PARAMETER.
 */
#ifndef SERDECK_H
#define SERDECK_H

#include <stdint.h>

#if defined(SERDECK_BUILDING_LIBRARY)
#define SERDECK_API __attribute__((visibility("default")))
#else
#define SERDECK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define CPL_LIBRARY_FILE_NAME "libserdeck.so.1"

#define CPL_INSTANCE_MIN 1
#define CPL_INSTANCE_MAX 4
#define CPL_PORT_MIN 1
#define CPL_PORT_MAX 4
/* Bytes of the name buffer of CPL_GetConfig, terminator included (UTF-8). */
#define CPL_CONFIG_NAME_BYTES 248

enum CplDeckType {
    CPL_DECK_NINE_PIN = 1,
    CPL_DECK_VIRTUAL = 2,
};

/* A time code: four binary numbers (not BCD). CPL_Seek takes the same four
 * bytes packed into one 32-bit integer, hours in the least significant byte
 * (CPL_PACK_TIMECODE). Frames count 0..29 or 0..24 (non-drop). */
typedef struct CplTimecode {
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
    uint8_t frames;
} CplTimecode;

#define CPL_PACK_TIMECODE(h, m, s, f)                                                                                  \
    ((int32_t)((uint32_t)(uint8_t)(h) | ((uint32_t)(uint8_t)(m) << 8) | ((uint32_t)(uint8_t)(s) << 16)                 \
               | ((uint32_t)(uint8_t)(f) << 24)))

/* Commands asked about with CPL_CanCommand. */
enum CplCommand {
    CPL_CMD_PLAY = 0,
    CPL_CMD_STOP = 1,
    CPL_CMD_PAUSE = 2,
    CPL_CMD_FAST_FORWARD = 3,
    CPL_CMD_REWIND = 4,
    CPL_CMD_FORWARD = 5,
    CPL_CMD_REVERSE = 6,
    CPL_CMD_FORWARD_FRAME = 7,
    CPL_CMD_BACKWARD_FRAME = 8,
};

/* What CPL_GetStatus reports. 0 and 1 are the two values a controller relies
 * on: 0 the tape plays at normal speed (the deck has locked to play), 1 the
 * tape is stopped and a cue-up may be given without stopping first. */
enum CplStatus {
    CPL_STATUS_PLAYING = 0,
    CPL_STATUS_STOPPED = 1,
    CPL_STATUS_STILL = 2, /* paused with picture, also after a cue-up and a frame step */
    CPL_STATUS_FAST_FORWARD = 3,
    CPL_STATUS_REWIND = 4,
    CPL_STATUS_FORWARD = 5, /* shuttle forward (CPL_Forward) */
    CPL_STATUS_REVERSE = 6, /* shuttle reverse (CPL_Reverse) */
    CPL_STATUS_SEEKING = 7, /* a cue-up (CPL_Seek) is running */
    CPL_STATUS_NO_TAPE = 8,
    CPL_STATUS_CHANGING = 9, /* the transport is between modes, e.g. play not locked yet */
};

/* The status callback's state and result, about the last CPL_Seek. */
enum CplSeekState {
    CPL_SEEK_RUNNING = 0, /* reported before CPL_Seek returns */
    CPL_SEEK_ENDED = 1,
};
enum CplSeekResult {
    CPL_SEEK_NOT_FOUND = 0, /* not reached: not found, stopped, superseded or line lost */
    CPL_SEEK_FOUND = 1,     /* the tape stands still on the frame asked for */
};

/* Codes of the error callback. Codes 0, 1, 4 and 5 are notes a program need
 * not show; the others are faults. A fault that persists (a deck that keeps
 * NAKing, keeps silent, keeps a mechanical fault) is reported once when it
 * starts and again only after it has cleared. */
enum CplError {
    CPL_ERR_NONE = 0,
    CPL_ERR_BUSY = 1, /* a command was dropped: the line stayed busy beyond the caller's budget */
    CPL_ERR_MEMORY = 2,
    CPL_ERR_PARAMETER = 3,        /* a time code, speed or port outside its range */
    CPL_ERR_NOT_FOUND = 4,        /* a cue-up ended without reaching its time code */
    CPL_ERR_NOT_READY = 5,        /* a command refused: the deck is in local mode, has no tape or a fault */
    CPL_ERR_COMMAND = 6,          /* NAK "undefined command", or a reply that does not answer the command */
    CPL_ERR_SOFTWARE_OVERRUN = 7, /* NAK "time-out": the deck lost a block we sent too slowly */
    CPL_ERR_CHECKSUM = 8,         /* NAK "checksum", or a reply that was damaged or cut short */
    CPL_ERR_PARITY = 9,           /* NAK "parity" */
    CPL_ERR_OVERRUN = 10,         /* NAK "overrun" */
    CPL_ERR_FRAMING = 11,         /* NAK "framing" */
    CPL_ERR_OVERFLOW = 12,        /* more bytes arrived than any reply holds: the line carries garbage */
    CPL_ERR_FRONT_LOADING = 13,   /* 13..19: mechanical faults the deck reports */
    CPL_ERR_LOADING = 14,
    CPL_ERR_DRUM_CAPSTAN = 15,
    CPL_ERR_REEL = 16,
    CPL_ERR_TENSION = 17,
    CPL_ERR_FAN_MOTOR = 18,
    CPL_ERR_DEW = 19,
    CPL_ERR_TEXT = 20, /* the text says what happened and names the port, e.g.
                          "The deck on COM1 (/dev/ttyUSB0) does not answer." */
};

/* Reports the progress of a cue-up: (instance, state, result), see
 * CplSeekState and CplSeekResult. Called on the thread of CPL_Seek (the
 * "running" report, before CPL_Seek returns) or on the library's I/O thread;
 * it must return quickly and must not call back into the library. */
typedef void (*CplStatusCallback)(int32_t instance, int32_t state, int32_t result);

/* detail of every report raised by CPL_OpenConnection (a port that cannot be
 * opened, a deck that does not answer): a program that tells the user about a
 * failed connection from CPL_OpenConnection's result, or not at all, can
 * leave these reports unshown. */
#define CPL_DETAIL_CONNECTING 0x10000

/* Reports a fault: (instance, code, detail, text). detail is the deck's raw
 * NAK or fault byte where there is one, CPL_DETAIL_CONNECTING for the reports
 * of CPL_OpenConnection, else 0; text is UTF-8, never NULL, and
 * valid during the call; for CPL_ERR_TEXT it is the message to show. Called on
 * the library's report thread, one report after the other; it may block (to
 * show a message) without holding up the deck. Reports raised before
 * CPL_Terminate are still delivered after it. */
typedef void (*CplErrorCallback)(int32_t instance, int32_t code, int32_t detail, const char* text);

/* Sets the instance's callbacks (either may be NULL). Fails only for an
 * instance number outside 1..4. */
SERDECK_API int32_t CPL_SetCallback(int32_t instance, CplStatusCallback status, CplErrorCallback error);

/* Makes the instance usable with a deck type (CplDeckType). Fails, without a
 * report, for an unknown deck type or an instance already initialised. */
SERDECK_API int32_t CPL_Initialize(int32_t instance, int32_t deckType);

/* Connects the instance to its deck: opens COM port 1..4 (type 1) and asks the
 * deck who it is, or starts the virtual VTR (type 2). Nonzero: connected (also
 * when it already was). Fails with CPL_ERR_PARAMETER for a port outside 1..4
 * and with CPL_ERR_TEXT when the port cannot be opened or the deck does not
 * answer. */
SERDECK_API int32_t CPL_OpenConnection(int32_t instance, int32_t comPort);

/* Disconnects; a cue-up still running ends with CPL_SEEK_NOT_FOUND. Fails when
 * the instance was not connected. */
SERDECK_API int32_t CPL_CloseConnection(int32_t instance);

/* Disconnects if needed and releases the instance and its callbacks. Fails
 * when the instance was not initialised. */
SERDECK_API int32_t CPL_Terminate(int32_t instance);

/* The deck types offered. *index 0 in: *index receives the number of entries
 * (type and name may be NULL). *index i = 1..count: *type receives the deck
 * type of entry i and name (CPL_CONFIG_NAME_BYTES bytes, may be NULL) its
 * display name. Needs no initialised instance. Fails for any other index. */
SERDECK_API int32_t CPL_GetConfig(int32_t instance, int32_t* index, int32_t* type, char* name);

/* Transport commands. Each succeeds when the deck acknowledged it. They fail
 * with CPL_ERR_NOT_READY, without reaching the deck, while the last status
 * shows local mode, no tape or a mechanical fault (CPL_Stop is always sent).
 * A command given while a cue-up runs ends that cue-up (CPL_SEEK_NOT_FOUND).
 * CPL_Pause holds the tape still with picture; the frame steps move one frame
 * and leave the tape still. */
SERDECK_API int32_t CPL_Play(int32_t instance);
SERDECK_API int32_t CPL_Stop(int32_t instance);
SERDECK_API int32_t CPL_Pause(int32_t instance);
SERDECK_API int32_t CPL_Rewind(int32_t instance);
SERDECK_API int32_t CPL_FastForward(int32_t instance);
SERDECK_API int32_t CPL_ForwardFrame(int32_t instance);
SERDECK_API int32_t CPL_BackwardFrame(int32_t instance);
/* Shuttle at a speed whose unit depends on the deck type (see the top). */
SERDECK_API int32_t CPL_Forward(int32_t instance, int32_t speed);
SERDECK_API int32_t CPL_Reverse(int32_t instance, int32_t speed);

/* The deck's transport state (CplStatus) from the last status sense. Fails
 * when there is no fresh one (not connected, or the deck stopped answering). */
SERDECK_API int32_t CPL_GetStatus(int32_t instance, int32_t* status);

/* The tape's time code from the last time sense: the LTC, or the deck's
 * timer when it reads no LTC. Fails when there is no fresh one. */
SERDECK_API int32_t CPL_GetTimecode(int32_t instance, CplTimecode* timecode);

/* Starts a cue-up to the packed time code (CPL_PACK_TIMECODE). Nonzero: the
 * deck accepted it, and the status callback has already reported
 * (CPL_SEEK_RUNNING, 0); it reports (CPL_SEEK_ENDED, CPL_SEEK_FOUND) once the
 * tape stands still on that frame, or (CPL_SEEK_ENDED, CPL_SEEK_NOT_FOUND)
 * when the deck stops without finding it (then also CPL_ERR_NOT_FOUND), when
 * another command supersedes it, when the deck stops answering or when the
 * connection closes. Fails with CPL_ERR_PARAMETER for a time code outside
 * 23:59:59:29. */
SERDECK_API int32_t CPL_Seek(int32_t instance, int32_t packedTimecode);

/* Whether a command (CplCommand) can be given now, from the last status:
 * never in local mode, without tape or without a fresh status; while a
 * cue-up runs or the deck reports a mechanical fault only CPL_CMD_STOP. */
SERDECK_API int32_t CPL_CanCommand(int32_t instance, int32_t command);

/* ------------------------------------------------------------------------
 * Extensions. Not among the 19 entry points above, which are all a program
 * needs; a program resolves these when it finds them and does without them
 * otherwise.
 */

/* Bytes of the texts below, terminator included (UTF-8). */
#define CPL_TEXT_BYTES 256

/* Where the device path of a COM port comes from (CPL_GetPortDevice). */
enum CplPortSource {
    CPL_PORT_DEFAULT = 0,     /* /dev/ttyS<n-1> */
    CPL_PORT_CONFIG = 1,      /* COM<n>= in Serdeck.conf (CPL_SetPortDevice) */
    CPL_PORT_ENVIRONMENT = 2, /* SERDECK_COM<n>, which wins over the file */
};

/* The device path COM port 1..4 leads to now (path: CPL_TEXT_BYTES bytes) and
 * where that comes from (source, may be NULL). Needs no initialised instance.
 * Fails for a port outside 1..4. */
SERDECK_API int32_t CPL_GetPortDevice(int32_t instance, int32_t comPort, char* path, int32_t* source);

/* Stores the device path of COM port 1..4 as COM<n>= in Serdeck.conf, where
 * the next CPL_OpenConnection looks (SERDECK_COM<n> still wins); an empty path
 * removes the entry, so the port leads to /dev/ttyS<n-1> again. The file's
 * other lines are kept; it is replaced whole (written aside, then renamed).
 * Fails for a port outside 1..4, a path that is not absolute or holds a line
 * break, or a file that cannot be written. */
SERDECK_API int32_t CPL_SetPortDevice(int32_t instance, int32_t comPort, const char* path);

/* What the instance knows about its deck. */
typedef struct CplDeckInfo {
    int32_t connected;     /* nonzero while connected */
    int32_t hasDeviceType; /* the deck answered DEVICE TYPE REQUEST */
    uint8_t deviceType[2]; /* that answer's two bytes (12 11 h l) */
    uint8_t reserved[2];
    char family[CPL_TEXT_BYTES];    /* its model family, e.g. "Sony BVW-75 (525 lines)",
                                       "unknown deck (device type 12 34)"; the virtual
                                       VTR's name; "" when not connected */
    char device[CPL_TEXT_BYTES];    /* the device path of the connection, "" for the virtual VTR */
    char lastError[CPL_TEXT_BYTES]; /* why the last CPL_OpenConnection failed (the text
                                       it reported), "" after one that succeeded */
} CplDeckInfo;

/* Fills info for an instance 1..4 (initialised or not). Fails only for an
 * instance outside 1..4 or a NULL info. */
SERDECK_API int32_t CPL_GetDeckInfo(int32_t instance, CplDeckInfo* info);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SERDECK_H */
