/*
 * Opens files for playback and lets the user choose one. PreparePlayback sets the decoder's
 * parameters, reads the playback and capture settings, then calls OpenFile. OpenFile hands a file
 * to the PCM player or the decoder and passes its length to the main window. It then opens and
 * sizes the video window, redraws the file indicators and records the file as recent. ChooseFile
 * runs the file dialog with a filter chosen to match the open file. The mouse handlers pass drags
 * of the panel to the main window in its own coordinates.
 */
#include "playback/PlaybackPanel.h"

#include "app/AppHelpers.h"
#include "app/FileName.h"
#include "device/Sessions.h"
#include "device/Settings.h"
#include "device/VideoAdjust.h"
#include "mainframe/MainFrame.h"
#include "mainframe/RecentFiles.h"
#include "mainframe/WaitCursor.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>

namespace {

// Function-local statics, built on first use and shared by reading and writing.
const CIntSetting& PcmSetting()
{
    static const CIntSetting setting(QStringLiteral("PlaybackPcm"), 0);
    return setting;
}
const CStringSetting& FileSetting()
{
    static const CStringSetting setting(QStringLiteral("PlaybackFile"), QString());
    return setting;
}

} // namespace

CPlaybackPanel::CPlaybackPanel(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("WndPlayback"));
    hide();
    setEnabled(false);
}

CPlaybackPanel::~CPlaybackPanel() = default;

CMainFrame* CPlaybackPanel::MainFrame() const { return qobject_cast<CMainFrame*>(parentWidget()); }

bool CPlaybackPanel::PreparePlayback()
{
    // The decoder's parameters are set before any file is opened for this playback session.
    DecodeParameter decode{};
    decode.nOption1 = 1;
    decode.nOption2 = 1;
    decode.nOption3 = 1;
    decode.nWideConversion = 0;
    DEC_Set_Decode_Parameter(g_nDecoderSession, &decode);

    m_bPcm = PcmSetting().Read(SettingsSection::Playback) != 0;
    FileSetting().Read(SettingsSection::Playback, m_strFile);
    // The capture values stand in when the file says nothing. DrawProfileLevel uses
    // m_nProfileAndLevel when the file reports 0, DrawBitRate uses m_nVideoBitrate for stream
    // types without a bit rate, and DrawInputSource uses m_nInputSource.
    m_nInputSource = CIntSetting(QStringLiteral("InputSource"), 1).Read(SettingsSection::Capture);
    m_nProfileAndLevel = CIntSetting(QStringLiteral("VideoProfileAndLevel"), 72).Read(SettingsSection::Capture);
    m_nVideoBitrate = CIntSetting(QStringLiteral("VideoBitrate"), 4000000).Read(SettingsSection::Capture);
    return OpenFile(m_strFile);
}

void CPlaybackPanel::SavePlaybackSettings()
{
    PcmSetting().Write(SettingsSection::Playback, m_bPcm ? 1 : 0);
    FileSetting().Write(SettingsSection::Playback, m_strFile);
}

bool CPlaybackPanel::OpenFile(const QString& path)
{
    CMainFrame* pFrame = MainFrame();
    // A PCM player left from the previous file is closed before the new path is looked at.
    if (m_bPcm)
        ClosePcmPlayer();
    if (pFrame) {
        pFrame->ResetPlayClock();
    }
    // An empty path closes the video and fails, and m_strFile keeps its old value.
    if (path.isEmpty()) {
        if (pFrame)
            pFrame->CloseVideo();
        return false;
    }
    const StudioMode nMode = pFrame ? pFrame->CurrentMode() : ModePlayback;
    const int nTvSystem = VideoAdjust().GetTvSystem(nMode);
    // m_strFile is set before the open is tried and cleared on failure. A refused file is then not
    // saved as "PlaybackFile", and the next dialog starts in the videos folder.
    m_strFile = path;

    // A file whose header ReadPcmHeader accepts goes to the PCM player, which also fills m_info.
    // Every other file goes to the decoder.
    if (ReadPcmHeader(path, &m_info)) {
        uint32_t nLength = 0;
        if (!OpenPcmPlayer(path, &nLength)) {
            // Samples the player cannot play: unsupported like any such file.
            ShowUnsupportedFileMessage(path);
            m_strFile.clear();
            if (pFrame)
                pFrame->CloseVideo();
            return false;
        }
        m_bPcm = true;
        if (pFrame)
            pFrame->SetDuration(nLength);
    } else {
        // A nonzero result means the decoder refused the file. It is reported like an unplayable
        // PCM file.
        if (DEC_Set_Movie_File_Ex(g_nDecoderSession, FileNameToBytes(path).constData(), &m_info) != 0) {
            ShowUnsupportedFileMessage(path);
            m_strFile.clear();
            if (pFrame)
                pFrame->CloseVideo();
            return false;
        }
        m_bPcm = false;
        uint32_t nDuration = 0;
        DEC_Get_Playback_Time(g_nDecoderSession, &nDuration);
        if (pFrame)
            pFrame->SetDuration(nDuration);
        // The decoder follows the file's TV system before the video is sized.
        if (m_info.nTvStandard == 1 && nTvSystem == 1)
            VideoAdjust().SetTvSystem(nMode, 0);
        else if (m_info.nTvStandard == 3 && nTvSystem == 0)
            VideoAdjust().SetTvSystem(nMode, 1);
    }

    // The video window is sized only when it opens. The indicators below are redrawn either way.
    if (pFrame && pFrame->OpenVideo()) {
        pFrame->SetVideoSourceSize(m_info.nPictureWidth, m_info.nPictureHeight);
        pFrame->RefreshVideoTitle();
    }
    RefreshStreamKind();
    RefreshProfileLevel();
    RefreshBitRate();
    RefreshSamplingRate();
    RecentFiles::Add(path);
    // The file's length is drawn in the input source's rectangle, which the display code calls
    // kInputSource.
    Refresh(&CPlaybackPanel::DrawTotalTime, QRect(158, 34, 57, 11));
    if (pFrame)
        pFrame->RefreshSliderToolTip();
    return true;
}

