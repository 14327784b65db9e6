// The string table: texts by id, the codec and deck error tables, the choice
// of language, the file-dialog filters and the printf-style formatter used for
// the program's message texts.
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// Readable failures: texts as text, not as UTF-16 units.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Puts the system-following language back whatever a test did.
class StringTableTest : public ::testing::Test {
protected:
    // gtest runs TearDown after every test, including one stopped by a failed ASSERT. Without it,
    // a language set with SetStringLanguage would stay in force for later tests that call
    // LoadStringId without a language, such as the tool-tip and error-table checks.
    void TearDown() override { UseSystemStringLanguage(); }
};

// Pairs a number with its expected UTF-8 text. Here the number is a string id; the deck test uses
// it for a deck fault code, and the filter test uses it for a position in the parsed filter list.
struct IdText {
    int id;
    const char* text;
};

// ------------------------------------------------------------------ texts

TEST_F(StringTableTest, TextsByIdFromEveryGroup)
{
    // Different ids may carry the same text (214 and 215, or 219 and 221), so each id is checked
    // on its own rather than looked up by text.
    const IdText cases[] = {
        // file dialogs and titles
        {3, "Batch Capture File (*.cbl)|*.cbl||"},
        {219, "File Settings"},
        {220, "Capture Parameter Settings"},
        {221, "File Settings"},
        {503, "File information"},
        {504, "Load batch capture file"},
        {505, "Save batch capture file"},
        // file information columns, rows and values
        {32, "Item"},
        {33, "Information"},
        {34, "Image size"},
        {35, "Standard"},
        {36, "Bit rate"},
        {37, "Layer"},
        {38, "Channel"},
        {39, "Sampling rate"},
        {40, "Emphasis"},
        {41, "etc."},
        {42, "Aspect ratio"},
        {44, "Profile and Level"},
        {49, "Field sequence"},
        {204, "None"},
        {205, "50/15 us"},
        {206, "CCITT J.17"},
        {207, "Stereo"},
        {208, "Joint"},
        {209, "Dual"},
        {210, "Mono"},
        {211, "Protection"},
        {212, "Original"},
        {213, "Copyright"},
        // options and video menu
        {202, "&System Stream"},
        {203, "&Program Stream"},
        {214, "&640 x 480"},
        {215, "&640 x 480"},
        {295, "&720 x 405"},
        {296, "&720 x 405"},
        // main window messages
        {223, "Finished capture."},
        {225, "Stop capture?"},
        {226, "Cannot start capture."},
        {227, "Failed to create overlay window."},
        {228, "Failed to initialize capture mode."},
        {229, "Failed to initialize playback mode."},
        {232, "Cannot add files during capture."},
        {235, "The display setting was changed. \nThis application will be closed."},
        {266, "This application will be closed."},
        {268, "This file is not an MPEG file, or the file format is not supported."},
        {269, "This monitor size does not support overlay."},
        {281, "You need a PDF viewer to read the Ostrel user manual."},
        // batch capture
        {292, "The settings for the Mark In/Out points are not correct.  Please re-enter the correct settings."},
        {293, "This will delete all previous settings.  Continue?"},
        {294, "Can not find the requested time code."},
        // tool tips: skin buttons, sliders, deck buttons
        {1095, "Off (Alt+F4)"},
        {1096, "Volume"},
        {1097, "Lock volume buttons (Alt+L)"},
        {1103, "Playback (Alt+P)"},
        {1107, "Record (Alt+R)"},
        {1108, "Set image quality to default settings. (Alt+G)"},
        {1109, "Select Input mode to adjust the video input source.  When not selected only the Video "
               "Preview is adjusted. (Alt+I)"},
        {1117, "Move slider to select the position in the file to start playback."},
        {1110, "Adjust Input Brightness"},
        {1112, "Adjust Input Hue"},
        {1116, "Adjust Preview Saturation"},
        {1168, "Adjust Component Saturation(Cr or U)"},
        {1169, "Adjust Component Saturation(Cb or V)"},
        {1172, "Adjust Component Hue"},
        {1127, "Stop (Ctrl+Alt+S)"},
        {1132, "Reverse Frame"},
        {1135, "Fast Forward(Ctrl+Alt+E)"},
        {1136, "Option (Ctrl+Alt+O)"},
        // program title
        {100, "Ostrel"},
        {57344, "Ostrel"},
    };
    for (const IdText& c : cases) {
        SCOPED_TRACE(c.id);
        // The id must be known to HasStringId as well as load non-empty text. The missing-id test
        // checks that the two agree in the other direction.
        EXPECT_TRUE(HasStringId(c.id));
        // English is asked for explicitly, so the result does not depend on the locale of the
        // machine running the test. Literals are UTF-8, hence fromUtf8.
        EXPECT_EQ(LoadStringId(c.id, StringLanguage::English), QString::fromUtf8(c.text));
    }
}

