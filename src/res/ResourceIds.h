// Numbered resources of Ostrel: strings, commands, controls, bitmaps, dialogs,
// menus, icons, timers and the main window's private messages.
//
// The numbers are part of the program's vocabulary (tool tips and help topics
// are found by control id, settings exported by older versions name the same
// commands), so they never change; only the names are ours. A control id may
// repeat between dialogs; the name says which dialog it belongs to.
#pragma once

// ---------------------------------------------------------------- strings
// Loaded with LoadStringId (res/StringTable.h).
enum StringId : int {
    IDS_BATCH_FILE_FILTER = 3, // "Batch Capture File (*.cbl)|*.cbl||"

    // File information sheet: list columns and row labels.
    IDS_INFO_COLUMN_ITEM = 32,
    IDS_INFO_COLUMN_INFORMATION = 33,
    IDS_INFO_IMAGE_SIZE = 34,
    IDS_INFO_STANDARD = 35,
    IDS_INFO_BIT_RATE = 36,
    IDS_INFO_LAYER = 37,
    IDS_INFO_CHANNEL = 38,
    IDS_INFO_SAMPLING_RATE = 39,
    IDS_INFO_EMPHASIS = 40,
    IDS_INFO_ETC = 41,
    IDS_INFO_ASPECT_RATIO = 42,
    IDS_INFO_PROFILE_AND_LEVEL = 44,
    IDS_INFO_FIELD_SEQUENCE = 49,

    IDS_MAINFRAME_TITLE = 100, // first line is the main window's title

    // File dialog filters: "label|pattern|...||"; 201 is 200 without the PCM entry.
    IDS_FILTER_MEDIA_WITH_PCM = 200,
    IDS_FILTER_MEDIA = 201,

    // Text of the multiplexed stream type radio on the MPEG options page.
    IDS_SYSTEM_STREAM = 202,
    IDS_PROGRAM_STREAM = 203,

    // File information values.
    IDS_INFO_NONE = 204,
    IDS_INFO_EMPHASIS_50_15 = 205,
    IDS_INFO_EMPHASIS_CCITT_J17 = 206,
    IDS_INFO_STEREO = 207,
    IDS_INFO_JOINT = 208,
    IDS_INFO_DUAL = 209,
    IDS_INFO_MONO = 210,
    IDS_INFO_PROTECTION = 211,
    IDS_INFO_ORIGINAL = 212,
    IDS_INFO_COPYRIGHT = 213,

    // Video-size menu item 32774, by picture shape and TV standard.
    IDS_BASE_SIZE_640X480_NTSC = 214,
    IDS_BASE_SIZE_640X480_PAL = 215,
    IDS_BASE_SIZE_720X405_NTSC = 295,
    IDS_BASE_SIZE_720X405_PAL = 296,

    // Dialog titles.
    IDS_BATCH_BROWSE_TITLE = 219,
    IDS_OPTIONS_TITLE = 220,
    IDS_FILE_SETTINGS_TITLE = 221,
    IDS_FILE_INFO_TITLE = 503,
    IDS_LOAD_BATCH_TITLE = 504,
    IDS_SAVE_BATCH_TITLE = 505,

    // Messages of the main window.
    IDS_FINISHED_CAPTURE = 223,
    IDS_STOP_CAPTURE_QUERY = 225,
    IDS_CANNOT_START_CAPTURE = 226,
    IDS_OVERLAY_CREATE_FAILED = 227,
    IDS_CAPTURE_INIT_FAILED = 228,
    IDS_PLAYBACK_INIT_FAILED = 229,
    IDS_CANNOT_ADD_FILES_DURING_CAPTURE = 232,
    IDS_DISPLAY_CHANGED = 235,
    IDS_APP_WILL_CLOSE = 266,
    IDS_UNSUPPORTED_FILE = 268,
    IDS_OVERLAY_NOT_SUPPORTED = 269,
    IDS_NO_PDF_VIEWER = 281,

