// The clip list of the Batch Capture dialog: a report view of six columns,
// one selected row at most, rows moved by dragging (with auto-scroll near
// the edges, driven by the dialog's timer 101) and scrolled one row per
// wheel step.
#pragma once

#include <QTableWidget>

class QLabel;

class CBatchListView : public QTableWidget {
    Q_OBJECT
public:
    explicit CBatchListView(QWidget* pParent = nullptr);

    bool IsDragging() const { return m_nDragRow >= 0 && m_bDragging; }
    // Timer 101 while dragging: one row up or down when the pointer is in the
    // top or bottom two rows of the list and it can scroll that way.
    void AutoScroll();
    // Scrolls one row up (nRows < 0) or down, the drag image hidden meanwhile.
    void ScrollRows(int nRows);

Q_SIGNALS:
    // A drag of row nDragged released on row nDrop (inside the list).
    void RowDropped(int nDragged, int nDrop);
    // A click on a row (not the end of a drag).
    void RowClicked(int nRow);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void StartDrag(const QPoint& pos);
    void EndDrag();
    int RowHeight() const;

    int m_nDragRow = -1;
    bool m_bDragging = false;
    QPoint m_pressPos;
    QLabel* m_pDragImage = nullptr;
};