// Checks every id in three contiguous control-id ranges under the default language. 1118 is listed
// as missing below, which is why the first range stops at 1117.
TEST_F(StringTableTest, EveryToolTipOfTheSkinAndPanelsExists)
{
    // Tool tips are registered by control id; a missing one shows an empty tip.
    for (int id = 1095; id <= 1117; ++id)
        EXPECT_FALSE(LoadStringId(id).isEmpty()) << id;
    // Transport and option tool tips: ids 1127 to 1136 inclusive.
    for (int id = 1127; id <= 1136; ++id)
        EXPECT_FALSE(LoadStringId(id).isEmpty()) << id;
    // Component colour tool tips: ids 1168 to 1172 inclusive.
    for (int id = 1168; id <= 1172; ++id)
        EXPECT_FALSE(LoadStringId(id).isEmpty()) << id;
}

TEST_F(StringTableTest, MissingIdsGiveEmptyText)
{
    // Zero, a negative id, gaps between present ids (43 lies between 42 and 44; 45, 216, 265 and
    // 1118 are also gaps) and ids beyond the table.
    for (int id : {0, -1, 1, 43, 45, 216, 265, 1118, 32770, 99999}) {
        EXPECT_FALSE(HasStringId(id)) << id;
        // Null, not only empty: a missing id gives a null QString, which callers can tell apart
        // from an existing empty text.
        EXPECT_TRUE(LoadStringId(id).isNull()) << id;
        // A missing id stays missing in Japanese too; there is no fallback to some other text.
        EXPECT_TRUE(LoadStringId(id, StringLanguage::Japanese).isNull()) << id;
    }
}

TEST_F(StringTableTest, ProgramTitleIsTheApplicationTitle)
{
    EXPECT_EQ(ProgramTitle(), QStringLiteral("Ostrel"));
    // section(..., 0, 0) keeps the text before the first newline. A title with no newline, like
    // "Ostrel", comes back whole.
    EXPECT_EQ(LoadStringId(IDS_MAINFRAME_TITLE).section(QLatin1Char('\n'), 0, 0), QStringLiteral("Ostrel"));
}

// ------------------------------------------------------------ error tables

