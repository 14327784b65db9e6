// The options sheet "Capture Parameter Settings": four pages (General, MPEG,
// Video, Audio) over two sets of capture parameters, the current values read
// from the encoder and the built-in defaults. OK sends every page's values to
// the encoder; Cancel changes nothing. A tabbed dialog with OK and Cancel,
// no Apply; pop-up help by control (Shift+F1, F1, the caption's button).
#pragma once

#include "capture/CaptureSettings.h"
#include "capture/PageAudio.h"
#include "capture/PageGeneral.h"
#include "capture/PageMPEG.h"
#include "capture/PageVideo.h"
#include "device/StudioMode.h"

#include <QDialog>

class QPushButton;
class QTabWidget;

class CSheetOption : public QDialog {
    Q_OBJECT
public:
    // nSelectPage: the page shown first (0 General).
    explicit CSheetOption(const QString& caption, QWidget* pParent = nullptr, int nSelectPage = 0);
    ~CSheetOption() override;

    // Copy the arguments into the default or the current set.
    void SetDefaults(int nCaptureMode, int nVideoCD, int nAudioFormat, const VideoEncodeParameterEx& video,
                     const AudioEncodeParameter& audio, const VideoParameter& videoParam,
                     const AudioParameter& audioParam, int nRecordTime, int nTimeEnabled, int bIntegrated,
                     int bShowVideo, int bBatchCapture, int bShowDeckControl);
    void SetCurrent(int nCaptureMode, int nVideoCD, int nAudioFormat, const VideoEncodeParameterEx& video,
                    const AudioEncodeParameter& audio, const VideoParameter& videoParam,
                    const AudioParameter& audioParam, int nRecordTime, int nTimeEnabled, int bIntegrated,
                    int bShowVideo, int bBatchCapture, int bShowDeckControl);

    // Loads the current set into every page and runs the sheet. On OK the
    // pages send their values to the encoder (General, MPEG, Video, Audio)
    // and the current set takes the General page's display choices.
    // Answers IDOK or IDCANCEL.
    int DoModal();

    // Restore (1119): every page back to the current set, created pages
    // refreshed in page order.
    void RestorePages();
    // Defaults (1118) of one page (dialog id 106 to 109), then the same
    // refresh.
    void LoadPageDefaults(int nDialogId);

    // The pages' LoadCurrent, in page order.
    void LoadCurrentPages();
    // Shows a page, creating its dialog on its first showing.
    void SetActivePage(int nIndex);
    int GetActiveIndex() const;
    COptionPage* GetPage(int nIndex);
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

    // The main window's mode word, which the device wrappers take, as the
    // opener gives it; capture mode when none is given.
    StudioMode MainFrameMode() const { return m_nMainFrameMode; }
    void SetMainFrameMode(StudioMode nMode) { m_nMainFrameMode = nMode; }

    CaptureParameterSet m_current;
    CaptureParameterSet m_defaults;

    CPageGeneral m_pageGeneral;
    CPageMPEG m_pageMPEG;
    CPageVideo m_pageVideo;
    CPageAudio m_pageAudio;

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    void OnInitDialog();
    void OnOK();
    void OnPageChanged(int nIndex);
    void RefreshCreatedPages();
    void OnHelpKey();

    QTabWidget* m_pTabs;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
    int m_nStartPage;
    bool m_bInitialized = false;
    StudioMode m_nMainFrameMode = ModeAdjustInput;
};
