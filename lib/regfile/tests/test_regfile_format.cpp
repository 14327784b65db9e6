// The .reg text form: what the registry editor exports is read, what we write
// reads back the same, and names match without regard to case.
#include <regfile/RegDocument.h>

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using regfile::RegDocument;
using regfile::RegType;
using regfile::RegValue;

namespace {

const QString kCapture = u"HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings\\Capture"_s;

QByteArray encode(const QString& text, QStringEncoder::Encoding encoding, bool bBom)
{
    QStringEncoder encoder(encoding, bBom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder(text);
}

} // namespace

TEST(RegFileFormat, ReadsARegistryEditorExport)
{
    const QString text = uR"(Windows Registry Editor Version 5.00

; exported by hand
[HKEY_CURRENT_USER\Software\PELMORA\Ostrel\Settings\Capture]
@="default text"
"VideoBitrate"=dword:005b8d80
"Negative"=dword:ffffffff
"Short"=dword:1f
"BatchCapturePath"="C:\\Videos\\\"quoted\""
"Big"=hex(b):00,00,00,00,01,00,00,00
"Blob"=hex:01,02,\
  03,04
"Expand"=hex(2):25,00,41,00,25,00,00,00
"Gone"="soon"
"Gone"=-

[HKEY_CURRENT_USER\Software\PELMORA\Ostrel\Settings\Playback]
"Repeat"=dword:00000001
)"_s;
    QString crlf = text;
    crlf.replace(u"\n"_s, u"\r\n"_s);

    for (const QString& source : {text, crlf}) {
        const RegDocument doc = RegDocument::parse(source.toUtf8());
        EXPECT_FALSE(doc.isDamaged());
        EXPECT_EQ(doc.value(kCapture, {})->toString(), u"default text"_s);
        EXPECT_EQ(doc.value(kCapture, u"VideoBitrate"_s)->toDword(), 6000000);
        EXPECT_EQ(doc.value(kCapture, u"Negative"_s)->toDword(), -1);
        EXPECT_EQ(doc.value(kCapture, u"Short"_s)->toDword(), 31);
        EXPECT_EQ(doc.value(kCapture, u"BatchCapturePath"_s)->toString(), u"C:\\Videos\\\"quoted\""_s);
        EXPECT_EQ(doc.value(kCapture, u"Big"_s)->toQword(), Q_INT64_C(1) << 32);
        EXPECT_EQ(doc.value(kCapture, u"Blob"_s)->data(), QByteArray("\x01\x02\x03\x04", 4));
        EXPECT_EQ(doc.value(kCapture, u"Expand"_s)->toString(), u"%A%"_s);
        EXPECT_FALSE(doc.value(kCapture, u"Gone"_s));
        EXPECT_EQ(doc.value(u"HKCU\\Software\\PELMORA\\Ostrel\\Settings\\Playback"_s, u"Repeat"_s)->toDword(), 1);
    }
}

TEST(RegFileFormat, ReadsEveryTextEncodingTheSame)
{
    const QString text = u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\PELMORA]\r\n"
                         u"\"Folder\"=\"/home/ann/Vidéos/日本\"\r\n"_s;
    const std::pair<const char*, QByteArray> cases[] = {
        {"UTF-8", encode(text, QStringEncoder::Utf8, false)},
        {"UTF-8 with BOM", encode(text, QStringEncoder::Utf8, true)},
        {"UTF-16LE with BOM", encode(text, QStringEncoder::Utf16LE, true)},
        {"UTF-16BE with BOM", encode(text, QStringEncoder::Utf16BE, true)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const RegDocument doc = RegDocument::parse(bytes);
        EXPECT_FALSE(doc.isDamaged());
        EXPECT_EQ(doc.value(u"HKEY_CURRENT_USER\\Software\\PELMORA"_s, u"Folder"_s)->toString(),
                  u"/home/ann/Vidéos/日本"_s);
    }
}