TEST_F(StringTableTest, AllCodecErrorCodesHaveTheirMessages)
{
    // One codec error: its code, the string id it maps to, and that string's English text.
    struct ErrorCase {
        int code;
        int stringId;
        const char* message;
    };
    // The string ids are not in code order. Codes whose text was added later (1, 3, 14, 15, 23, 31
    // and others) map into the 270–291 block.
    const ErrorCase cases[] = {
        {1, 270, "Operation not completed."},
        {2, 236, "System error."},
        {3, 271, "Operation has been completed."},
        {4, 237, "Invalid event handle."},
        {5, 238, "Function not supported."},
        {6, 239, "Invalid session type."},
        {7, 240, "Invalid session option."},
        {8, 241, "Invalid address."},
        {9, 242, "Exceeded limit."},
        {10, 243, "Invalid handle."},
        {11, 244, "Invalid stream."},
        {12, 245, "Invalid buffer."},
        {13, 246, "Invalid message."},
        {14, 272, "The request has been canceled."},
        {15, 273, "The specified event handle is currently used."},
        {16, 247, "Buffer initialization error."},
        {17, 248, "Message error."},
        {18, 249, "Parameter incorrect."},
        {19, 250, "Hardware error."},
        {20, 251, "Memory allocation error."},
        {21, 252, "Invalid event."},
        {22, 253, "Invalid status."},
        {23, 274, "The stream has been assigned already."},
        {24, 254, "Invalid frame type."},
        {25, 255, "Insufficient buffers."},
        {26, 256, "Timeout error."},
        {27, 257, "Invalid codec status."},
        {28, 258, "Invalid stream format."},
        {29, 259, "Invalid operation."},
        {30, 260, "Overflow error."},
        {31, 275, "Underflow has occurred."},
        {32, 261, "Session canceled."},
        {33, 262, "Microcode not found."},
        {34, 263, "Audio microcode not found."},
        {35, 264, "Invalid bit stream format."},
        {36, 276, "Reached the end of bitstream while seeking."},
        {37, 267, "Not enough disk space."},
        {38, 277, "The stream has been broken."},
        {39, 278, "Internal error has occurred."},
        {40, 279, "The buffer has not been filled."},
        {41, 280, "No video input."},
        {42, 291, "Device not found."},
        {43, 282, "Overrun error."},
        {44, 283, "Underrun error."},
        {45, 284, "Device error."},
        {46, 285, "The encoded data is invalid, or some parts of the data are lost."},
        {47, 286, "Event loss."},
        {48, 287, "Unrecoverble error."},
        {49, 288, "Error occured."},
        {50, 289, "Bit rate control failed."},
        {51, 290, "Few frames could not be encoded."},
    };
    // Guards the table itself: 51 entries covering codes 1 to 51, so a dropped or duplicated line
    // is caught here rather than passing silently.
    ASSERT_EQ(std::size(cases), 51u);
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ErrorMessageStringId(c.code), c.stringId);
        // Loads through ErrorMessageStringId rather than c.stringId, so the mapping and the text
        // are checked together.
        EXPECT_EQ(LoadStringId(ErrorMessageStringId(c.code)), QString::fromUtf8(c.message));
    }
}

