// The common ground of the options sheet's pages: controls addressed by their
// dialog control id, laid out from a template in dialog units, built when the
// page is first shown, with the dialog operations the pages' rules are
// written in (check, enable, text by id), kill-focus notices, up-down
// controls, and pop-up help by control id.
#pragma once

#include "skin/ContextHelp.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>

class CSheetOption;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The dynamic property that holds a control's dialog id (ids repeat between
// pages, so a control is found through its page).
inline constexpr const char* kControlIdProperty = "controlId";
// Controls of a template that no rule addresses.
inline constexpr int IDC_STATIC = -1;

// An up-down control beside an edit: its arrows report a position change,
// -1 for the up arrow and +1 for the down arrow (the control's range runs
// downwards), and so do the Up and Down keys in its buddy edit.
class CUpDown : public QWidget {
    Q_OBJECT
public:
    explicit CUpDown(QWidget* pParent = nullptr);
    void SetBuddy(QLineEdit* pEdit);
    QToolButton* UpButton() const { return m_pUp; }
    QToolButton* DownButton() const { return m_pDown; }

Q_SIGNALS:
    void DeltaPos(int nDelta);

protected:
    bool eventFilter(QObject* pWatched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QToolButton* m_pUp;
    QToolButton* m_pDown;
};

class COptionPage : public QWidget {
    Q_OBJECT
public:
    // nDialogId: the page's dialog template (106 to 109); title: its tab.
    COptionPage(CSheetOption* pSheet, int nDialogId, const QString& title);

    int DialogId() const { return m_nDialogId; }
    const QString& Title() const { return m_title; }

    // The page's dialog exists once it has been shown; until then only its
    // values live. Builds the controls from the template, then OnInitDialog.
    bool IsCreated() const { return m_bCreated; }
    void CreatePage();
    // Every activation of the page (after its creation on the first one).
    virtual void OnSetActive() {}
    // The sheet's OK, for created pages only: commit what the controls hold.
    virtual void OnOK() {}

    // A control of the page by id; null before creation and for an unknown id.
    QWidget* GetDlgItem(int nId) const;
    bool IsDlgButtonChecked(int nId) const;
    QString GetDlgItemText(int nId) const;
    bool IsDlgItemEnabled(int nId) const;

    // The help topic of a control (0 when the page has none for it) and the
    // pop-up help request: true when the page's help list names the control.
    int HelpTopicOf(int nControlId) const;
    bool OnHelpInfo(int nControlId, QWidget* pControl, const QPoint& ptScreen);

    // The template size in dialog units and the pixel size it comes to.
    static QSize TemplateSize() { return {238, 199}; }
    QSize PixelSize() const;

protected:
    // The dialog template: add every control with its id and rectangle.
    virtual void BuildControls() = 0;
    virtual void OnInitDialog() = 0;
    // The page's help list, ended by a {0, 0} pair.
    virtual const HelpListEntry* HelpList() const = 0;
    // An edit or list lost the input focus.
    virtual void OnKillFocus(int /*nId*/) {}

    // ----- the template; rectangles in dialog units
    QLabel* AddLabel(int nId, const QString& text, const QRect& rc, Qt::Alignment align = Qt::AlignLeft);
    QGroupBox* AddGroupBox(int nId, const QString& text, const QRect& rc);
    // nGroup: radios with the same group number exclude each other.
    QRadioButton* AddRadio(int nId, const QString& text, const QRect& rc, int nGroup);
    QCheckBox* AddCheckBox(int nId, const QString& text, const QRect& rc);
    QLineEdit* AddEdit(int nId, const QRect& rc, Qt::Alignment align = Qt::AlignLeft);
    CUpDown* AddUpDown(int nId, const QRect& rc, QLineEdit* pBuddy);
    QComboBox* AddDropList(int nId, const QRect& rc);
    QPushButton* AddButton(int nId, const QString& text, const QRect& rc);
    // The Defaults (1118) and Restore (1119) buttons every page has.
    void AddDefaultsAndRestore(int y);
    // A label's mnemonic focuses this control.
    void SetBuddy(int nLabelId, int nControlId);
    QRect DialogUnitsToPixels(const QRect& rc) const;

    // ----- dialog operations
    void CheckDlgButton(int nId, bool bCheck);
    // Checks nCheck and unchecks every other radio with an id in
    // nFirst..nLast; an nCheck outside the range leaves none checked.
    void CheckRadioButton(int nFirst, int nLast, int nCheck);
    void SetDlgItemText(int nId, const QString& text);
    void EnableDlgItem(int nId, bool bEnable);
    void LimitText(int nId, int nChars);
    void RedrawDlgItem(int nId);

    // Defaults (1118): this page's defaults; Restore (1119): every page's
    // current values.
    void OnDefaults();
    void OnRestore();

    bool event(QEvent* e) override;
    bool eventFilter(QObject* pWatched, QEvent* e) override;

    CSheetOption* m_pSheet;
    bool m_bCreated = false;

private:
    void Register(QWidget* pControl, int nId, const QRect& rc);
    QButtonGroup* RadioGroup(int nGroup);
    int ControlIdAt(QWidget* pWidget) const;

    int m_nDialogId;
    QString m_title;
    std::map<int, QPointer<QWidget>> m_items;
    std::map<int, QButtonGroup*> m_radioGroups;
    int m_nBaseX = 0; // dialog base units of the page's font
    int m_nBaseY = 0;
};
