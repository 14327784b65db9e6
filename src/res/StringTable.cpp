/*
 * Turns numeric string ids into interface text in English or Japanese, maps codec and deck error
 * codes to string ids, converts pipe-separated filter strings into Qt file-dialog filters, and
 * fills printf-style templates from typed arguments. A lookup reads the language from an atomic
 * override or the system locale, tries the Japanese wording first, and falls back to a binary
 * search of the sorted English table. The formatter scans the template, parses each directive into
 * a Directive, and takes FormatArg values in order. FormatOne formats text and characters with Qt
 * and rebuilds numeric directives for snprintf under a per-thread C locale. The language override
 * is the only mutable state shared between calls.
 */
#include "res/StringTable.h"

#include "res/ResourceIds.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <locale.h>

// Japanese wording of a string id, UTF-8, or nullptr (JapaneseStrings.cpp).
const char* JapaneseText(int id);

namespace {

// One table row. The text points at a string literal with static storage, so pointers handed out
// by EnglishText stay valid for the life of the program.
struct StringEntry {
    int id;
    const char* text; // UTF-8
};

// Sorted by id; checked below.
constexpr StringEntry kEnglish[] = {
    {IDS_BATCH_FILE_FILTER, "Batch Capture File (*.cbl)|*.cbl||"},

    {IDS_INFO_COLUMN_ITEM, "Item"},
    {IDS_INFO_COLUMN_INFORMATION, "Information"},
    {IDS_INFO_IMAGE_SIZE, "Image size"},
    {IDS_INFO_STANDARD, "Standard"},
    {IDS_INFO_BIT_RATE, "Bit rate"},
    {IDS_INFO_LAYER, "Layer"},
    {IDS_INFO_CHANNEL, "Channel"},
    {IDS_INFO_SAMPLING_RATE, "Sampling rate"},
    {IDS_INFO_EMPHASIS, "Emphasis"},
    {IDS_INFO_ETC, "etc."},
    {IDS_INFO_ASPECT_RATIO, "Aspect ratio"},
    {IDS_INFO_PROFILE_AND_LEVEL, "Profile and Level"},
    {IDS_INFO_FIELD_SEQUENCE, "Field sequence"},

    {IDS_MAINFRAME_TITLE, "Ostrel"},

    {IDS_FILTER_MEDIA_WITH_PCM, "PCM Audio File (*.wav)|*.wav|"
                                "Mpeg Audio File (*.mpa)|*.mpa|"
                                "Mpeg Video File (*.mpv)|*.mpv|"
                                "System Stream File (*.mpg)|*.mpg|"
                                "Mpeg Audio File (*.m2a)|*.m2a|"
                                "Mpeg Video File (*.m2v)|*.m2v|"
                                "Program Stream File (*.m2p)|*.m2p|"
                                "All Files (*.*)|*.*||"},
    {IDS_FILTER_MEDIA, "Mpeg Audio File (*.mpa)|*.mpa|"
                       "Mpeg Video File (*.mpv)|*.mpv|"
                       "System Stream File (*.mpg)|*.mpg|"
                       "Mpeg Audio File (*.m2a)|*.m2a|"
                       "Mpeg Video File (*.m2v)|*.m2v|"
                       "Program Stream File (*.m2p)|*.m2p|"
                       "All Files (*.*)|*.*||"},
    {IDS_SYSTEM_STREAM, "&System Stream"},
    {IDS_PROGRAM_STREAM, "&Program Stream"},

    {IDS_INFO_NONE, "None"},
    {IDS_INFO_EMPHASIS_50_15, "50/15 us"},
    {IDS_INFO_EMPHASIS_CCITT_J17, "CCITT J.17"},
    {IDS_INFO_STEREO, "Stereo"},
    {IDS_INFO_JOINT, "Joint"},
    {IDS_INFO_DUAL, "Dual"},
    {IDS_INFO_MONO, "Mono"},
    {IDS_INFO_PROTECTION, "Protection"},
    {IDS_INFO_ORIGINAL, "Original"},
    {IDS_INFO_COPYRIGHT, "Copyright"},
    {IDS_BASE_SIZE_640X480_NTSC, "&640 x 480"},
    {IDS_BASE_SIZE_640X480_PAL, "&640 x 480"},

    {IDS_BATCH_BROWSE_TITLE, "File Settings"},
    {IDS_OPTIONS_TITLE, "Capture Parameter Settings"},
    {IDS_FILE_SETTINGS_TITLE, "File Settings"},
    {IDS_FINISHED_CAPTURE, "Finished capture."},
    {IDS_STOP_CAPTURE_QUERY, "Stop capture?"},
    {IDS_CANNOT_START_CAPTURE, "Cannot start capture."},
    {IDS_OVERLAY_CREATE_FAILED, "Failed to create overlay window."},
    {IDS_CAPTURE_INIT_FAILED, "Failed to initialize capture mode."},
    {IDS_PLAYBACK_INIT_FAILED, "Failed to initialize playback mode."},
    {IDS_CANNOT_ADD_FILES_DURING_CAPTURE, "Cannot add files during capture."},
    {IDS_DISPLAY_CHANGED, "The display setting was changed. \nThis application will be closed."},

    {IDS_ERR_SYSTEM_ERROR, "System error."},
    {IDS_ERR_INVALID_ASYNCOP, "Invalid event handle."},
    {IDS_ERR_UNSUPPORTED, "Function not supported."},
    {IDS_ERR_INVALID_TYPE, "Invalid session type."},
    {IDS_ERR_INVALID_OPTION, "Invalid session option."},
    {IDS_ERR_INVALID_ADDRESS, "Invalid address."},
    {IDS_ERR_LIMIT_EXCEEDED, "Exceeded limit."},
    {IDS_ERR_INVALID_HANDLE, "Invalid handle."},
    {IDS_ERR_INVALID_STREAM, "Invalid stream."},
    {IDS_ERR_INVALID_BUFFER, "Invalid buffer."},
    {IDS_ERR_INVALID_MESSAGE, "Invalid message."},
    {IDS_ERR_BUFFER_ERROR, "Buffer initialization error."},
    {IDS_ERR_MESSAGE_ERROR, "Message error."},
    {IDS_ERR_BAD_PARAM, "Parameter incorrect."},
    {IDS_ERR_HARDWARE_ERROR, "Hardware error."},
    {IDS_ERR_ALLOC_FAILURE, "Memory allocation error."},
    {IDS_ERR_INVALID_EVENT, "Invalid event."},
    {IDS_ERR_INVALID_STATE, "Invalid status."},
    {IDS_ERR_INVALID_FRAME_TYPE, "Invalid frame type."},
    {IDS_ERR_INSUFFICIENT_BUFFERS, "Insufficient buffers."},
    {IDS_ERR_TIMEOUT, "Timeout error."},
    {IDS_ERR_INVALID_CODEC_STATE, "Invalid codec status."},
    {IDS_ERR_INVALID_FORMAT, "Invalid stream format."},
    {IDS_ERR_INVALID_OPERATION, "Invalid operation."},
    {IDS_ERR_OVERFLOW, "Overflow error."},
    {IDS_ERR_SESSION_CANCELED, "Session canceled."},
    {IDS_ERR_UCODE_NOT_FOUND, "Microcode not found."},
    {IDS_ERR_AUDIO_UCODE_NOT_FOUND, "Audio microcode not found."},
    {IDS_ERR_PARSE_ERROR, "Invalid bit stream format."},
    {IDS_APP_WILL_CLOSE, "This application will be closed."},
    {IDS_ERR_DISK_FULL, "Not enough disk space."},
    {IDS_UNSUPPORTED_FILE, "This file is not an MPEG file, or the file format is not supported."},
    {IDS_OVERLAY_NOT_SUPPORTED, "This monitor size does not support overlay."},
    {IDS_ERR_PENDING, "Operation not completed."},
    {IDS_ERR_NOT_PENDING, "Operation has been completed."},
    {IDS_ERR_CANCELED, "The request has been canceled."},
    {IDS_ERR_BUSY, "The specified event handle is currently used."},
    {IDS_ERR_CURRENT_STATE, "The stream has been assigned already."},
    {IDS_ERR_UNDERFLOW, "Underflow has occurred."},
    {IDS_ERR_END_OF_STREAM, "Reached the end of bitstream while seeking."},
    {IDS_ERR_STREAMS_CLOSED, "The stream has been broken."},
    {IDS_ERR_INTERNAL_ERROR, "Internal error has occurred."},
    {IDS_ERR_INVALID_SHORT_BUFFER, "The buffer has not been filled."},
    {IDS_ERR_NO_VIDEO_SOURCE, "No video input."},
    {IDS_NO_PDF_VIEWER, "You need a PDF viewer to read the Ostrel user manual."},
    {IDS_ERR_EVENT_DATA_OVERRUN, "Overrun error."},
    {IDS_ERR_EVENT_DATA_UNDERRUN, "Underrun error."},
    {IDS_ERR_EVENT_DEVICE_ERROR, "Device error."},
    {IDS_ERR_EVENT_LOSS_OF_VIDEO, "The encoded data is invalid, or some parts of the data are lost."},
    {IDS_ERR_EVENT_EVENT_LOSS, "Event loss."},
    {IDS_ERR_EVENT_UNRECOVERABLE_ERROR, "Unrecoverble error."},
    {IDS_ERR_EVENT_WARNING, "Error occured."},
    {IDS_ERR_VIDEO_ENCODER_VBV_UNDERFLOW, "Bit rate control failed."},
    {IDS_ERR_VIDEO_ENCODER_OVERRUN_STATE, "Few frames could not be encoded."},
    {IDS_ERR_DEVICE_NOT_FOUND, "Device not found."},
    {IDS_BAD_MARK_IN_OUT,
     "The settings for the Mark In/Out points are not correct.  Please re-enter the correct settings."},
    {IDS_CONFIRM_CLEAR_LIST, "This will delete all previous settings.  Continue?"},
    {IDS_TIMECODE_NOT_FOUND, "Can not find the requested time code."},
    {IDS_BASE_SIZE_720X405_NTSC, "&720 x 405"},
    {IDS_BASE_SIZE_720X405_PAL, "&720 x 405"},
    {IDS_DECK_MEMORY_ERROR, "Memory error."},
    {IDS_DECK_COMMAND_ERROR, "Command error."},
    {IDS_DECK_SOFTWARE_OVERRUN_ERROR, "Software overrun error."},
    {IDS_DECK_CHECKSUM_ERROR, "Checksum error."},
    {IDS_DECK_PARITY_ERROR, "Parity error."},
    {IDS_DECK_OVERRUN_ERROR, "Overrun error."},
    {IDS_DECK_FRAMING_ERROR, "Framing error."},
    {IDS_DECK_FRONT_LOADING_ERROR, "Front loading error."},
    {IDS_DECK_LOADING_ERROR, "Loading error."},
    {IDS_DECK_DRAM_CAPSTAN_ERROR, "Dram capstan error."},
    {IDS_DECK_REEL_ERROR, "Reel error."},
    {IDS_DECK_TENSION_ERROR, "Tension error."},
    {IDS_DECK_FAN_MOTOR_ERROR, "Fan motor error."},
    {IDS_DECK_DEW_ERROR, "DEW error."},

    {IDS_FILE_INFO_TITLE, "File information"},
    {IDS_LOAD_BATCH_TITLE, "Load batch capture file"},
    {IDS_SAVE_BATCH_TITLE, "Save batch capture file"},

    {IDS_TIP_POWER, "Off (Alt+F4)"},
    {IDS_TIP_VOLUME, "Volume"},
    {IDS_TIP_LOCK_VOLUME, "Lock volume buttons (Alt+L)"},
    {IDS_TIP_FILE, "File (Alt+F)"},
    {IDS_TIP_OPTIONS, "Options (Alt+O)"},
    {IDS_TIP_MUTE, "Mute (Alt+M)"},
    {IDS_TIP_REPEAT, "Repeat (Alt+B)"},
    {IDS_TIP_REWIND, "Rewind (Alt+C)"},
    {IDS_TIP_PLAY, "Playback (Alt+P)"},
    {IDS_TIP_PAUSE, "Pause (Alt+D)"},
    {IDS_TIP_STOP, "Stop (Alt+S)"},
    {IDS_TIP_FORWARD, "Forward (Alt+E)"},
    {IDS_TIP_RECORD, "Record (Alt+R)"},
    {IDS_TIP_DEFAULT_PICTURE, "Set image quality to default settings. (Alt+G)"},
    {IDS_TIP_INPUT_MODE, "Select Input mode to adjust the video input source.  "
                         "When not selected only the Video Preview is adjusted. (Alt+I)"},
    {IDS_TIP_INPUT_BRIGHTNESS, "Adjust Input Brightness"},
    {IDS_TIP_INPUT_CONTRAST, "Adjust Input Contrast"},
    {IDS_TIP_INPUT_HUE, "Adjust Input Hue"},
    {IDS_TIP_INPUT_SATURATION, "Adjust Input Saturation"},
    {IDS_TIP_PREVIEW_BRIGHTNESS, "Adjust Preview Brightness"},
    {IDS_TIP_PREVIEW_CONTRAST, "Adjust Preview Contrast"},
    {IDS_TIP_PREVIEW_SATURATION, "Adjust Preview Saturation"},
    {IDS_TIP_POSITION_SLIDER, "Move slider to select the position in the file to start playback."},
    {IDS_TIP_DECK_STOP, "Stop (Ctrl+Alt+S)"},
    {IDS_TIP_DECK_PLAY, "Play (Ctrl+Alt+P)"},
    {IDS_TIP_DECK_PAUSE, "Pause (Ctrl+Alt+D)"},
    {IDS_TIP_DECK_REWIND, "Rewind (Ctrl+Alt+C)"},
    {IDS_TIP_DECK_REVERSE, "Reverse"},
    {IDS_TIP_DECK_BACKWARD_FRAME, "Reverse Frame"},
    {IDS_TIP_DECK_FORWARD_FRAME, "Forward Frame"},
    {IDS_TIP_DECK_FORWARD, "Forward"},
    {IDS_TIP_DECK_FAST_FORWARD, "Fast Forward(Ctrl+Alt+E)"},
    {IDS_TIP_DECK_OPTION, "Option (Ctrl+Alt+O)"},
    {IDS_TIP_COMPONENT_CR_SATURATION, "Adjust Component Saturation(Cr or U)"},
    {IDS_TIP_COMPONENT_CB_SATURATION, "Adjust Component Saturation(Cb or V)"},
    {IDS_TIP_COMPONENT_BRIGHTNESS, "Adjust Component Brightness"},
    {IDS_TIP_COMPONENT_CONTRAST, "Adjust Component Contrast"},
    {IDS_TIP_COMPONENT_HUE, "Adjust Component Hue"},

    {IDS_FMT_REPLACE_QUERY, "%s already exists.\nDo you want to replace it?"},
    {IDS_FMT_CAPTURED_AUDIO, "%s\n\nCaptured %d.%02d sec."},
    {IDS_FMT_CAPTURED_VIDEO, "%s\n\nCaptured %d.%02d sec. %d frames (%.2f fps)."},
    {IDS_FMT_ERROR_WITH_NAME, "%s ( %s )\n\n%s"},
    {IDS_FMT_PATH_AND_MESSAGE, "%s\n\n%s"},
    {IDS_FMT_MANUAL_PATH, "%s\n\nThe manual is %s"},
    {IDS_FMT_TEXT_AND_FILE, "%s\n%s"},
    {IDS_FMT_LOST_PICTURES, "%s\n%u pictures lost (%u not delivered by the source, %u not encoded in time)."},
    {IDS_FMT_STOPPED_FOR_SPACE, "%s\n\nThe recording was stopped before the disk filled up: only %s is free in %s."},
    {IDS_FILE_NOT_FOUND, "This file does not exist."},
    {IDS_NOTHING_RECORDED, "Nothing was recorded: the disk filled up within the first half second. Files of the "
                           "same name are as they were."},
    {IDS_FMT_SETTINGS_NOT_SAVED, "Settings cannot be saved to\n%s\n\nChanges are kept only until the program ends."},

    {IDS_APP_TITLE, "Ostrel"},
};

// Compile-time check that each id is strictly greater than the one before it. EnglishText's binary
// search depends on this: an unsorted table would make lookups miss, and with a repeated id only
// the first row could ever be found.
constexpr bool IdsAscendUnique()
{
    // Compares each pair of neighbours, so an empty or one-row table passes.
    for (std::size_t i = 1; i < std::size(kEnglish); ++i) {
        if (kEnglish[i - 1].id >= kEnglish[i].id)
            return false;
    }
    return true;
}
// An out-of-order or duplicate row fails the build instead of silently becoming unreachable at run
// time.
static_assert(IdsAscendUnique(), "the string table must be sorted by id without repeats");

// Binary search of kEnglish. Returns the static UTF-8 text, or nullptr when the id is not in the
// table.
const char* EnglishText(int id)
{
    const auto* end = std::end(kEnglish);
    // lower_bound returns the first row whose id is not below the key. With ids 10, 20, 30, a
    // search for 20 lands on the second row; a search for 25 lands on the row for 30, which the
    // next line rejects.
    const auto* it =
        std::lower_bound(std::begin(kEnglish), end, id, [](const StringEntry& e, int key) { return e.id < key; });
    // The end check covers an id larger than every id in the table. The equality check turns a row
    // with a different id into nullptr.
    return (it != end && it->id == id) ? it->text : nullptr;
}

// Codec library error code n (1..51) is entry n - 1.
constexpr int kErrorStringIds[] = {
    IDS_ERR_PENDING,
    IDS_ERR_SYSTEM_ERROR,
    IDS_ERR_NOT_PENDING,
    IDS_ERR_INVALID_ASYNCOP,
    IDS_ERR_UNSUPPORTED,
    IDS_ERR_INVALID_TYPE,
    IDS_ERR_INVALID_OPTION,
    IDS_ERR_INVALID_ADDRESS,
    IDS_ERR_LIMIT_EXCEEDED,
    IDS_ERR_INVALID_HANDLE,
    IDS_ERR_INVALID_STREAM,
    IDS_ERR_INVALID_BUFFER,
    IDS_ERR_INVALID_MESSAGE,
    IDS_ERR_CANCELED,
    IDS_ERR_BUSY,
    IDS_ERR_BUFFER_ERROR,
    IDS_ERR_MESSAGE_ERROR,
    IDS_ERR_BAD_PARAM,
    IDS_ERR_HARDWARE_ERROR,
    IDS_ERR_ALLOC_FAILURE,
    IDS_ERR_INVALID_EVENT,
    IDS_ERR_INVALID_STATE,
    IDS_ERR_CURRENT_STATE,
    IDS_ERR_INVALID_FRAME_TYPE,
    IDS_ERR_INSUFFICIENT_BUFFERS,
    IDS_ERR_TIMEOUT,
    IDS_ERR_INVALID_CODEC_STATE,
    IDS_ERR_INVALID_FORMAT,
    IDS_ERR_INVALID_OPERATION,
    IDS_ERR_OVERFLOW,
    IDS_ERR_UNDERFLOW,
    IDS_ERR_SESSION_CANCELED,
    IDS_ERR_UCODE_NOT_FOUND,
    IDS_ERR_AUDIO_UCODE_NOT_FOUND,
    IDS_ERR_PARSE_ERROR,
    IDS_ERR_END_OF_STREAM,
    IDS_ERR_DISK_FULL,
    IDS_ERR_STREAMS_CLOSED,
    IDS_ERR_INTERNAL_ERROR,
    IDS_ERR_INVALID_SHORT_BUFFER,
    IDS_ERR_NO_VIDEO_SOURCE,
    IDS_ERR_DEVICE_NOT_FOUND,
    IDS_ERR_EVENT_DATA_OVERRUN,
    IDS_ERR_EVENT_DATA_UNDERRUN,
    IDS_ERR_EVENT_DEVICE_ERROR,
    IDS_ERR_EVENT_LOSS_OF_VIDEO,
    IDS_ERR_EVENT_EVENT_LOSS,
    IDS_ERR_EVENT_UNRECOVERABLE_ERROR,
    IDS_ERR_EVENT_WARNING,
    IDS_ERR_VIDEO_ENCODER_VBV_UNDERFLOW,
    IDS_ERR_VIDEO_ENCODER_OVERRUN_STATE,
};
// Ties the table to exactly 51 codes. ErrorMessageStringId takes its upper bound from std::size,
// so a row added or removed without updating this count fails the build.
static_assert(std::size(kErrorStringIds) == 51);

// Deck fault code n (0..19) is entry n; 0 means no message.
constexpr int kDeckErrorStringIds[] = {
    0,
    0,
    IDS_DECK_MEMORY_ERROR,
    IDS_ERR_BAD_PARAM,
    0,
    0,
    IDS_DECK_COMMAND_ERROR,
    IDS_DECK_SOFTWARE_OVERRUN_ERROR,
    IDS_DECK_CHECKSUM_ERROR,
    IDS_DECK_PARITY_ERROR,
    IDS_DECK_OVERRUN_ERROR,
    IDS_DECK_FRAMING_ERROR,
    IDS_ERR_OVERFLOW,
    IDS_DECK_FRONT_LOADING_ERROR,
    IDS_DECK_LOADING_ERROR,
    IDS_DECK_DRAM_CAPSTAN_ERROR,
    IDS_DECK_REEL_ERROR,
    IDS_DECK_TENSION_ERROR,
    IDS_DECK_FAN_MOTOR_ERROR,
    IDS_DECK_DEW_ERROR,
};
// The one deck code that DeckErrorStringId maps to 0 by name. It is one past the last table index,
// so without that check it would be returned unchanged as an id.
constexpr int kDeckTextCode = 20;

// -1: follow the system; otherwise a StringLanguage fixed by SetStringLanguage.
std::atomic<int> g_languageOverride{-1};

} // namespace

