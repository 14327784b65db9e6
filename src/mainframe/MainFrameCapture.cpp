// Recording: choosing and confirming the target file, starting the encoder,
// stopping, and the two entry points of the batch sequencer.
#include "mainframe/MainFrame.h"

#include "app/AppHelpers.h"
#include "app/FileName.h"
#include "batch/BatchCaptureDlg.h"
#include "capture/CapturePanel.h"
#include "deck/DeckPanel.h"
#include "device/Sessions.h"
#include "mainframe/MessageBox.h"
#include "mainframe/WaitCursor.h"
#include "playback/PlaybackPanel.h"
#include "playback/WavePlayer.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include "VeltaApi.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

bool EncoderRecording()
{
    int nStatus = 0;
    ENC_Get_Status(g_nEncoderSession, &nStatus);
    return nStatus == VELTA_STATUS_RUNNING;
}

// Filter entries of string 200 (with PCM) in order; string 201 lacks the first.
const char* const kFilterExtensions[] = {"wav", "mpa", "mpv", "mpg", "m2a", "m2v", "m2p"};

} // namespace

void CMainFrame::RunBatchCaptureDialog()
{
    std::unique_ptr<CBatchCaptureDlg> pDialog;
    {
        // Creating it reads the encoder and opens the deck.
        CWaitCursor wait;
        pDialog = std::make_unique<CBatchCaptureDlg>(this, this);
    }
    EnableVideoWindow(false);
    pDialog->exec();
    pDialog.reset();
    EnableVideoWindow(true);
    // Keys reach the program again only once its window has the focus back.
    activateWindow();
}

bool CMainFrame::WaveOutputAvailable() { return WavePlayer().PcmAvailable(); }

void CMainFrame::OnRecord()
{
    if (m_bBatchCapture) {
        RunBatchCaptureDialog();
        return;
    }
    QString file;
    m_pCapturePanel->CurrentCaptureFile(&file);
    while (!file.isEmpty() && FileNameExists(file)) {
        const auto answer = ShowAppMessageBox(this, FormatStringId(IDS_FMT_REPLACE_QUERY, file), QMessageBox::Warning,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes)
            break;
        if (answer != QMessageBox::No)
            return;
        m_strCurrentFile = file;
        if (!ChooseCaptureFile())
            return;
        m_pCapturePanel->CurrentCaptureFile(&file);
    }
    CWaitCursor wait;
    if (!EncoderRecording()) {
        StartRecording();
        m_pCapturePanel->RefreshRecordState();
    }
}

QString CMainFrame::RecordingFilesText() const { return m_recording.FilesText(); }

void CMainFrame::StartRecording()
{
    {
        // Audio and video as two files name both; every other mode one.
        QString file;
        m_pCapturePanel->CurrentCaptureFile(&file);
        if (m_pCapturePanel->m_nCaptureMode == VELTA_CAPTURE_AUDIO_VIDEO)
            file += u'\n' + m_pCapturePanel->m_strAudioFile;
        m_recording.SetFilesText(file);
    }
    m_recording.SetCaptureTime(0);
    m_recording.SetKeptNothing(false);
    m_recording.SetRecording(true);
    BeginRecordingHealth();
    EnableTransport(true);
    ENC_Init_Movie(g_nEncoderSession);
    if (ENC_Record_Movie(g_nEncoderSession, m_pCapturePanel->m_nCaptureMode) != 0) {
        ShowMessageId(IDS_CANNOT_START_CAPTURE, QMessageBox::Warning);
        m_recording.SetRecording(false);
        EnableTransport(false);
        return;
    }
    // Where the recording goes stays in sight while it runs, also in the
    // integrated layout, whose video has no title bar.
    m_pCapturePanel->setToolTip(RecordingFilesText());
    StartWatchThread();
}

void CMainFrame::StopRecording() { ENC_Stop(g_nEncoderSession); }

void CMainFrame::OnStopCapture()
{
    CWaitCursor wait;
    if (!EncoderRecording())
        return;
    ENC_Stop(g_nEncoderSession);
    JoinWatchThread();
    m_pCapturePanel->RefreshRecordState();
}

