// The items of the selection tree: the library tree's plain-valued item
// (text, node handle, image index) plus the item's record, its level as
// Qt::UserRole + 2, and what the search keeps per item. A file is looked for
// on disk once, when its image is first asked for (as its row is drawn), so
// that a large library costs no look at files nobody sees.
#pragma once

#include <halvo/selection.h>

#include "tree/tree_item.h"

#include <optional>
#include <string>
#include <vector>

class CSelTreeItem : public CTreeItem {
public:
    enum { Type = QTreeWidgetItem::UserType + 2 };

    CSelTreeItem(unsigned long long node, int image, const std::vector<QIcon>* icons)
        : CTreeItem(node, image, icons, Type), m_pIcons(icons) {}

    QVariant data(int column, int role) const override;

    // A file of the folder is looked for at its first image (folder: the
    // level's folder, kept by the control).
    void TestFileIn(const std::string* folder) {
        m_pFolder = folder;
        m_bTested = false;
    }
    // The file's image is the missing-file image.
    bool IsMissing() const;

    // The item's record; freed by the control's CleanItemData.
    std::optional<SELITEMDATA> m_data;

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

private:
    const std::vector<QIcon>* m_pIcons;
    const std::string* m_pFolder = nullptr;
    mutable bool m_bTested = true;
    mutable bool m_bMissing = false;
};

// The item as a selection item, or null.
inline CSelTreeItem* AsSelItem(QTreeWidgetItem* item) {
    return item && item->type() == CSelTreeItem::Type ? static_cast<CSelTreeItem*>(item) : nullptr;
}