// ------------------------------------------------------------------ lookup

StringLanguage CurrentStringLanguage()
{
    // Relaxed order is enough because only this single int is read; no other data is published
    // along with it.
    const int fixed = g_languageOverride.load(std::memory_order_relaxed);
    // Any non-negative value was stored by SetStringLanguage; -1 means follow the system.
    if (fixed >= 0)
        return static_cast<StringLanguage>(fixed);
    // Every system language other than Japanese yields English.
    return QLocale::system().language() == QLocale::Japanese ? StringLanguage::Japanese : StringLanguage::English;
}

// Takes effect on the next lookup. Strings already loaded are not changed.
void SetStringLanguage(StringLanguage language)
{
    g_languageOverride.store(static_cast<int>(language), std::memory_order_relaxed);
}

// Puts back -1, so CurrentStringLanguage consults the system locale again.
void UseSystemStringLanguage() { g_languageOverride.store(-1, std::memory_order_relaxed); }

// Reads the language on each call, so a later SetStringLanguage affects every following lookup.
QString LoadStringId(int id) { return LoadStringId(id, CurrentStringLanguage()); }

// Japanese is tried first, and any id without Japanese wording falls back to English. An id
// missing from both tables gives a null QString. A request for English never consults the Japanese
// table.
QString LoadStringId(int id, StringLanguage language)
{
    if (language == StringLanguage::Japanese) {
        if (const char* text = JapaneseText(id))
            return QString::fromUtf8(text);
    }
    const char* text = EnglishText(id);
    return text ? QString::fromUtf8(text) : QString();
}

