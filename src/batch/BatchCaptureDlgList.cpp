// The Batch Capture dialog's list: showing the rows with their icons, the
// list buttons, dragging and sorting, and the file dialogs of Browse, Load
// and Save.
#include "batch/BatchCaptureDlg.h"

#include "batch/BatchListFile.h"
#include "batch/BatchListView.h"
#include "mainframe/MessageBox.h"
#include "mainframe/WaitCursor.h"
#include "playback/WavePlayer.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QStyle>

namespace {

// Entries of filter string 200 in order; string 201 lacks the first.
const char* const kFilterExtensions[] = {"wav", "mpa", "mpv", "mpg", "m2a", "m2v", "m2p"};
constexpr int kRememberedFileTypes = 20;

// The list files of editing tools, after string 3's own.
const QStringList kLoadFilters = {QStringLiteral("Edit Decision List, CMX 3600 (*.edl)"),
                                  QStringLiteral("Clip Log, comma or tab separated (*.csv *.tsv *.txt)")};
const QStringList kSaveFilters = {QStringLiteral("Edit Decision List, CMX 3600 (*.edl)"),
                                  QStringLiteral("Clip Log, comma separated (*.csv)")};
const char* const kSaveExtensions[] = {"edl", "csv"};

} // namespace

QIcon CBatchCaptureDlg::FileIcon(const QString& strFile)
{
    const QString strExtension = QFileInfo(strFile).suffix();
    if (const auto it = m_fileIcons.find(strExtension); it != m_fileIcons.end())
        return it->second;
    if (static_cast<int>(m_fileIcons.size()) >= kRememberedFileTypes)
        return m_warningIcon;
    // The desktop's icon for the type, else its generic one, else a plain file.
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(strFile, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("video-x-generic"), style()->standardIcon(QStyle::SP_FileIcon));
    m_fileIcons.emplace(strExtension, icon);
    return icon;
}

QIcon CBatchCaptureDlg::FolderIcon(const QString& strFolder) const
{
    // A folder with a directory part shows as a folder; the root as a drive.
    return (strFolder.isEmpty() || strFolder == QStringLiteral("/")) ? m_driveIcon : m_folderIcon;
}

void CBatchCaptureDlg::RefreshList()
{
    m_bRefreshing = true;
    const auto& rows = m_list.Rows();
    m_pListView->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const CBatchClip& clip = rows[r];
        const QString texts[kBatchColumnCount] = {clip.strLabel,    clip.strIn,   clip.strOut,
                                                  clip.strDuration, clip.strFile, clip.strFolder};
        for (int c = 0; c < kBatchColumnCount; ++c) {
            QTableWidgetItem* item = m_pListView->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_pListView->setItem(r, c, item);
            }
            item->setText(texts[c]);
            item->setToolTip(texts[c]);
        }
        QTableWidgetItem* label = m_pListView->item(r, kBatchColumnLabel);
        if (m_list.IsOtherTape(r)) {
            // Captured only when the user confirms the change of tape.
            label->setIcon(m_warningIcon);
            label->setToolTip(QStringLiteral("%1: on tape \"%2\", not on tape \"%3\" in the deck")
                                  .arg(clip.strLabel, clip.strReel, m_list.Tape()));
        } else {
            label->setIcon(r == m_list.Selected() ? m_markerSelected : m_marker);
            if (!clip.strReel.isEmpty())
                label->setToolTip(QStringLiteral("%1: on tape \"%2\"").arg(clip.strLabel, clip.strReel));
        }
        if (!clip.strComment.isEmpty())
            m_pListView->item(r, kBatchColumnFile)->setToolTip(clip.strFile + QStringLiteral("\n") + clip.strComment);
        m_pListView->item(r, kBatchColumnFile)->setIcon(FileIcon(clip.strFile));
        m_pListView->item(r, kBatchColumnFolder)->setIcon(FolderIcon(clip.strFolder));
    }
    const int nSelected = m_list.Selected();
    if (nSelected >= 0) {
        m_pListView->selectRow(nSelected);
        m_pListView->setCurrentCell(nSelected, 0, QItemSelectionModel::NoUpdate);
    } else {
        m_pListView->clearSelection();
    }
    m_bRefreshing = false;
}

void CBatchCaptureDlg::OnAdd()
{
    CommitFields();
    if (m_list.PutClip(m_list.Count(), true, [this](int nId) { Message(nId); })) {
        RefreshFields();
        RefreshList();
        m_pListView->scrollToItem(m_pListView->item(m_list.Selected(), 0));
    }
    EnableControls(true);
}

void CBatchCaptureDlg::OnInsert()
{
    CommitFields();
    const int nAt = m_list.Selected() >= 0 ? m_list.Selected() : m_list.Count();
    if (m_list.PutClip(nAt, true, [this](int nId) { Message(nId); })) {
        RefreshFields();
        RefreshList();
        m_pListView->scrollToItem(m_pListView->item(m_list.Selected(), 0));
    }
    EnableControls(true);
}

void CBatchCaptureDlg::OnUpdate()
{
    if (m_list.Selected() < 0)
        return;
    CommitFields();
    if (m_list.PutClip(m_list.Selected(), false, [this](int nId) { Message(nId); })) {
        RefreshFields();
        RefreshList();
    }
}

void CBatchCaptureDlg::OnDelete()
{
    if (m_list.Delete())
        RefreshList();
    EnableControls(true);
}