TEST_F(StringTableTest, CodesOutsideTheErrorTableHaveNoMessage)
{
    // 0 means "no message". The int limits are included so that range checks on extreme codes are
    // exercised, not only neighbours of the table.
    for (int code : {0, -1, 52, 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_EQ(ErrorMessageStringId(code), 0) << code;
}

TEST_F(StringTableTest, DeckFaultCodesMapToTheirMessages)
{
    // Deck fault codes 2, 3 and 6 to 19 each have a message. The number compared is the fault
    // code, not a string id.
    const IdText withMessage[] = {
        {2, "Memory error."},    {3, "Parameter incorrect."},  {6, "Command error."},    {7, "Software overrun error."},
        {8, "Checksum error."},  {9, "Parity error."},         {10, "Overrun error."},   {11, "Framing error."},
        {12, "Overflow error."}, {13, "Front loading error."}, {14, "Loading error."},   {15, "Dram capstan error."},
        {16, "Reel error."},     {17, "Tension error."},       {18, "Fan motor error."}, {19, "DEW error."},
    };
    for (const IdText& c : withMessage)
        EXPECT_EQ(LoadStringId(DeckErrorStringId(c.id)), QString::fromUtf8(c.text)) << c.id;

    // No message of its own: the quiet codes, and 20 whose text comes with it.
    for (int code : {0, 1, 4, 5, 20})
        EXPECT_EQ(DeckErrorStringId(code), 0) << code;
    // Outside the table the code itself is the string number.
    EXPECT_EQ(DeckErrorStringId(21), 21);
    // Codes above the table pass through unchanged. For example, 223 gives 223, which is itself a
    // valid string id ("Finished capture." in the table above).
    EXPECT_EQ(DeckErrorStringId(223), 223);
}

// ---------------------------------------------------------------- language

TEST_F(StringTableTest, JapaneseResultTextsWhenTheLanguageIsJapanese)
{
    // Language is state kept by the string table: after this call, loads without an explicit
    // language use Japanese until TearDown resets it.
    SetStringLanguage(StringLanguage::Japanese);
    EXPECT_EQ(CurrentStringLanguage(), StringLanguage::Japanese);
    // The Japanese wording keeps the same conversions in the same order (%s, %d, %02d), so one
    // argument list fits either language.
    EXPECT_EQ(LoadStringId(IDS_FMT_CAPTURED_AUDIO), QStringLiteral(u"%s\n\nキャプチャ %d.%02d秒"));
    EXPECT_EQ(LoadStringId(IDS_FMT_CAPTURED_VIDEO),
              QStringLiteral(u"%s\n\nキャプチャ %d.%02d秒、%d フレーム (%.2f fps)"));
    // Texts without a Japanese wording stay English.
    EXPECT_EQ(LoadStringId(IDS_FINISHED_CAPTURE), QStringLiteral("Finished capture."));
    // Another text with no Japanese wording: it also falls back to English.
    EXPECT_EQ(LoadStringId(IDS_FMT_REPLACE_QUERY), QStringLiteral("%s already exists.\nDo you want to replace it?"));

    // Switching back takes effect at once for the next load; nothing from the Japanese setting
    // remains.
    SetStringLanguage(StringLanguage::English);
    EXPECT_EQ(LoadStringId(IDS_FMT_CAPTURED_AUDIO), QStringLiteral("%s\n\nCaptured %d.%02d sec."));
    EXPECT_EQ(LoadStringId(IDS_FMT_CAPTURED_VIDEO),
              QStringLiteral("%s\n\nCaptured %d.%02d sec. %d frames (%.2f fps)."));
    // The explicit language wins over the current one.
    EXPECT_EQ(LoadStringId(IDS_FMT_CAPTURED_AUDIO, StringLanguage::Japanese),
              QStringLiteral(u"%s\n\nキャプチャ %d.%02d秒"));
}

// Run only as a child process of SystemLanguageDecides, with the locale set
// in its environment.
TEST_F(StringTableTest, DISABLED_ReportsLanguageOfEnvironment)
{
    // Set only by SystemLanguageDecides. Run by hand without it, the test stops here instead of
    // checking against a guessed language.
    const QByteArray expected = qgetenv("OSTREL_TEST_EXPECT_LANGUAGE");
    ASSERT_FALSE(expected.isEmpty());
    // Any value other than "Japanese" means English, matching how the parent spells its
    // expectations.
    const StringLanguage want = expected == "Japanese" ? StringLanguage::Japanese : StringLanguage::English;
    EXPECT_EQ(CurrentStringLanguage(), want);
    // The default load must equal the explicit load in the expected language, so the chosen
    // language is also the one actually used for texts.
    EXPECT_EQ(LoadStringId(IDS_FMT_CAPTURED_AUDIO), LoadStringId(IDS_FMT_CAPTURED_AUDIO, want));
}

TEST_F(StringTableTest, SystemLanguageDecides)
{
    struct LocaleCase {
        const char* locale;
        const char* expected;
    };
    // de_DE expects English: a non-Japanese locale that is not English still gets the English
    // texts.
    for (const LocaleCase& c : {LocaleCase{"ja_JP.UTF-8", "Japanese"}, LocaleCase{"en_US.UTF-8", "English"},
                                LocaleCase{"de_DE.UTF-8", "English"}}) {
        SCOPED_TRACE(c.locale);
        // A child process starts with exactly the environment built here, so the parent's current
        // language setting plays no part.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL, LANG and LANGUAGE are all set to the same locale, so no value inherited from the
        // parent's environment can decide instead.
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.locale));
        env.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(c.locale));
        env.insert(QStringLiteral("OSTREL_TEST_EXPECT_LANGUAGE"), QString::fromLatin1(c.expected));
        // The offscreen platform lets the child run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        // Reruns this same test binary, limited by filter to the disabled child test and with
        // disabled tests allowed to run.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=StringTableTest.DISABLED_ReportsLanguageOfEnvironment")});
        // Allows up to 60 seconds. A non-zero exit code means the child test failed, and its
        // output is printed to show why.
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    }
}

// ------------------------------------------------------------ file filters