// Checks the English table only, so an id that has only Japanese wording reports false.
bool HasStringId(int id) { return EnglishText(id) != nullptr; }

// Goes through LoadStringId, so the title follows the current language setting.
QString ProgramTitle() { return LoadStringId(IDS_APP_TITLE); }

// Codec codes 1 to 51 map to table entry code - 1; every other code gives 0. For example, code 1
// gives IDS_ERR_PENDING and code 52 gives 0.
int ErrorMessageStringId(int code)
{
    // Zero and negative codes also give 0. The size is cast to int so the comparison is signed on
    // both sides.
    if (code < 1 || code > static_cast<int>(std::size(kErrorStringIds)))
        return 0;
    return kErrorStringIds[code - 1];
}

// Codes 0 to 19 come from the table, where 0, 1, 4 and 5 give 0 and 3 gives IDS_ERR_BAD_PARAM.
// Code 20 gives 0. Any other code, such as 25 or -1, is returned unchanged.
int DeckErrorStringId(int code)
{
    // Tested before the range check because 20 lies outside the table and would otherwise be
    // returned as it stands.
    if (code == kDeckTextCode)
        return 0;
    if (code >= 0 && code < static_cast<int>(std::size(kDeckErrorStringIds)))
        return kDeckErrorStringIds[code];
    return code;
}

