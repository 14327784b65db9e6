#include "fileinfo/PageInfoList.h"

#include "fileinfo/DialogUnits.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

constexpr int kPageWidth = 210; // dialog units
constexpr int kPageHeight = 111;
constexpr int kColumnWidth = 120; // pixels

QTableWidgetItem* MakeCell(const QString& text)
{
    auto* pItem = new QTableWidgetItem(text);
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    pItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return pItem;
}

} // namespace

CPageInfoList::CPageInfoList(int nDialogId, int nListId, QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QString::number(nDialogId));
    setFixedSize(DialogUnitRect(this, 0, 0, kPageWidth, kPageHeight).size());

    m_pList = new QTableWidget(0, 2, this);
    m_pList->setObjectName(QString::number(nListId));
    m_pList->setGeometry(DialogUnitRect(this, 8, 8, 196, 88));
    m_pList->setHorizontalHeaderLabels({LoadStringId(IDS_INFO_COLUMN_ITEM), LoadStringId(IDS_INFO_COLUMN_INFORMATION)});
    m_pList->verticalHeader()->hide();
    m_pList->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QHeaderView* pHeader = m_pList->horizontalHeader();
    pHeader->setSectionsClickable(false);
    pHeader->setSectionsMovable(false);
    pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pHeader->resizeSection(0, kColumnWidth);
    pHeader->setStretchLastSection(true);
    m_pList->setShowGrid(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setWordWrap(false);
    QPalette palette = m_pList->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    m_pList->setPalette(palette);
}

void CPageInfoList::SetRows(const std::vector<InfoRow>& rows)
{
    m_pList->setRowCount(0);
    m_pList->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        m_pList->setItem(i, 0, MakeCell(rows[static_cast<size_t>(i)].strItem));
        m_pList->setItem(i, 1, MakeCell(rows[static_cast<size_t>(i)].strInformation));
    }
}

std::vector<InfoRow> CPageInfoList::Rows() const
{
    std::vector<InfoRow> rows;
    for (int i = 0; i < m_pList->rowCount(); ++i) {
        const QTableWidgetItem* pItem = m_pList->item(i, 0);
        const QTableWidgetItem* pInfo = m_pList->item(i, 1);
        rows.push_back({pItem ? pItem->text() : QString(), pInfo ? pInfo->text() : QString()});
    }
    return rows;
}