TEST(RegFileFormat, NamesMatchWithoutCaseAndKeepTheirSpelling)
{
    RegDocument doc = RegDocument::parse("Windows Registry Editor Version 5.00\n\n"
                                         "[HKEY_CURRENT_USER\\Software\\Pelmora\\Ostrel\\Settings]\n"
                                         "\"ModeState\"=dword:00000010\n");

    EXPECT_EQ(doc.value(u"hkey_current_user\\SOFTWARE\\PELMORA\\ostrel\\settings"_s, u"MODESTATE"_s)->toDword(), 16);

    // Overwriting through another spelling keeps the stored one.
    EXPECT_TRUE(doc.setValue(u"HKCU\\software\\PELMORA\\OSTREL\\SETTINGS"_s, u"modestate"_s, RegValue::fromDword(17)));
    EXPECT_EQ(doc.valueNames(u"HKCU\\Software\\Pelmora\\Ostrel\\Settings"_s), QStringList{u"ModeState"_s});

    // A new key takes the stored spelling of the ancestors it shares.
    doc.setValue(u"HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings\\Capture"_s, u"Time"_s,
                 RegValue::fromDword(0));
    EXPECT_EQ(doc.keyPaths(), (QStringList{u"HKEY_CURRENT_USER\\Software\\Pelmora\\Ostrel\\Settings"_s,
                                           u"HKEY_CURRENT_USER\\Software\\Pelmora\\Ostrel\\Settings\\Capture"_s}));

    const QString written = QString::fromUtf8(doc.toBytes());
    EXPECT_TRUE(written.contains(u"\"ModeState\"=dword:00000011"_s)) << qPrintable(written);
    EXPECT_FALSE(written.contains(u"modestate"_s));
}

TEST(RegFileFormat, WritesTheRegistryEditorForm)
{
    RegDocument doc;
    doc.setValue(kCapture, u"VideoBitrate"_s, RegValue::fromDword(6000000));
    doc.setValue(kCapture, u"Negative"_s, RegValue::fromDword(-2));
    doc.setValue(kCapture, u"BatchCapturePath"_s, RegValue::fromString(u"/home/ann/\"Videos\"\\"_s));
    doc.setValue(kCapture, {}, RegValue::fromString(u"x"_s));
    doc.setValue(u"HKCU\\Software\\PELMORA\\VeltaBoard"_s, u"Big"_s, RegValue::fromQword(1));

    EXPECT_EQ(QString::fromUtf8(doc.toBytes()), uR"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\PELMORA\Ostrel\Settings\Capture]
"VideoBitrate"=dword:005b8d80
"Negative"=dword:fffffffe
"BatchCapturePath"="/home/ann/\"Videos\"\\"
@="x"

[HKEY_CURRENT_USER\Software\PELMORA\VeltaBoard]
"Big"=hex(b):01,00,00,00,00,00,00,00

)"_s);
}

TEST(RegFileFormat, EveryValueSurvivesWritingAndReading)
{
    const std::pair<QString, RegValue> values[] = {
        {u"Dword"_s, RegValue::fromDword(std::numeric_limits<qint32>::min())},
        {u"Qword"_s, RegValue::fromQword(-5)},
        {u"Empty"_s, RegValue::fromString({})},
        {u"Quotes \"and\" \\slashes\\"_s, RegValue::fromString(u"\\\\server\\share\\\"x\""_s)},
        {u"Line breaks"_s, RegValue::fromString(u"one\r\ntwo\tthree"_s)},
        {u"Non-ASCII"_s, RegValue::fromString(u"Größe 日本 🎬"_s)},
        {u"Long binary"_s, RegValue::fromBinary(QByteArray(300, '\xab'))},
        {u"Empty binary"_s, RegValue::fromBinary({})},
        {u"Multi"_s, RegValue::fromRaw(7, QByteArray("a\0\0\0b\0\0\0\0\0", 10))},
        {u"Odd type"_s, RegValue::fromRaw(0x12345, QByteArray("\x01", 1))},
        {u"Dword of 8 bytes"_s, RegValue::fromRaw(4, QByteArray(8, '\x01'))},
        {u"String without terminator"_s, RegValue::fromRaw(1, QByteArray("a\0b\0", 4))},
        // A file name's bytes that are not UTF-8, as the program carries them.
        {u"Unpaired surrogates"_s,
         RegValue::fromString(u"/v/"_s + QChar(0xDCFF) + QChar(0xDCFE) + u".m2p "_s + QChar(0xD800))},
    };
    RegDocument doc;
    for (const auto& [name, value] : values)
        doc.setValue(kCapture, name, value);

    const RegDocument back = RegDocument::parse(doc.toBytes());
    EXPECT_FALSE(back.isDamaged()) << doc.toBytes().constData();
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(qPrintable(name));
        EXPECT_EQ(back.value(kCapture, name), value);
    }
    EXPECT_EQ(back.valueNames(kCapture).size(), qsizetype(std::size(values)));
}

