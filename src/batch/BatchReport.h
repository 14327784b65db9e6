// The batch report: a plain-text log beside the list (LIST.cbl -> LIST.log)
// that a person reads the morning after a night's batch. Each batch appends a
// header line (when, which list), a column line, one line per recorded clip
// and a summary line. The file is opened for each line and closed again, so
// whatever happens to the process, the lines written so far are on disk.
//
// The same clip line is what the headless batch prints on its standard output.
#pragma once

#include "batch/BatchSequencer.h"

#include <QDateTime>
#include <QString>

class CBatchReport {
public:
    // nFps: the rate the batch counts its time codes in. strListPath: the
    // list the header names (empty: LIST.cbl beside the report).
    CBatchReport(QString strPath, int nFps, QString strListPath = {});

    // Header and column lines of a new batch of nRows rows.
    void BeginBatch(int nRows, const QDateTime& started = QDateTime::currentDateTime());
    void AddClip(const BatchClipResult& result);
    // A row left out because its tape (strReel) is not in the deck.
    void AddOtherTape(int nRow, const QString& strFile, const QString& strReel);
    // The summary line (from Summary).
    void EndBatch(const QString& strSummary);

    // "Row  First frame    Pictures  Lost  File  Result" as one line.
    static QString ColumnLine();
    // One clip: 1-based row, first tape frame as a time code, pictures,
    // pictures lost, file and "whole" or why it is not.
    static QString ClipLine(const BatchClipResult& result, int nFps);
    // "3 of 3 rows recorded, 3 whole" and how the batch ended.
    static QString Summary(int nRows, int nRecorded, int nWhole, const QString& strEnding);
    // The list a report path belongs to (LIST.log -> LIST.cbl).
    static QString ListOf(const QString& strReportPath);

private:
    void Append(const QString& strLine);

    QString m_strPath;
    int m_nFps;
    QString m_strListPath;
};