TEST_F(StringTableTest, MediaFilterEntriesInDialogOrder)
{
    // ParseFileFilter splits a "label|patterns|...||" text into label and pattern entries, in
    // order.
    const QList<FileFilterEntry> withPcm = ParseFileFilter(LoadStringId(IDS_FILTER_MEDIA_WITH_PCM));
    const QList<FileFilterEntry> withoutPcm = ParseFileFilter(LoadStringId(IDS_FILTER_MEDIA));
    const IdText expected[] = {
        {0, "PCM Audio File (*.wav)"},      {1, "Mpeg Audio File (*.mpa)"}, {2, "Mpeg Video File (*.mpv)"},
        {3, "System Stream File (*.mpg)"},  {4, "Mpeg Audio File (*.m2a)"}, {5, "Mpeg Video File (*.m2v)"},
        {6, "Program Stream File (*.m2p)"}, {7, "All Files (*.*)"},
    };
    // Eight entries: seven media types plus "All Files".
    ASSERT_EQ(withPcm.size(), 8);
    for (const IdText& e : expected)
        EXPECT_EQ(withPcm[e.id].label, QString::fromUtf8(e.text)) << e.id;
    // The pattern part becomes a list of single patterns.
    EXPECT_EQ(withPcm[0].patterns, QStringList{QStringLiteral("*.wav")});
    EXPECT_EQ(withPcm[6].patterns, QStringList{QStringLiteral("*.m2p")});

    // Without a sound output the list is the same less its PCM entry.
    ASSERT_EQ(withoutPcm.size(), 7);
    // Shifted by one: withoutPcm[0] must equal withPcm[1], "Mpeg Audio File (*.mpa)", and so on
    // through withoutPcm[6] and withPcm[7].
    for (qsizetype i = 0; i < withoutPcm.size(); ++i) {
        EXPECT_EQ(withoutPcm[i].label, withPcm[i + 1].label);
        EXPECT_EQ(withoutPcm[i].patterns, withPcm[i + 1].patterns);
    }

    // String 3, "Batch Capture File (*.cbl)|*.cbl||", yields exactly one entry. The trailing "||"
    // adds none.
    const QList<FileFilterEntry> batch = ParseFileFilter(LoadStringId(IDS_BATCH_FILE_FILTER));
    ASSERT_EQ(batch.size(), 1);
    EXPECT_EQ(batch[0].label, QStringLiteral("Batch Capture File (*.cbl)"));
    EXPECT_EQ(batch[0].patterns, QStringList{QStringLiteral("*.cbl")});
}

TEST_F(StringTableTest, NameFiltersForQFileDialog)
{
    // Converts the same filter text to the "label (patterns)" strings QFileDialog takes.
    // IDS_FILTER_MEDIA has no PCM entry, so there are seven.
    const QStringList filters = FileDialogNameFilters(LoadStringId(IDS_FILTER_MEDIA));
    ASSERT_EQ(filters.size(), 7);
    // A label that already ends in its pattern in parentheses is kept as it is.
    EXPECT_EQ(filters[0], QStringLiteral("Mpeg Audio File (*.mpa)"));
    EXPECT_EQ(filters[5], QStringLiteral("Program Stream File (*.m2p)"));
    // "*.*" would hide names without a dot here.
    EXPECT_EQ(filters[6], QStringLiteral("All Files (*)"));

    // A label without parentheses gets its patterns appended, with ";" turned into spaces:
    // "Clips|*.mpg;*.m2p||" becomes "Clips (*.mpg *.m2p)".
    EXPECT_EQ(FileDialogNameFilters(QStringLiteral("Clips|*.mpg;*.m2p||")),
              QStringList{QStringLiteral("Clips (*.mpg *.m2p)")});
    // An empty filter text gives no filters, not one empty entry.
    EXPECT_TRUE(FileDialogNameFilters(QString()).isEmpty());
    // A label without its pattern part is dropped, as is anything after "||".
    EXPECT_EQ(FileDialogNameFilters(QStringLiteral("A (*.a)|*.a||B (*.b)|*.b|")).size(), 1);
    // Here "B (*.b)" has no pattern part after it, so only A is kept.
    EXPECT_EQ(FileDialogNameFilters(QStringLiteral("A (*.a)|*.a|B (*.b)")).size(), 1);
}

// --------------------------------------------------------------- formatter

struct FormatCase {
    // Names the case in the failure message.
    const char* what;
    // Already formatted: each call runs when the list is built, before any comparison.
    QString actual;
    const char* expected; // UTF-8
};

// Uses EXPECT, not ASSERT, so every case in the list is checked and reported, not just the first
// one that fails.
void ExpectAll(std::initializer_list<FormatCase> cases)
{
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected)) << c.what;
}

