#include "playback/PlaybackPanel.h"

#include "device/Settings.h"

CPlaybackPanel::CPlaybackPanel(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("WndPlayback"));
    hide();
    setEnabled(false);
}

// TODO(playback): the decode parameters, the settings read and OpenFile come
// with the playback work; until then entering playback mode opens nothing.
bool CPlaybackPanel::PreparePlayback() { return true; }

void CPlaybackPanel::SavePlaybackSettings()
{
    CIntSetting(QStringLiteral("PlaybackPcm"), 0).Write(SettingsSection::Playback, m_bPcm ? 1 : 0);
    CStringSetting(QStringLiteral("PlaybackFile"), QString()).Write(SettingsSection::Playback, m_strFile);
}