    // Codec library errors, by library code (ErrorMessageStringId maps them).
    IDS_ERR_SYSTEM_ERROR = 236,                // 2
    IDS_ERR_INVALID_ASYNCOP = 237,             // 4
    IDS_ERR_UNSUPPORTED = 238,                 // 5
    IDS_ERR_INVALID_TYPE = 239,                // 6
    IDS_ERR_INVALID_OPTION = 240,              // 7
    IDS_ERR_INVALID_ADDRESS = 241,             // 8
    IDS_ERR_LIMIT_EXCEEDED = 242,              // 9
    IDS_ERR_INVALID_HANDLE = 243,              // 10
    IDS_ERR_INVALID_STREAM = 244,              // 11
    IDS_ERR_INVALID_BUFFER = 245,              // 12
    IDS_ERR_INVALID_MESSAGE = 246,             // 13
    IDS_ERR_BUFFER_ERROR = 247,                // 16
    IDS_ERR_MESSAGE_ERROR = 248,               // 17
    IDS_ERR_BAD_PARAM = 249,                   // 18; also deck fault 3
    IDS_ERR_HARDWARE_ERROR = 250,              // 19
    IDS_ERR_ALLOC_FAILURE = 251,               // 20
    IDS_ERR_INVALID_EVENT = 252,               // 21
    IDS_ERR_INVALID_STATE = 253,               // 22
    IDS_ERR_INVALID_FRAME_TYPE = 254,          // 24
    IDS_ERR_INSUFFICIENT_BUFFERS = 255,        // 25
    IDS_ERR_TIMEOUT = 256,                     // 26
    IDS_ERR_INVALID_CODEC_STATE = 257,         // 27
    IDS_ERR_INVALID_FORMAT = 258,              // 28
    IDS_ERR_INVALID_OPERATION = 259,           // 29
    IDS_ERR_OVERFLOW = 260,                    // 30; also deck fault 12
    IDS_ERR_SESSION_CANCELED = 261,            // 32
    IDS_ERR_UCODE_NOT_FOUND = 262,             // 33
    IDS_ERR_AUDIO_UCODE_NOT_FOUND = 263,       // 34
    IDS_ERR_PARSE_ERROR = 264,                 // 35
    IDS_ERR_DISK_FULL = 267,                   // 37
    IDS_ERR_PENDING = 270,                     // 1
    IDS_ERR_NOT_PENDING = 271,                 // 3
    IDS_ERR_CANCELED = 272,                    // 14
    IDS_ERR_BUSY = 273,                        // 15
    IDS_ERR_CURRENT_STATE = 274,               // 23
    IDS_ERR_UNDERFLOW = 275,                   // 31
    IDS_ERR_END_OF_STREAM = 276,               // 36
    IDS_ERR_STREAMS_CLOSED = 277,              // 38
    IDS_ERR_INTERNAL_ERROR = 278,              // 39
    IDS_ERR_INVALID_SHORT_BUFFER = 279,        // 40
    IDS_ERR_NO_VIDEO_SOURCE = 280,             // 41
    IDS_ERR_EVENT_DATA_OVERRUN = 282,          // 43
    IDS_ERR_EVENT_DATA_UNDERRUN = 283,         // 44
    IDS_ERR_EVENT_DEVICE_ERROR = 284,          // 45
    IDS_ERR_EVENT_LOSS_OF_VIDEO = 285,         // 46
    IDS_ERR_EVENT_EVENT_LOSS = 286,            // 47
    IDS_ERR_EVENT_UNRECOVERABLE_ERROR = 287,   // 48
    IDS_ERR_EVENT_WARNING = 288,               // 49
    IDS_ERR_VIDEO_ENCODER_VBV_UNDERFLOW = 289, // 50
    IDS_ERR_VIDEO_ENCODER_OVERRUN_STATE = 290, // 51
    IDS_ERR_DEVICE_NOT_FOUND = 291,            // 42; also the start-up probe

    // Batch capture.
    IDS_BAD_MARK_IN_OUT = 292,
    IDS_CONFIRM_CLEAR_LIST = 293,
    IDS_TIMECODE_NOT_FOUND = 294,

