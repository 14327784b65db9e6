#include "batch/BatchListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

CBatchListView::CBatchListView(QWidget* pParent) : QTableWidget(pParent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setIconSize(QSize(16, 16));
    // Black text on white, the selection kept visible without the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

int CBatchListView::RowHeight() const { return rowCount() > 0 ? rowHeight(0) : verticalHeader()->defaultSectionSize(); }

void CBatchListView::mousePressEvent(QMouseEvent* e)
{
    QTableWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    m_nDragRow = rowAt(e->position().toPoint().y());
    m_bDragging = false;
    m_pressPos = e->position().toPoint();
}

void CBatchListView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (m_nDragRow >= 0 && !m_bDragging && (e->buttons() & Qt::LeftButton)
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        StartDrag(pos);
    if (m_bDragging) {
        if (m_pDragImage)
            m_pDragImage->move(viewport()->mapTo(window(), pos) - QPoint(0, m_pDragImage->height() / 2));
        return;
    }
    // No rubber-band selection: one row at most is ever selected.
}

void CBatchListView::mouseReleaseEvent(QMouseEvent* e)
{
    QTableWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const int nDragged = m_nDragRow;
    const bool bWasDragging = m_bDragging;
    EndDrag();
    if (nDragged < 0)
        return;
    const QPoint pos = e->position().toPoint();
    if (!bWasDragging) {
        Q_EMIT RowClicked(nDragged);
        return;
    }
    if (!viewport()->rect().contains(pos))
        return;
    int nDrop = rowAt(pos.y());
    if (nDrop < 0)
        nDrop = rowCount() - 1; // below the last row
    if (nDrop >= 0)
        Q_EMIT RowDropped(nDragged, nDrop);
}

void CBatchListView::StartDrag(const QPoint& pos)
{
    m_bDragging = true;
    // The row's picture, half transparent, under the pointer.
    QRect rowRect = visualRect(model()->index(m_nDragRow, 0));
    rowRect.setLeft(0);
    rowRect.setRight(viewport()->width() - 1);
    const QPixmap picture = viewport()->grab(rowRect);
    m_pDragImage = new QLabel(window());
    m_pDragImage->setPixmap(picture);
    m_pDragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pDragImage->setWindowOpacity(0.6);
    m_pDragImage->setStyleSheet(QStringLiteral("QLabel { border: 1px dotted black; }"));
    m_pDragImage->resize(picture.size() / std::max(1.0, picture.devicePixelRatio()));
    m_pDragImage->move(viewport()->mapTo(window(), pos) - QPoint(0, m_pDragImage->height() / 2));
    m_pDragImage->show();
    m_pDragImage->raise();
    setCursor(Qt::ArrowCursor);
}

void CBatchListView::EndDrag()
{
    delete m_pDragImage;
    m_pDragImage = nullptr;
    m_nDragRow = -1;
    m_bDragging = false;
    unsetCursor();
}

void CBatchListView::ScrollRows(int nRows)
{
    const bool bShown = m_pDragImage && m_pDragImage->isVisible();
    if (bShown)
        m_pDragImage->hide();
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + nRows);
    if (bShown)
        m_pDragImage->show();
}

void CBatchListView::AutoScroll()
{
    if (!IsDragging())
        return;
    const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(pos))
        return;
    const int nZone = 2 * RowHeight();
    const QScrollBar* bar = verticalScrollBar();
    if (pos.y() < nZone && bar->value() > bar->minimum())
        ScrollRows(-1);
    else if (pos.y() >= viewport()->height() - nZone && bar->value() < bar->maximum())
        ScrollRows(1);
}

void CBatchListView::wheelEvent(QWheelEvent* e)
{
    const int nDelta = e->angleDelta().y();
    if (nDelta != 0)
        ScrollRows(nDelta > 0 ? -1 : 1);
    e->accept();
}