// ------------------------------------------------------------ file filters

QList<FileFilterEntry> ParseFileFilter(const QString& filter)
{
    // Even-indexed parts are labels and odd-indexed parts are their patterns. "A (*.a)|*.a;*.b||"
    // splits into "A (*.a)", "*.a;*.b", "" and "", giving one entry with patterns *.a and *.b.
    QList<FileFilterEntry> entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // The list ends at the first empty label ("||"); a label without its
    // pattern part is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The empty part that "||" produces ends the list, so nothing after it is read.
        if (parts[i].isEmpty())
            break;
        FileFilterEntry entry;
        entry.label = parts[i];
        // SkipEmptyParts drops the empty pieces left by ";;" or a trailing ';'. Each remaining
        // pattern is trimmed of surrounding spaces.
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            entry.patterns.append(pattern.trimmed());
        entries.append(entry);
    }
    return entries;
}

// Builds "label (patterns)" strings for Qt's file dialog. "Mpeg Audio File (*.mpa)" becomes "Mpeg
// Audio File (*.mpa)", "All Files (*.*)" becomes "All Files (*)", and a bare label "Pictures" with
// *.png becomes "Pictures (*.png)".
QStringList FileDialogNameFilters(const QString& filter)
{
    QStringList result;
    for (const FileFilterEntry& entry : ParseFileFilter(filter)) {
        QStringList patterns;
        for (const QString& pattern : entry.patterns)
            patterns.append(pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        // QFileDialog takes the patterns from the label's last parentheses.
        QString label = entry.label;
        // Only the last opening parenthesis is cut. The space before it is kept, so the rebuilt
        // list follows that space.
        const qsizetype open = label.lastIndexOf(QLatin1Char('('));
        // A label that has a '(' but does not end in ')' keeps its whole text and just gets a
        // space before the new list.
        if (open >= 0 && label.endsWith(QLatin1Char(')')))
            label.truncate(open);
        else
            label.append(QLatin1Char(' '));
        result.append(label + QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return result;
}

// ---------------------------------------------------------------- formatter

FormatArg::FormatArg(const char* utf8)
    : m_kind(Kind::Text), m_text(utf8 ? QString::fromUtf8(utf8) : QStringLiteral("(null)"))
{}

// The size is passed explicitly, so embedded NUL bytes are kept rather than ending the text early.
FormatArg::FormatArg(const std::string& utf8)
    : m_kind(Kind::Text), m_text(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())))
{}

// A string_view need not be NUL-terminated, so its size is what bounds the conversion.
FormatArg::FormatArg(std::string_view utf8)
    : m_kind(Kind::Text), m_text(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())))
{}