bool CMainFrame::ChooseCaptureFile()
{
    if (!m_bCaptureFilterFixed) {
        m_bCaptureFilterWithPcm = WaveOutputAvailable();
        m_bCaptureFilterFixed = true;
    }
    // A dialog of its own each time: a kept one goes on listing the folder as
    // it first read it (a finished recording as 0 bytes, at its start time).
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(
        FileDialogNameFilters(LoadStringId(m_bCaptureFilterWithPcm ? IDS_FILTER_MEDIA_WITH_PCM : IDS_FILTER_MEDIA)));
    dialog.setWindowTitle(LoadStringId(IDS_FILE_SETTINGS_TITLE));

    const QFileInfo current(QFileInfo(m_strCurrentFile).isAbsolute() ? m_strCurrentFile
                                                                     : QDir(VideosFolder()).filePath(m_strCurrentFile));
    dialog.setDirectory(current.absolutePath());
    dialog.selectFile(current.completeBaseName());
    // The filter follows the extension (compared with its case) of the file
    // the next recording writes: with MPEG-1 or Video CD that is not the
    // ".m2p" a current file may still carry.
    QString recording;
    if (!IsPlaybackMode(m_nMode))
        m_pCapturePanel->CurrentCaptureFile(&recording);
    const QString suffix = recording.isEmpty() ? current.suffix() : QFileInfo(recording).suffix();
    int index = 7;
    for (int i = 0; i < 6; ++i)
        if (suffix == QLatin1String(kFilterExtensions[i]))
            index = i + 1;
    if (!m_bCaptureFilterWithPcm)
        index -= 1;
    const QStringList filters = dialog.nameFilters();
    dialog.selectNameFilter(filters.value(qMax(index, 1) - 1));

    EnableVideoWindow(false);
    const bool bAccepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    EnableVideoWindow(true);
    if (!bAccepted)
        return false;

    QString path = dialog.selectedFiles().constFirst();
    if (QFileInfo(path).suffix().isEmpty()) {
        int selected = filters.indexOf(dialog.selectedNameFilter()) + 1;
        if (!m_bCaptureFilterWithPcm)
            selected += 1; // the list without PCM starts at "mpa"
        const QString extension =
            (selected >= 1 && selected <= 6) ? QLatin1String(kFilterExtensions[selected - 1]) : QStringLiteral("m2p");
        path += u'.' + extension;
    }
    m_strCurrentFile = path;
    m_pPlaybackPanel->m_strFile = path;
    m_pPlaybackPanel->SavePlaybackSettings();

    if (!IsPlaybackMode(m_nMode)) {
        VideoEncodeParameterEx video{};
        int nAudioFormat = 0;
        ENC_Get_Video_Encode_Parameter_Ex(g_nEncoderSession, &video);
        ENC_Get_Audio_Format(g_nEncoderSession, &nAudioFormat);
        CCapturePanel& panel = *m_pCapturePanel;
        CCapturePanel::MakeCaptureFileNames(path, video.nCodingMode, nAudioFormat, &panel.m_strAudioFile,
                                            &panel.m_strVideoFile, &panel.m_strStreamFile);
        panel.SendMovieFiles();
    }
    return true;
}

void CMainFrame::BeginBatchRecord()
{
    if (EncoderRecording())
        return;
    RunOnUiThread([this] {
        // The end report of the clip before (queued ahead of this call) has
        // run by now: it can no longer release the wait for this one.
        m_recording.ResetCaptureDone();
        m_recording.SetSilent(true);
        StartRecording();
        m_pCapturePanel->RefreshRecordState();
    });
}

void CMainFrame::EndBatchRecord()
{
    if (!EncoderRecording())
        return;
    ENC_Stop(g_nEncoderSession);
    JoinWatchThread();
    m_recording.SignalCaptureDone();
    QMetaObject::invokeMethod(
        m_pCapturePanel.get(), [panel = m_pCapturePanel.get()] { panel->RefreshRecordState(); }, Qt::QueuedConnection);
}

int CMainFrame::BatchCaptureMode() const { return m_pCapturePanel->m_nCaptureMode; }

bool CMainFrame::IsDeckPanelShown() const { return !m_pDeckPanel->isHidden(); }

bool CMainFrame::WaitCaptureDone(uint32_t nMilliseconds)
{
    return m_recording.WaitCaptureDone(std::chrono::milliseconds(nMilliseconds));
}