TEST_F(StringTableTest, FormatsTheProgramsMessageTexts)
{
    // The IDS_FMT_* and message texts below are loaded without a language, so English is fixed
    // here to make the expected strings hold.
    SetStringLanguage(StringLanguage::English);
    // Worked numbers: 5 and 7 through "%d.%02d" give "5.07". 152 / 5.07 ≈ 29.980, which "%.2f"
    // prints as "29.98". In the Japanese case only the format string is Japanese; the inserted
    // message is loaded in the current language, English.
    ExpectAll({
        {"watch thread timeout",
         FormatStringId(IDS_FMT_ERROR_WITH_NAME, LoadStringId(IDS_ERR_TIMEOUT), "VELTA_ERROR_TIMEOUT",
                        LoadStringId(IDS_APP_WILL_CLOSE)),
         "Timeout error. ( VELTA_ERROR_TIMEOUT )\n\nThis application will be closed."},
        {"replace query", FormatStringId(IDS_FMT_REPLACE_QUERY, QStringLiteral(u"/home/ann/Vidéos/capture.m2p")),
         "/home/ann/Vidéos/capture.m2p already exists.\nDo you want to replace it?"},
        {"unsupported file", FormatStringId(IDS_FMT_PATH_AND_MESSAGE, "/tmp/a.txt", LoadStringId(IDS_UNSUPPORTED_FILE)),
         "/tmp/a.txt\n\nThis file is not an MPEG file, or the file format is not supported."},
        {"audio-only result", FormatStringId(IDS_FMT_CAPTURED_AUDIO, LoadStringId(IDS_FINISHED_CAPTURE), 5u, 7u),
         "Finished capture.\n\nCaptured 5.07 sec."},
        {"video result",
         FormatStringId(IDS_FMT_CAPTURED_VIDEO, LoadStringId(IDS_FINISHED_CAPTURE), 5u, 7u, std::uint32_t{152},
                        152 / 5.07),
         "Finished capture.\n\nCaptured 5.07 sec. 152 frames (29.98 fps)."},
        {"Japanese video result",
         FormatString(LoadStringId(IDS_FMT_CAPTURED_VIDEO, StringLanguage::Japanese),
                      LoadStringId(IDS_FINISHED_CAPTURE), 12, 30, 375, 29.97),
         "Finished capture.\n\nキャプチャ 12.30秒、375 フレーム (29.97 fps)"},
        {"size in KB, millions", FormatString(QStringLiteral("%d,%03d,%03dKB"), 1, 0, 0), "1,000,000KB"},
        {"size in KB, thousands", FormatString(QStringLiteral("%d,%03dKB"), 12, 5), "12,005KB"},
        {"size in KB", FormatString(QStringLiteral("%dKB"), 0), "0KB"},
        {"time code", FormatString(QStringLiteral("%02d:%02d:%02d;%02d"), 1, 2, 3, 4), "01:02:03;04"},
        {"time code past 99 hours", FormatString(QStringLiteral("%02d:%02d:%02d;%02d"), 100, 0, 0, 0), "100:00:00;00"},
        {"playback time", FormatString(QStringLiteral("%d:%02d:%02d"), 1, 0, 0), "1:00:00"},
        {"picture size radio", FormatString(QStringLiteral("%d x %d (&G)"), 720, 576), "720 x 576 (&G)"},
        {"bit rate edit", FormatString(QStringLiteral("%ld"), 15000000L), "15000000"},
        {"video window title", FormatString(QStringLiteral("%s : ( %d, %d )"), "capture.m2p", 720, 480),
         "capture.m2p : ( 720, 480 )"},
        {"etc. row", FormatString(QStringLiteral("%s  %s  %s"), QString(), "Copyright", QString()), "  Copyright  "},
        {"batch list line",
         FormatString(QStringLiteral(" %3d   %s   %s   %s   %s\n"), 1, "00:00:10;00", "00:00:20;29", "00:00:11;00",
                      "/video/clip0001.m2p"),
         "   1   00:00:10;00   00:00:20;29   00:00:11;00   /video/clip0001.m2p\n"},
        {"audio bit rate", FormatString(QStringLiteral("%d Kbps"), 224000 / 1000), "224 Kbps"},
        {"layer", FormatString(QStringLiteral("Layer%d"), 2), "Layer2"},
        {"instance prefix", FormatString(QStringLiteral("%d\\"), 3), "3\\"},
    });
}

