// The three forms a batch list is loaded from and saved to, told apart by
// the file's extension: the program's own .cbl (CBatchList::LoadList /
// SaveList, unchanged), a CMX 3600 edit decision list (.edl) and a clip log
// (.csv comma-separated; .tsv or .txt tab-separated). Loading an EDL or a
// log puts its clips through PutClip like a .cbl line (the batch folder, the
// next free name), keeps its title and tape names, and gathers what was left
// out into one summary instead of a message per row. No widgets: the dialog
// and the headless batch both use it.
#pragma once

#include "batch/BatchList.h"

#include <QString>
#include <QStringList>

enum class BatchListFormat { Cbl, Edl, Csv, Tsv };

// By extension, case-insensitively; anything unknown is a .cbl.
BatchListFormat BatchListFormatOf(const QString& strPath);

struct BatchListLoad {
    bool bOpened = false; // false: the file could not be read (nothing added)
    int nAdded = 0;       // rows put into the list
    int nSkipped = 0;     // rows that could not be understood
    int nAudioOnly = 0;   // audio-only events left out
    int nOtherTape = 0;   // rows on another tape than the one in the deck
    QStringList reasons;  // "line 7: ..." for every skipped row, in order
    QString strError;     // the file as a whole could not be used
};

// Appends the rows of strPath to the list (in a .cbl, Out before In is
// refused through message like the dialog's own rows; in an EDL or a log it
// becomes a skipped row with its reason). An EDL or a log sets the list's
// title and its tape (the first clip's), a .cbl clears them.
BatchListLoad LoadBatchListFile(CBatchList& list, const QString& strPath, const CBatchList::MessageSink& message);

// Writes the list in the form of strPath's extension; the title is the
// list's, else the file's base name. False when it cannot be written.
bool SaveBatchListFile(const CBatchList& list, const QString& strPath);

// The one message after a load that left rows out or found rows on other
// tapes; empty when there is nothing to say. At most kShownReasons reasons
// are listed.
QString BatchListLoadSummary(const BatchListLoad& load, const QString& strTape);
inline constexpr int kShownReasons = 5;

// A clip name as a file base name: a media file's extension (".mov",
// ".mxf"...) is dropped, path separators and control characters become "_",
// so that a name from a list file never leaves the batch folder (nor hides
// as a dot file); empty when nothing usable is left.
QString SafeClipBaseName(const QString& strName);