    // Deck faults reported by the deck library (DeckErrorStringId maps them).
    IDS_DECK_MEMORY_ERROR = 297,           // 2
    IDS_DECK_COMMAND_ERROR = 298,          // 6
    IDS_DECK_SOFTWARE_OVERRUN_ERROR = 299, // 7
    IDS_DECK_CHECKSUM_ERROR = 300,         // 8
    IDS_DECK_PARITY_ERROR = 301,           // 9
    IDS_DECK_OVERRUN_ERROR = 302,          // 10
    IDS_DECK_FRAMING_ERROR = 303,          // 11
    IDS_DECK_FRONT_LOADING_ERROR = 304,    // 13
    IDS_DECK_LOADING_ERROR = 305,          // 14
    IDS_DECK_DRAM_CAPSTAN_ERROR = 306,     // 15
    IDS_DECK_REEL_ERROR = 307,             // 16
    IDS_DECK_TENSION_ERROR = 308,          // 17
    IDS_DECK_FAN_MOTOR_ERROR = 309,        // 18
    IDS_DECK_DEW_ERROR = 310,              // 19

    // Tool tips: the string of a control carries the control's own id.
    IDS_TIP_POWER = 1095,
    IDS_TIP_VOLUME = 1096,
    IDS_TIP_LOCK_VOLUME = 1097,
    IDS_TIP_FILE = 1098,
    IDS_TIP_OPTIONS = 1099,
    IDS_TIP_MUTE = 1100,
    IDS_TIP_REPEAT = 1101,
    IDS_TIP_REWIND = 1102,
    IDS_TIP_PLAY = 1103,
    IDS_TIP_PAUSE = 1104,
    IDS_TIP_STOP = 1105,
    IDS_TIP_FORWARD = 1106,
    IDS_TIP_RECORD = 1107,
    IDS_TIP_DEFAULT_PICTURE = 1108,
    IDS_TIP_INPUT_MODE = 1109,
    IDS_TIP_INPUT_BRIGHTNESS = 1110,
    IDS_TIP_INPUT_CONTRAST = 1111,
    IDS_TIP_INPUT_HUE = 1112,
    IDS_TIP_INPUT_SATURATION = 1113,
    IDS_TIP_PREVIEW_BRIGHTNESS = 1114,
    IDS_TIP_PREVIEW_CONTRAST = 1115,
    IDS_TIP_PREVIEW_SATURATION = 1116,
    IDS_TIP_POSITION_SLIDER = 1117,
    IDS_TIP_DECK_STOP = 1127,
    IDS_TIP_DECK_PLAY = 1128,
    IDS_TIP_DECK_PAUSE = 1129,
    IDS_TIP_DECK_REWIND = 1130,
    IDS_TIP_DECK_REVERSE = 1131,
    IDS_TIP_DECK_BACKWARD_FRAME = 1132,
    IDS_TIP_DECK_FORWARD_FRAME = 1133,
    IDS_TIP_DECK_FORWARD = 1134,
    IDS_TIP_DECK_FAST_FORWARD = 1135,
    IDS_TIP_DECK_OPTION = 1136,
    IDS_TIP_COMPONENT_CR_SATURATION = 1168,
    IDS_TIP_COMPONENT_CB_SATURATION = 1169,
    IDS_TIP_COMPONENT_BRIGHTNESS = 1170,
    IDS_TIP_COMPONENT_CONTRAST = 1171,
    IDS_TIP_COMPONENT_HUE = 1172,

    // Message texts the program builds in without a resource number of their
    // own; they live here so that their Japanese wording sits beside the
    // English one. The numbers are ours and lie outside every numbered range.
    IDS_FMT_REPLACE_QUERY = 20001,      // "%s already exists.\nDo you want to replace it?"
    IDS_FMT_CAPTURED_AUDIO = 20002,     // result of an audio-only recording
    IDS_FMT_CAPTURED_VIDEO = 20003,     // result with frame count and rate
    IDS_FMT_ERROR_WITH_NAME = 20004,    // "%s ( %s )\n\n%s": message, code name, consequence
    IDS_FMT_PATH_AND_MESSAGE = 20005,   // "%s\n\n%s": a path above a message
    IDS_FMT_MANUAL_PATH = 20006,        // "%s\n\nThe manual is %s": no viewer, where the manual lies
    IDS_FMT_TEXT_AND_FILE = 20007,      // "%s\n%s": a message's first line, then the file it is about
    IDS_FMT_LOST_PICTURES = 20008,      // a result message, then the pictures lost by cause
    IDS_FMT_STOPPED_FOR_SPACE = 20009,  // a result message, then why the recording stopped: free space, folder
    IDS_FILE_NOT_FOUND = 20010,         // "This file does not exist.": a file named to play that is not there
    IDS_NOTHING_RECORDED = 20011,       // second line of the disk-full message when not one GOP was saved
    IDS_FMT_SETTINGS_NOT_SAVED = 20014, // the settings file that cannot be written, once a run

