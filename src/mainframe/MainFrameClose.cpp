// Closing the main window and the message boxes it owns.
#include "mainframe/MainFrame.h"

#include "device/Sessions.h"
#include "mainframe/MessageBox.h"
#include "mainframe/StudioEvent.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "skin/StartScreen.h"
#include "video/OverlayFrame.h"

#include "VeltaApi.h"

#include <QApplication>

#include <QCloseEvent>

QMessageBox::StandardButton CMainFrame::ShowMessage(const QString& text, QMessageBox::Icon icon,
                                                    QMessageBox::StandardButtons buttons)
{
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    RunOnUiThread([&] {
        const bool bVideo = m_bOverlayPossible && m_bVideoWindowOpen;
        if (bVideo)
            EnableVideoWindow(false);
        // The start screen stays on top and takes the first key: a message
        // behind it could be neither seen nor answered.
        CStartScreen::HideStartScreen();
        raise();
        activateWindow();
        answer = ShowAppMessageBox(this, text, icon, buttons);
        if (bVideo)
            EnableVideoWindow(true);
        // Keys go to the program again once the box is gone, also where no
        // window manager hands the focus back.
        if (isVisible() && !QApplication::activeModalWidget())
            activateWindow();
    });
    return answer;
}

QMessageBox::StandardButton CMainFrame::ShowMessageId(int nStringId, QMessageBox::Icon icon,
                                                      QMessageBox::StandardButtons buttons)
{
    return ShowMessage(LoadStringId(nStringId), icon, buttons);
}

bool CMainFrame::QueryClose(bool bMainWindow)
{
    if (IsPlaybackMode(m_nMode) || !HasWatchThread())
        return true;
    if (ShowMessageId(IDS_STOP_CAPTURE_QUERY, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    if (bMainWindow)
        m_bCloseAfterStop = true;
    else
        m_bCloseVideoAfterStop = true;
    int nStatus = 0;
    ENC_Get_Status(g_nEncoderSession, &nStatus);
    if (nStatus == VELTA_STATUS_RUNNING) {
        // The close is repeated once the encoder has reported the end.
        ENC_Stop(g_nEncoderSession);
        return false;
    }
    if (bMainWindow)
        PostClose();
    else if (m_pVideoWnd)
        PostStudioMessage(m_pVideoWnd, WM_CLOSE);
    return false;
}

void CMainFrame::EndSession()
{
    if (!IsPlaybackMode(m_nMode) && (HasWatchThread() || m_recording.IsRecording())) {
        // Stop without a question; the end of the recording closes the window
        // once its files are complete.
        m_bCloseAfterStop = true;
        int nStatus = 0;
        ENC_Get_Status(g_nEncoderSession, &nStatus);
        if (nStatus == VELTA_STATUS_RUNNING) {
            ENC_Stop(g_nEncoderSession);
            return;
        }
    }
    m_bDestroyed = true;
    hide();
    TermMode(m_nMode, true);
    QCoreApplication::quit();
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    if (m_bDestroyed) {
        e->accept();
        return;
    }
    if (!QueryClose(true)) {
        e->ignore();
        return;
    }
    e->accept();
    m_bDestroyed = true;
    TermMode(m_nMode, true);
    QCoreApplication::quit();
}