namespace {

// Caps every width and precision, whether written as digits or given through '*', so a huge value
// cannot make snprintf or Pad build an enormous string, and the conversion to int cannot overflow.
constexpr int kMaxFieldWidth = 4096;

// The parsed C length modifier. Only Char, Short and None narrow integer values; every other
// length keeps all 64 bits, and floating conversions ignore the length.
enum class Length { None, Char, Short, Long, LongLong, Max, Size, PtrDiff, LongDouble };

// One parsed directive. A width or precision of -1 means it was not given.
struct Directive {
    // The parser stores each flag at most once, so "--0" is kept as "-0".
    QString flags; // subset of "-+ #0", in the order given
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    char conversion = 0;
};

// The "C" locale for this thread for as long as the object lives: the
// formatter must not take the user's decimal comma, and uselocale is
// per-thread, unlike setlocale.
class CLocaleScope {
public:
    // Switches the calling thread to the C locale and remembers the previous one; the destructor
    // restores it. Copying is deleted so the restore happens exactly once.
    CLocaleScope() : m_previous(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    // Built on first use (initialisation of a function-local static is thread-safe) and kept for
    // the whole run. If newlocale fails, the thread uses the global locale, and decimal points
    // then follow whatever that locale is.
    static locale_t CLocale()
    {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return locale ? locale : LC_GLOBAL_LOCALE;
    }
    locale_t m_previous;
};

bool HasFlag(const Directive& d, char flag) { return d.flags.contains(QLatin1Char(flag)); }

// Converts any argument to long long. Unsigned values are cast bit for bit, so values above
// LLONG_MAX come out negative. Text gives 0.
long long ToSigned(const FormatArg& arg)
{
    switch (arg.kind()) {
    case FormatArg::Kind::Signed:
        return arg.signedValue();
    case FormatArg::Kind::Unsigned:
        return static_cast<long long>(arg.unsignedValue());
    case FormatArg::Kind::Floating: {
        const double v = arg.floatingValue();
        // NaN has no integer value, so 0 stands for it.
        if (std::isnan(v))
            return 0;
        // The double nearest 2^63. Converting a double outside the long long range is undefined
        // behaviour, so values beyond it saturate to the limits. Values inside the range truncate
        // toward zero: 2.9 gives 2 and -2.9 gives -2.
        if (v >= 9.2233720368547758e18)
            return std::numeric_limits<long long>::max();
        if (v <= -9.2233720368547758e18)
            return std::numeric_limits<long long>::min();
        return static_cast<long long>(v);
    }
    case FormatArg::Kind::Text:
        break;
    }
    return 0;
}

// Text gives 0.0. Unsigned values above 2^53 lose their low bits in the conversion.
double ToDouble(const FormatArg& arg)
{
    switch (arg.kind()) {
    case FormatArg::Kind::Signed:
        return static_cast<double>(arg.signedValue());
    case FormatArg::Kind::Unsigned:
        return static_cast<double>(arg.unsignedValue());
    case FormatArg::Kind::Floating:
        return arg.floatingValue();
    case FormatArg::Kind::Text:
        break;
    }
    return 0.0;
}

// The argument as the C library would read it for a signed conversion of the
// given length: the low bits of its two's-complement pattern.
long long AsSigned(const FormatArg& arg, Length length)
{
    // An unsigned argument is cast directly so its full bit pattern reaches the narrowing below.
    const long long v =
        arg.kind() == FormatArg::Kind::Unsigned ? static_cast<long long>(arg.unsignedValue()) : ToSigned(arg);
    switch (length) {
    case Length::Char:
        return static_cast<signed char>(v);
    case Length::Short:
        return static_cast<short>(v);
    case Length::None:
        return static_cast<std::int32_t>(v);
    default:
        return v;
    }
}

// Negative values wrap: -1 prints as 255 with "hh", as 4294967295 with no length, and as
// 18446744073709551615 with "ll".
unsigned long long AsUnsigned(const FormatArg& arg, Length length)
{
    const unsigned long long v =
        arg.kind() == FormatArg::Kind::Unsigned ? arg.unsignedValue() : static_cast<unsigned long long>(ToSigned(arg));
    switch (length) {
    case Length::Char:
        return static_cast<unsigned char>(v);
    case Length::Short:
        return static_cast<unsigned short>(v);
    case Length::None:
        return static_cast<std::uint32_t>(v);
    default:
        return v;
    }
}

// Rebuilds the directive for snprintf from its parsed parts. Flags "-0", width 8, precision 2,
// length "ll" and conversion 'd' give "%-08.2lld". The width is never negative here because a
// negative '*' width was already turned into the '-' flag.
QByteArray CSpec(const Directive& d, const char* length)
{
    QByteArray directive("%");
    directive += d.flags.toLatin1();
    if (d.width >= 0)
        directive += QByteArray::number(d.width);
    if (d.precision >= 0)
        directive += '.' + QByteArray::number(d.precision);
    directive += length;
    directive += d.conversion;
    return directive;
}

// Formats into a 128-byte stack buffer first. snprintf returns the full length needed, not
// counting the terminator, so a longer result is formatted a second time into a buffer of exactly
// that size plus one. The output is read as Latin-1; numeric output in the C locale is plain
// ASCII.
template <typename T>
QString CFormat(const QByteArray& directive, T value)
{
    char small[128];
    const int needed = std::snprintf(small, sizeof small, directive.constData(), value);
    // A negative return is an encoding or format error and yields an empty string.
    if (needed < 0)
        return QString();
    if (needed < static_cast<int>(sizeof small))
        return QString::fromLatin1(small, needed);
    QByteArray big(needed + 1, '\0');
    // big.size() is needed + 1, so the terminating NUL fits and nothing is cut off.
    std::snprintf(big.data(), big.size(), directive.constData(), value);
    return QString::fromLatin1(big.constData(), needed);
}

// Pads with spaces on the left, or on the right when the '-' flag is set; a '0' flag has no effect
// here. The width counts UTF-16 units. For example, "ab" with width 5 and '-' gives "ab   ".
QString Pad(const Directive& d, QString text)
{
    if (d.width > text.size()) {
        const QString fill(d.width - text.size(), QLatin1Char(' '));
        text = HasFlag(d, '-') ? text + fill : fill + text;
    }
    return text;
}

// Lets a number given to %s or %S print in decimal. Floating values use %g, so 0.5 prints as "0.5"
// and 1e20 as "1e+20".
QString TextOf(const FormatArg& arg)
{
    switch (arg.kind()) {
    case FormatArg::Kind::Signed:
        return QString::number(arg.signedValue());
    case FormatArg::Kind::Unsigned:
        return QString::number(arg.unsignedValue());
    case FormatArg::Kind::Floating:
        return CFormat(QByteArray("%g"), arg.floatingValue());
    case FormatArg::Kind::Text:
        break;
    }
    return arg.text();
}

// The precision limits the length in UTF-16 units, so "abcdef" with %.3s gives "abc". Padding is
// applied after the cut.
QString FormatText(const Directive& d, const FormatArg& arg)
{
    QString text = TextOf(arg);
    if (d.precision >= 0 && d.precision < text.size()) {
        qsizetype keep = d.precision;
        // Never leave half of a surrogate pair behind.
        if (keep > 0 && text.at(keep - 1).isHighSurrogate())
            --keep;
        text.truncate(keep);
    }
    return Pad(d, text);
}

// A text argument prints its first code point. A numeric argument prints that code point, so 65
// prints "A". In either case the result is padded to the width, even when it is empty.
QString FormatChar(const Directive& d, const FormatArg& arg)
{
    QString text;
    if (arg.kind() == FormatArg::Kind::Text) {
        // toUcs4 decodes surrogate pairs, so the first element is a whole code point. An empty
        // text prints nothing.
        const QList<uint> ucs4 = arg.text().toUcs4();
        if (!ucs4.isEmpty())
            text = QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs4.constData()), 1);
    } else {
        const long long code = ToSigned(arg);
        // A NUL or a value that is no character prints nothing rather than
        // breaking the string.
        if (code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
            const char32_t ch = static_cast<char32_t>(code);
            text = QString::fromUcs4(&ch, 1);
        }
    }
    return Pad(d, text);
}