    IDS_APP_TITLE = 57344, // "Ostrel": the application title (settings key, captions)
};

// --------------------------------------------------------------- commands
// Skin buttons send their own control id as their command.
enum CommandId : int {
    ID_POWER = 1095,
    ID_LOCK_VOLUME = 1097,
    ID_FILE = 1098,
    ID_OPTIONS = 1099,
    ID_MUTE = 1100,
    ID_REPEAT = 1101,
    ID_REWIND = 1102,
    ID_PLAY = 1103,
    ID_PAUSE = 1104,
    ID_STOP = 1105,
    ID_FORWARD = 1106,
    ID_RECORD = 1107,
    ID_DEFAULT_PICTURE = 1108,
    ID_INPUT_MODE = 1109,

    // Deck buttons (deck panel and Batch Capture dialog) and their Ctrl+Alt keys.
    ID_DECK_STOP = 1127,
    ID_DECK_PLAY = 1128,
    ID_DECK_PAUSE = 1129,
    ID_DECK_REWIND = 1130,
    ID_DECK_REVERSE = 1131,
    ID_DECK_BACKWARD_FRAME = 1132,
    ID_DECK_FORWARD_FRAME = 1133,
    ID_DECK_FORWARD = 1134,
    ID_DECK_FAST_FORWARD = 1135,
    ID_DECK_OPTION = 1136,

    // Menu items of menus 102 and 103.
    ID_ABOUT = 32770,
    ID_CONTEXT_HELP = 32772, // Shift+F1
    ID_VIDEO_SOURCE_SIZE = 32773,
    ID_VIDEO_BASE_SIZE = 32774, // "&640 x 480" or "&720 x 405"
    ID_VIDEO_SCALE_X1 = 32775,
    ID_VIDEO_SCALE_X2 = 32776,
    ID_VIDEO_SCALE_X3 = 32777,
    ID_VIDEO_FIX_ASPECT = 32778,
    ID_VIDEO_FULL_SCREEN = 32779, // Alt+Enter
    // Ours, in both context menus: the playback file dialog (Ctrl+O), and
    // the recent files, the newest first.
    ID_FILE_OPEN = 32780,
    ID_RECENT_FILE_FIRST = 32781,
    ID_RECENT_FILE_LAST = 32790,

    ID_APP_ABOUT = 57664, // the application object's About command
    ID_USER_MANUAL = 57667,
    ID_DEFAULT_HELP = 57671, // F1; nothing answers it
};

// --------------------------------------------------------------- controls
enum ControlId : int {
    IDOK = 1,
    IDCANCEL = 2,

    // Children of the main window.
    IDC_CAPTURE_PANEL = 1,
    IDC_PLAYBACK_PANEL = 2,
    IDC_INPUT_ADJUST_PANEL = 3,
    IDC_PREVIEW_ADJUST_PANEL = 4,
    IDC_COMPONENT_ADJUST_PANEL = 5,
    IDC_DECK_PANEL = 6,
    IDC_VOLUME = 1096,
    IDC_POSITION_SLIDER = 1117,
    // The other skin buttons of the main window use their CommandId.

    // Sliders of the image-adjust panels.
    IDC_INPUT_BRIGHTNESS = 1110,
    IDC_INPUT_CONTRAST = 1111,
    IDC_INPUT_HUE = 1112,
    IDC_INPUT_SATURATION = 1113,
    IDC_PREVIEW_BRIGHTNESS = 1114,
    IDC_PREVIEW_CONTRAST = 1115,
    IDC_PREVIEW_SATURATION = 1116,
    IDC_COMPONENT_CR_SATURATION = 1168,
    IDC_COMPONENT_CB_SATURATION = 1169,
    IDC_COMPONENT_BRIGHTNESS = 1170,
    IDC_COMPONENT_CONTRAST = 1171,
    IDC_COMPONENT_HUE = 1172,

