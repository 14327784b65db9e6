#include "batch/CsvFormat.h"

#include "batch/ClipTimecode.h"
#include "batch/Timecode.h"

#include <QStringList>

#include <array>
#include <map>

namespace {

struct CsvRecord {
    int nLine = 0; // line the record starts on
    QStringList cells;
};

// RFC 4180 records; a quote only opens a quoted field at the start of a cell.
std::vector<CsvRecord> SplitRecords(const QString& strText, QChar cSeparator)
{
    std::vector<CsvRecord> records;
    CsvRecord record;
    QString strCell;
    int nLine = 1;
    record.nLine = 1;
    bool bQuoted = false;
    bool bCellStart = true;
    const auto endCell = [&] {
        record.cells.append(strCell);
        strCell.clear();
        bCellStart = true;
    };
    for (qsizetype i = 0; i < strText.size(); ++i) {
        const QChar c = strText[i];
        if (bQuoted) {
            if (c == u'"') {
                if (i + 1 < strText.size() && strText[i + 1] == u'"') {
                    strCell += u'"';
                    ++i;
                } else {
                    bQuoted = false;
                }
            } else {
                if (c == u'\n')
                    ++nLine;
                if (c != u'\r')
                    strCell += c;
            }
            continue;
        }
        if (c == u'"' && bCellStart) {
            bQuoted = true;
            bCellStart = false;
        } else if (c == cSeparator) {
            endCell();
        } else if (c == u'\n') {
            endCell();
            records.push_back(record);
            record = CsvRecord{};
            record.nLine = ++nLine;
        } else if (c != u'\r') {
            strCell += c;
            bCellStart = false;
        }
    }
    if (!strCell.isEmpty() || !record.cells.isEmpty() || !bCellStart) {
        endCell();
        records.push_back(record);
    }
    return records;
}

enum Column { kName, kIn, kOut, kTape, kComment, kColumns };

int ColumnOfHeading(const QString& strHeading)
{
    QString s = strHeading.trimmed().toLower();
    s.replace(u'_', u' ').replace(u'-', u' ');
    s = s.simplified();
    static const std::map<QString, int> kHeadings = {
        {QStringLiteral("name"), kName},        {QStringLiteral("clip"), kName},
        {QStringLiteral("clip name"), kName},   {QStringLiteral("in"), kIn},
        {QStringLiteral("start"), kIn},         {QStringLiteral("source in"), kIn},
        {QStringLiteral("src in"), kIn},        {QStringLiteral("out"), kOut},
        {QStringLiteral("end"), kOut},          {QStringLiteral("source out"), kOut},
        {QStringLiteral("src out"), kOut},      {QStringLiteral("tape"), kTape},
        {QStringLiteral("reel"), kTape},        {QStringLiteral("tape name"), kTape},
        {QStringLiteral("reel name"), kTape},   {QStringLiteral("comment"), kComment},
        {QStringLiteral("comments"), kComment},
    };
    const auto it = kHeadings.find(s);
    return it == kHeadings.end() ? -1 : it->second;
}

// Column index of each known heading in a row, -1 when absent; the first of
// two equal headings counts.
std::array<int, kColumns> HeaderColumns(const QStringList& cells)
{
    std::array<int, kColumns> columns;
    columns.fill(-1);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const int nColumn = ColumnOfHeading(cells[i]);
        if (nColumn >= 0 && columns[nColumn] < 0)
            columns[nColumn] = static_cast<int>(i);
    }
    return columns;
}

int KnownCount(const std::array<int, kColumns>& columns)
{
    int n = 0;
    for (int c : columns)
        n += c >= 0 ? 1 : 0;
    return n;
}

bool IsHeader(const std::array<int, kColumns>& columns) { return columns[kIn] >= 0 && columns[kOut] >= 0; }

QString Unguard(const QString& strCell)
{
    if (strCell.size() >= 2 && strCell[0] == u'\'' && QStringLiteral("=+-@").contains(strCell[1]))
        return strCell.mid(1);
    return strCell;
}

QString Guard(const QString& strCell)
{
    if (!strCell.isEmpty() && QStringLiteral("=+-@").contains(strCell[0]))
        return u'\'' + strCell;
    return strCell;
}

