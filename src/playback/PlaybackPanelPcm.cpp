// The PCM player's side of the playback panel, and the file-information sheet.
#include "playback/PlaybackPanel.h"

#include "fileinfo/SheetInfo.h"
#include "mainframe/MainFrame.h"
#include "mainframe/WaitCursor.h"
#include "playback/WavePlayer.h"
#include "res/ResourceIds.h"

#include <optional>

bool CPlaybackPanel::ReadPcmHeader(const QString& path, FileInfoRecord* pInfo)
{
    return WavePlayer().ReadWaveHeader(path, pInfo);
}

bool CPlaybackPanel::OpenPcmPlayer(const QString& path, uint32_t* pnLengthMs)
{
    if (WavePlayer().OpenWave(path) != 0)
        return false;
    WavePlayer().GetWaveLength(pnLengthMs);
    return true;
}

void CPlaybackPanel::ClosePcmPlayer() { WavePlayer().CloseWave(); }

int CPlaybackPanel::PcmPlayState() const
{
    switch (WavePlayer().GetWaveMode()) {
    case MCI_MODE_PLAY:
        return VELTA_STATUS_RUNNING;
    case MCI_MODE_PAUSE:
        return VELTA_STATUS_PAUSED;
    default:
        return VELTA_STATUS_STOPPED;
    }
}

void CPlaybackPanel::PcmPlayFrom(uint32_t nMs) { WavePlayer().PlayFrom(nMs); }
void CPlaybackPanel::PcmPause() { WavePlayer().PauseWave(); }
void CPlaybackPanel::PcmResume() { WavePlayer().ResumeWave(); }
void CPlaybackPanel::PcmStop() { WavePlayer().StopWave(); }
void CPlaybackPanel::PcmSeek(uint32_t nMs) { WavePlayer().SeekWave(nMs); }

uint32_t CPlaybackPanel::PcmPosition() const
{
    uint32_t nPosition = 0;
    WavePlayer().GetWavePosition(&nPosition);
    return nPosition;
}

void CPlaybackPanel::ShowFileInformation()
{
    auto wait = std::make_optional<CWaitCursor>();
    CMainFrame* pFrame = MainFrame();
    if (pFrame)
        pFrame->EnableVideoWindow(false);
    CSheetInfo sheet(IDS_FILE_INFO_TITLE, this);
    m_pInfoSheet = &sheet;
    sheet.SetFile(m_strFile);
    // The file has been read: the user reads the sheet, nothing is waited on.
    wait.reset();
    sheet.exec();
    m_pInfoSheet = nullptr;
    if (pFrame)
        pFrame->EnableVideoWindow(true);
}
