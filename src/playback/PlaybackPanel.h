// The playback panel: the display strip shown in playback mode. It owns the
// playback settings (the current file and whether it is a PCM file), opens a
// file for playback (a WAV file through the PCM player, anything else
// through the decoder) and shows what it knows about the file.
//   PlaybackPanel.cpp         settings, opening files, the file dialog
//   PlaybackPanelDisplay.cpp  drawing the indicators
#pragma once

#include "VeltaApi.h"

#include <QString>
#include <QWidget>

#include <memory>

class CMainFrame;
class QFileDialog;
class QPainter;

class CPlaybackPanel : public QWidget {
    Q_OBJECT
public:
    explicit CPlaybackPanel(QWidget* pParent = nullptr);
    ~CPlaybackPanel() override;

    // Gives the decoder its parameters and opens m_strFile (entering playback).
    bool PreparePlayback();
    // Writes "PlaybackPcm" and "PlaybackFile".
    void SavePlaybackSettings();
    bool OpenFile(const QString& path);
    // The file dialog, then OpenFile.
    bool BrowseFile();
    // The file dialog alone: the chosen file, or false when cancelled.
    bool ChooseFile(QString* pPath);
    // The modal file-information sheet for m_strFile.
    void ShowFileInformation();
    // A PCM file is open in the PCM player.
    bool IsPlayingPcm() const { return m_bPcm; }

    // ----- the PCM player for the open WAV file (PlaybackPanelPcm.cpp)
    // Its mode mapped to 7 playing, 5 paused, 3 anything else.
    int PcmPlayState() const;
    void PcmPlayFrom(uint32_t nMs);
    void PcmPause();
    void PcmResume();
    void PcmStop();
    void PcmSeek(uint32_t nMs);
    uint32_t PcmPosition() const;

    // ----- display (PlaybackPanelDisplay.cpp)
    void DrawPanel(QPainter& painter, int x0, int y0);
    void RefreshPlayState();
    void RefreshTime();
    void RefreshStreamKind();
    void RefreshProfileLevel();
    void RefreshBitRate();
    void RefreshSamplingRate();
    void RefreshMute();
    void RefreshRepeat();

    bool m_bPcm = false;
    QString m_strFile;
    FileInfoRecord m_info{};
    int m_nInputSource = 1;
    int m_nProfileAndLevel = 72;
    int m_nVideoBitrate = 4000000;
    QWidget* m_pInfoSheet = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    CMainFrame* MainFrame() const;
    // Draws one indicator into the main window's back buffer and brings it to
    // the screen.
    void Refresh(void (CPlaybackPanel::*draw)(QPainter&, int, int), const QRect& indicator);
    void DrawPlayState(QPainter& dc, int x0, int y0);
    void DrawTime(QPainter& dc, int x0, int y0);
    void DrawStreamKind(QPainter& dc, int x0, int y0);
    void DrawProfileLevel(QPainter& dc, int x0, int y0);
    void DrawBitRate(QPainter& dc, int x0, int y0);
    void DrawInputSource(QPainter& dc, int x0, int y0);
    // The file's length, where capture mode shows the input source.
    void DrawTotalTime(QPainter& dc, int x0, int y0);
    void DrawSamplingRate(QPainter& dc, int x0, int y0);
    void DrawMute(QPainter& dc, int x0, int y0);
    void DrawRepeat(QPainter& dc, int x0, int y0);
    // The PCM player's side of opening a file (PlaybackPanelPcm.cpp).
    bool ReadPcmHeader(const QString& path, FileInfoRecord* pInfo);
    bool OpenPcmPlayer(const QString& path, uint32_t* pnLengthMs);
    void ClosePcmPlayer();

    bool m_bFilterFixed = false;
    bool m_bFilterWithPcm = false;
};