// Each case matches the C printf result. For example, 70000 as %hd wraps to 70000 − 65536 = 4464;
// 257 as %hhu gives 257 − 256 = 1; 0x100000005 as %d keeps the low 32 bits, 5. A star takes the
// width or precision from the next argument, and a negative star width means left-aligned. %.0f of
// 2.5 and %.1f of 2.25 round to even. %c takes a code point (0x3042 is あ) or a QString's first
// character.
TEST_F(StringTableTest, FormatterFollowsTheCLibrary)
{
    ExpectAll({
        {"unsigned of -1", FormatString(QStringLiteral("%u"), -1), "4294967295"},
        {"64-bit unsigned of -1", FormatString(QStringLiteral("%llu"), -1LL), "18446744073709551615"},
        {"short wraps", FormatString(QStringLiteral("%hd"), 70000), "4464"},
        {"char wraps", FormatString(QStringLiteral("%hhu"), 257), "1"},
        {"int keeps 32 bits", FormatString(QStringLiteral("%d"), 0x100000005LL), "5"},
        {"long long minimum", FormatString(QStringLiteral("%lld"), std::numeric_limits<long long>::min()),
         "-9223372036854775808"},
        {"hex", FormatString(QStringLiteral("%x %X %#x %o"), 255, 255, 255, 8), "ff FF 0xff 10"},
        {"flags", FormatString(QStringLiteral("[%+d][% d][%-6d][%06d]"), 5, 5, 42, -42), "[+5][ 5][42    ][-00042]"},
        {"star width and precision", FormatString(QStringLiteral("[%*d][%-*d][%.*f]"), 5, 42, 4, 7, 1, 2.25),
         "[   42][7   ][2.2]"},
        {"negative star width left-aligns", FormatString(QStringLiteral("[%*d]"), -4, 1), "[1   ]"},
        {"fixed", FormatString(QStringLiteral("%08.3f|%.0f|%f"), 3.14159, 2.5, 1.0), "0003.142|2|1.000000"},
        {"exponent and general", FormatString(QStringLiteral("%e %g %g %G"), 12345.678, 0.0001, 1e-5, 1e20),
         "1.234568e+04 0.0001 1e-05 1E+20"},
        {"integer given to %f", FormatString(QStringLiteral("%.1f"), 3), "3.0"},
        {"text width and precision", FormatString(QStringLiteral("[%5s][%-5s][%.3s]"), "ab", "cd", "abcdef"),
         "[   ab][cd   ][abc]"},
        {"width counts characters", FormatString(QStringLiteral("[%-4s]"), QStringLiteral(u"äö")), "[äö  ]"},
        {"precision keeps surrogate pairs whole", FormatString(QStringLiteral("[%.1s]"), QStringLiteral(u"😀x")), "[]"},
        {"characters", FormatString(QStringLiteral("%c%c%c"), 'O', 0x3042, QStringLiteral("k!")), "Oあk"},
        {"percent", FormatString(QStringLiteral("100%%")), "100%"},
        {"null text", FormatString(QStringLiteral("%s"), static_cast<const char*>(nullptr)), "(null)"},
        {"number given to %s", FormatString(QStringLiteral("%s/%s"), 42, 7u), "42/7"},
        {"wide text", FormatString(QStringLiteral("%ls %S"), "a", "b"), "a b"},
        {"bool and enum", FormatString(QStringLiteral("%d %d"), true, IDS_APP_TITLE), "1 57344"},
    });
}

