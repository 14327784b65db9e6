// The capture panel: the display strip shown in capture mode. It owns the
// capture settings and moves them between the settings store and the
// encoder (CapturePanelSettings.cpp, EncoderConfig.cpp), and draws the
// encoder's parameters, the record state and the recorded time
// (CapturePanelDisplay.cpp).
#pragma once

#include "capture/CaptureSettings.h"
#include "capture/RecordingHealth.h"

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class CMainFrame;
class QPainter;

class CCapturePanel : public QWidget {
    Q_OBJECT
public:
    explicit CCapturePanel(QWidget* pParent = nullptr);
    ~CCapturePanel() override;

    // ----- settings and encoder configuration
    // The built-in defaults, without touching the store.
    void GetDefaults(CaptureParameterSet* pSet) const;
    // Sends the stored capture settings to the encoder (entering capture mode).
    void ConfigureEncoder();
    // Stores the encoder's values (leaving capture mode).
    void SaveSettings();
    // Reads the live values from the encoder; every output is optional.
    void ReadDevice(int* pnCaptureMode, int* pnVideoCD, int* pnAudioFormat, VideoEncodeParameterEx* pVideo,
                    AudioEncodeParameter* pAudio, VideoParameter* pVideoParam, AudioParameter* pAudioParam) const;
    // The three capture files from the encoder's coding mode and audio
    // format, sent to the encoder.
    void RebuildFileNames();
    // The three capture files to the encoder, as the bytes of their names.
    void SendMovieFiles() const;
    // The path that a capture in the current mode produces; other modes
    // leave *pPath alone.
    void CurrentCaptureFile(QString* pPath) const;
    // The audio, video and multiplexed paths for a base path (its folder and
    // name) by the coding mode and audio format.
    static void MakeCaptureFileNames(const QString& basePath, int nCodingMode, int nAudioFormat, QString* pAudio,
                                     QString* pVideo, QString* pStream);
    // The options command in capture mode: runs the options sheet and, on OK,
    // takes its choices over into the file names, the main window and the
    // panel (CapturePanelOptions.cpp).
    void ShowOptions();

    int m_nCaptureMode = 16;
    int m_nCaptureRatio = 0;
    QString m_strAudioFile;
    QString m_strVideoFile;
    QString m_strStreamFile;

    // ----- display (CapturePanelDisplay.cpp): every element is drawn into
    // the main window's back buffer, then copied onto the panel. Each
    // Refresh draws one element; none does anything without a main window.
    // Clears the panel's 298 x 48 area of the back buffer at (x, y) and draws
    // every element, the time in full (dc paints on the locked back buffer).
    void DrawPanel(QPainter& dc, int x, int y);
    // The time digits that changed since the last drawing; nothing while the
    // picture is full screen.
    void RefreshTime();
    void RefreshRecordState();
    void RefreshStreamKind();
    void RefreshProfileLevel();
    void RefreshBitRate();
    void RefreshInputSource();
    void RefreshSamplingRate();
    void RefreshMute();
    void RefreshRepeat();
    // The lost-picture and disk-time cells while recording, the profile
    // and bit rate otherwise.
    void RefreshHealth();

    // A glyph of the bit-rate bitmap: source column and width.
    struct BitRateGlyph {
        int nSrcX;
        int nWidth;
    };
    // The glyphs that show a bit rate (bits per second) for a coding mode
    // (1 MPEG-1, 2 MPEG-2): digits, a point, the unit.
    static std::vector<BitRateGlyph> BitRateGlyphs(int nCodingMode, int nBitrate);
    // The eight source columns of the time digits (H H : M M : S S) for a
    // time in hundredths of a second.
    static std::array<int, 8> TimeCells(int nHundredths);

    // ----- recording health (CapturePanelHealth.cpp): while a recording
    // runs, the lower row's profile and bit-rate places (fixed for the
    // recording) show the pictures lost and the disk time left instead.
    CRecordingHealth& Health() { return m_health; }
    // A glyph of the health bitmap: source column and width, in drawing order.
    using HealthGlyph = BitRateGlyph;
    // "LOST" and the count, bright once any picture is lost.
    static std::vector<HealthGlyph> LostGlyphs(uint32_t nLost, bool* pbBright);
    // "DISK" and H:MM:SS of the seconds left; only the label while unknown (< 0).
    static std::vector<HealthGlyph> DiskGlyphs(int64_t nSecondsLeft);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    CMainFrame* MainFrame() const;
    // Draws one element into the back buffer and copies its rectangle
    // (panel coordinates) onto the panel.
    void RefreshElement(const QRect& area, void (CCapturePanel::*draw)(QPainter&, const QPoint&));
    void DrawRecordState(QPainter& dc, const QPoint& origin);
    void DrawTime(QPainter& dc, const QPoint& origin);
    void DrawStreamKind(QPainter& dc, const QPoint& origin);
    void DrawProfileLevel(QPainter& dc, const QPoint& origin);
    void DrawBitRate(QPainter& dc, const QPoint& origin);
    void DrawInputSource(QPainter& dc, const QPoint& origin);
    void DrawSamplingRate(QPainter& dc, const QPoint& origin);
    void DrawMute(QPainter& dc, const QPoint& origin);
    void DrawRepeat(QPainter& dc, const QPoint& origin);
    void DrawLostPictures(QPainter& dc, const QPoint& origin);
    void DrawDiskLeft(QPainter& dc, const QPoint& origin);
    // ----- end of display

private:
    const CIntSetting& Setting(CaptureSettingId id) const { return m_settings[id]; }
    int Read(CaptureSettingId id) const;
    void Write(CaptureSettingId id, int nValue) const;

    std::vector<CIntSetting> m_settings; // the 43 of the panel, in table order
    CRecordingHealth m_health;
};
