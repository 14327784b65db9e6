// The base of every skin control: a button that never paints itself. Its
// owner draws it (the main window, a skinned panel or a dialog), given the
// face to show: 1 while pressed, else 3 while disabled, else 0.
#pragma once

#include <QAbstractButton>

#include <functional>

class QPainter;

class COwnerDrawButton : public QAbstractButton {
    Q_OBJECT
public:
    // The owner's drawing: the control, the face and a painter on the control.
    using DrawItemFn = std::function<void(COwnerDrawButton& control, int nState, QPainter& dc)>;

    explicit COwnerDrawButton(QWidget* pParent = nullptr);

    int ControlId() const { return m_nId; }
    void SetControlId(int nId) { m_nId = nId; }
    void SetDrawItem(DrawItemFn fn) { m_fnDrawItem = std::move(fn); }

    // The face an owner-draw request asks for now.
    int OwnerDrawState() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_nId = 0;
    DrawItemFn m_fnDrawItem;
};
