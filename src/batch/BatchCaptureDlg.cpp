// The Batch Capture dialog: construction and layout, the enable rule, the
// deck buttons, the fields, and what creation and destruction do to the
// encoder and the deck.
#include "batch/BatchCaptureDlg.h"

#include "app/AppHelpers.h"
#include "batch/BatchListView.h"
#include "batch/Timecode.h"
#include "capture/CapturePanel.h"
#include "capture/OptionPage.h"
#include "deck/DeckControl.h"
#include "deck/DeckPanel.h"
#include "device/Sessions.h"
#include "fileinfo/DialogUnits.h"
#include "mainframe/MessageBox.h"
#include "mainframe/WaitCursor.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinButton.h"

#include "VeltaApi.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QThread>

#include <optional>

namespace {

// The colour key given both to each deck button's Create and to DrawCellTransparent in
// DrawDeckButton, so creating and drawing a button use the same key.
constexpr QRgb kTransparent = 0xFFFF00FF;
// Each offset combo gets this many items, labelled i - kZeroOffset seconds for i from 0 to 10, so
// "-5 sec" up to "5 sec".
constexpr int kOffsetCount = 11;
// The index of the "0 sec" item (5 - 5 = 0), which every offset combo starts on.
constexpr int kZeroOffset = 5;
// The three movie-file kinds whose paths SaveEncoderState reads and RestoreEncoderState writes
// back; index i here matches m_savedFiles[i].
constexpr int kMovieTypes[3] = {VELTA_CAPTURE_AUDIO, VELTA_CAPTURE_VIDEO, VELTA_CAPTURE_SYSTEM};
// The size of the zero-filled buffer ENC_Get_Movie_File writes a path into; the path is taken up
// to its first NUL.
constexpr int kMovieFileBytes = 260;

// One deck button: its control id, its art, the deck command whose availability enables it, and
// its size in pixels. The options button has no command, so EnableControls never changes it.
struct DeckButtonDef {
    int nId;
    int nBitmapId;
    std::optional<DeckCommand> command;
    QSize size;
};

// Deck button 1127 + k sits at the top-left corner of placeholder 1046 + k.
constexpr DeckButtonDef kDeckButtons[10] = {
    {ID_DECK_STOP, IDB_STOP_BUTTON, DeckCommand::Stop, {41, 25}},
    {ID_DECK_PLAY, IDB_PLAY_BUTTON, DeckCommand::Play, {41, 25}},
    {ID_DECK_PAUSE, IDB_PAUSE_BUTTON, DeckCommand::Pause, {41, 25}},
    {ID_DECK_REWIND, IDB_DECK_REWIND, DeckCommand::Rewind, {41, 25}},
    {ID_DECK_REVERSE, IDB_DECK_REVERSE, DeckCommand::Reverse, {41, 25}},
    {ID_DECK_BACKWARD_FRAME, IDB_DECK_BACKWARD_FRAME, DeckCommand::BackwardFrame, {41, 25}},
    {ID_DECK_FORWARD_FRAME, IDB_DECK_FORWARD_FRAME, DeckCommand::ForwardFrame, {41, 25}},
    {ID_DECK_FORWARD, IDB_DECK_FORWARD, DeckCommand::Forward, {41, 25}},
    {ID_DECK_FAST_FORWARD, IDB_DECK_FAST_FORWARD, DeckCommand::FastForward, {41, 25}},
    {ID_DECK_OPTION, IDB_OPTIONS_BUTTON, std::nullopt, {49, 26}},
};

// Template 110, in dialog units.
constexpr QRect kTemplate{0, 0, 372, 255};
// The deck group frame in dialog units; CreateDeckButtons converts it to pixels and may widen it
// to hold all ten buttons.
constexpr QRect kDeckFrame{5, 4, 303, 32};
// The first placeholder's origin and the distance between placeholders, in dialog units.
// CreateDeckButtons converts them to pixels and steps by the larger of that width and 41 + 3 = 44
// pixels; if 28 units come to 40 pixels, the buttons sit 44 pixels apart.
constexpr int kPlaceholderY = 16;
constexpr int kPlaceholderX0 = 12;
constexpr int kPlaceholderStep = 28;

// One control of the template: its id, its kind, its text with an & accelerator, and its rectangle
// in dialog units. CreateControls adjusts some rectangles after converting them.
struct ControlDef {
    int nId;
    enum Kind { Label, Edit, UpDown, Combo, Button, Group } kind;
    const char* text;
    QRect rect;
    int nBuddy; // labels: the control their accelerator focuses
};

// Controls are made in this order. Capture and Stop share one rectangle and Stop starts hidden.
// The up-downs' and combos' rectangles are replaced in CreateControls. Only Label rows carry a
// buddy.
constexpr ControlDef kControls[] = {
    {IDC_BATCH_SETTINGS_GROUP, ControlDef::Group, "Settings", {4, 40, 303, 70}, 0},
    {IDC_BATCH_IN_LABEL, ControlDef::Label, "&In:", {11, 55, 8, 8}, IDC_BATCH_IN},
    {IDC_BATCH_IN, ControlDef::Edit, "", {31, 53, 60, 12}, 0},
    {IDC_BATCH_IN_SPIN, ControlDef::UpDown, "", {86, 53, 11, 10}, 0},
    {IDC_BATCH_IN_OFFSET_LABEL, ControlDef::Label, "Offset:", {127, 55, 25, 8}, 0},
    {IDC_BATCH_IN_OFFSET, ControlDef::Combo, "", {152, 53, 45, 50}, 0},
    {IDC_BATCH_MARK_IN, ControlDef::Button, "Ma&rk In", {255, 49, 40, 14}, 0},
    {IDC_BATCH_OUT_LABEL, ControlDef::Label, "&Out:", {11, 75, 14, 8}, IDC_BATCH_OUT},
    {IDC_BATCH_OUT, ControlDef::Edit, "", {31, 73, 60, 12}, 0},
    {IDC_BATCH_OUT_SPIN, ControlDef::UpDown, "", {86, 73, 11, 10}, 0},
    {IDC_BATCH_OUT_OFFSET_LABEL, ControlDef::Label, "Offset:", {127, 75, 25, 8}, 0},
    {IDC_BATCH_OUT_OFFSET, ControlDef::Combo, "", {152, 73, 45, 50}, 0},
    {IDC_BATCH_MARK_OUT, ControlDef::Button, "Mar&k Out", {255, 69, 40, 14}, 0},
    {IDC_BATCH_FILE_LABEL, ControlDef::Label, "&File:", {11, 91, 14, 8}, IDC_BATCH_FILE},
    {IDC_BATCH_FILE, ControlDef::Edit, "", {31, 89, 218, 12}, 0},
    {IDC_BATCH_BROWSE, ControlDef::Button, "&Browse...", {255, 89, 40, 14}, 0},
    {IDC_BATCH_ADD, ControlDef::Button, "&Add", {11, 116, 40, 14}, 0},
    {IDC_BATCH_INSERT, ControlDef::Button, "In&sert", {63, 116, 40, 14}, 0},
    {IDC_BATCH_GO_UP, ControlDef::Button, "Go &Up", {115, 116, 40, 14}, 0},
    {IDC_BATCH_GO_DOWN, ControlDef::Button, "Go Do&wn", {167, 116, 40, 14}, 0},
    {IDC_BATCH_DELETE, ControlDef::Button, "D&elete", {219, 116, 40, 14}, 0},
    {IDC_BATCH_DELETE_ALL, ControlDef::Button, "Delete A&ll", {271, 116, 40, 14}, 0},
    {IDC_BATCH_UPDATE, ControlDef::Button, "U&pdate", {323, 116, 40, 14}, 0},
    {IDC_BATCH_CAPTURE, ControlDef::Button, "&Capture", {316, 4, 50, 14}, 0},
    {IDC_BATCH_STOP, ControlDef::Button, "&Stop", {316, 4, 50, 14}, 0},
    {IDC_BATCH_SKIP, ControlDef::Button, "Ski&p", {316, 20, 50, 14}, 0},
    {IDCANCEL, ControlDef::Button, "Cancel", {316, 36, 50, 14}, 0},
    {IDC_BATCH_LOAD, ControlDef::Button, "&Load...", {316, 68, 50, 14}, 0},
    {IDC_BATCH_SAVE, ControlDef::Button, "Sa&ve...", {316, 84, 50, 14}, 0},
};
// The list view's rectangle in dialog units, below the row of list buttons.
constexpr QRect kList{4, 134, 363, 114};

// Column widths in pixels. The In, Out, Duration and file columns widen to fit their text in the
// list's font, and the last column stretches to fill the list.
constexpr int kColumnWidths[kBatchColumnCount] = {40, 70, 70, 70, 100, 200};
const char* const kColumnHeadings[kBatchColumnCount] = {"No.", "In", "Out", "Duration", "MPEG File", "Folder"};

} // namespace

