#include "batch/CblFormat.h"

#include "batch/BatchList.h"

#include <algorithm>

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// One token of a list line from nPos on: the run of non-blanks, cut to empty
// when it reaches the token limit and is followed by anything. nPos moves
// past the token and the blanks after it.
QString NextToken(const QString& strLine, qsizetype& nPos)
{
    const qsizetype nStart = nPos;
    while (nPos < strLine.size() && !IsBlank(strLine[nPos]))
        ++nPos;
    QString strToken = strLine.mid(nStart, nPos - nStart);
    if (strToken.size() >= CBatchList::kTokenLimit && nPos < strLine.size())
        strToken.clear();
    while (nPos < strLine.size() && IsBlank(strLine[nPos]))
        ++nPos;
    return strToken;
}

QString TrimBlanks(const QString& strText)
{
    qsizetype b = 0;
    qsizetype e = strText.size();
    while (b < e && IsBlank(strText[b]))
        ++b;
    while (e > b && IsBlank(strText[e - 1]))
        --e;
    return strText.mid(b, e - b);
}

} // namespace

std::vector<CblRow> ReadCbl(const QString& strSource)
{
    // Text mode: a CR LF pair reads as one line feed.
    QString strText = strSource;
    strText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    std::vector<CblRow> rows;
    qsizetype nPos = 0;
    while (nPos < strText.size()) {
        // A piece ends after its line feed or after kLinePiece characters.
        qsizetype nEnd = strText.indexOf(u'\n', nPos);
        nEnd = nEnd < 0 ? strText.size() : nEnd + 1;
        nEnd = std::min(nEnd, nPos + CBatchList::kLinePiece);
        QString strLine = strText.mid(nPos, nEnd - nPos);
        nPos = nEnd;

        qsizetype nAt = 0;
        while (nAt < strLine.size() && IsBlank(strLine[nAt]))
            ++nAt;
        if (strLine.endsWith(u'\n'))
            strLine.chop(1);
        if (nAt >= strLine.size() || strLine[nAt] == u';')
            continue;

        NextToken(strLine, nAt); // the row label
        CblRow row;
        row.strIn = NextToken(strLine, nAt);
        row.strOut = NextToken(strLine, nAt);
        row.strDuration = NextToken(strLine, nAt);
        row.strClipPath = TrimBlanks(strLine.mid(nAt));
        if (row.strIn.isEmpty() || row.strOut.isEmpty() || row.strDuration.isEmpty() || row.strClipPath.isEmpty())
            continue;
        rows.push_back(row);
    }
    return rows;
}

QString WriteCbl(const std::vector<CBatchClip>& rows)
{
    QString strText = QStringLiteral("; No   In            Out           Duration      FileName\r\n"
                                     ";----+-------------+-------------+-------------+----------------------\r\n");
    const int nLimit = CBatchList::kSavedTextLimit;
    for (size_t i = 0; i < rows.size(); ++i) {
        const CBatchClip& clip = rows[i];
        QString strPath = clip.strFolder;
        if (!strPath.endsWith(u'/'))
            strPath += u'/';
        strPath += clip.strFile;
        strText += QString::asprintf(" %3d   ", static_cast<int>(i + 1)) + clip.strIn.left(nLimit)
                   + QStringLiteral("   ") + clip.strOut.left(nLimit) + QStringLiteral("   ")
                   + clip.strDuration.left(nLimit) + QStringLiteral("   ") + strPath + QStringLiteral("\r\n");
    }
    return strText;
}