TEST(RegFileFormat, ValueKindsAnswerOnlyForThemselves)
{
    EXPECT_EQ(RegValue::fromDword(7).toDword(), 7);
    EXPECT_FALSE(RegValue::fromDword(7).toString());
    EXPECT_FALSE(RegValue::fromQword(7).toDword());
    EXPECT_FALSE(RegValue::fromBinary(QByteArray(4, '\0')).toDword());
    EXPECT_FALSE(RegValue::fromRaw(4, QByteArray(8, '\0')).toDword());
    EXPECT_FALSE(RegValue::fromString(u"7"_s).toDword());
    EXPECT_EQ(RegValue::fromString(u"7"_s).size(), 4); // UTF-16 with terminator
    EXPECT_EQ(RegValue::fromRaw(2, QByteArray("a\0b\0\0\0c\0", 8)).toString(), u"ab"_s);
}

TEST(RegFileFormat, DamageIsNoticedAndTheRestIsKept)
{
    const QByteArray header = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\PELMORA]\n"
                              "\"Good\"=dword:00000001\n";
    const std::pair<const char*, QByteArray> cases[] = {
        {"bad dword digits", "\"Bad\"=dword:xyz\n"},
        {"dword too long", "\"Bad\"=dword:123456789\n"},
        {"unterminated string", "\"Bad\"=\"open\n"},
        {"text after a string", "\"Bad\"=\"a\" b\n"},
        {"bad hex byte", "\"Bad\"=hex:1g\n"},
        {"hex byte too long", "\"Bad\"=hex:123\n"},
        {"unknown data", "\"Bad\"=word:1\n"},
        {"no equals sign", "\"Bad\" dword:1\n"},
        {"name without its opening quote", "xBad\"=dword:1\n"},
        {"key without bracket", "[HKEY_CURRENT_USER\\Software\n"},
        {"key without hive", "[Software\\PELMORA]\n"},
        {"stray text", "garbage\n"},
    };
    for (const auto& [name, tail] : cases) {
        SCOPED_TRACE(name);
        const RegDocument doc = RegDocument::parse(header + tail);
        EXPECT_TRUE(doc.isDamaged());
        EXPECT_EQ(doc.value(u"HKCU\\Software\\PELMORA"_s, u"Good"_s)->toDword(), 1);
        EXPECT_FALSE(doc.value(u"HKCU\\Software\\PELMORA"_s, u"Bad"_s));
    }

    // Bytes that are not UTF-8 cannot be written back as they were.
    const RegDocument doc = RegDocument::parse(header + "\"Latin\"=\"Vid\xe9os\"\n");
    EXPECT_TRUE(doc.isDamaged());
    EXPECT_EQ(doc.value(u"HKCU\\Software\\PELMORA"_s, u"Good"_s)->toDword(), 1);
}

// A control character in a key path is refused: U+0001 in particular once
// made a key look like the ancestor of its siblings, which then took its
// spelling on every read and were written back under a different name.
TEST(RegFileFormat, KeyPathsWithControlCharactersAreRefused)
{
    const QByteArray text = "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\Software\x01x]\n\n"
                            "[HKEY_CURRENT_USER\\Software\\PELMORA]\n\"Good\"=dword:00000001\n";
    const RegDocument doc = RegDocument::parse(text);
    EXPECT_TRUE(doc.isDamaged());
    EXPECT_EQ(doc.keyPaths(), QStringList{u"HKEY_CURRENT_USER\\Software\\PELMORA"_s});
    EXPECT_EQ(doc.value(u"HKCU\\Software\\PELMORA"_s, u"Good"_s)->toDword(), 1);

    RegDocument edited;
    for (const QString& path : {u"HKCU\\Soft\x01ware"_s, u"HKCU\\Soft\tware"_s, u"HKCU\\Soft\x7fware"_s})
        EXPECT_FALSE(edited.createKey(path)) << path.toStdString();
    EXPECT_TRUE(edited.keyPaths().isEmpty());
}