bool CPlaybackPanel::BrowseFile()
{
    QString path;
    // OpenFile runs only when the dialog was accepted with a file.
    return ChooseFile(&path) && OpenFile(path);
}

bool CPlaybackPanel::ChooseFile(QString* pPath)
{
    // Whether the filter list has the PCM entry is decided on the first dialog and kept for the
    // panel's life.
    if (!m_bFilterFixed) {
        m_bFilterWithPcm = CMainFrame::WaveOutputAvailable();
        m_bFilterFixed = true;
    }
    // A dialog of its own each time, so that it lists the folder as it is now.
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        FileDialogNameFilters(LoadStringId(m_bFilterWithPcm ? IDS_FILTER_MEDIA_WITH_PCM : IDS_FILTER_MEDIA)));
    const QStringList filters = dialog.nameFilters();
    CMainFrame* pFrame = MainFrame();
    if (m_strFile.isEmpty()) {
        // No file to go by (it was refused or never chosen): where
        // recordings are made.
        dialog.setDirectory(VideosFolder());
    } else {
        const QFileInfo current(m_strFile);
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    }
    if (m_strFile.isEmpty() || (pFrame && !IsPlaybackMode(pFrame->CurrentMode()))) {
        // No decoder to ask about the type: every file is offered.
        dialog.selectNameFilter(filters.value(filters.size() - 1));
    } else {
        // The filter index is counted from 1. It is 1 for a PCM file, t+1 for decoder type t in
        // 1..5, and 7 otherwise. Without the PCM entry everything moves down one. For example,
        // type 3 gives 4, or 3 without PCM, which is zero-based filter 3 or 2. A PCM file without
        // the PCM entry gives 0, raised to 1 and so filter 0.
        int index = 1;
        if (!m_bPcm) {
            int32_t type = 0;
            DEC_Get_Type(g_nDecoderSession, &type);
            index = (type >= 1 && type <= 5) ? type + 1 : 7;
        }
        if (!m_bFilterWithPcm)
            index -= 1;
        dialog.selectNameFilter(filters.value(qMax(index, 1) - 1));
    }
    dialog.setWindowTitle(LoadStringId(IDS_FILE_SETTINGS_TITLE));

    // The video window is disabled while the modal dialog runs and enabled again whether or not a
    // file was chosen.
    if (pFrame)
        pFrame->EnableVideoWindow(false);
    // Acceptance also needs at least one selected file, so constFirst below has something to
    // return.
    const bool bAccepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The file-name completion is a window of its own: it goes with the
    // dialog, not after playback.
    for (QCompleter* pCompleter : dialog.findChildren<QCompleter*>())
        if (pCompleter->popup())
            pCompleter->popup()->hide();
    if (pFrame)
        pFrame->EnableVideoWindow(true);
    if (!bAccepted)
        return false;
    *pPath = dialog.selectedFiles().constFirst();
    return true;
}

void CPlaybackPanel::mousePressEvent(QMouseEvent* e)
{
    // Only the left button starts or ends a drag. Moves are passed on for any button, and the main
    // window decides whether a drag is under way.
    if (CMainFrame* pFrame = MainFrame(); pFrame && e->button() == Qt::LeftButton)
        pFrame->BeginDrag(mapTo(pFrame, e->position().toPoint()));
}

void CPlaybackPanel::mouseMoveEvent(QMouseEvent* e)
{
    if (CMainFrame* pFrame = MainFrame())
        pFrame->DragTo(mapTo(pFrame, e->position().toPoint()));
}

void CPlaybackPanel::mouseReleaseEvent(QMouseEvent* e)
{
    if (CMainFrame* pFrame = MainFrame(); pFrame && e->button() == Qt::LeftButton)
        pFrame->EndDrag(mapTo(pFrame, e->position().toPoint()));
}

void CPlaybackPanel::hideEvent(QHideEvent* e)
{
    // qobject_cast yields null when no sheet is open, and then nothing happens. An open sheet's
    // exec ends with result 1.
    QWidget::hideEvent(e);
    // Hiding the panel ends an open file-information sheet.
    if (auto* sheet = qobject_cast<QDialog*>(m_pInfoSheet))
        sheet->done(1);
}
