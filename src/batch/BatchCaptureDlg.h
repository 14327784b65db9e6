// The modal "Batch Capture" dialog (template 110): the clip list with its
// editing fields, the deck buttons to find in and out points, list files,
// and the batch run. The list's data and rules are CBatchList's; the run is
// CBatchSequencer's, which reports back through IBatchSequencerHost.
//
// Threads: everything runs on the UI thread except the IBatchSequencerHost
// calls, which come on the sequencer's worker and are carried over to the UI
// thread synchronously before they return.
#pragma once

#include "batch/BatchCaptureHost.h"
#include "batch/BatchList.h"
#include "batch/BatchSequencer.h"

#include <QDialog>
#include <QIcon>
#include <QTimer>

#include <array>
#include <map>
#include <memory>

class CBatchListView;
class CSkinButton;
class CUpDown;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class CBatchCaptureDlg : public QDialog, public IBatchSequencerHost {
    Q_OBJECT
public:
    // pRecorder starts and ends the recordings; null means the recorder of
    // pParent when that is an IBatchCaptureHost (the main window). Takes the encoder's movie files and record time
    // (given back by the destructor), reads the frame rate, coding mode and
    // capture mode, opens the deck and lays out the controls.
    explicit CBatchCaptureDlg(QWidget* pParent = nullptr, IBatchRecorder* pRecorder = nullptr);
    // Stores the folder and list file, closes the deck unless the deck panel
    // is shown, gives the encoder back its files and record time.
    ~CBatchCaptureDlg() override;

    CBatchList& List() { return m_list; }
    bool IsBatchRunning() const { return m_bRunning; }

    // The enable rule: with bOn the controls follow the deck and the list;
    // without, every editing control and deck button is disabled.
    void EnableControls(bool bOn);
    // Timer 101 while idle: re-applies the enable rule when the deck's
    // CanCommand answers changed (a deck switched to REMOTE, a tape put in),
    // so nobody has to press anything for the buttons to follow.
    void FollowDeck();

    // The handlers, by control id (also what the tests press).
    void OnAdd();
    void OnInsert();
    void OnUpdate();
    void OnDelete();
    void OnDeleteAll();
    void OnGoUp();
    void OnGoDown();
    void OnMarkIn();
    void OnMarkOut();
    void OnBrowse();
    void OnLoad();
    void OnSave();
    void OnCapture();
    void OnStop();
    void OnSkip();
    void OnOption();
    void OnDeckButton(int nId);
    void OnRowClicked(int nRow);
    void OnColumnClicked(int nColumn);
    void OnDrop(int nDragged, int nDrop);

    // Reads the fields into the list (the focus-loss rules).
    void CommitFields();
    // Shows the list, the selection and the fields as the list holds them.
    void RefreshList();
    void RefreshFields();

    // IBatchSequencerHost, on the worker thread.
    void BatchStarting() override;
    void ClipStarting(int nRow, bool bSkipEnabled) override;
    void ClipFinished(const BatchClipResult& result) override;
    void ShowMessageId(int nStringId) override;
    void BatchEnded() override;
    bool ConfirmTape(int nRow, const QString& strReel, const QString& strDeckTape) override;

    // Replaces the sequencer (tests give it their deck and clock); idle only.
    void UseSequencer(std::unique_ptr<CBatchSequencer> pSequencer);

    // Timer 101: auto-scroll while dragging.
    QTimer& DialogTimer() { return m_timer; }

    // Cancel, Escape: refused while a batch runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateControls();
    void CreateDeckButtons();
    void DrawDeckButton(CSkinButton& button, int nState, QPainter& dc);
    void SaveEncoderState();
    void RestoreEncoderState();
    void ShowRunning();
    int Ask(int nStringId);
    void Message(int nStringId);
    // Runs fn on the UI thread and waits for it (at once when already there).
    void OnUiThread(const std::function<void()>& fn);
    QIcon FileIcon(const QString& strFile);
    QIcon FolderIcon(const QString& strFolder) const;
    QString DialogFolder(const QString& strPath) const;
    // The file dialog of Load or Save; true with the chosen path on OK. A
    // saved list takes the extension of the chosen form (.cbl, .edl, .csv).
    bool AskListFile(bool bSave, QString* pstrPath);

    // UI thread only.
    CBatchList m_list;
    QString m_strListFile;
    // The opening window, when it is a host; null for a dialog of its own.
    IBatchCaptureHost* m_pHost = nullptr;
    IBatchRecorder* m_pRecorder = nullptr;
    bool m_bRunning = false;
    bool m_bRefreshing = false;
    uint32_t m_nCommandMask = 0; // the deck's answers the controls were last set by
    QTimer m_timer;
    std::map<QString, QIcon> m_fileIcons; // by extension, 20 at most
    QIcon m_warningIcon, m_marker, m_markerSelected, m_folderIcon, m_driveIcon;

    // The encoder's state when the dialog was created.
    std::array<QByteArray, 3> m_savedFiles;
    int m_nSavedSeconds = 0;
    int m_nSavedEnabled = 0;

    // Controls (children of the dialog).
    std::array<CSkinButton*, 10> m_deckButtons{};
    QGroupBox* m_pDeckFrame = nullptr;
    QLineEdit* m_pIn = nullptr;
    QLineEdit* m_pOut = nullptr;
    QLineEdit* m_pFile = nullptr;
    CUpDown* m_pInSpin = nullptr;
    CUpDown* m_pOutSpin = nullptr;
    QComboBox* m_pInOffset = nullptr;
    QComboBox* m_pOutOffset = nullptr;
    CBatchListView* m_pListView = nullptr;
    std::map<int, QWidget*> m_controls; // by control id

    // Declared last: destroyed (the worker joined) before the controls.
    std::unique_ptr<CBatchSequencer> m_pSequencer;

public:
    QWidget* Control(int nId) const;
};