    // About box (dialog 104).
    IDC_ABOUT_VERSION = 1120,
    IDC_ABOUT_COPYRIGHT = 1121,
    IDC_ABOUT_LOGO = 1122, // hidden; marks where the logo is drawn

    // Buttons shared by the four options pages.
    IDC_OPTIONS_DEFAULTS = 1118,
    IDC_OPTIONS_RESTORE = 1119,

    // Options: General page (dialog 106).
    IDC_GENERAL_SHOW_DECK_CONTROL = 1000,
    IDC_GENERAL_HOURS_LABEL = 1080,
    IDC_GENERAL_HOURS = 1081,
    IDC_GENERAL_HOURS_SPIN = 1082,
    IDC_GENERAL_MINUTES_LABEL = 1083,
    IDC_GENERAL_MINUTES = 1084,
    IDC_GENERAL_MINUTES_SPIN = 1085,
    IDC_GENERAL_SECONDS_LABEL = 1086,
    IDC_GENERAL_SECONDS = 1087,
    IDC_GENERAL_SECONDS_SPIN = 1088,
    IDC_GENERAL_ENABLE_DURATION = 1089,
    IDC_GENERAL_VIDEO_OUTPUT = 1090,
    IDC_GENERAL_INTEGRATED = 1091,
    IDC_GENERAL_NO_VIDEO = 1092,
    IDC_GENERAL_BATCH_CAPTURE = 1093,
    IDC_GENERAL_DURATION_LABEL = 1094,
    // Ours: the third of the exclusive video choices (integrated 1091,
    // separate, none 1092).
    IDC_GENERAL_SEPARATE = 1123,

    // Options: MPEG page (dialog 107).
    IDC_MPEG_MPEG1 = 1000,
    IDC_MPEG_MPEG2 = 1001,
    IDC_MPEG_VIDEO_CD = 1002,
    IDC_MPEG_STREAM_TYPE_LABEL = 1003,
    IDC_MPEG_AUDIO = 1004,
    IDC_MPEG_VIDEO = 1005,
    IDC_MPEG_AUDIO_AND_VIDEO = 1006,
    IDC_MPEG_MULTIPLEXED = 1007, // "&System Stream" / "&Program Stream"

    // Options: Video page (dialog 108). The *_LABEL ids are the static texts
    // and group frames beside their choices; they follow their choices'
    // enabled state.
    IDC_VIDEO_PROFILE_LABEL = 1008,
    IDC_VIDEO_MP_ML = 1009,
    IDC_VIDEO_MP_LL = 1010,
    IDC_VIDEO_SP_ML = 1011,
    IDC_VIDEO_BITRATE_LABEL = 1012,
    IDC_VIDEO_BITRATE = 1013,
    IDC_VIDEO_BITRATE_SPIN = 1014,
    IDC_VIDEO_BITRATE_UNIT = 1015,
    IDC_VIDEO_MAX_BITRATE_LABEL = 1016,
    IDC_VIDEO_MAX_BITRATE = 1017,
    IDC_VIDEO_MAX_BITRATE_SPIN = 1018,
    IDC_VIDEO_MAX_BITRATE_UNIT = 1019,
    IDC_VIDEO_CBR = 1020,
    IDC_VIDEO_VBR = 1021,
    IDC_VIDEO_GOP_LABEL = 1022,
    IDC_VIDEO_GOP_IP = 1023,
    IDC_VIDEO_GOP_IPP = 1024,
    IDC_VIDEO_GOP_IPPP = 1025,
    IDC_VIDEO_GOP_I_FRAME = 1026,
    IDC_VIDEO_GOP_IBBP = 1027,
    IDC_VIDEO_GOP_OPTIONS_LABEL = 1028,
    IDC_VIDEO_GOP_STREAMING = 1029,
    IDC_VIDEO_CLOSED_GOP = 1030,
    IDC_VIDEO_STANDARD_GROUP = 1031, // "Standard:", always disabled
    IDC_VIDEO_NTSC = 1032,
    IDC_VIDEO_PAL = 1033,
    IDC_VIDEO_SIZE_LABEL = 1034,
    IDC_VIDEO_SIZE_FULL = 1035,    // "%d x %d (&G)"
    IDC_VIDEO_SIZE_SIF = 1036,     // "%d x %d (&F)"
    IDC_VIDEO_SIZE_HALF_D1 = 1037, // "%d x %d (&H)"
    IDC_VIDEO_SOURCE_LABEL = 1038,
    IDC_VIDEO_COMPOSITE = 1039,
    IDC_VIDEO_SVIDEO = 1040,
    IDC_VIDEO_ASPECT_LABEL = 1041,
    IDC_VIDEO_ASPECT_4_3 = 1042,
    IDC_VIDEO_ASPECT_16_9 = 1043,
    IDC_VIDEO_YUV = 1044, // always hidden and disabled

