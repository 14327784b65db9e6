// The PCM player's side of the playback panel.
#include "playback/PlaybackPanel.h"

// TODO(pcm): the WAV reader and the PCM player are joined here once they
// exist; until then no file is taken as PCM and the decoder judges them all.
bool CPlaybackPanel::ReadPcmHeader(const QString&, FileInfoRecord*) { return false; }
bool CPlaybackPanel::OpenPcmPlayer(const QString&, uint32_t*) { return false; }
void CPlaybackPanel::ClosePcmPlayer() {}
int CPlaybackPanel::PcmPlayState() const { return VELTA_STATUS_STOPPED; }
void CPlaybackPanel::PcmPlayFrom(uint32_t) {}
void CPlaybackPanel::PcmPause() {}
void CPlaybackPanel::PcmResume() {}
void CPlaybackPanel::PcmStop() {}
void CPlaybackPanel::PcmSeek(uint32_t) {}
uint32_t CPlaybackPanel::PcmPosition() const { return 0; }
void CPlaybackPanel::ShowFileInformation() {}
