// The Batch Capture dialog's side of a batch run: Capture, Stop and Skip, and
// the sequencer's reports, carried over to the UI thread.
#include "batch/BatchCaptureDlg.h"

#include "batch/BatchListView.h"
#include "mainframe/MessageBox.h"
#include "res/ResourceIds.h"

#include <QComboBox>
#include <QFileInfo>

void CBatchCaptureDlg::OnUiThread(const std::function<void()>& fn) { RunOnUiThread(fn); }

void CBatchCaptureDlg::UseSequencer(std::unique_ptr<CBatchSequencer> pSequencer)
{
    if (!m_bRunning && pSequencer)
        m_pSequencer = std::move(pSequencer);
}

void CBatchCaptureDlg::OnCapture()
{
    if (m_pSequencer->IsRunning() || !m_pRecorder)
        return;
    BatchSettings settings;
    settings.nFps = m_list.Fps();
    settings.nCodingMode = m_list.CodingMode();
    settings.nInOffset = m_pInOffset->currentIndex();
    settings.nOutOffset = m_pOutOffset->currentIndex();
    settings.strTape = m_list.Tape();
    if (!m_strListFile.isEmpty()) {
        const QFileInfo list(m_strListFile);
        settings.strReportPath = list.absolutePath() + u'/' + list.completeBaseName() + QStringLiteral(".log");
        settings.strListPath = list.absoluteFilePath();
    }
    // Set before the worker starts: its first reports may come at once.
    m_bRunning = true;
    ShowRunning();
    if (!m_pSequencer->Start(m_list.Rows(), settings, *this, *m_pRecorder)) {
        m_bRunning = false;
        return;
    }
}

void CBatchCaptureDlg::ShowRunning()
{
    EnableControls(false);
    Control(ID_DECK_OPTION)->setEnabled(false);
    Control(IDCANCEL)->setEnabled(false);
    Control(IDC_BATCH_CAPTURE)->hide();
    Control(IDC_BATCH_STOP)->setEnabled(true);
    Control(IDC_BATCH_STOP)->show();
    Control(IDC_BATCH_SKIP)->setEnabled(m_list.Count() >= 2);
    Control(IDC_BATCH_STOP)->setFocus();
}

void CBatchCaptureDlg::OnStop() { m_pSequencer->Stop(); }

void CBatchCaptureDlg::OnSkip() { m_pSequencer->Skip(); }

void CBatchCaptureDlg::BatchStarting()
{
    OnUiThread([this] { m_timer.stop(); });
}

void CBatchCaptureDlg::ClipStarting(int nRow, bool bSkipEnabled)
{
    OnUiThread([this, nRow, bSkipEnabled] {
        Control(IDC_BATCH_SKIP)->setEnabled(bSkipEnabled);
        m_list.Select(nRow);
        RefreshList();
        if (QTableWidgetItem* item = m_pListView->item(nRow, 0))
            m_pListView->scrollToItem(item);
    });
}

void CBatchCaptureDlg::ClipFinished(const BatchClipResult&) {}

void CBatchCaptureDlg::ShowMessageId(int nStringId)
{
    OnUiThread([this, nStringId] { Message(nStringId); });
}

void CBatchCaptureDlg::BatchEnded()
{
    OnUiThread([this] {
        m_bRunning = false;
        Control(IDC_BATCH_STOP)->setEnabled(false);
        Control(IDC_BATCH_STOP)->hide();
        Control(IDC_BATCH_SKIP)->setEnabled(false);
        Control(IDC_BATCH_CAPTURE)->show();
        EnableControls(true);
        Control(ID_DECK_OPTION)->setEnabled(true);
        Control(IDCANCEL)->setEnabled(true);
        Control(IDCANCEL)->setFocus();
        m_timer.start();
    });
}

bool CBatchCaptureDlg::ConfirmTape(int nRow, const QString& strReel, const QString& strDeckTape)
{
    bool bYes = false;
    OnUiThread([&] {
        const QString strClip = nRow >= 0 && nRow < m_list.Count() ? m_list.Rows()[nRow].strFile : QString();
        const QString strText = QStringLiteral("%1 is on tape \"%2\", but the deck holds tape \"%3\".\n\n"
                                               "Put tape \"%2\" into the deck and choose Yes to capture its clips, "
                                               "or No to skip every clip on that tape.")
                                    .arg(strClip, strReel, strDeckTape);
        bYes = ShowAppMessageBox(this, strText, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    });
    return bYes;
}
