/*
 * Looks up the help text of a control on one of the options pages by scanning a constant table
 * keyed by the pair of dialog id and control id. The pair is needed because one control id can
 * appear on several pages: the Defaults (1118) and Restore (1119) buttons have a row on each of
 * the four pages. Rows are grouped by page but not sorted. OptionPageHelpText therefore scans them
 * in order and returns the first row that matches both numbers, or an empty string when none does.
 */
#include "res/OptionHelpTexts.h"

#include "res/ResourceIds.h"

namespace {

// One row: the page's dialog id, the control's id on that page, and its text.
struct OptionHelpText {
    // One of the IDD_OPTIONS_* ids. It is compared exactly, so a control looked up under the wrong
    // page gets no text, even when its id exists on another page.
    int nDialogId;
    // The control id as the page uses it, not the help topic number. Callers must pass the id
    // without the 0x10000 offset, or no row matches.
    int nControlId;
    // A string literal, decoded as UTF-8 on lookup; several rows may point at the same literal.
    const char* pszText;
};

// Shared by the Defaults row of every page, so the four pages always show the same wording; only
// the pointer is repeated, not the text.
constexpr const char* kDefaults =
    "Defaults. Sets the values of this page to the standard settings. Nothing changes until you choose OK.";
// The Restore text, shared the same way by the Restore row of all four pages.
constexpr const char* kRestore = "Restore. Sets every page back to the values in use when the options were opened.";

// Grouped by page in the order General, MPEG, Video, Audio. A new page needs its own Defaults and
// Restore rows. A duplicate (dialog, control) pair would be shadowed by the earlier row, because
// the scan stops at the first match.
const OptionHelpText kTexts[] = {
    // General
    {IDD_OPTIONS_GENERAL, IDC_GENERAL_HOURS, "Hours of the capture duration, 0 to 9."},
    {IDD_OPTIONS_GENERAL, IDC_GENERAL_MINUTES,
     "Minutes of the capture duration, 0 to 59. Stepping past 59 or below 0 carries into the hours."},
    {IDD_OPTIONS_GENERAL, IDC_GENERAL_SECONDS,
     "Seconds of the capture duration, 0 to 59. Stepping past 59 or below 0 carries into the minutes. The "
     "shortest duration is one second, the longest 9:59:59."},
    {IDD_OPTIONS_GENERAL, IDC_GENERAL_ENABLE_DURATION,
     "When checked, a recording stops by itself after the capture duration."},
    {IDD_OPTIONS_GENERAL, IDC_GENERAL_VIDEO_OUTPUT, "Sends the video input to the video output of the board."},
    {IDD_OPTIONS_GENERAL, IDC_GENERAL_INTEGRATED, "Shows the video inside the main window."},
    {IDD_OPTIONS_GENERAL, IDC_GENERAL_SEPARATE,
     "Shows the video in a window of its own that can be sized and moved, beside the main window."},
    {IDD_OPTIONS_GENERAL, IDC_GENERAL_NO_VIDEO, "Hides the video picture. Recording is not affected."},
    {IDD_OPTIONS_GENERAL, IDC_GENERAL_BATCH_CAPTURE,
     "Record then opens the Batch Capture dialog, which records a list of clips from a tape deck by time code. "
     "The capture duration is not used."},
    {IDD_OPTIONS_GENERAL, IDC_GENERAL_SHOW_DECK_CONTROL,
     "Shows the deck control strip below the main window in capture mode."},
    {IDD_OPTIONS_GENERAL, IDC_OPTIONS_DEFAULTS, kDefaults},
    {IDD_OPTIONS_GENERAL, IDC_OPTIONS_RESTORE, kRestore},
    // MPEG
    {IDD_OPTIONS_MPEG, IDC_MPEG_MPEG1, "Records MPEG-1 video: 352 pixels wide, 1 to 1.8 Mbit/s."},
    {IDD_OPTIONS_MPEG, IDC_MPEG_MPEG2, "Records MPEG-2 video: full size or 352 pixels wide, up to 15 Mbit/s."},
    {IDD_OPTIONS_MPEG, IDC_MPEG_VIDEO_CD,
     "Records a Video CD stream: MPEG-1 system stream, 352 x 240 (PAL 352 x 288) at 1150 kbit/s with 44.1 kHz, "
     "224 kbit/s Layer II sound."},
    {IDD_OPTIONS_MPEG, IDC_MPEG_AUDIO, "Records the sound only, into an audio file."},
    {IDD_OPTIONS_MPEG, IDC_MPEG_VIDEO, "Records the picture only, into a video elementary stream."},
    {IDD_OPTIONS_MPEG, IDC_MPEG_AUDIO_AND_VIDEO,
     "Records the sound and the picture into two files: an audio file and a video elementary stream."},
    {IDD_OPTIONS_MPEG, IDC_MPEG_MULTIPLEXED,
     "Records sound and picture into one file: a system stream for MPEG-1, a program stream for MPEG-2."},
    {IDD_OPTIONS_MPEG, IDC_OPTIONS_DEFAULTS, kDefaults},
    {IDD_OPTIONS_MPEG, IDC_OPTIONS_RESTORE, kRestore},
    // Video
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_MP_ML, "Main profile at main level: the usual MPEG-2 profile."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_MP_LL, "Main profile at low level: 352 pixels wide, at most 4 Mbit/s."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_SP_ML, "Simple profile at main level: no B pictures."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_BITRATE,
     "Video bit rate in bits per second, in steps of 400. Values outside the range of the chosen MPEG type and "
     "picture size are brought into it."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_MAX_BITRATE,
     "Highest video bit rate with variable bit rate, in bits per second; never below the video bit rate."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_CBR, "Constant bit rate: every second of video gets the same number of bits."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_VBR,
     "Variable bit rate: busy pictures get more bits, up to the maximum, quiet ones fewer."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_GOP_IP, "Groups of an I picture and one P picture."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_GOP_IPP, "Groups of an I picture and two P pictures."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_GOP_IPPP, "Groups of an I picture and three P pictures."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_GOP_I_FRAME, "I pictures only: every picture can be cut and edited on its own."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_GOP_IBBP,
     "Groups of 15 pictures with two B pictures between anchors: the most compact structure."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_GOP_STREAMING,
     "Repeats the sequence header at every group of pictures, so that playback can start anywhere. Sound is "
     "then recorded at 48 kHz."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_CLOSED_GOP, "Each group of pictures refers to no picture of the group before it."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_SIZE_FULL, "Full picture size."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_SIZE_SIF, "Quarter picture size, as MPEG-1 and Video CD use."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_SIZE_HALF_D1, "Half the full width at full height."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_NTSC, "525-line pictures at 29.97 frames per second."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_PAL, "625-line pictures at 25 frames per second."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_COMPOSITE, "Records from the composite video input."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_SVIDEO, "Records from the S-Video input."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_ASPECT_4_3, "Marks the recording as a 4:3 picture."},
    {IDD_OPTIONS_VIDEO, IDC_VIDEO_ASPECT_16_9, "Marks the recording as a 16:9 wide picture."},
    {IDD_OPTIONS_VIDEO, IDC_OPTIONS_DEFAULTS, kDefaults},
    {IDD_OPTIONS_VIDEO, IDC_OPTIONS_RESTORE, kRestore},
    // Audio
    {IDD_OPTIONS_AUDIO, IDC_AUDIO_SAMPLING, "Sampling rate of the recorded sound."},
    {IDD_OPTIONS_AUDIO, IDC_AUDIO_BITRATE, "Bit rate of the MPEG sound, in kilobits per second."},
    {IDD_OPTIONS_AUDIO, IDC_AUDIO_LAYER2, "Records MPEG audio Layer II."},
    {IDD_OPTIONS_AUDIO, IDC_AUDIO_PCM_STEREO, "Records uncompressed stereo sound into a WAV file."},
    {IDD_OPTIONS_AUDIO, IDC_AUDIO_PCM_MONO, "Records uncompressed mono sound into a WAV file."},
    {IDD_OPTIONS_AUDIO, IDC_AUDIO_STEREO, "Two channels, left and right."},
    {IDD_OPTIONS_AUDIO, IDC_AUDIO_JOINT, "Stereo that codes what both channels share only once."},
    {IDD_OPTIONS_AUDIO, IDC_AUDIO_DUAL, "Two independent channels, for example two languages."},
    {IDD_OPTIONS_AUDIO, IDC_AUDIO_MONO, "One channel."},
    {IDD_OPTIONS_AUDIO, IDC_AUDIO_CRC, "Adds check digits to every audio frame so that damage can be detected."},
    {IDD_OPTIONS_AUDIO, IDC_AUDIO_ORIGINAL, "Marks the sound as an original, not a copy."},
    {IDD_OPTIONS_AUDIO, IDC_AUDIO_COPYRIGHT, "Marks the sound as protected by copyright."},
    {IDD_OPTIONS_AUDIO, IDC_OPTIONS_DEFAULTS, kDefaults},
    {IDD_OPTIONS_AUDIO, IDC_OPTIONS_RESTORE, kRestore},
};

} // namespace

// Example: (108, 1118), the Video page's Defaults button, passes over the General, MPEG and
// earlier Video rows and returns kDefaults. (106, 1118) returns the same text from the General
// page's own row.
QString OptionPageHelpText(int nDialogId, int nControlId)
{
    // Both ids must match. Matching on the control id alone would let 1118 asked for on the Audio
    // page stop at the General page's row, and would mix up any control ids shared between pages.
    for (const OptionHelpText& t : kTexts)
        if (t.nDialogId == nDialogId && t.nControlId == nControlId)
            return QString::fromUtf8(t.pszText);
    // No row matches the pair, which includes any dialog id outside 106 to 109. The result is an
    // empty QString, the same "no text" signal that HelpTopicText gives.
    return {};
}