// m_pHost is the parent only when it implements IBatchCaptureHost, otherwise null. The recorder is
// the one passed in, else the host's, else null.
CBatchCaptureDlg::CBatchCaptureDlg(QWidget* pParent, IBatchRecorder* pRecorder)
    : QDialog(pParent), m_pHost(dynamic_cast<IBatchCaptureHost*>(pParent)),
      m_pRecorder(pRecorder ? pRecorder
                  : m_pHost ? &m_pHost->BatchRecorder()
                            : nullptr),
      m_pSequencer(std::make_unique<CBatchSequencer>())
{
    // Named by its resource id number, as every control is by CreateControls.
    setObjectName(QString::number(IDD_BATCH_CAPTURE));
    setWindowTitle(QStringLiteral("Batch Capture"));
    // The font is set before CreateControls, which converts every template rectangle through
    // DialogUnitRect on this dialog.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);

    // What the batch counts in and names its files by.
    VideoParameter video{};
    VideoEncodeParameterEx encode{};
    // The encoder's TV system sets the list's frame rate: 0 gives 30 fps, any other value 25 fps.
    ENC_Get_Video_Parameter(g_nEncoderSession, &video);
    ENC_Get_Video_Encode_Parameter_Ex(g_nEncoderSession, &encode);
    m_list.SetFps(video.nTvSystem == 0 ? 30 : 25);
    m_list.SetCodingMode(encode.nCodingMode);
    // The stored folder and list file; the destructor writes them back through CBatchList::Store.
    m_list.SetFolder(CBatchList::StoredFolder());
    m_strListFile = CBatchList::StoredListFile();
    m_list.SetInFrames(0);
    // The default Out point is 60 seconds after In: 1800 frames at 30 fps, 1500 at 25 fps.
    m_list.SetOutFrames(60 * m_list.Fps());
    // Saved before the record time is changed, so the destructor restores the user's own values.
    // Record time is then switched on (the 1), keeping the saved seconds.
    SaveEncoderState();
    ENC_Set_Record_Time(g_nEncoderSession, m_nSavedSeconds, 1);

    // The controls must exist before RefreshFields and RefreshList, which write into the fields
    // and the list view.
    CreateControls();
    if (m_pHost)
        m_list.SetCaptureMode(m_pHost->BatchCaptureMode());
    RefreshFields();
    RefreshList();

    // On each tick the list scrolls automatically and the controls follow changes in the deck's
    // command mask.
    m_timer.setInterval(kBatchDialogIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_pListView->AutoScroll();
        FollowDeck();
    });

    // Cancel takes the focus; it is also the only default button.
    Control(IDCANCEL)->setFocus();
    // Every control is enabled only when the deck opens (Open returns non-zero). EnableControls
    // also records the command mask that FollowDeck compares against.
    EnableControls(g_DeckControl.Open() != 0);
    // Started after the first EnableControls, so the first tick compares against a recorded mask.
    m_timer.start();
}

