#include "batch/BatchList.h"

#include "app/FileName.h"
#include "app/RegularFile.h"
#include "batch/CblFormat.h"
#include "batch/Timecode.h"
#include "device/RegSettings.h"
#include "res/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <numeric>

std::array<bool, kBatchColumnCount> CBatchList::s_bSortAscending{};

namespace {

const QString kFolderValue = QStringLiteral("BatchCapturePath");
const QString kListFileValue = QStringLiteral("BatchCaptureFile");

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Decimal digits plus one, without a limit on their count ("0099" -> "0100",
// "9999" -> "10000").
QString IncrementDigits(QString strDigits)
{
    for (qsizetype i = strDigits.size() - 1; i >= 0; --i) {
        if (strDigits[i] != u'9') {
            strDigits[i] = QChar(strDigits[i].unicode() + 1);
            return strDigits;
        }
        strDigits[i] = u'0';
    }
    return QStringLiteral("1") + strDigits;
}

} // namespace

CBatchList::CBatchList()
{
    SetInFrames(0);
    SetOutFrames(60 * m_nFps);
}

QString CBatchList::ClipExtension(int nCodingMode, int nCaptureMode)
{
    const bool bVideoElementary = nCaptureMode == 2 || nCaptureMode == 3;
    if (nCodingMode == 1)
        return bVideoElementary ? QStringLiteral("mpv") : QStringLiteral("mpg");
    return bVideoElementary ? QStringLiteral("m2v") : QStringLiteral("m2p");
}

void CBatchList::SetFolder(const QString& strFolder)
{
    m_strFolder = strFolder;
    if (!m_strFolder.isEmpty() && !m_strFolder.endsWith(u'/'))
        m_strFolder += u'/';
}

QString CBatchList::FileText() const { return m_strFolder + m_strBaseName + u'.' + Extension(); }

QString CBatchList::SplitClipPath(const QString& strPath, QString* pstrBaseName)
{
    // A network share or a drive of the original platform names nothing here.
    static const QRegularExpression kDrive(QStringLiteral("^[A-Za-z]:"));
    const bool bForeign = strPath.startsWith(QStringLiteral("\\\\")) || kDrive.match(strPath).hasMatch();

    QString strPosix = strPath;
    strPosix.replace(u'\\', u'/');
    qsizetype nSlash = strPosix.lastIndexOf(u'/');
    qsizetype nNameStart = nSlash + 1;
    if (nSlash < 0 && kDrive.match(strPosix).hasMatch())
        nNameStart = 2; // "C:clip.mpg"
    QString strName = strPosix.mid(nNameStart);
    const qsizetype nDot = strName.lastIndexOf(u'.');
    if (nDot >= 0)
        strName.truncate(nDot);
    if (pstrBaseName)
        *pstrBaseName = strName;
    if (bForeign || nSlash < 0)
        return {};
    return strPosix.left(nSlash + 1);
}

void CBatchList::ApplyFileText(const QString& strText)
{
    QString strBase;
    const QString strFolder = SplitClipPath(strText, &strBase);
    SetBaseName(strBase);
    if (!strFolder.isEmpty())
        SetFolder(strFolder);
}

int32_t CBatchList::CTimecodeParse(const QString& strText) const { return CTimecode::Parse(strText, m_nFps); }

void CBatchList::SetInText(const QString& strText)
{
    m_strIn = strText;
    m_nIn = CTimecodeParse(strText);
}

void CBatchList::SetOutText(const QString& strText)
{
    m_strOut = strText;
    m_nOut = CTimecodeParse(strText);
}

void CBatchList::SetInFrames(int32_t nFrames)
{
    m_nIn = nFrames;
    m_strIn = CTimecode::Format(nFrames, m_nFps);
}

void CBatchList::SetOutFrames(int32_t nFrames)
{
    m_nOut = nFrames;
    m_strOut = CTimecode::Format(nFrames, m_nFps);
}

void CBatchList::StepIn(int nStep)
{
    NormalizeIn();
    SetInFrames(nStep < 0 ? m_nIn + 1 : std::max(0, m_nIn - 1));
}

void CBatchList::StepOut(int nStep)
{
    NormalizeOut();
    SetOutFrames(nStep < 0 ? m_nOut + 1 : std::max(0, m_nOut - 1));
}

bool CBatchList::PutClip(int nIndex, bool bInsert, const MessageSink& message)
{
    const int64_t nDuration = int64_t{m_nOut} - m_nIn + 1;
    if (nDuration <= 0) {
        if (message)
            message(IDS_BAD_MARK_IN_OUT);
        return false;
    }
    if (!bInsert && (nIndex < 0 || nIndex >= Count()))
        return false;
    if (bInsert) {
        nIndex = std::clamp(nIndex, 0, Count());
        CBatchClip clip;
        clip.strLabel = QString::number(Count() + 1);
        clip.strReel = m_strTape;
        m_rows.insert(m_rows.begin() + nIndex, clip);
        if (m_nSelected >= nIndex)
            ++m_nSelected;
    }
    CBatchClip& clip = m_rows[nIndex];
    clip.strIn = m_strIn;
    clip.strOut = m_strOut;
    clip.strDuration = CTimecode::Format(static_cast<int32_t>(nDuration), m_nFps);
    if (bInsert)
        NextFreeName();
    clip.strFile = m_strBaseName + u'.' + Extension();
    clip.strFolder = m_strFolder;
    m_nSelected = nIndex;
    return true;
}

bool CBatchList::IsOtherTape(const CBatchClip& row, const QString& strTape)
{
    const QString strReel = row.strReel.trimmed();
    return !strReel.isEmpty() && !strTape.isEmpty() && strReel.compare(strTape, Qt::CaseInsensitive) != 0;
}

bool CBatchList::IsOtherTape(int nRow) const
{
    return nRow >= 0 && nRow < Count() && IsOtherTape(m_rows[nRow], m_strTape);
}

void CBatchList::SetRowTape(int nRow, const QString& strReel, const QString& strComment)
{
    if (nRow < 0 || nRow >= Count())
        return;
    m_rows[nRow].strReel = strReel.trimmed();
    m_rows[nRow].strComment = strComment;
}

bool CBatchList::NameTaken(const QString& strCandidate) const
{
    const QString strFile = strCandidate + u'.' + Extension();
    const QString strPath = m_strFolder + strFile;
    if (FileNameExists(strPath))
        return true;
    if (m_nCaptureMode & 1) {
        const QString strAudio =
            strPath.left(strPath.size() - 3) + (m_nCodingMode == 1 ? QStringLiteral("mpa") : QStringLiteral("m2a"));
        if (FileNameExists(strAudio))
            return true;
    }
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [&](const CBatchClip& row) { return row.strFile == strFile && row.strFolder == m_strFolder; });
}