// Arguments are counted, so a missing one prints nothing rather than reading beyond the list. %n
// and unknown conversions are copied out as written. A text given to %d is printed as text but
// still padded to the width. Fractions given to %d truncate toward zero, so −3.9 gives −3. Any
// width is capped, so a width of 999999999 produces a 4096-character result.
TEST_F(StringTableTest, FormatterNeverReadsPastItsArguments)
{
    ExpectAll({
        {"missing argument prints nothing", FormatString(QStringLiteral("%s and %s"), "one"), "one and "},
        {"missing star argument", FormatString(QStringLiteral("[%*d]")), "[]"},
        {"extra arguments are ignored", FormatString(QStringLiteral("%d"), 1, 2, 3), "1"},
        {"%n is not a write", FormatString(QStringLiteral("a%nb"), 1), "a%nb"},
        {"unknown conversion stays", FormatString(QStringLiteral("%q %d"), 4), "%q 4"},
        {"lone percent at the end", FormatString(QStringLiteral("50%")), "50%"},
        {"text given to %d shows as text", FormatString(QStringLiteral("[%4d]"), "ab"), "[  ab]"},
        {"fraction given to %d truncates", FormatString(QStringLiteral("%d %d"), 3.9, -3.9), "3 -3"},
        {"huge width is bounded", QString::number(FormatString(QStringLiteral("%999999999d"), 1).size()), "4096"},
    });
}

// Four workers format 2000 times each while this thread flips the language 2000 times.
TEST_F(StringTableTest, UsableFromSeveralThreadsAtOnce)
{
    // The codec library's callbacks load and format messages on their own
    // threads while the user-interface thread does the same.
    const QString expected = QStringLiteral("Finished capture.\n\nCaptured 5.07 sec. 152 frames (29.98 fps).");
    // Workers count mismatches instead of asserting, and a single check after the joins reports
    // the total.
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                // English is passed explicitly, so flipping the language must not change this
                // text. Code 26 (string 256), however, is loaded in whatever language is current,
                // so its text must read the same in both.
                const QString text = FormatString(LoadStringId(IDS_FMT_CAPTURED_VIDEO, StringLanguage::English),
                                                  LoadStringId(IDS_FINISHED_CAPTURE), 5, 7, 152, 152 / 5.07);
                if (text != expected || LoadStringId(ErrorMessageStringId(26)) != QStringLiteral("Timeout error."))
                    ++wrong;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        SetStringLanguage(i % 2 ? StringLanguage::Japanese : StringLanguage::English);
        (void)CurrentStringLanguage();
    }
    // The threads must finish before the count is read.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(StringTableTest, DecimalPointWhateverTheUsersLocale)
{
    // Build a decimal-comma locale for this process only; without localedef
    // and the locale sources the case cannot be set up here.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The locale is built into the temporary folder under the name that setlocale is asked for
    // below.
    const QString name = dir.filePath(QStringLiteral("de_DE.UTF-8"));
    const int rc =
        QProcess::execute(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"),
                                                        QStringLiteral("-f"), QStringLiteral("UTF-8"), name});
    if (rc != 0 && rc != 1) // 1: warnings only
        GTEST_SKIP() << "localedef cannot build de_DE here";
    // LOCPATH makes the C library look for locales in the temporary folder first, so the locale
    // just built can be found without installing it.
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    // Copied to a string because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        // Clears the variable before skipping, so later tests run with normal locale lookup.
        qunsetenv("LOCPATH");
        GTEST_SKIP() << "the de_DE locale did not load";
    }
    char plain[32];
    // printf's own result under this locale, used as the reference: it shows the comma the
    // formatter must not produce.
    std::snprintf(plain, sizeof plain, "%.2f", 29.97);

    const QString here = FormatString(QStringLiteral("%.2f fps"), 29.97);
    QString onOtherThread;
    // LC_NUMERIC applies to the whole process, so a second thread sees the comma locale too and
    // must still print points.
    std::thread([&] { onOtherThread = FormatString(QStringLiteral("%.1f|%g"), 2.5, 0.5); }).join();

    // Locale and environment are restored before any assertion, so a failure below cannot leave
    // the comma locale in place for later tests.
    std::setlocale(LC_NUMERIC, previous.c_str());
    qunsetenv("LOCPATH");

    // Confirms the comma locale really took effect. Without this, the two checks below could pass
    // only because the locale never loaded.
    ASSERT_STREQ(plain, "29,97"); // the locale really uses a comma
    EXPECT_EQ(here, QStringLiteral("29.97 fps"));
    EXPECT_EQ(onOtherThread, QStringLiteral("2.5|0.5"));
}

} // namespace