// Disconnects the controls, then stops any running batch, closes the deck unless the host's deck
// panel still uses it, stores the list's folder and file, and restores the encoder's saved state
// last.
CBatchCaptureDlg::~CBatchCaptureDlg()
{
    // The controls outlive the members: a field losing the focus as it goes
    // must not reach the list any more.
    for (const auto& [nId, pControl] : m_controls)
        pControl->disconnect(this);
    // The header is not in m_controls, so it is disconnected separately.
    m_pListView->horizontalHeader()->disconnect(this);
    // Never while a batch runs; should the program end under it anyway, the
    // worker is stopped here while its calls to this thread are still served.
    if (m_pSequencer->IsRunning()) {
        // Pumps events in slices of up to 50 ms until the worker reports it has stopped, so that
        // its calls to this thread are answered.
        m_pSequencer->Stop();
        while (m_pSequencer->IsRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // Destroyed only after the worker has stopped.
    m_pSequencer.reset();
    m_timer.stop();
    // Left open when the host's deck panel is shown, since the panel goes on using the deck.
    if (!m_pHost || !m_pHost->IsDeckPanelShown())
        g_DeckControl.Close();
    CBatchList::Store(m_list.Folder(), m_strListFile);
    RestoreEncoderState();
}

// Returns null for an id not in m_controls. Callers in this file cast the result without checking,
// so every id they pass must have been registered.
QWidget* CBatchCaptureDlg::Control(int nId) const
{
    const auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

// A path is kept only when it was read successfully; otherwise that m_savedFiles entry keeps its
// earlier value.
void CBatchCaptureDlg::SaveEncoderState()
{
    for (int i = 0; i < 3; ++i) {
        char path[kMovieFileBytes] = {};
        if (ENC_Get_Movie_File(g_nEncoderSession, kMovieTypes[i], path, sizeof path) == VELTA_SUCCESS)
            m_savedFiles[i] = QByteArray(path);
    }
    ENC_Get_Record_Time(g_nEncoderSession, &m_nSavedSeconds, &m_nSavedEnabled);
}

// Writes back all three movie paths and the record time with its enabled flag, as SaveEncoderState
// found them.
void CBatchCaptureDlg::RestoreEncoderState()
{
    for (int i = 0; i < 3; ++i)
        ENC_Set_Movie_File(g_nEncoderSession, kMovieTypes[i], m_savedFiles[i].constData());
    ENC_Set_Record_Time(g_nEncoderSession, m_nSavedSeconds, m_nSavedEnabled);
}

// Converts each template rectangle to pixels, builds the controls, registers each one in
// m_controls under its id, then the deck buttons and the list view, and wires every signal.
void CBatchCaptureDlg::CreateControls()
{
    const auto units = [this](const QRect& r) { return DialogUnitRect(this, r.x(), r.y(), r.width(), r.height()); };
    // The dialog's size is fixed at the template's size in pixels.
    setFixedSize(units(kTemplate).size());

    for (const ControlDef& def : kControls) {
        QWidget* pControl = nullptr;
        const QString text = QString::fromUtf8(def.text);
        QRect r = units(def.rect);
        switch (def.kind) {
        case ControlDef::Group:
            pControl = new QGroupBox(text, this);
            break;
        case ControlDef::Label: {
            auto* label = new QLabel(text, this);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // Labels are as wide as their text needs and centred on their field.
            r.setWidth(std::max(r.width(), label->sizeHint().width()));
            r = QRect(r.x(), r.center().y() - label->sizeHint().height() / 2, r.width(), label->sizeHint().height());
            pControl = label;
            break;
        }
        case ControlDef::Edit: {
            auto* edit = new QLineEdit(this);
            pControl = edit;
            break;
        }
        case ControlDef::UpDown:
            pControl = new CUpDown(this);
            break;
        case ControlDef::Combo: {
            auto* combo = new QComboBox(this);
            // The items run from "-5 sec" to "5 sec", all shown without scrolling; "0 sec" is
            // selected.
            for (int i = 0; i < kOffsetCount; ++i)
                combo->addItem(QStringLiteral("%1 sec").arg(i - kZeroOffset));
            combo->setCurrentIndex(kZeroOffset);
            combo->setMaxVisibleItems(kOffsetCount);
            // The template's height is that of the open list.
            r.setHeight(units(QRect(0, 0, 1, 12)).height() + 2);
            r.moveTop(r.y() - 1);
            pControl = combo;
            break;
        }
        case ControlDef::Button: {
            auto* button = new QPushButton(text, this);
            // Only Cancel is a default button, so Enter never presses whichever push button has
            // the focus.
            button->setAutoDefault(false);
            pControl = button;
            break;
        }
        }
        // Every control is named by its id and registered in m_controls; Control() and
        // EnableControls find controls only through this map.
        pControl->setObjectName(QString::number(def.nId));
        pControl->setGeometry(r);
        m_controls[def.nId] = pControl;
    }
    // The up-downs sit on the right end of their field, as the platform's
    // buddy up-downs do.
    for (int nId : {IDC_BATCH_IN, IDC_BATCH_OUT}) {
        QWidget* pEdit = Control(nId);
        // A field's up-down is the control whose id is the field's id plus one. It is placed at
        // the field's right edge and given the field's height.
        QWidget* pSpin = Control(nId + 1);
        pSpin->setGeometry(pEdit->x() + pEdit->width(), pEdit->y(), pSpin->width(), pEdit->height());
    }
    // The cast holds because only Label rows in kControls have a non-zero buddy.
    for (const ControlDef& def : kControls) {
        if (def.nBuddy)
            static_cast<QLabel*>(Control(def.nId))->setBuddy(Control(def.nBuddy));
    }

    m_pIn = static_cast<QLineEdit*>(Control(IDC_BATCH_IN));
    m_pOut = static_cast<QLineEdit*>(Control(IDC_BATCH_OUT));
    m_pFile = static_cast<QLineEdit*>(Control(IDC_BATCH_FILE));
    m_pInSpin = static_cast<CUpDown*>(Control(IDC_BATCH_IN_SPIN));
    m_pOutSpin = static_cast<CUpDown*>(Control(IDC_BATCH_OUT_SPIN));
    m_pInOffset = static_cast<QComboBox*>(Control(IDC_BATCH_IN_OFFSET));
    m_pOutOffset = static_cast<QComboBox*>(Control(IDC_BATCH_OUT_OFFSET));
    m_pInSpin->SetBuddy(m_pIn);
    m_pOutSpin->SetBuddy(m_pOut);

    // Stop sits under Capture, hidden and disabled, and Skip starts disabled too.
    Control(IDC_BATCH_STOP)->hide();
    Control(IDC_BATCH_STOP)->setEnabled(false);
    Control(IDC_BATCH_SKIP)->setEnabled(false);
    auto* cancel = static_cast<QPushButton*>(Control(IDCANCEL));
    cancel->setDefault(true);
    cancel->setAutoDefault(true);

    // The deck buttons are created after the template controls and join m_controls as well.
    CreateDeckButtons();

    m_pListView = new CBatchListView(this);
    m_pListView->setObjectName(QString::number(IDC_BATCH_LIST));
    m_pListView->setGeometry(units(kList));
    m_pListView->setColumnCount(kBatchColumnCount);
    QStringList headings;
    for (const char* heading : kColumnHeadings)
        headings << QString::fromUtf8(heading);
    m_pListView->setHorizontalHeaderLabels(headings);
    // The columns' widths, widened where the font needs more room for a
    // time code or a clip name than they leave.
    const QFontMetrics metrics = m_pListView->fontMetrics();
    // The space a cell needs beyond its text: two focus-frame margins plus 8 pixels.
    const int nCellMargin = 2 * m_pListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    // Measured on a sample time code. With a 70-pixel sample and a 10-pixel margin, a column needs
    // 80 pixels, so the 70 in kColumnWidths grows to 80.
    const int nTimecode = metrics.horizontalAdvance(QStringLiteral("00:00:00;00")) + nCellMargin;
    // The file column also leaves 16 pixels and two cell margins beyond the sample clip name.
    const int nClip = metrics.horizontalAdvance(QStringLiteral("clip0000.m2p")) + 16 + 2 * nCellMargin;
    const int nWidths[kBatchColumnCount] = {kColumnWidths[0],
                                            std::max(kColumnWidths[1], nTimecode),
                                            std::max(kColumnWidths[2], nTimecode),
                                            std::max(kColumnWidths[3], nTimecode),
                                            std::max(kColumnWidths[4], nClip),
                                            kColumnWidths[5]};
    // nUsed adds up the widths of every column except the last, for the last column's share of the
    // viewport.
    int nUsed = 0;
    for (int c = 0; c < kBatchColumnCount - 1; ++c) {
        m_pListView->setColumnWidth(c, nWidths[c]);
        nUsed += nWidths[c];
    }
    // The last column fills the list.
    m_pListView->horizontalHeader()->setStretchLastSection(true);
    // The last column gets whatever the viewport leaves after the other columns, but never less
    // than its own 200.
    m_pListView->setColumnWidth(kBatchColumnFolder,
                                std::max(kColumnWidths[kBatchColumnFolder], m_pListView->viewport()->width() - nUsed));
    // Rows are at least 18 pixels high, or the font's height plus 4 when that is more.
    m_pListView->verticalHeader()->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
    m_controls[IDC_BATCH_LIST] = m_pListView;

    // Icons: the two markers, the folder, the drive, and the warning shown
    // when more file types than the list remembers turn up.
    m_marker = QIcon(QStringLiteral(":/icons/%1.png").arg(IDI_CLIP_MARKER));
    m_markerSelected = QIcon(QStringLiteral(":/icons/%1.png").arg(IDI_CLIP_MARKER_SELECTED));
    // Theme icons are used where the theme has them; otherwise the style's standard icons.
    m_folderIcon = QIcon::fromTheme(QStringLiteral("folder"), style()->standardIcon(QStyle::SP_DirIcon));
    m_driveIcon = QIcon::fromTheme(QStringLiteral("drive-harddisk"), style()->standardIcon(QStyle::SP_DriveHDIcon));
    m_warningIcon =
        QIcon::fromTheme(QStringLiteral("dialog-warning"), style()->standardIcon(QStyle::SP_MessageBoxWarning));

    // Wiring.
    const auto button = [this](int nId, void (CBatchCaptureDlg::*fn)()) {
        connect(static_cast<QPushButton*>(Control(nId)), &QPushButton::clicked, this, fn);
    };
    button(IDC_BATCH_ADD, &CBatchCaptureDlg::OnAdd);
    button(IDC_BATCH_INSERT, &CBatchCaptureDlg::OnInsert);
    button(IDC_BATCH_UPDATE, &CBatchCaptureDlg::OnUpdate);
    button(IDC_BATCH_DELETE, &CBatchCaptureDlg::OnDelete);
    button(IDC_BATCH_DELETE_ALL, &CBatchCaptureDlg::OnDeleteAll);
    button(IDC_BATCH_GO_UP, &CBatchCaptureDlg::OnGoUp);
    button(IDC_BATCH_GO_DOWN, &CBatchCaptureDlg::OnGoDown);
    button(IDC_BATCH_MARK_IN, &CBatchCaptureDlg::OnMarkIn);
    button(IDC_BATCH_MARK_OUT, &CBatchCaptureDlg::OnMarkOut);
    button(IDC_BATCH_BROWSE, &CBatchCaptureDlg::OnBrowse);
    button(IDC_BATCH_LOAD, &CBatchCaptureDlg::OnLoad);
    button(IDC_BATCH_SAVE, &CBatchCaptureDlg::OnSave);
    button(IDC_BATCH_CAPTURE, &CBatchCaptureDlg::OnCapture);
    button(IDC_BATCH_STOP, &CBatchCaptureDlg::OnStop);
    button(IDC_BATCH_SKIP, &CBatchCaptureDlg::OnSkip);
    // Cancel goes through reject, which refuses while a batch runs.
    connect(static_cast<QPushButton*>(Control(IDCANCEL)), &QPushButton::clicked, this, &CBatchCaptureDlg::reject);

    // When editing ends, the typed text is applied and normalised, and the normalised form
    // replaces what was typed.
    connect(m_pIn, &QLineEdit::editingFinished, this, [this] {
        m_list.SetInText(m_pIn->text());
        m_list.NormalizeIn();
        m_pIn->setText(m_list.InText());
    });
    connect(m_pOut, &QLineEdit::editingFinished, this, [this] {
        m_list.SetOutText(m_pOut->text());
        m_list.NormalizeOut();
        m_pOut->setText(m_list.OutText());
    });
    connect(m_pFile, &QLineEdit::editingFinished, this, [this] {
        m_list.ApplyFileText(m_pFile->text());
        m_pFile->setText(m_list.FileText());
    });
    // The field's current text is applied before stepping, so text typed but not yet committed is
    // stepped rather than lost.
    connect(m_pInSpin, &CUpDown::DeltaPos, this, [this](int nDelta) {
        m_list.SetInText(m_pIn->text());
        m_list.StepIn(nDelta);
        m_pIn->setText(m_list.InText());
    });
    connect(m_pOutSpin, &CUpDown::DeltaPos, this, [this](int nDelta) {
        m_list.SetOutText(m_pOut->text());
        m_list.StepOut(nDelta);
        m_pOut->setText(m_list.OutText());
    });
    connect(m_pListView, &CBatchListView::RowClicked, this, &CBatchCaptureDlg::OnRowClicked);
    connect(m_pListView, &CBatchListView::RowDropped, this, &CBatchCaptureDlg::OnDrop);
    connect(m_pListView->horizontalHeader(), &QHeaderView::sectionClicked, this, &CBatchCaptureDlg::OnColumnClicked);
    // RefreshList changes the selection itself; m_bRefreshing keeps that from coming back through
    // here. An empty selection selects row -1.
    connect(m_pListView, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_bRefreshing)
            return;
        const QList<QTableWidgetItem*> items = m_pListView->selectedItems();
        m_list.Select(items.isEmpty() ? -1 : items.constFirst()->row());
        RefreshList();
    });
}

// A hidden frame carries the template frame's title and font. A visible copy in the same place
// holds ten skin buttons spaced at least 44 pixels apart, and the copy is widened when the last
// button would cross its right border.
void CBatchCaptureDlg::CreateDeckButtons()
{
    // The run-time frame takes the hidden template frame's text and place.
    auto* pTemplateFrame = new QGroupBox(QStringLiteral("Deck control"), this);
    pTemplateFrame->setObjectName(QString::number(IDC_BATCH_DECK_GROUP));
    pTemplateFrame->hide();
    const QRect frame = DialogUnitRect(this, kDeckFrame.x(), kDeckFrame.y(), kDeckFrame.width(), kDeckFrame.height());
    pTemplateFrame->setGeometry(frame);
    m_pDeckFrame = new QGroupBox(pTemplateFrame->title(), this);
    m_pDeckFrame->setGeometry(frame);
    m_pDeckFrame->setFont(pTemplateFrame->font());
    // Lowered so the deck buttons, created after it, are drawn above it.
    m_pDeckFrame->lower();

    // The deck buttons are spread over the frame so that their 41-pixel art
    // fits between the frame's borders even where dialog units are small.
    const QRect first = DialogUnitRect(this, kPlaceholderX0, kPlaceholderY, kPlaceholderStep, 10);
    const int nStep = std::max(first.width(), kDeckButtons[0].size.width() + 3);
    for (int k = 0; k < 10; ++k) {
        const DeckButtonDef& def = kDeckButtons[k];
        auto* pButton = new CSkinButton(this);
        QRect r(QPoint(first.x() + k * nStep, first.y()), def.size);
        // The options button is 26 pixels high against 25 for the others and sits 1 pixel higher.
        if (def.nId == ID_DECK_OPTION)
            r.moveTop(r.top() - 1);
        pButton->Create(r, this, def.nId, def.nBitmapId, 0, kTransparent);
        pButton->setObjectName(QString::number(def.nId));
        // Each tooltip is the string-table entry with the button's own id.
        pButton->setToolTip(LoadStringId(def.nId));
        pButton->SetDrawItem([this](COwnerDrawButton& control, int nState, QPainter& dc) {
            DrawDeckButton(static_cast<CSkinButton&>(control), nState, dc);
        });
        // Each button's id is captured by value, so every click reports its own button.
        connect(pButton, &QAbstractButton::clicked, this, [this, nId = def.nId] { OnDeckButton(nId); });
        m_deckButtons[k] = pButton;
        m_controls[def.nId] = pButton;
    }
    // The frame grows to hold the buttons where the font makes units small.
    const int nRight = m_deckButtons[9]->geometry().right() + 8;
    if (nRight > m_pDeckFrame->geometry().right())
        m_pDeckFrame->setFixedWidth(nRight - m_pDeckFrame->x());
}

// The button's art holds one cell per state, stacked vertically and each as high as the button;
// state n starts at n times the height, so state 2 of a 25-pixel button starts at y 50.
void CBatchCaptureDlg::DrawDeckButton(CSkinButton& button, int nState, QPainter& dc)
{
    const QSize size = button.size();
    SkinBitmap().DrawCellTransparent(button.BitmapId(), kTransparent, dc, 0, 0, size.width(), size.height(), 0,
                                     nState * size.height());
}

// Controls are re-enabled only when the deck's command mask differs from the one EnableControls
// last recorded, and then according to whether the deck is connected.
void CBatchCaptureDlg::FollowDeck()
{
    // The timer stops while a batch runs; the worker owns the controls then.
    if (m_bRunning)
        return;
    if (g_DeckControl.CommandMask() != m_nCommandMask)
        EnableControls(g_DeckControl.IsConnected());
}

// Records the current command mask, or 0 when off. A deck button is on only when the deck can run
// its command, and the options button is left as it is. Go Up and Go Down need at least two rows,
// and Capture, Delete, Delete All and Update need at least one: with one row Capture is on but Go
// Up is off.
void CBatchCaptureDlg::EnableControls(bool bOn)
{
    m_nCommandMask = bOn ? g_DeckControl.CommandMask() : 0;
    for (const DeckButtonDef& def : kDeckButtons) {
        if (def.command)
            EnableAndRedrawControl(this, Control(def.nId), bOn && g_DeckControl.CanCommand(*def.command) != 0);
    }
    static constexpr int kEditing[] = {IDC_BATCH_LOAD,       IDC_BATCH_SAVE,    IDC_BATCH_IN,       IDC_BATCH_OUT,
                                       IDC_BATCH_FILE,       IDC_BATCH_IN_SPIN, IDC_BATCH_OUT_SPIN, IDC_BATCH_IN_OFFSET,
                                       IDC_BATCH_OUT_OFFSET, IDC_BATCH_MARK_IN, IDC_BATCH_MARK_OUT, IDC_BATCH_BROWSE,
                                       IDC_BATCH_ADD,        IDC_BATCH_INSERT,  IDC_BATCH_LIST};
    for (int nId : kEditing)
        EnableAndRedrawControl(this, Control(nId), bOn);
    const int n = m_list.Count();
    for (int nId : {IDC_BATCH_GO_UP, IDC_BATCH_GO_DOWN})
        EnableAndRedrawControl(this, Control(nId), bOn && n >= 2);
    for (int nId : {IDC_BATCH_CAPTURE, IDC_BATCH_DELETE, IDC_BATCH_DELETE_ALL, IDC_BATCH_UPDATE})
        EnableAndRedrawControl(this, Control(nId), bOn && n >= 1);
}

// The options button opens deck setup. Any other button runs its deck command, and only when that
// succeeds are the controls refreshed from the deck's current mask.
void CBatchCaptureDlg::OnDeckButton(int nId)
{
    if (nId == ID_DECK_OPTION) {
        OnOption();
        return;
    }
    if (!g_DeckControl.RunButtonCommand(nId))
        return;
    EnableControls(true);
}

void CBatchCaptureDlg::OnOption()
{
    // The deck is reconnected only when setup returns 1.
    if (g_DeckControl.RunSetup() != 1)
        return;
    int32_t nConnected = 0;
    {
        // The wait cursor covers the close and reopen only; its scope ends before any failure is
        // reported.
        CWaitCursor wait;
        g_DeckControl.Close();
        nConnected = g_DeckControl.Open();
        EnableControls(nConnected != 0);
    }
    // The user asked for this connection: a failure is told, once.
    if (nConnected == 0)
        g_DeckControl.TellOpenFailure();
}

// Takes the deck's current time code as the In point, converted to frames at the list's frame
// rate, and shows it in the field. If the time code cannot be read, nothing changes.
void CBatchCaptureDlg::OnMarkIn()
{
    DeckTimecode tc{};
    if (!g_DeckControl.GetTimecode(&tc))
        return;
    m_list.SetInFrames(CTimecode::FromDeck(tc, m_list.Fps()));
    m_pIn->setText(m_list.InText());
}

void CBatchCaptureDlg::OnMarkOut()
{
    DeckTimecode tc{};
    if (!g_DeckControl.GetTimecode(&tc))
        return;
    m_list.SetOutFrames(CTimecode::FromDeck(tc, m_list.Fps()));
    m_pOut->setText(m_list.OutText());
}

// Each field is applied only when its text differs from the list's. Unlike the editing-finished
// handlers, this does not normalise the text.
void CBatchCaptureDlg::CommitFields()
{
    // A button takes the focus before its click, so the fields' focus-loss
    // rules have run; reading them again covers clicks without focus
    // (accelerators, tests).
    if (m_pIn->text() != m_list.InText())
        m_list.SetInText(m_pIn->text());
    if (m_pOut->text() != m_list.OutText())
        m_list.SetOutText(m_pOut->text());
    if (m_pFile->text() != m_list.FileText())
        m_list.ApplyFileText(m_pFile->text());
}

// Writes the list's In, Out and file text into the three fields.
void CBatchCaptureDlg::RefreshFields()
{
    m_pIn->setText(m_list.InText());
    m_pOut->setText(m_list.OutText());
    m_pFile->setText(m_list.FileText());
}

void CBatchCaptureDlg::reject()
{
    // While a batch runs the dialog stays: Cancel is disabled, and Escape
    // and the window's close button are refused the same way.
    if (m_bRunning)
        return;
    // The timer is stopped before the dialog is rejected.
    m_timer.stop();
    QDialog::reject();
}

void CBatchCaptureDlg::closeEvent(QCloseEvent* e)
{
    // The window's close request is ignored while a batch runs, as reject refuses it.
    if (m_bRunning) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// The dialog owns its message boxes: the video window is already disabled
// while it is open, and raising the main window (as the main window's own
// boxes do) could put it over this modal dialog.
int CBatchCaptureDlg::Ask(int nStringId)
{
    // Returns the button chosen in a Yes/No warning box with this dialog as its parent.
    return ShowAppMessageBox(this, LoadStringId(nStringId), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No);
}

void CBatchCaptureDlg::Message(int nStringId)
{
    // An OK-only warning box, owned by this dialog as the Yes/No boxes are.
    ShowAppMessageBox(this, LoadStringId(nStringId), QMessageBox::Warning, QMessageBox::Ok);
}
