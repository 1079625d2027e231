// The items of the selection tree: the library tree's plain-valued item
// (text, node handle, image index) plus the item's record, its level as
// Qt::UserRole + 2, and what the search keeps per item.
#pragma once

#include <halvo/selection.h>

#include "tree/tree_item.h"

#include <memory>
#include <string>
#include <vector>

class CSelTreeItem : public CTreeItem {
public:
    enum { Type = QTreeWidgetItem::UserType + 2 };

    CSelTreeItem(unsigned long long node, int image, const std::vector<QIcon>* icons)
        : CTreeItem(node, image, icons, Type) {}

    QVariant data(int column, int role) const override;

    // The item's record; freed by the control's CleanItemData.
    std::unique_ptr<SELITEMDATA> m_pData;

    // Every child in tree order, shown or not: the search takes children out
    // of the view and puts back those it shows.
    std::vector<CSelTreeItem*> m_children;
    // The searchable fields, case-folded (made at the first search).
    std::string m_haystack;
    bool m_bHaystack = false;
    // Shown under the search in force.
    bool m_bShown = true;
    // Open before the search began, to be restored when it ends.
    bool m_bWasExpanded = false;
};

// The item as a selection item, or null.
inline CSelTreeItem* AsSelItem(QTreeWidgetItem* item) {
    return item && item->type() == CSelTreeItem::Type ? static_cast<CSelTreeItem*>(item) : nullptr;
}
