// The shape the Video and Audio pages of the file-information sheet share:
// one report list of "Item" and "Information" rows filling the page.
#pragma once

#include "fileinfo/FileInfoText.h"

#include <QWidget>

#include <vector>

class QTableWidget;

class CPageInfoList : public QWidget {
    Q_OBJECT
public:
    // nDialogId names the page (134, 135), nListId its list (1035, 1136).
    CPageInfoList(int nDialogId, int nListId, QWidget* pParent = nullptr);

    QTableWidget* List() const { return m_pList; }
    // The rows shown, in order.
    std::vector<InfoRow> Rows() const;

protected:
    void SetRows(const std::vector<InfoRow>& rows);

private:
    QTableWidget* m_pList;
};
