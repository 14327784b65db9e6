#include "batch/EdlFormat.h"

#include "batch/ClipTimecode.h"
#include "batch/Timecode.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// One event line as it stands.
struct EdlLine {
    int nLine = 0;
    int nEvent = 0;
    QString strReel;
    bool bVideo = false;
    bool bTransition = false;
    ClipTimecodeReading in;
    ClipTimecodeReading out;
};

// The lines of one event number with the comments that follow them.
struct EdlEvent {
    int nEvent = -1;
    std::vector<EdlLine> lines;
    QString strFromName;
    QString strToName;
    QString strComment;
};

bool IsVideoChannel(const QString& strChannels)
{
    // "V", "V2", "A/V", "AA/V", and "B" (both sound and picture).
    return strChannels.contains(u'V', Qt::CaseInsensitive)
           || strChannels.compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0;
}

bool IsTransition(const QString& strType)
{
    const QChar c = strType.isEmpty() ? QChar() : strType[0].toUpper();
    return c == u'D' || c == u'W' || c == u'K';
}

// An event line, or the reason it is not one; nullopt for a line that does
// not start with an event number.
std::optional<EdlLine> ParseEventLine(const QString& strLine, int nLine, int nFps, bool bDropFrame, QString* pstrReason)
{
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    const QStringList tokens = strLine.split(kBlanks, Qt::SkipEmptyParts);
    bool bNumber = false;
    const int nEvent = tokens.isEmpty() ? 0 : tokens[0].toInt(&bNumber);
    if (!bNumber)
        return std::nullopt;
    // Event, reel, channels, transition (with its duration for D, W, K), and
    // the four time codes.
    if (tokens.size() < 8) {
        *pstrReason = QStringLiteral("event %1 is incomplete").arg(tokens[0]);
        return EdlLine{};
    }
    EdlLine line;
    line.nLine = nLine;
    line.nEvent = nEvent;
    line.strReel = tokens[1];
    line.bVideo = IsVideoChannel(tokens[2]);
    line.bTransition = IsTransition(tokens[3]);
    const qsizetype n = tokens.size();
    line.in = ReadClipTimecode(tokens[n - 4], nFps, bDropFrame, false);
    line.out = ReadClipTimecode(tokens[n - 3], nFps, bDropFrame, false);
    return line;
}

QString CommentValue(const QString& strLine, const QRegularExpression& re)
{
    const QRegularExpressionMatch m = re.match(strLine);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

void FinishEvent(EdlEvent& event, ClipListImport& result)
{
    if (event.nEvent < 0)
        return;
    const EdlLine* pChosen = nullptr;
    bool bTransition = false;
    for (const EdlLine& line : event.lines) {
        if (!line.bVideo)
            continue;
        // A transition takes its incoming line; a cut its first video line.
        if (line.bTransition) {
            pChosen = &line;
            bTransition = true;
        } else if (!pChosen) {
            pChosen = &line;
        }
    }
    if (!pChosen) {
        if (!event.lines.empty())
            ++result.nAudioOnly;
        event = EdlEvent{};
        return;
    }
    const EdlLine& line = *pChosen;
    const auto skip = [&](const QString& strReason) { result.skipped.push_back({line.nLine, strReason}); };
    if (line.strReel.compare(QStringLiteral("BL"), Qt::CaseInsensitive) == 0) {
        skip(QStringLiteral("event %1 is black (BL), not on a tape").arg(event.nEvent));
    } else if (!line.in.bOk) {
        skip(QStringLiteral("event %1: source in %2").arg(event.nEvent).arg(line.in.strReason));
    } else if (!line.out.bOk) {
        skip(QStringLiteral("event %1: source out %2").arg(event.nEvent).arg(line.out.strReason));
    } else if (line.out.nFrames <= line.in.nFrames) {
        skip(QStringLiteral("event %1: source out is not after source in").arg(event.nEvent));
    } else {
        ImportedClip clip;
        clip.nLine = line.nLine;
        clip.strReel = line.strReel;
        clip.strName = bTransition ? event.strToName : event.strFromName;
        if (clip.strName.isEmpty())
            clip.strName = EdlFallbackName(line.strReel, event.nEvent);
        clip.strComment = event.strComment;
        clip.nIn = line.in.nFrames;
        clip.nOut = line.out.nFrames - 1; // CMX out points are exclusive
        result.clips.push_back(clip);
    }
    event = EdlEvent{};
}

} // namespace

