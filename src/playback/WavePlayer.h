// The PCM player: plays RIFF WAVE files through Qt Multimedia's default audio
// output (a QAudioSink fed with the samples CWaveSampleReader decodes), reads
// WAVE headers into the file information record, and measures WAVE files for
// the file-information sheet.
//
// It keeps the vocabulary of the media player the program was designed
// around: modes MCI_MODE_STOP (525), MCI_MODE_PLAY (526) and MCI_MODE_PAUSE
// (529), positions and lengths in milliseconds, and a mode-change report
// MCIWNDM_NOTIFYMODE (0x4C8, lParam = the new mode) to the main window.
//
// UI thread only. One process-wide object, WavePlayer(); at most one file is
// open at a time. While no file is open every operation does nothing and the
// queries leave their outputs unchanged.
#pragma once

#include "playback/WaveReader.h"

#include "VeltaApi.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

class CWavePlayer : public QObject {
    Q_OBJECT
public:
    CWavePlayer();
    ~CWavePlayer() override;
    CWavePlayer(const CWavePlayer&) = delete;
    CWavePlayer& operator=(const CWavePlayer&) = delete;

    // PCM files are recognised and played only when an audio output exists.
    // Qt Multimedia is asked on the first call (it connects to the sound
    // server, which start-up need not wait for); the answer holds for the
    // life of the object.
    bool PcmAvailable() const;

    // True when the file is a RIFF WAVE file with a "fmt " chunk and a "data"
    // chunk after it (WaveReader.h) and PCM playback is available. The record
    // is then cleared and given only the sampling frequency and the audio mode
    // (0 for two channels, 3 otherwise); the stream type stays 0 (PCM). The
    // sample coding is not examined, so compressed WAVE files are accepted
    // here even though OpenWave cannot play them.
    bool ReadWaveHeader(const QString& path, FileInfoRecord* pRecord) const;

    // True when OpenWave would open the file: PCM playback is available, the
    // samples' coding is one the player decodes and the output takes their
    // format. Opens nothing.
    bool CanPlayWave(const QString& path) const;

    // Opens the file for playback, stopped at 0 ms, closing any file open
    // before. 0 on success; -1 when PCM playback is unavailable, the file is
    // not a WAVE file, its coding cannot be played or the output refuses its
    // format.
    int OpenWave(const QString& path);
    // Stops and forgets the open file; no mode change is reported.
    void CloseWave();
    bool IsWaveOpen() const { return m_pOpen != nullptr; }

    // Plays from a position (ms, clamped to the length); from any mode. An
    // output that will not start is reported as a stop.
    void PlayFrom(uint32_t nPosition);
    // Playing or paused → stopped; the position stays where playback was.
    void StopWave();
    // Playing → paused.
    void PauseWave();
    // Paused → playing.
    void ResumeWave();
    // Stops if needed and moves the position (ms, clamped to the length).
    void SeekWave(uint32_t nPosition);

    // MCI_MODE_STOP, MCI_MODE_PLAY or MCI_MODE_PAUSE; 0 while no file is open.
    int GetWaveMode() const;
    // The position being heard, in ms.
    void GetWavePosition(uint32_t* pnPosition) const;
    // The open file's length in ms.
    void GetWaveLength(uint32_t* pnLength) const;
    // The length of any WAVE file the player could open, without touching
    // the open one; pnLength is left alone when it could not. Answers 0.
    int QueryWaveLength(const QString& path, uint32_t* pnLength) const;

    // Where mode changes are reported (the main window sets itself); none
    // while none is set. Reports are sent (not posted) once the change is complete,
    // so the receiver always sees the player's present mode: the stop that
    // ends the file, a stop or pause the program asked for, or a failure of
    // the sound output (reported as a stop).
    void SetNotifyTarget(QObject* pTarget) { m_pNotifyTarget = pTarget; }

private:
    mutable int m_nPcmAvailable = -1; // -1 until asked
    struct OpenFile;

    void StartOutput(OpenFile& f, qint64 nFrame);
    void HaltOutput(OpenFile& f);
    static bool OutputFailed(const OpenFile& f);
    // Fills the output's free room: the file's next frames, then silence.
    static void WriteAhead(OpenFile& f);
    // The feed timer: fills, and finds the end of the file or a failed output.
    void Feed();
    uint32_t PlayedPosition(const OpenFile& f) const;
    void ReportMode(int nMode);

    std::unique_ptr<OpenFile> m_pOpen;
    QTimer m_feedTimer;
    QPointer<QObject> m_pNotifyTarget;
};

// The process-wide player, made on first use (after the application object
// exists) and destroyed with the application object.
CWavePlayer& WavePlayer();