    // Options: Audio page (dialog 109).
    IDC_AUDIO_SAMPLING_LABEL = 1044,
    IDC_AUDIO_SAMPLING = 1045,
    IDC_AUDIO_SAMPLING_UNIT = 1046,
    IDC_AUDIO_BITRATE_LABEL = 1047,
    IDC_AUDIO_BITRATE = 1048,
    IDC_AUDIO_BITRATE_UNIT = 1049,
    IDC_AUDIO_FORMAT_LABEL = 1050,
    IDC_AUDIO_LAYER2 = 1051,
    IDC_AUDIO_PCM_STEREO = 1052,
    IDC_AUDIO_PCM_MONO = 1053,
    IDC_AUDIO_CHANNEL_LABEL = 1054,
    IDC_AUDIO_STEREO = 1055,
    IDC_AUDIO_JOINT = 1056,
    IDC_AUDIO_DUAL = 1057,
    IDC_AUDIO_MONO = 1058,
    IDC_AUDIO_CRC = 1059,
    IDC_AUDIO_ORIGINAL = 1060,
    IDC_AUDIO_COPYRIGHT = 1061,

    // File information sheet: Generic (133), Video (134), Audio (135) pages.
    IDC_INFO_SIZE = 1034,
    IDC_INFO_PLAYBACK_TIME = 1043,
    IDC_INFO_ICON = 1062, // hidden; marks where the icon is drawn
    IDC_INFO_NAME = 1063,
    IDC_INFO_TYPE = 1064,
    IDC_INFO_PLACE = 1065,
    IDC_INFO_VIDEO_LIST = 1035,
    IDC_INFO_AUDIO_LIST = 1136,

    // Batch Capture dialog (110). Deck button 1127 + k sits on placeholder
    // 1046 + k; the deck buttons themselves use their CommandId.
    IDC_BATCH_DECK_PLACEHOLDER_FIRST = 1046,
    IDC_BATCH_DECK_PLACEHOLDER_LAST = 1055,
    IDC_BATCH_SETTINGS_GROUP = 1125,
    IDC_BATCH_DECK_GROUP = 1126, // hidden template frame "Deck control"
    IDC_BATCH_IN_LABEL = 1137,
    IDC_BATCH_IN = 1138,
    IDC_BATCH_IN_SPIN = 1139,
    IDC_BATCH_IN_OFFSET_LABEL = 1140,
    IDC_BATCH_IN_OFFSET = 1141,
    IDC_BATCH_OUT_LABEL = 1142,
    IDC_BATCH_OUT = 1143,
    IDC_BATCH_OUT_SPIN = 1144,
    IDC_BATCH_OUT_OFFSET_LABEL = 1145,
    IDC_BATCH_OUT_OFFSET = 1146,
    IDC_BATCH_FILE_LABEL = 1147,
    IDC_BATCH_FILE = 1148,
    IDC_BATCH_MARK_IN = 1149,
    IDC_BATCH_MARK_OUT = 1150,
    IDC_BATCH_BROWSE = 1151,
    IDC_BATCH_ADD = 1152,
    IDC_BATCH_INSERT = 1153,
    IDC_BATCH_GO_UP = 1154,
    IDC_BATCH_GO_DOWN = 1155,
    IDC_BATCH_DELETE = 1156,
    IDC_BATCH_DELETE_ALL = 1157,
    IDC_BATCH_UPDATE = 1158,
    IDC_BATCH_CAPTURE = 1159,
    IDC_BATCH_STOP = 1160,
    IDC_BATCH_LIST = 1162,
    IDC_BATCH_SKIP = 1163,
    IDC_BATCH_LOAD = 1164,
    IDC_BATCH_SAVE = 1165,

