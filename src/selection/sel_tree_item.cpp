#include "selection/sel_tree_item.h"

QVariant CSelTreeItem::data(int column, int role) const {
    if (column == 0 && role == Qt::UserRole + 2)
        return m_pData ? QVariant(m_pData->bSystem) : QVariant();
    return CTreeItem::data(column, role);
}