// String and character conversions are handled with Qt. Every numeric conversion goes through
// CSpec and snprintf with a value already converted to the type that the rebuilt directive
// expects.
QString FormatOne(const Directive& d, const FormatArg& arg)
{
    switch (d.conversion) {
    case 's':
    case 'S':
        return FormatText(d, arg);
    case 'c':
    case 'C':
        return FormatChar(d, arg);
    default:
        break;
    }
    // A text given to a numeric conversion shows as text: wrong but visible.
    if (arg.kind() == FormatArg::Kind::Text) {
        // The precision is cleared so that a text given to %.2f prints in full instead of being
        // cut to two characters.
        Directive asText = d;
        asText.precision = -1;
        return FormatText(asText, arg);
    }
    switch (d.conversion) {
    case 'd':
    case 'i':
        // The value is already narrowed to the requested length, so it is always passed as long
        // long with "ll". A precision here is snprintf's minimum digit count.
        return CFormat(CSpec(d, "ll"), AsSigned(arg, d.length));
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        return CFormat(CSpec(d, "ll"), AsUnsigned(arg, d.length));
    // Only e, E, f, F, g, G, a and A can reach this branch, since IsConversion admits nothing
    // else. The length is dropped because a double is always passed, so %Lf is formatted as %f.
    default: // e E f F g G a A
        return CFormat(CSpec(d, ""), ToDouble(arg));
    }
}