void CBatchList::NextFreeName()
{
    qsizetype nDigits = m_strBaseName.size();
    while (nDigits > 0 && IsDigit(m_strBaseName[nDigits - 1]))
        --nDigits;
    const QString strPrefix = m_strBaseName.left(nDigits);
    const qsizetype nWidth = m_strBaseName.size() - nDigits;
    // The number without its leading zeros; empty stands for "none".
    QString strNumber = m_strBaseName.mid(nDigits);
    while (strNumber.size() > 1 && strNumber.startsWith(u'0'))
        strNumber.remove(0, 1);

    for (;;) {
        QString strCandidate = strPrefix;
        if (!strNumber.isEmpty())
            strCandidate += strNumber.rightJustified(nWidth, u'0');
        if (!NameTaken(strCandidate)) {
            m_strBaseName = strCandidate;
            return;
        }
        strNumber = strNumber.isEmpty() ? QStringLiteral("1") : IncrementDigits(strNumber);
    }
}

void CBatchList::SwapRows(int a, int b)
{
    std::swap(m_rows[a], m_rows[b]);
    if (m_nSelected == a)
        m_nSelected = b;
    else if (m_nSelected == b)
        m_nSelected = a;
}

int CBatchList::MoveUp()
{
    const int n = Count();
    const int i = m_nSelected;
    if (i < 0)
        return -1;
    if (i == 0) {
        for (int j = 1; j < n; ++j)
            SwapRows(j - 1, j);
        return n - 1;
    }
    SwapRows(i, i - 1);
    return i - 1;
}

int CBatchList::MoveDown()
{
    const int n = Count();
    const int i = m_nSelected;
    if (i < 0)
        return -1;
    if (i == n - 1) {
        for (int j = n - 2; j >= 0; --j)
            SwapRows(j, j + 1);
        return 0;
    }
    SwapRows(i, i + 1);
    return i + 1;
}