// A UTF-16 file may hold a surrogate without its pair, which UTF-8 cannot
// carry: it reads as U+FFFD, like a byte that is not UTF-8, so the name is
// written back and read again the same.
TEST(RegFileFormat, LoneSurrogatesReadAsReplacementCharacters)
{
    const QString text = u"Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\A"_s + QChar(0xD800)
                         + u"]\n\"N"_s + QChar(0xDC00) + u"\"=dword:00000001\n"_s;
    QByteArray bytes("\xff\xfe", 2);
    for (const QChar c : text)
        bytes +=
            QByteArray(1, static_cast<char>(c.unicode() & 0xFF)) + QByteArray(1, static_cast<char>(c.unicode() >> 8));
    const RegDocument doc = RegDocument::parse(bytes);
    EXPECT_TRUE(doc.isDamaged());
    const QString key = u"HKEY_CURRENT_USER\\Software\\A\uFFFD"_s;
    EXPECT_EQ(doc.keyPaths(), QStringList{key});
    EXPECT_EQ(doc.valueNames(key), QStringList{u"N\uFFFD"_s});

    const RegDocument back = RegDocument::parse(doc.toBytes());
    EXPECT_FALSE(back.isDamaged());
    EXPECT_EQ(back.keyPaths(), doc.keyPaths());
    EXPECT_EQ(back.valueNames(key), doc.valueNames(key));
}

TEST(RegFileFormat, TextWithoutHeaderIsDamagedAndEmpty)
{
    QByteArray random(4096, '\0');
    quint32 seed = 12345;
    for (char& c : random) {
        seed = seed * 1103515245 + 12345;
        c = char(seed >> 16);
    }
    const std::pair<const char*, QByteArray> cases[] = {
        {"random bytes", random},
        {"values without header", "[HKEY_CURRENT_USER\\Software]\n\"A\"=dword:00000001\n"},
        {"other header", "Windows Registry Editor Version 6.00\n[HKEY_CURRENT_USER\\Software]\n"},
        {"value before any key", "Windows Registry Editor Version 5.00\n\"A\"=dword:00000001\n"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const RegDocument doc = RegDocument::parse(bytes);
        EXPECT_TRUE(doc.isDamaged());
        EXPECT_FALSE(doc.value(u"HKCU\\Software"_s, u"A"_s));
    }
}

TEST(RegFileFormat, HealthyOddFilesAreNotDamaged)
{
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty file", ""},
        {"blank lines", "\n\r\n  \n"},
        {"header only", "Windows Registry Editor Version 5.00\r\n"},
        {"old header", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"A\"=dword:00000001\n"},
        {"comments and indentation",
         "Windows Registry Editor Version 5.00\n; c\n  [HKCU\\Software]  \n  \"A\" = dword:1\n"},
        {"deleted key with values", "Windows Registry Editor Version 5.00\n[-HKCU\\Software\\X]\n\"A\"=dword:1\n"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(RegDocument::parse(bytes).isDamaged());
    }
}

TEST(RegFileFormat, DeletingAKeyTakesItsSubtreeOnly)
{
    RegDocument doc;
    const QString base = u"HKCU\\Software\\PELMORA\\Ostrel\\"_s;
    for (const QString& key : {u"Settings"_s, u"Settings\\Capture"_s, u"Settings\\3\\Capture"_s, u"Settings2"_s,
                               u"Settings Old"_s, u"Settings-x"_s})
        doc.setValue(base + key, u"V"_s, RegValue::fromDword(1));

    EXPECT_TRUE(doc.deleteKey(base + u"SETTINGS"_s));
    EXPECT_EQ(doc.keyPaths().size(), 3);
    for (const QString& key : {u"Settings2"_s, u"Settings Old"_s, u"Settings-x"_s})
        EXPECT_TRUE(doc.value(base + key, u"V"_s)) << qPrintable(key);
}

TEST(RegFileFormat, AKeyExistsWhenAnythingBelowItDoes)
{
    RegDocument doc;
    doc.setValue(u"HKCU\\Software\\PELMORA\\Ostrel\\Settings\\3\\Capture"_s, u"V"_s, RegValue::fromDword(1));
    EXPECT_TRUE(doc.hasKey(u"HKCU\\software\\pelmora\\ostrel\\settings"_s));
    EXPECT_TRUE(doc.hasKey(u"HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings\\3\\Capture\\"_s));
    EXPECT_FALSE(doc.hasKey(u"HKCU\\Software\\PELMORA\\Ostrel\\Settings\\3\\Capture\\X"_s));
    EXPECT_FALSE(doc.hasKey(u"HKCU\\Software\\PELMORA\\Ostrel\\Setting"_s));

    // Creating an existing key changes nothing; a path without a hive is refused.
    EXPECT_FALSE(doc.createKey(u"HKCU\\Software\\PELMORA\\Ostrel\\Settings\\3\\Capture"_s));
    EXPECT_FALSE(doc.createKey(u"Software\\PELMORA"_s));
    EXPECT_FALSE(doc.setValue(u"HKCU\\Software"_s, u"Two\nlines"_s, RegValue::fromDword(1)));
}