    // Setup communication dialog (111). The port radio of COM n is 1162 + n.
    IDC_COMM_PORT_BASE = 1162,
    IDC_COMM_COM1 = 1163,
    IDC_COMM_COM2 = 1164,
    IDC_COMM_COM3 = 1165,
    IDC_COMM_COM4 = 1166,
    IDC_COMM_DECK_TYPE = 1167,
    // Where each port leads: the device of COM n under its button (1182 + n),
    // the device chooser of the checked port and its label, the deck found.
    IDC_COMM_DEVICE = 1180,
    IDC_COMM_DEVICE_LABEL = 1181,
    IDC_COMM_PORT_DEVICE_BASE = 1182,
    IDC_COMM_DECK_INFO = 1187,
};

// ---------------------------------------------------------------- bitmaps
// Loaded from ":/bitmaps/<id>.png". Sizes are width x height in pixels;
// buttons hold four faces stacked vertically (normal, pressed, latched,
// disabled).
enum BitmapId : int {
    IDB_START_SCREEN = 112,           // 400 x 250
    IDB_ABOUT_LOGO = 113,             // 200 x 63, green transparent
    IDB_VIDEO_FRAME = 114,            // 744 x 28: top edge, side edges, bottom edge
    IDB_CONTROL_STRIP = 115,          // 744 x 130
    IDB_POWER_BUTTON = 116,           // 29 x 116
    IDB_VOLUME_BACKGROUND = 118,      // 46 x 108
    IDB_KNOB = 119,                   // 11 x 19: volume knobs, slider thumbs
    IDB_SMALL_BUTTON = 120,           // 13 x 52: lock volume, default picture, input mode
    IDB_FILE_BUTTON = 121,            // 49 x 104
    IDB_OPTIONS_BUTTON = 122,         // 49 x 104; also the deck Option button
    IDB_MUTE_BUTTON = 123,            // 49 x 104
    IDB_REPEAT_BUTTON = 124,          // 41 x 100
    IDB_REWIND_BUTTON = 125,          // 41 x 100
    IDB_PLAY_BUTTON = 126,            // 41 x 100; also deck Play
    IDB_PAUSE_BUTTON = 127,           // 41 x 100; also deck Pause
    IDB_STOP_BUTTON = 128,            // 41 x 100; also deck Stop
    IDB_FORWARD_BUTTON = 129,         // 41 x 100
    IDB_RECORD_BUTTON = 130,          // 41 x 100
    IDB_PANEL_STATE = 131,            // 40 x 44: Stop, Record, Play, Pause rows
    IDB_PANEL_TIME_DIGITS = 132,      // 176 x 20: digits at 16 x d, colon at 160
    IDB_PANEL_MPEG_KIND = 133,        // 41 x 18: MPEG1, MPEG2
    IDB_PANEL_PROFILE = 134,          // 92 x 30: bright/dim; MP@ML, MP@LL, SP@ML
    IDB_PANEL_BITRATE = 135,          // 106 x 22: digits at 7 x d, point at 70, Mbps at 77
    IDB_PANEL_INPUT = 136,            // 114 x 22: bright/dim; Composite, S-Video
    IDB_PANEL_SAMPLING = 137,         // 94 x 27: bright/dim; 32, 44.1, 48 kHz
    IDB_PANEL_MUTE = 138,             // 14 x 15
    IDB_PANEL_REPEAT = 139,           // 13 x 12
    IDB_INPUT_ADJUST = 140,           // 152 x 77
    IDB_INPUT_ADJUST_LABEL = 141,     // 14 x 67
    IDB_PREVIEW_ADJUST = 142,         // 152 x 58
    IDB_PREVIEW_ADJUST_LABEL = 143,   // 14 x 67
    IDB_SLIDER_TRACK = 144,           // 152 x 19
    IDB_DECK_REVERSE = 163,           // 41 x 100
    IDB_DECK_FORWARD_FRAME = 164,     // 41 x 100
    IDB_COMPONENT_ADJUST = 165,       // 152 x 76
    IDB_COMPONENT_KNOB = 166,         // 11 x 15
    IDB_COMPONENT_ADJUST_LABEL = 167, // 14 x 72
    IDB_DECK_FORWARD = 168,           // 41 x 100
    IDB_DECK_REWIND = 169,            // 41 x 100
    IDB_DECK_BACKWARD_FRAME = 170,    // 41 x 100
    IDB_DECK_FAST_FORWARD = 171,      // 41 x 100
    IDB_DECK_LABEL = 172,             // 79 x 8
    IDB_DECK_TIMECODE_DIGITS = 174,   // 88 x 11: digits at 8 x d, separator at 80
    IDB_DECK_NO_DECK = 175,           // 88 x 11: the time code display without a deck
    IDB_LEVEL_METER = 180,            // 44 x 216: faces of 54 rows: idle, lit, muted, off
    IDB_PANEL_HEALTH = 181,           // 136 x 22: bright/dim; LOST, DISK, digits at 48 + 8 x d, colon at 128
};

