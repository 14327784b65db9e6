// The file-information sheet: what the decoder library (or, for PCM WAVE
// files, the WAV reader) reports about one file, on a Generic, a Video and an
// Audio page. Made, filled with SetFile, run modally (exec) and destroyed by
// the playback panel each time the user asks; nothing is kept between runs.
// UI thread only.
#pragma once

#include "res/ResourceIds.h"

#include "VeltaApi.h"

#include <QDialog>
#include <QString>

class CPageInfoGeneric;
class CPageInfoVideo;
class CPageInfoAudio;
class QDialogButtonBox;
class QTabWidget;

class CSheetInfo : public QDialog {
    Q_OBJECT
public:
    // The caption is the string nCaptionId ("File information"); without a
    // parent the sheet belongs to the main window. nSelectPage is the page
    // shown first.
    explicit CSheetInfo(int nCaptionId = IDS_FILE_INFO_TITLE, QWidget* pParent = nullptr, int nSelectPage = 0);
    ~CSheetInfo() override;

    // Describes the file: the WAV reader first (m_bPcm when it accepts the
    // file), else DEC_Get_File_Information. Removes the Video page for PCM
    // and MPEG audio and the Audio page for MPEG video elementary streams,
    // and fills the pages that remain.
    void SetFile(const QString& path);

    QString m_strPath;
    bool m_bPcm = false;
    FileInfoRecord m_info{}; // all zero until SetFile fills it

    // The pages still on the sheet (null once removed) and the tab control.
    CPageInfoGeneric* GenericPage() const { return m_pGeneric; }
    CPageInfoVideo* VideoPage() const { return m_pVideo; }
    CPageInfoAudio* AudioPage() const { return m_pAudio; }
    QTabWidget* TabControl() const { return m_pTabs; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }

private:
    void RemovePage(QWidget* pPage);

    QTabWidget* m_pTabs;
    QDialogButtonBox* m_pButtons;
    CPageInfoGeneric* m_pGeneric;
    CPageInfoVideo* m_pVideo;
    CPageInfoAudio* m_pAudio;
};
