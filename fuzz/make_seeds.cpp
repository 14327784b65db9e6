// Writes the fuzz targets' seed inputs: files as the program itself writes
// them (settings, batch lists, hand-off messages), the virtual deck's
// replies, and the WAV tests' own fixtures.
//   make_seeds DIR   one folder per target below DIR
#include "app/HandOffMessage.h"
#include "batch/CblFormat.h"
#include "batch/CsvFormat.h"
#include "batch/EdlFormat.h"
#include "protocol/NinePin.h"
#include "regfile/RegDocument.h"
#include "tape/DeckResponder.h"
#include "test_wave_files.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <cstdio>

using namespace serdeck;
using namespace serdeck::ninepin;

namespace {

// Root folder for every seed, set from the command line in main before any Write runs; each target
// gets its own subfolder below it.
QString g_strRoot;

// Creates the target's folder if needed and writes the bytes as one file, replacing any earlier
// seed of the same name; a failed open or a short write ends the program with status 1, so a
// partial seed set is never left looking complete.
void Write(const char* pszTarget, const QString& strName, const QByteArray& bytes)
{
    const QString strDir = g_strRoot + u'/' + QLatin1String(pszTarget);
    QDir().mkpath(strDir);
    QFile file(strDir + u'/' + strName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// One byte holding the low 8 bits of n, used as the control byte that the fuzz targets read first.
QByteArray Byte(int n) { return QByteArray(1, static_cast<char>(n)); }

// Seeds for the WAV target: one per sample format the reader decodes, plus chunk layouts that only
// a chunk walk, not a fixed-offset read, gets right.
void WaveSeeds()
{
    using namespace wavefiles;
    Write("wave", "pcm16", PcmWave(8000, 2, 20));
    Write("wave", "pcm8", Riff("WAVE", {{"fmt ", FormatBody(1, 1, 8000, 8)}, {"data", QByteArray(64, '\x80')}}));
    // Two channels of 24 bits make a 6-byte frame, so the 60 data bytes are exactly 10 frames.
    Write("wave", "pcm24", Riff("WAVE", {{"fmt ", FormatBody(1, 2, 48000, 24)}, {"data", QByteArray(60, 'a')}}));
    Write("wave", "float", Riff("WAVE", {{"fmt ", FormatBody(3, 1, 44100, 32)}, {"data", QByteArray(32, '\0')}}));
    Write("wave", "double", Riff("WAVE", {{"fmt ", FormatBody(3, 1, 44100, 64)}, {"data", QByteArray(32, '\0')}}));
    Write("wave", "alaw", Riff("WAVE", {{"fmt ", FormatBody(6, 1, 8000, 8)}, {"data", QByteArray(16, 'U')}}));
    Write("wave", "mulaw", Riff("WAVE", {{"fmt ", FormatBody(7, 1, 8000, 8)}, {"data", QByteArray(16, '\xff')}}));
    // Built by hand rather than with FormatBody: the byte rate 384000 is 48000 samples per second
    // times the block align 8, and 8 is 2 channels of 4 bytes at 32 bits.
    const QByteArray extensible = Le16(0xFFFE) + Le16(2) + Le32(48000) + Le32(384000) + Le16(8) + Le16(32) + Le16(22)
                                  + Le16(32) + Le32(3) + Le32(3) + QByteArray::fromHex("00001000800000aa00389b71");
    Write("wave", "extensible", Riff("WAVE", {{"fmt ", extensible}, {"data", QByteArray(64, '\0')}}));
    // A 27-byte chunk of odd size comes before "fmt ", so the format has to be found past it.
    Write("wave", "list-first",
          Riff("WAVE", {{"LIST", QByteArray(27, 'i')}, {"fmt ", FormatBody(1, 1, 8000, 16)}, {"data", Le16(1)}}));
    Write("wave", "data-unsized",
          Riff("WAVE", {{"fmt ", FormatBody(1, 1, 8000, 16)}, {"data", Le32(0x01020304), 0xFFFFFFFF}}));
    // The data chunk precedes the format chunk here.
    Write("wave", "data-before-fmt", Riff("WAVE", {{"data", Le16(0)}, {"fmt ", FormatBody(1, 1, 8000, 16)}}));
}

// Builds one document through the same setters the program uses and saves it three ways: UTF-8,
// UTF-16LE with a byte-order mark, and with the older header line, covering each form parse()
// accepts.
void RegfileSeeds()
{
    using regfile::RegDocument;
    using regfile::RegValue;
    RegDocument document;
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\PELMORA\\Ostrel\\Settings");
    // A negative dword and a qword that does not fit in 32 bits.
    document.setValue(key, QStringLiteral("Volume"), RegValue::fromDword(-5));
    document.setValue(key, QStringLiteral("Bytes"), RegValue::fromQword(0x123456789ALL));
    document.setValue(key, QStringLiteral("LastFile"), RegValue::fromString(QStringLiteral("/home/u/clip \"1\".m2p")));
    // The empty name is the key's default value.
    document.setValue(key, QString(), RegValue::fromString(QStringLiteral("default")));
    document.setValue(key + QStringLiteral("\\Window"), QStringLiteral("Placement"),
                      RegValue::fromBinary(QByteArray::fromHex("2c0000000000000001000000ffffffff")));
    document.setValue(QStringLiteral("HKLM\\Software\\PELMORA\\Board"), QStringLiteral("Path"),
                      RegValue::fromRaw(2, QStringLiteral("%HOME%\\x").toUtf8()));
    // The length 12 is passed explicitly because the literal holds NULs and would otherwise stop
    // at the first one.
    document.setValue(QStringLiteral("HKLM\\Software\\PELMORA\\Board"), QStringLiteral("Inputs"),
                      RegValue::fromRaw(7, QByteArray("a\0\0\0b\0\0\0\0\0\0\0", 12)));
    // A key with no values, so the writer must still emit its header.
    document.createKey(QStringLiteral("HKCU\\Software\\PELMORA\\Empty"));
    const QByteArray utf8 = document.toBytes();
    Write("regfile", "settings.reg", utf8);
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    Write("regfile", "settings-utf16.reg", toUtf16(QString::fromUtf8(utf8)));
    QByteArray legacy = utf8;
    // If the written text does not contain that header, this copy is identical to the UTF-8 seed.
    legacy.replace("Windows Registry Editor Version 5.00", "REGEDIT4");
    Write("regfile", "settings-regedit4.reg", legacy);
}

// A cue-up block whose four data bytes are the encoded time code.
Block CueUp(int h, int m, int s, int f)
{
    const auto time = EncodeTime(h, m, s, f);
    return Block::Make(kTransport, cmd::kCueUpWithData, {time[0], time[1], time[2], time[3]});
}

// The deck's replies to the requests the link sends (first byte: replies,
// pieces of 8); and those requests as the virtual deck receives them.
void NinepinSeeds()
{
    // The last entry uses group 0x0F and command 0x7F, which matches no command above, so the
    // deck's answer to an unknown command is seeded too.
    const Block requests[] = {
        Block::Make(kSystemControl, cmd::kDeviceTypeRequest),
        Block::Make(kSystemControl, cmd::kLocalDisable),
        Block::Make(kSenseRequest, cmd::kStatusSense, {StatusRequest(0, kStatusBytes)}),
        Block::Make(kSenseRequest, cmd::kStatusSense, {StatusRequest(kFaultByte, 1)}),
        Block::Make(kSenseRequest, cmd::kCurrentTimeSense, {kTimeLtc}),
        Block::Make(kSenseRequest, cmd::kCurrentTimeSense, {kTimeVitc}),
        Block::Make(kSenseRequest, cmd::kCurrentTimeSense, {kTimeTimer1}),
        Block::Make(kTransport, cmd::kPlay),
        Block::Make(kTransport, cmd::kShuttleForward, {0x40}),
        CueUp(0, 1, 2, 3),
        Block::Make(kTransport, cmd::kStop),
        Block::Make(0x0F, 0x7F),
    };
    // Same fixed clock and 10 ms step as the fuzz target, so the recorded replies are those the
    // target's deck would give.
    Clock::time_point now{};
    CDeckResponder deck(TapeConfig{}, now);
    deck.Faults().bUserBits = true;
    // Bit 0 picks the replies side and 7 << 1 sets a piece size of 1 + 7 = 8; the commands seed
    // below has bit 0 clear.
    QByteArray replies = Byte(1 | (7 << 1));
    QByteArray commands = Byte(0 | (7 << 1));
    int n = 0;
    for (const Block& request : requests) {
        now += std::chrono::milliseconds(10);
        QByteArray reply;
        for (const Block& unasked : deck.Preamble(request))
            for (const uint8_t b : unasked.Encode())
                reply += static_cast<char>(b);
        for (const uint8_t b : deck.Respond(request, now).Encode())
            reply += static_cast<char>(b);
        QByteArray command;
        for (const uint8_t b : request.Encode())
            command += static_cast<char>(b);
        // Each single-request seed varies the piece size with n: for n = 3 the byte is 1 | 6 = 7,
        // replies in pieces of 4.
        Write("ninepin", QStringLiteral("reply-%1").arg(n), Byte(1 | (n % 16) << 1) + reply);
        Write("ninepin", QStringLiteral("command-%1").arg(n), Byte((n % 16) << 1) + command);
        replies += reply;
        commands += command;
        ++n;
    }
    Write("ninepin", "replies", replies);
    Write("ninepin", "commands", commands);
    QByteArray nak;
    for (const uint8_t b : CDeckResponder::Nak(kNakChecksum | kNakUndefined).Encode())
        nak += static_cast<char>(b);
    // Replies side, pieces of 1.
    Write("ninepin", "nak", Byte(1) + nak);
}

// The first byte is the piece size minus one, taken modulo 64: 63 sends up to 64 bytes at a time,
// 2 splits the message into 3-byte pieces so the multi-byte UTF-8 characters are cut apart.
void HandoffSeeds()
{
    // An empty path makes the raise message.
    Write("handoff", "raise", Byte(63) + MakeHandOffMessage(QString()));
    Write("handoff", "file", Byte(63) + MakeHandOffMessage(QStringLiteral("/home/u/Videos/clip 1.m2p")));
    Write("handoff", "file-pieces", Byte(2) + MakeHandOffMessage(QStringLiteral("/tmp/\u00e9t\u00e9.mpg")));
    // A 519-character absolute path.
    Write("handoff", "longest", Byte(63) + MakeHandOffMessage(u'/' + QString(518, u'a')));
}

// Row b copies a and keeps its folder. Outs are inclusive: 00:01:00;00 to 00:01:10;29 is 10 s 29 f
// plus one frame, 11 s at 30 fps; 01:00:00;15 to 01:00:04;14 is 4 s at 25 or 30.
std::vector<CBatchClip> Rows()
{
    CBatchClip a;
    a.strLabel = QStringLiteral("1");
    a.strIn = QStringLiteral("00:01:00;00");
    a.strOut = QStringLiteral("00:01:10;29");
    a.strDuration = QStringLiteral("00:00:11;00");
    a.strFile = QStringLiteral("clip0001.m2p");
    a.strFolder = QStringLiteral("/home/u/Batch/");
    a.strReel = QStringLiteral("A001");
    // A comma, quotes and a leading '=' in comments, reels with spaces and a file name with a
    // space go through each writer's escaping.
    a.strComment = QStringLiteral("first, \"take\"");
    CBatchClip b = a;
    b.strLabel = QStringLiteral("2");
    b.strIn = QStringLiteral("01:00:00;15");
    b.strOut = QStringLiteral("01:00:04;14");
    b.strDuration = QStringLiteral("00:00:04;00");
    b.strFile = QStringLiteral("my clip.mpg");
    b.strReel = QStringLiteral("B 2");
    b.strComment = QStringLiteral("=1+1");
    return {a, b};
}

void ListSeeds()
{
    const std::vector<CBatchClip> rows = Rows();
    Write("cbl", "list.cbl", WriteCbl(rows).toUtf8());
    Write("cbl", "one.cbl", WriteCbl({rows[1]}).toUtf8());
    // Control byte 0 means an edit decision list at 30; 0x80 the same at 25.
    Write("cliplist", "list.edl",
          Byte(0) + WriteEdl(QStringLiteral("Night"), rows, QStringLiteral("A001"), 30).toUtf8());
    Write("cliplist", "list25.edl",
          Byte(0x80) + WriteEdl(QStringLiteral("Day"), rows, QStringLiteral("A001"), 25).toUtf8());
    // Bit 0 set means a clip log; 0x81 is a log at 25, written with a tab separator.
    Write("cliplist", "list.csv", Byte(1) + WriteCsv(QStringLiteral("Night"), rows, QString(), 30).toUtf8());
    Write("cliplist", "list.tsv", Byte(0x81) + WriteCsv(QStringLiteral("Night"), rows, QString(), 25, u'\t').toUtf8());
}

} // namespace

// Exits with status 2 when not given exactly one folder.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    g_strRoot = QString::fromLocal8Bit(argv[1]);
    WaveSeeds();
    RegfileSeeds();
    NinepinSeeds();
    HandoffSeeds();
    ListSeeds();
    return 0;
}
