// One row of a batch list: the six texts of the list's columns, in order
// "No.", "In", "Out", "Duration", "MPEG File", "Folder", and the tape and
// comment an edit list gives it. In and Out stay text and are parsed again
// when the batch runs.
#pragma once

#include <QString>

struct CBatchClip {
    QString strLabel;    // decimal row label, given when the row was inserted; never renumbered
    QString strIn;       // the In field's text when the row was stored
    QString strOut;      // the Out field's text when the row was stored
    QString strDuration; // Out - In + 1 frames, in text form
    QString strFile;     // clip base name + "." + clip extension
    QString strFolder;   // the batch folder when the row was stored, ending with "/"
    // Kept with lists from and to editing tools (EDL, CSV); a .cbl has neither.
    QString strReel; // the tape the clip is on; empty: whatever tape is in the deck
    QString strComment;

    bool operator==(const CBatchClip&) const = default;
};

// The column count and their index, for the list and for sorting.
enum BatchColumn : int {
    kBatchColumnLabel = 0,
    kBatchColumnIn = 1,
    kBatchColumnOut = 2,
    kBatchColumnDuration = 3,
    kBatchColumnFile = 4,
    kBatchColumnFolder = 5,
    kBatchColumnCount = 6,
};
