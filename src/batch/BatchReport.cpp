#include "batch/BatchReport.h"

#include "batch/Timecode.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

CBatchReport::CBatchReport(QString strPath, int nFps, QString strListPath)
    : m_strPath(std::move(strPath)), m_nFps(nFps), m_strListPath(std::move(strListPath))
{}

void CBatchReport::BeginBatch(int nRows, const QDateTime& started)
{
    Append(QString());
    Append(QStringLiteral("=== Batch capture of %1: %2 row%3, started %4 ===")
               .arg(m_strListPath.isEmpty() ? ListOf(m_strPath) : m_strListPath)
               .arg(nRows)
               .arg(nRows == 1 ? QString() : QStringLiteral("s"))
               .arg(started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    Append(ColumnLine());
}

void CBatchReport::AddClip(const BatchClipResult& result) { Append(ClipLine(result, m_nFps)); }

void CBatchReport::AddOtherTape(int nRow, const QString& strFile, const QString& strReel)
{
    Append(QStringLiteral("%1  %2  %3  %4  %5  %6")
               .arg(nRow + 1, 4)
               .arg(QStringLiteral("--:--:--;--"), -12)
               .arg(0, 8)
               .arg(0, 6)
               .arg(strFile, QStringLiteral("SKIPPED: on tape \"%1\", not in the deck").arg(strReel)));
}

void CBatchReport::EndBatch(const QString& strSummary)
{
    Append(QStringLiteral("--- %1, at %2 ---")
               .arg(strSummary, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

QString CBatchReport::ColumnLine()
{
    return QStringLiteral("%1  %2  %3  %4  %5  %6")
        .arg(QStringLiteral("Row"), 4)
        .arg(QStringLiteral("First frame"), -12)
        .arg(QStringLiteral("Pictures"), 8)
        .arg(QStringLiteral("Lost"), 6)
        .arg(QStringLiteral("File"), QStringLiteral("Result"));
}

QString CBatchReport::ClipLine(const BatchClipResult& result, int nFps)
{
    const QString first =
        result.nFirstTapeFrame < 0 ? QStringLiteral("--:--:--;--") : CTimecode::Format(result.nFirstTapeFrame, nFps);
    QString verdict;
    if (result.bWhole) {
        verdict = QStringLiteral("whole");
    } else {
        QStringList why;
        if (result.nPictures == 0)
            why << QStringLiteral("nothing recorded");
        else if (result.nPictures < result.nExpectedPictures)
            why << QStringLiteral("short, %1 of %2 pictures").arg(result.nPictures).arg(result.nExpectedPictures);
        if (result.nLost != 0)
            why << QStringLiteral("%1 pictures lost").arg(result.nLost);
        if (result.nPictures != 0 && result.nFirstTapeFrame >= 0 && result.nRequestedFrame >= 0
            && result.nFirstTapeFrame != result.nRequestedFrame)
            why << QStringLiteral("starts at %1 instead of %2")
                       .arg(first, CTimecode::Format(result.nRequestedFrame, nFps));
        verdict = QStringLiteral("NOT WHOLE");
        if (!why.isEmpty())
            verdict += QStringLiteral(": ") + why.join(QStringLiteral(", "));
    }
    return QStringLiteral("%1  %2  %3  %4  %5  %6")
        .arg(result.nRow + 1, 4)
        .arg(first, -12)
        .arg(result.nPictures, 8)
        .arg(result.nLost, 6)
        .arg(result.strFile, verdict);
}

QString CBatchReport::Summary(int nRows, int nRecorded, int nWhole, const QString& strEnding)
{
    return QStringLiteral("%1 of %2 row%3 recorded, %4 whole; %5")
        .arg(nRecorded)
        .arg(nRows)
        .arg(nRows == 1 ? QString() : QStringLiteral("s"))
        .arg(nWhole)
        .arg(strEnding);
}

QString CBatchReport::ListOf(const QString& strReportPath)
{
    const QFileInfo info(strReportPath);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".cbl");
}

void CBatchReport::Append(const QString& strLine)
{
    if (m_strPath.isEmpty())
        return;
    QFile file(m_strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write(strLine.toUtf8() + '\n');
}
