// The batch list without widgets: the clip rows with their one selected row,
// the editing state they are made from (In, Out, folder, clip base name), the
// rules that name clip files, the list operations and the .cbl list file.
// The Batch Capture dialog shows it; the headless batch loads a list file
// with it. UI thread only (or one thread of the caller's choice).
//
// .cbl files are read and written as UTF-8 with CRLF line ends; a list
// written on the original platform (8-bit, "\" separators, drive letters)
// loads as well: its ASCII is the same, and a "\" is taken as "/".
#pragma once

#include "batch/BatchClip.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CBatchList {
public:
    // Receives the id of a message to show (292 for a refused clip).
    using MessageSink = std::function<void(int nStringId)>;

    static constexpr int kDefaultFps = 30;
    static constexpr int kMaxBaseName = 255;
    // A list file is read in pieces of at most this many characters.
    static constexpr int kLinePiece = 519;
    // A token of a list line that reaches this length is cut to empty.
    static constexpr int kTokenLimit = 19;
    // In, Out and Duration are written with at most this many characters.
    static constexpr int kSavedTextLimit = 19;

    CBatchList();

    // Frames per second of every time code: 30 (525 lines) or 25.
    void SetFps(int nFps) { m_nFps = nFps > 0 ? nFps : kDefaultFps; }
    int Fps() const { return m_nFps; }
    // The encoder's coding mode (1 MPEG-1, else MPEG-2) and the capture mode
    // (1 audio, 2 video, 3 both as elementary files, 16 multiplexed).
    void SetCodingMode(int nCodingMode) { m_nCodingMode = nCodingMode; }
    int CodingMode() const { return m_nCodingMode; }
    void SetCaptureMode(int nCaptureMode) { m_nCaptureMode = nCaptureMode; }
    int CaptureMode() const { return m_nCaptureMode; }

    // "mpv"/"m2v" for capture modes 2 and 3 (video elementary), else
    // "mpg"/"m2p"; the first of each pair for coding mode 1.
    static QString ClipExtension(int nCodingMode, int nCaptureMode);
    QString Extension() const { return ClipExtension(m_nCodingMode, m_nCaptureMode); }

    // The folder new clips go to; a non-empty folder always ends with "/".
    void SetFolder(const QString& strFolder);
    const QString& Folder() const { return m_strFolder; }
    // The name of the next clip without folder and extension (up to 255
    // characters; "clip0001" at first).
    void SetBaseName(const QString& strBaseName) { m_strBaseName = strBaseName.left(kMaxBaseName); }
    const QString& BaseName() const { return m_strBaseName; }
    // What the File field shows: folder + base name + "." + extension.
    QString FileText() const;
    // The File field's focus-loss rule: the name part of the text (without
    // its extension) becomes the base name, a usable folder part the folder.
    void ApplyFileText(const QString& strText);

    // The In and Out fields. Set*Text keeps the text as it stands and parses
    // the count; Set*Frames sets the count and its normalised text;
    // Normalize* is the focus-loss rule (parse, then format).
    void SetInText(const QString& strText);
    void SetOutText(const QString& strText);
    void SetInFrames(int32_t nFrames);
    void SetOutFrames(int32_t nFrames);
    void NormalizeIn() { SetInFrames(CTimecodeParse(m_strIn)); }
    void NormalizeOut() { SetOutFrames(CTimecodeParse(m_strOut)); }
    int32_t InFrames() const { return m_nIn; }
    int32_t OutFrames() const { return m_nOut; }
    const QString& InText() const { return m_strIn; }
    const QString& OutText() const { return m_strOut; }
    // The up-down rule: normalise, then one frame later for a negative step
    // (the up arrow), one frame earlier (not below 0) otherwise.
    void StepIn(int nStep);
    void StepOut(int nStep);

    // The list's title and the tape in the deck, as an edit list or a clip
    // log names them (a .cbl has neither). Rows inserted from the fields go
    // on this tape; a row on another tape is captured only when the user
    // confirms the change of tape.
    void SetTitle(const QString& strTitle) { m_strTitle = strTitle; }
    const QString& Title() const { return m_strTitle; }
    void SetTape(const QString& strTape) { m_strTape = strTape.trimmed(); }
    const QString& Tape() const { return m_strTape; }
    // True when the row names a tape and it is not the one in the deck
    // (tape names compare without regard to case).
    static bool IsOtherTape(const CBatchClip& row, const QString& strTape);
    bool IsOtherTape(int nRow) const;
    // The tape and comment of a stored row (an imported clip's).
    void SetRowTape(int nRow, const QString& strReel, const QString& strComment);

    const std::vector<CBatchClip>& Rows() const { return m_rows; }
    int Count() const { return static_cast<int>(m_rows.size()); }
    // The one selected row, -1 for none.
    int Selected() const { return m_nSelected; }
    void Select(int nRow) { m_nSelected = (nRow >= 0 && nRow < Count()) ? nRow : -1; }

    // Stores the fields as a row: inserted at nIndex (clamped to the list)
    // with a new label and the next free name, or written over row nIndex.
    // Out before In is refused with message 292 and stores nothing. The
    // stored row becomes the selected one. True when a row was stored.
    bool PutClip(int nIndex, bool bInsert, const MessageSink& message);
    // Moves the base name on to the first name whose file (and, with a
    // separate audio file, its audio twin) does not exist in the folder and
    // that no row of the folder already uses.
    void NextFreeName();

    // Go Up / Go Down: the selected row moves one place, the first row up to
    // the bottom and the last row down to the top. Returns the selected row
    // afterwards, -1 (nothing done) when none is selected.
    int MoveUp();
    int MoveDown();
    // A drag of nDragged dropped on nDrop: the selected row (the dragged one
    // when none is selected) moves there by single steps. Returns the row.
    int DragMove(int nDragged, int nDrop);
    // A click on a column heading: flips that column's direction (the flags
    // are process-wide, all clear at start, so the first click sorts
    // ascending) and sorts by the column's text, case-sensitively. The
    // selection stays with its row.
    void SortByColumn(int nColumn);
    void Sort(int nColumn, bool bAscending);
    static bool SortAscending(int nColumn);
    static void ClearSortDirections();

    // Deletes the selected row and selects the one above it (none when it
    // was the first). False when none is selected.
    bool Delete();
    void DeleteAll();

    // A click on a row's label: its In, Out, folder and file into the fields,
    // each with its focus-loss rule.
    void LoadRowIntoFields(int nRow);

    // Writes the list file (replaced as a whole, so a failed write leaves the
    // former file). False when it cannot be written.
    bool SaveList(const QString& strPath) const;
    // Appends the rows of a list file through PutClip (the folder and base
    // name of each line, then the next free name). Unreadable lines are
    // skipped silently; a row with Out before In is reported to message with
    // 292 and skipped. Returns the number of rows added, -1 when the file
    // cannot be opened.
    int LoadList(const QString& strPath, const MessageSink& message);

    // The folder part of a path as this platform can use it, ending with
    // "/": "\" is taken as "/"; a folder with a drive letter or a network
    // share of the original platform cannot be used and gives "". Also
    // returns the base name (without extension) in *pstrBaseName.
    static QString SplitClipPath(const QString& strPath, QString* pstrBaseName);

    // "BatchCapturePath" (default: the current directory + "/") and
    // "BatchCaptureFile" (default "") of the capture settings.
    static QString StoredFolder();
    static QString StoredListFile();
    static void Store(const QString& strFolder, const QString& strListFile);

private:
    int32_t CTimecodeParse(const QString& strText) const;
    bool NameTaken(const QString& strCandidate) const;
    void SwapRows(int a, int b);

    int m_nFps = kDefaultFps;
    int m_nCodingMode = 2;
    int m_nCaptureMode = 16;
    QString m_strTitle;
    QString m_strTape;
    QString m_strFolder;
    QString m_strBaseName = QStringLiteral("clip0001");
    QString m_strIn;
    QString m_strOut;
    int32_t m_nIn = 0;
    int32_t m_nOut = 0;
    std::vector<CBatchClip> m_rows;
    int m_nSelected = -1;

    static std::array<bool, kBatchColumnCount> s_bSortAscending;
};