int CBatchList::DragMove(int nDragged, int nDrop)
{
    if (nDrop < 0 || nDrop >= Count())
        return m_nSelected;
    // Pressing the mouse on a row to drag it selects it.
    if (m_nSelected < 0)
        Select(nDragged);
    const int nAnchor = m_nSelected;
    if (nAnchor < 0)
        return -1;
    for (int k = 0; k < nAnchor - nDrop; ++k)
        MoveUp();
    for (int k = 0; k < nDrop - nAnchor; ++k)
        MoveDown();
    return m_nSelected;
}

bool CBatchList::SortAscending(int nColumn)
{
    return nColumn >= 0 && nColumn < kBatchColumnCount && s_bSortAscending[nColumn];
}

void CBatchList::ClearSortDirections() { s_bSortAscending.fill(false); }

void CBatchList::SortByColumn(int nColumn)
{
    if (nColumn < 0 || nColumn >= kBatchColumnCount)
        return;
    s_bSortAscending[nColumn] = !s_bSortAscending[nColumn];
    Sort(nColumn, s_bSortAscending[nColumn]);
}

void CBatchList::Sort(int nColumn, bool bAscending)
{
    const auto text = [nColumn](const CBatchClip& clip) -> const QString& {
        switch (nColumn) {
        case kBatchColumnIn:
            return clip.strIn;
        case kBatchColumnOut:
            return clip.strOut;
        case kBatchColumnDuration:
            return clip.strDuration;
        case kBatchColumnFile:
            return clip.strFile;
        case kBatchColumnFolder:
            return clip.strFolder;
        default:
            return clip.strLabel;
        }
    };
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = QString::compare(text(m_rows[a]), text(m_rows[b]), Qt::CaseSensitive);
        return bAscending ? c < 0 : c > 0;
    });
    std::vector<CBatchClip> sorted;
    sorted.reserve(m_rows.size());
    int nSelected = -1;
    for (int k = 0; k < static_cast<int>(order.size()); ++k) {
        sorted.push_back(std::move(m_rows[order[k]]));
        if (order[k] == m_nSelected)
            nSelected = k;
    }
    m_rows = std::move(sorted);
    m_nSelected = nSelected;
}

bool CBatchList::Delete()
{
    const int i = m_nSelected;
    if (i < 0)
        return false;
    m_rows.erase(m_rows.begin() + i);
    m_nSelected = i > 0 ? i - 1 : -1;
    return true;
}

void CBatchList::DeleteAll()
{
    m_rows.clear();
    m_nSelected = -1;
}

void CBatchList::LoadRowIntoFields(int nRow)
{
    if (nRow < 0 || nRow >= Count())
        return;
    const CBatchClip& clip = m_rows[nRow];
    SetInText(clip.strIn);
    NormalizeIn();
    SetOutText(clip.strOut);
    NormalizeOut();
    ApplyFileText(clip.strFolder + clip.strFile);
}

bool CBatchList::SaveList(const QString& strPath) const
{
    const QString strText = WriteCbl(m_rows);
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(strText.toUtf8());
    return file.commit();
}

int CBatchList::LoadList(const QString& strPath, const MessageSink& message)
{
    QFile file;
    if (!OpenRegularFile(&file, strPath))
        return -1;
    int nAdded = 0;
    for (const CblRow& row : ReadCbl(QString::fromUtf8(file.readAll()))) {
        ApplyFileText(row.strClipPath);
        SetInText(row.strIn);
        SetOutText(row.strOut);
        if (PutClip(nAdded, true, message))
            ++nAdded;
    }
    return nAdded;
}

QString CBatchList::StoredFolder()
{
    CRegSettings key(SettingsSection::Capture);
    QString strFolder;
    key.ReadString(kFolderValue, QDir::currentPath() + u'/', &strFolder);
    if (!strFolder.isEmpty() && !strFolder.endsWith(u'/'))
        strFolder += u'/';
    return strFolder;
}

QString CBatchList::StoredListFile()
{
    CRegSettings key(SettingsSection::Capture);
    QString strFile;
    key.ReadString(kListFileValue, QString(), &strFile);
    return strFile;
}

void CBatchList::Store(const QString& strFolder, const QString& strListFile)
{
    CRegSettings key(SettingsSection::Capture);
    key.WriteString(kFolderValue, strFolder);
    key.WriteString(kListFileValue, strListFile);
}
