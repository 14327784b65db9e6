// What an edit decision list or a clip log yields before it becomes batch
// rows: the clips with their tape positions at the batch's rate, the list's
// title, and every line that was left out with its reason, so that the
// dialog can say it once for the whole file.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct ImportedClip {
    int nLine = 0;   // 1-based line of the file the clip comes from
    QString strName; // clip name as the file gives it (may be empty)
    QString strReel; // tape name (reel), may be empty
    QString strComment;
    int32_t nIn = 0;  // first frame, non-drop at the batch's rate
    int32_t nOut = 0; // last frame (inclusive), nOut >= nIn
};

struct ImportIssue {
    int nLine = 0;
    QString strReason;
};

struct ClipListImport {
    QString strTitle;
    std::vector<ImportedClip> clips;
    std::vector<ImportIssue> skipped; // lines that could not be understood
    int nAudioOnly = 0;               // audio-only events left out on purpose
    QString strError;                 // the file as a whole cannot be used (no header row...)
};
