// The capture panel: the display strip shown in capture mode. It owns the
// capture settings and moves them between the settings store and the encoder.
#pragma once

#include <QString>
#include <QWidget>

class CCapturePanel : public QWidget {
    Q_OBJECT
public:
    explicit CCapturePanel(QWidget* pParent = nullptr);

    // Sends the stored capture settings to the encoder (entering capture mode).
    void ConfigureEncoder();
    // Stores the encoder's values (leaving capture mode).
    void SaveSettings();
    // The path that a capture in the current mode produces.
    void CurrentCaptureFile(QString* pPath) const;
    // Redraw the recorded time and the record state.
    void RefreshTime();
    void RefreshRecordState();

    int m_nCaptureMode = 16;
    int m_nCaptureRatio = 0;
    QString m_strAudioFile;
    QString m_strVideoFile;
    QString m_strStreamFile;
};