void CBatchCaptureDlg::OnDeleteAll()
{
    if (m_list.Count() > 0 && Ask(IDS_CONFIRM_CLEAR_LIST) == QMessageBox::Yes) {
        m_list.DeleteAll();
        RefreshList();
    }
    EnableControls(true);
}

void CBatchCaptureDlg::OnGoUp()
{
    const int nRow = m_list.MoveUp();
    RefreshList();
    if (nRow >= 0)
        m_pListView->scrollToItem(m_pListView->item(nRow, 0));
}

void CBatchCaptureDlg::OnGoDown()
{
    const int nRow = m_list.MoveDown();
    RefreshList();
    if (nRow >= 0)
        m_pListView->scrollToItem(m_pListView->item(nRow, 0));
}

void CBatchCaptureDlg::OnDrop(int nDragged, int nDrop)
{
    const int nRow = m_list.DragMove(nDragged, nDrop);
    RefreshList();
    if (nRow >= 0)
        m_pListView->scrollToItem(m_pListView->item(nRow, 0));
}

void CBatchCaptureDlg::OnRowClicked(int nRow)
{
    if (nRow < 0 || nRow >= m_list.Count())
        return;
    m_list.LoadRowIntoFields(nRow);
    RefreshFields();
}

void CBatchCaptureDlg::OnColumnClicked(int nColumn)
{
    m_list.SortByColumn(nColumn);
    RefreshList();
}

QString CBatchCaptureDlg::DialogFolder(const QString& strPath) const
{
    const QFileInfo info(strPath);
    return strPath.isEmpty() ? m_list.Folder() : info.absolutePath();
}

void CBatchCaptureDlg::OnBrowse()
{
    CommitFields();
    const bool bWithPcm = WavePlayer().PcmAvailable();
    QFileDialog dialog(this, LoadStringId(IDS_BATCH_BROWSE_TITLE));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters =
        FileDialogNameFilters(LoadStringId(bWithPcm ? IDS_FILTER_MEDIA_WITH_PCM : IDS_FILTER_MEDIA));
    dialog.setNameFilters(filters);
    int nIndex = 1;
    for (int i = 0; i < 7; ++i)
        if (m_list.Extension() == QLatin1String(kFilterExtensions[i]))
            nIndex = bWithPcm ? i + 1 : i;
    dialog.selectNameFilter(filters.value(std::max(nIndex, 1) - 1));
    if (!m_list.Folder().isEmpty())
        dialog.setDirectory(m_list.Folder());
    dialog.selectFile(m_list.BaseName());

    if (m_pHost)
        m_pHost->EnableVideoWindow(false);
    const bool bAccepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (m_pHost)
        m_pHost->EnableVideoWindow(true);
    if (!bAccepted)
        return;
    m_list.ApplyFileText(dialog.selectedFiles().constFirst());
    RefreshFields();
}

bool CBatchCaptureDlg::AskListFile(bool bSave, QString* pstrPath)
{
    QFileDialog dialog(this, LoadStringId(bSave ? IDS_SAVE_BATCH_TITLE : IDS_LOAD_BATCH_TITLE));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // String 3's filter first, then the lists of editing tools.
    QStringList filters = FileDialogNameFilters(LoadStringId(IDS_BATCH_FILE_FILTER));
    const int nOwnFilters = static_cast<int>(filters.size());
    filters += bSave ? kSaveFilters : kLoadFilters;
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.constFirst());
    dialog.setDirectory(DialogFolder(m_strListFile));
    if (!m_strListFile.isEmpty())
        dialog.selectFile(QFileInfo(m_strListFile).fileName());
    if (m_pHost)
        m_pHost->EnableVideoWindow(false);
    const bool bAccepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (m_pHost)
        m_pHost->EnableVideoWindow(true);
    if (!bAccepted)
        return false;
    QString strPath = dialog.selectedFiles().constFirst();
    if (bSave) {
        const int nFilter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) - nOwnFilters;
        const QString strExtension = nFilter >= 0 && nFilter < static_cast<int>(std::size(kSaveExtensions))
                                         ? QLatin1String(kSaveExtensions[nFilter])
                                         : QStringLiteral("cbl");
        const QFileInfo chosen(strPath);
        strPath = chosen.absolutePath() + u'/' + chosen.completeBaseName() + u'.' + strExtension;
    }
    *pstrPath = strPath;
    return true;
}

void CBatchCaptureDlg::OnLoad()
{
    if (m_list.Count() > 0) {
        if (Ask(IDS_CONFIRM_CLEAR_LIST) != QMessageBox::Yes)
            return;
        m_list.DeleteAll();
        RefreshList();
    }
    QString path;
    if (AskListFile(false, &path)) {
        m_strListFile = path;
        BatchListLoad load;
        {
            CWaitCursor wait;
            load = LoadBatchListFile(m_list, m_strListFile, [this](int nId) { Message(nId); });
            RefreshFields();
            RefreshList();
        }
        // One message for the whole file, never one per row.
        const QString strSummary = BatchListLoadSummary(load, m_list.Tape());
        if (!strSummary.isEmpty())
            ShowAppMessageBox(this, strSummary, load.nAdded > 0 ? QMessageBox::Information : QMessageBox::Warning,
                              QMessageBox::Ok);
    }
    EnableControls(true);
}

void CBatchCaptureDlg::OnSave()
{
    QString path;
    if (!AskListFile(true, &path))
        return;
    m_strListFile = path;
    SaveBatchListFile(m_list, m_strListFile);
}
