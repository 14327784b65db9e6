// The capture panel: the display strip shown in capture mode. It owns the
// capture settings and moves them between the settings store and the
// encoder (CapturePanelSettings.cpp, EncoderConfig.cpp), and draws the
// encoder's parameters, the record state and the recorded time
// (CapturePanelDisplay.cpp).
#pragma once

#include "capture/CaptureSettings.h"

#include <QString>
#include <QWidget>

#include <vector>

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

    // ----- display
    void RefreshTime();
    void RefreshRecordState();

private:
    const CIntSetting& Setting(CaptureSettingId id) const { return m_settings[id]; }
    int Read(CaptureSettingId id) const;
    void Write(CaptureSettingId id, int nValue) const;

    std::vector<CIntSetting> m_settings; // the 43 of the panel, in table order
};
