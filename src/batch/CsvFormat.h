// Clip logs as spreadsheets and logging tools write them: comma- or
// tab-separated (a semicolon also works, as some spreadsheets use it), with a
// header row. Quoted fields may hold the separator, quotes ("") and line
// breaks; a UTF-8 byte-order mark and CRLF line ends are taken.
//
// Reading: the header row is the first row that names an In and an Out
// column. Columns are found by their headings in any order and case: name /
// clip, in / start / source in, out / end / source out, tape / reel,
// comment; others are ignored. A row before the header whose first cell is
// "Title" gives the list's title in its second cell. Time codes are
// "HH:MM:SS:FF", "HH:MM:SS;FF" (drop-frame at 30 fps) or frame counts; Out is
// the clip's last frame, as in the batch list. Empty rows are passed over;
// rows that cannot be understood are skipped with their reason.
//
// Writing: a "Title" row, then Name, Tape, In, Out, Comment; time codes
// non-drop with ":". A cell that a spreadsheet would take for a formula
// (starting with =, +, - or @) is written with a leading "'", which reading
// removes again.
#pragma once

#include "batch/BatchClip.h"
#include "batch/ClipListImport.h"

#include <QString>

#include <vector>

ClipListImport ReadCsv(const QString& strText, int nFps);

// cSeparator: ',' for .csv, '\t' for a tab-separated file.
QString WriteCsv(const QString& strTitle, const std::vector<CBatchClip>& rows, const QString& strTape, int nFps,
                 QChar cSeparator = u',');