// The set of conversions FormatStringArgs prints. Any other letter, including p and n, makes the
// directive be copied as literal text.
bool IsConversion(char16_t c)
{
    switch (c) {
    case u'd':
    case u'i':
    case u'u':
    case u'o':
    case u'x':
    case u'X':
    case u'c':
    case u'C':
    case u's':
    case u'S':
    case u'e':
    case u'E':
    case u'f':
    case u'F':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
        return true;
    default:
        return false;
    }
}

} // namespace

// Takes arguments from left to right. Each '*' takes one argument before the directive's value
// does. A directive with no argument left prints nothing, and surplus arguments are ignored. For
// example, "%s took %5.1f s" with "run" and 2.345 gives "run took   2.3 s".
QString FormatStringArgs(const QString& format, std::span<const FormatArg> args)
{
    // Held for the whole call, so every snprintf writes '.' as the decimal point. The thread's
    // previous locale is restored on return.
    const CLocaleScope cLocale;
    QString out;
    out.reserve(format.size() + 16);
    std::size_t next = 0;
    const qsizetype n = format.size();

    // Returns false without taking anything when the arguments are used up; the width or precision
    // then stays unset. Values are clamped to ±4096.
    auto takeInt = [&](int& value) {
        if (next >= args.size())
            return false;
        const long long v = ToSigned(args[next++]);
        value = static_cast<int>(std::clamp<long long>(v, -kMaxFieldWidth, kMaxFieldWidth));
        return true;
    };
    // Reads ASCII digits only, since isDigit also accepts digits from other scripts. The value
    // saturates at 4096 while every digit is still consumed, so "%99999999999d" parses as width
    // 4096 instead of overflowing.
    auto readNumber = [&](qsizetype& i) {
        long long v = 0;
        while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 0x80) {
            v = std::min<long long>(v * 10 + (format.at(i).unicode() - u'0'), kMaxFieldWidth);
            ++i;
        }
        return static_cast<int>(v);
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar ch = format.at(i);
        if (ch != QLatin1Char('%')) {
            out.append(ch);
            ++i;
            continue;
        }
        const qsizetype start = i++;
        // "%%" prints a single percent sign and takes no argument.
        if (i < n && format.at(i) == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            ++i;
            continue;
        }

        Directive d;
        // Flags may come in any order and may repeat; each one is kept once.
        while (i < n && QStringView(u"-+ #0").contains(format.at(i))) {
            if (!d.flags.contains(format.at(i)))
                d.flags.append(format.at(i));
            ++i;
        }
        if (i < n && format.at(i) == QLatin1Char('*')) {
            ++i;
            int w = 0;
            if (takeInt(w)) {
                // A negative '*' width means left-justify at the absolute value, as in C: -6 gives
                // the '-' flag and width 6.
                if (w < 0) {
                    if (!d.flags.contains(QLatin1Char('-')))
                        d.flags.append(QLatin1Char('-'));
                    w = -w;
                }
                d.width = w;
            }
        } else {
            const qsizetype before = i;
            const int w = readNumber(i);
            // The width is set only when at least one digit was read, so "%d" keeps -1.
            if (i > before)
                d.width = w;
        }
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            if (i < n && format.at(i) == QLatin1Char('*')) {
                ++i;
                int p = 0;
                // A negative '*' precision counts as no precision, as in C.
                if (takeInt(p) && p >= 0)
                    d.precision = p;
            } else {
                // A '.' with no digits after it gives precision 0, as in C.
                d.precision = readNumber(i);
            }
        }
        // "hh" and "ll" are tested before the single letters so they are read as two-character
        // modifiers.
        if (i < n) {
            const QChar c = format.at(i);
            const QChar c2 = i + 1 < n ? format.at(i + 1) : QChar();
            if (c == QLatin1Char('h') && c2 == QLatin1Char('h')) {
                d.length = Length::Char;
                i += 2;
            } else if (c == QLatin1Char('l') && c2 == QLatin1Char('l')) {
                d.length = Length::LongLong;
                i += 2;
            } else if (c == QLatin1Char('h')) {
                d.length = Length::Short;
                ++i;
            } else if (c == QLatin1Char('l')) {
                d.length = Length::Long;
                ++i;
            } else if (c == QLatin1Char('j')) {
                d.length = Length::Max;
                ++i;
            } else if (c == QLatin1Char('z')) {
                d.length = Length::Size;
                ++i;
            } else if (c == QLatin1Char('t')) {
                d.length = Length::PtrDiff;
                ++i;
            } else if (c == QLatin1Char('L')) {
                d.length = Length::LongDouble;
                ++i;
            }
        }
        // An unknown conversion is copied from the '%' through the offending character, so "%5p"
        // prints as "%5p". A directive cut off by the end of the string, such as a trailing "%5",
        // is copied through the end.
        if (i >= n || !IsConversion(format.at(i).unicode())) {
            // Not a directive we print (%n included): copy it as it stands.
            const qsizetype end = i < n ? i + 1 : n;
            out.append(QStringView(format).mid(start, end - start));
            i = end;
            continue;
        }
        d.conversion = static_cast<char>(format.at(i).unicode());
        ++i;
        // Nothing is printed, not even width padding.
        if (next >= args.size())
            continue; // no argument left: print nothing
        // Each printed directive takes exactly one value argument.
        out.append(FormatOne(d, args[next++]));
    }
    return out;
}