ClipListImport ReadEdl(const QString& strText, int nFps)
{
    static const QRegularExpression kTitle(QStringLiteral("^TITLE\\s*:\\s*(.*)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kFcm(QStringLiteral("^FCM\\s*:\\s*(.*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kFromName(QStringLiteral("^\\*\\s*FROM CLIP NAME\\s*:(.*)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kToName(QStringLiteral("^\\*\\s*TO CLIP NAME\\s*:(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kComment(QStringLiteral("^\\*\\s*COMMENTS?\\s*:(.*)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Lines of other tools that carry nothing for a capture list.
    static const QRegularExpression kIgnored(QStringLiteral("^(M2|SPLIT|>>>|AUD|EFFECTS NAME|SWM|\\*)"),
                                             QRegularExpression::CaseInsensitiveOption);

    ClipListImport result;
    QString strAll = strText;
    if (strAll.startsWith(QChar(0xFEFF)))
        strAll.remove(0, 1);
    const QStringList lines = strAll.split(u'\n');
    bool bDropFrame = false;
    bool bTitle = false;
    EdlEvent event;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int nLine = static_cast<int>(i) + 1;
        QString strLine = lines[i];
        if (strLine.endsWith(u'\r'))
            strLine.chop(1);
        strLine = strLine.trimmed();
        if (strLine.isEmpty())
            continue;

        QString strReason;
        if (std::optional<EdlLine> line = ParseEventLine(strLine, nLine, nFps, bDropFrame, &strReason)) {
            if (!strReason.isEmpty()) {
                result.skipped.push_back({nLine, strReason});
                continue;
            }
            if (line->nEvent != event.nEvent) {
                FinishEvent(event, result);
                event.nEvent = line->nEvent;
            }
            event.lines.push_back(*line);
            continue;
        }
        if (strLine.startsWith(u'*')) {
            if (kFromName.match(strLine).hasMatch())
                event.strFromName = CommentValue(strLine, kFromName);
            else if (kToName.match(strLine).hasMatch())
                event.strToName = CommentValue(strLine, kToName);
            else if (kComment.match(strLine).hasMatch() && event.strComment.isEmpty())
                event.strComment = CommentValue(strLine, kComment);
            continue;
        }
        if (const QRegularExpressionMatch m = kTitle.match(strLine); m.hasMatch()) {
            if (!bTitle)
                result.strTitle = m.captured(1).trimmed();
            bTitle = true;
            continue;
        }
        if (const QRegularExpressionMatch m = kFcm.match(strLine); m.hasMatch()) {
            const QString strMode = m.captured(1).simplified().toUpper();
            bDropFrame = strMode.startsWith(QStringLiteral("DROP"));
            continue;
        }
        if (kIgnored.match(strLine).hasMatch())
            continue;
        result.skipped.push_back({nLine, QStringLiteral("not an event line")});
    }
    FinishEvent(event, result);
    // An event's reason is known only once its last line has been read.
    std::stable_sort(result.skipped.begin(), result.skipped.end(),
                     [](const ImportIssue& a, const ImportIssue& b) { return a.nLine < b.nLine; });
    return result;
}

QString EdlFallbackName(const QString& strReel, int nEvent)
{
    return QStringLiteral("%1_%2").arg(strReel).arg(nEvent, 3, 10, QLatin1Char('0'));
}

QString EdlReel(const CBatchClip& row, const QString& strTape)
{
    QString strReel = row.strReel.trimmed();
    if (strReel.isEmpty())
        strReel = strTape.trimmed();
    if (strReel.isEmpty())
        strReel = QStringLiteral("AX");
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    strReel.replace(kBlanks, QStringLiteral("_"));
    return strReel;
}

QString WriteEdl(const QString& strTitle, const std::vector<CBatchClip>& rows, const QString& strTape, int nFps)
{
    // One line per field: a title or comment must not start an event line.
    const auto oneLine = [](QString s) { return s.replace(u'\r', u' ').replace(u'\n', u' ').trimmed(); };
    QString strText = QStringLiteral("TITLE: %1\r\nFCM: NON-DROP FRAME\r\n\r\n").arg(oneLine(strTitle));
    int nEvent = 0;
    for (const CBatchClip& row : rows) {
        const int32_t nIn = CTimecode::Parse(row.strIn, nFps);
        const int32_t nOut = CTimecode::Parse(row.strOut, nFps);
        if (nOut < nIn)
            continue;
        ++nEvent;
        const QString strIn = FormatClipTimecode(nIn, nFps);
        const QString strOut = FormatClipTimecode(nOut + 1, nFps); // exclusive
        // Concatenated, not arg()-substituted: a reel is outside text.
        strText += QStringLiteral("%1").arg(nEvent, 3, 10, QLatin1Char('0')) + QStringLiteral("  ")
                   + EdlReel(row, strTape).leftJustified(8) + QStringLiteral(" V     C        ") + strIn + u' ' + strOut
                   + u' ' + strIn + u' ' + strOut + QStringLiteral("\r\n");
        QString strName = row.strFile;
        const qsizetype nDot = strName.lastIndexOf(u'.');
        if (nDot > 0)
            strName.truncate(nDot);
        strText += QStringLiteral("* FROM CLIP NAME: %1\r\n").arg(oneLine(strName));
        if (!oneLine(row.strComment).isEmpty())
            strText += QStringLiteral("* COMMENT: %1\r\n").arg(oneLine(row.strComment));
    }
    return strText;
}