QString Quote(const QString& strCell, QChar cSeparator)
{
    const QString s = Guard(strCell);
    const bool bQuote = s.contains(cSeparator) || s.contains(u'"') || s.contains(u'\n') || s.contains(u'\r')
                        || (!s.isEmpty() && (s.front().isSpace() || s.back().isSpace()));
    if (!bQuote)
        return s;
    QString quoted = s;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

ClipListImport ReadCsv(const QString& strText, int nFps)
{
    ClipListImport result;
    QString strAll = strText;
    if (strAll.startsWith(QChar(0xFEFF)))
        strAll.remove(0, 1);

    // The separator is the one whose header row names the most columns.
    std::vector<CsvRecord> records;
    size_t nHeader = 0;
    std::array<int, kColumns> columns{};
    int nBest = 0;
    for (const QChar cSeparator : {QChar(u'\t'), QChar(u','), QChar(u';')}) {
        std::vector<CsvRecord> candidate = SplitRecords(strAll, cSeparator);
        for (size_t i = 0; i < candidate.size(); ++i) {
            const auto found = HeaderColumns(candidate[i].cells);
            if (!IsHeader(found))
                continue;
            if (KnownCount(found) > nBest) {
                nBest = KnownCount(found);
                records = std::move(candidate);
                nHeader = i;
                columns = found;
            }
            break;
        }
    }
    if (nBest == 0) {
        result.strError = QStringLiteral("no header row naming an In and an Out column");
        return result;
    }
    for (size_t i = 0; i < nHeader; ++i) {
        const QStringList& cells = records[i].cells;
        if (cells.size() >= 2
            && cells[0].trimmed().remove(u':').compare(QStringLiteral("title"), Qt::CaseInsensitive) == 0)
            result.strTitle = Unguard(cells[1].trimmed());
    }

    for (size_t i = nHeader + 1; i < records.size(); ++i) {
        const CsvRecord& record = records[i];
        const auto cell = [&](int nColumn) {
            const int nAt = columns[nColumn];
            return nAt >= 0 && nAt < record.cells.size() ? Unguard(record.cells[nAt].trimmed()) : QString();
        };
        bool bEmpty = true;
        for (const QString& s : record.cells)
            bEmpty = bEmpty && s.trimmed().isEmpty();
        if (bEmpty)
            continue;
        const ClipTimecodeReading in = ReadClipTimecode(cell(kIn), nFps, false, true);
        const ClipTimecodeReading out = ReadClipTimecode(cell(kOut), nFps, false, true);
        if (!in.bOk) {
            result.skipped.push_back({record.nLine, QStringLiteral("In: %1").arg(in.strReason)});
        } else if (!out.bOk) {
            result.skipped.push_back({record.nLine, QStringLiteral("Out: %1").arg(out.strReason)});
        } else if (out.nFrames < in.nFrames) {
            result.skipped.push_back({record.nLine, QStringLiteral("Out is before In")});
        } else {
            ImportedClip clip;
            clip.nLine = record.nLine;
            clip.strName = cell(kName);
            clip.strReel = cell(kTape);
            clip.strComment = cell(kComment);
            clip.nIn = in.nFrames;
            clip.nOut = out.nFrames;
            result.clips.push_back(clip);
        }
    }
    return result;
}

QString WriteCsv(const QString& strTitle, const std::vector<CBatchClip>& rows, const QString& strTape, int nFps,
                 QChar cSeparator)
{
    const auto line = [&](const QStringList& cells) {
        QStringList quoted;
        for (const QString& s : cells)
            quoted.append(Quote(s, cSeparator));
        return quoted.join(cSeparator) + QStringLiteral("\r\n");
    };
    QString strText = line({QStringLiteral("Title"), strTitle});
    strText += line({QStringLiteral("Name"), QStringLiteral("Tape"), QStringLiteral("In"), QStringLiteral("Out"),
                     QStringLiteral("Comment")});
    for (const CBatchClip& row : rows) {
        QString strName = row.strFile;
        const qsizetype nDot = strName.lastIndexOf(u'.');
        if (nDot > 0)
            strName.truncate(nDot);
        const QString strReel = row.strReel.isEmpty() ? strTape : row.strReel;
        strText += line({strName, strReel, FormatClipTimecode(CTimecode::Parse(row.strIn, nFps), nFps),
                         FormatClipTimecode(CTimecode::Parse(row.strOut, nFps), nFps), row.strComment});
    }
    return strText;
}
