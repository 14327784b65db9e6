// The program's own batch list text (.cbl): a comment header, then one line
// per row: label, In, Out, Duration and the clip's path, separated by blanks.
//
// Reading: lines are taken in pieces of at most CBatchList::kLinePiece
// characters (a longer line goes on as the next piece); CR LF reads as one
// line end; blank lines and lines whose first non-blank is ";" are comments.
// A token that reaches CBatchList::kTokenLimit characters and is followed by
// more of the line is cut to empty, and a line missing In, Out, Duration or
// the path is passed over. The path is the rest of the line, blanks trimmed
// (it may hold blanks itself).
//
// Writing: the header, then each row as written by the original program,
// In, Out and Duration cut to CBatchList::kSavedTextLimit characters, CR LF
// line ends.
#pragma once

#include "batch/BatchClip.h"

#include <QString>

#include <vector>

struct CblRow {
    QString strIn;
    QString strOut;
    QString strDuration;
    QString strClipPath; // folder and file as the line gives them
};

std::vector<CblRow> ReadCbl(const QString& strText);
QString WriteCbl(const std::vector<CBatchClip>& rows);
