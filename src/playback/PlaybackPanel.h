// The playback panel: the display strip shown in playback mode. It owns the
// playback settings (the current file and whether it is a PCM file).
#pragma once

#include <QString>
#include <QWidget>

class CPlaybackPanel : public QWidget {
    Q_OBJECT
public:
    explicit CPlaybackPanel(QWidget* pParent = nullptr);

    // Gives the decoder its parameters and opens m_strFile (entering playback).
    bool PreparePlayback();
    // Writes "PlaybackPcm" and "PlaybackFile".
    void SavePlaybackSettings();
    // A PCM file is being played by the PCM player.
    bool IsPlayingPcm() const { return false; }

    bool m_bPcm = false;
    QString m_strFile;
};
