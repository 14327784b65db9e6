// The level meters and the health of a running recording: lost pictures, the
// disk time left and the clean stop before the disk fills. Small hooks the
// rest of the main window calls; the work is CLevelMeter's and
// CRecordingHealth's.
#include "mainframe/MainFrame.h"

#include "capture/CapturePanel.h"
#include "device/Sessions.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "skin/LevelMeterWnd.h"

#include "VeltaApi.h"

#include <QLocale>

// After every mode initialisation: the meters read the half of the mode.
void CMainFrame::AttachLevelMeter()
{
    if (IsPlaybackMode(m_nMode)) {
        m_pLevelMeter->SetReader(
            [](VeltaAudioLevels& levels) { return DEC_Get_Audio_Levels(g_nDecoderSession, &levels) == 0; });
        m_pLevelMeter->SetSoundExpected({});
        return;
    }
    m_pLevelMeter->SetReader(
        [](VeltaAudioLevels& levels) { return ENC_Get_Audio_Levels(g_nEncoderSession, &levels) == 0; });
    m_pLevelMeter->SetSoundExpected(
        [panel = m_pCapturePanel.get()] { return panel->m_nCaptureMode != VELTA_CAPTURE_VIDEO; });
}

// UI thread, as a recording starts.
void CMainFrame::BeginRecordingHealth()
{
    QStringList files;
    switch (m_pCapturePanel->m_nCaptureMode) {
    case VELTA_CAPTURE_AUDIO:
        files << m_pCapturePanel->m_strAudioFile;
        break;
    case VELTA_CAPTURE_VIDEO:
        files << m_pCapturePanel->m_strVideoFile;
        break;
    case VELTA_CAPTURE_AUDIO_VIDEO:
        files << m_pCapturePanel->m_strVideoFile << m_pCapturePanel->m_strAudioFile;
        break;
    default:
        files << m_pCapturePanel->m_strStreamFile;
        break;
    }
    m_pCapturePanel->Health().Begin(files, CRecordingHealth::StoredReserve());
    m_pLevelMeter->ResetClip();
}

// Watch thread, every 100 ms: the panel's cells follow with the time; below
// the reserve the recording ends as a Stop would end it.
void CMainFrame::PollRecordingHealth()
{
    if (m_pCapturePanel->Health().Poll(m_recording.CaptureTime() / 100.0))
        ENC_Stop(g_nEncoderSession);
}

// The result message with what the recording lost and why it ended early.
QString CMainFrame::WithRecordingHealth(const QString& result) const
{
    QString text = result;
    VeltaLostFrames lost{};
    if (ENC_Get_Lost_Frames(g_nEncoderSession, &lost) == 0 && lost.nEncoderOverrun + lost.nSourceGap > 0)
        text = FormatStringId(IDS_FMT_LOST_PICTURES, text, lost.nEncoderOverrun + lost.nSourceGap, lost.nSourceGap,
                              lost.nEncoderOverrun);
    const CRecordingHealth& health = m_pCapturePanel->Health();
    if (health.StoppedForSpace())
        text =
            FormatStringId(IDS_FMT_STOPPED_FOR_SPACE, text,
                           QLocale::c().formattedDataSize(std::max<int64_t>(health.FreeBytes(), 0)), health.Folder());
    return text;
}