// ---------------------------------------------------------------- dialogs
enum DialogId : int {
    IDD_ABOUTBOX = 104,
    IDD_OPTIONS_GENERAL = 106,
    IDD_OPTIONS_MPEG = 107,
    IDD_OPTIONS_VIDEO = 108,
    IDD_OPTIONS_AUDIO = 109,
    IDD_BATCH_CAPTURE = 110,
    IDD_COMM_SETUP = 111,
    IDD_INFO_GENERIC = 133,
    IDD_INFO_VIDEO = 134,
    IDD_INFO_AUDIO = 135,
};

// ------------------------------------------- menus, accelerators, icons
enum MenuId : int {
    IDR_VIDEO_MENU = 102, // video-size context menu
    IDR_HELP_MENU = 103,  // User Manual, Context Help, About
};

enum AcceleratorId : int {
    IDR_MAIN_ACCELERATORS = 100,
};

enum IconId : int {
    IDI_MAINFRAME = 100,
    IDI_VIDEO = 101,       // video window, file information page
    IDI_CLIP_MARKER = 163, // batch list rows
    IDI_CLIP_MARKER_SELECTED = 164,
};

enum CursorId : int {
    IDCUR_SKIN_POINTER = 144, // over skin controls and the About area
};

// ------------------------------------------------------------------ timers
// Timer ids are per window; the interval belongs with its id.
enum TimerId : int {
    IDT_PLAYBACK_POSITION = 1, // main window, follows playback
    IDT_START_SCREEN = 1,      // start screen, hides it
    IDT_BATCH_DIALOG = 101,    // Batch Capture dialog, scrolls while dragging
};

inline constexpr int kPlaybackPositionIntervalMs = 200;
inline constexpr int kStartScreenIntervalMs = 1500;
inline constexpr int kBatchDialogIntervalMs = 100;

// ----------------------------------------------------- main window messages
// Carried by the main window's own event type with (message, wParam, lParam).
enum WindowMessage : unsigned {
    WM_MOVE = 0x0003, // to the video window: lParam = x | y << 16
    WM_CLOSE = 0x0010,
    MCIWNDM_NOTIFYMODE = 0x04C8, // PCM player mode change; lParam = the new mode
};

// Modes the PCM player reports with MCIWNDM_NOTIFYMODE.
enum WavePlayerMode : int {
    MCI_MODE_STOP = 525,
    MCI_MODE_PLAY = 526,
    MCI_MODE_PAUSE = 529,
};

// ------------------------------------------------------------ help topics
// Pop-up help topic of a control: 0x10000 + its id, with a few fixed topics.
enum HelpTopicId : int {
    HID_BASE = 0x10000,
    HID_CAPTURE_PANEL = 0x10001,  // the panel area in capture mode
    HID_PLAYBACK_PANEL = 0x10002, // the panel area in playback mode
    HID_SHEET_OK = 66659,         // OK of the options sheet
    HID_SHEET_CANCEL = 66660,     // Cancel of the options sheet
};

constexpr int HelpTopicOfControl(int controlId) { return HID_BASE + controlId; }
