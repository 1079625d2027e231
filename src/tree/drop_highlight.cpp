/*
 * Moves a highlight brush from one item to another and remembers the marked item in a dynamic
 * property of the tree itself, so each tree has its own. The property holds a persistent index,
 * not an item pointer: it follows its row when others shift and turns invalid when the row is
 * removed.
 */
#include "tree/drop_highlight.h"

#include <QPersistentModelIndex>
#include <QTreeWidget>

namespace {
constexpr const char* kProperty = "dropHighlight";
}

QTreeWidgetItem* GetDropHighlight(const QTreeWidget* tree) {
    const QPersistentModelIndex index = tree->property(kProperty).value<QPersistentModelIndex>();
    return index.isValid() ? tree->itemFromIndex(index) : nullptr;
}

void SetDropHighlight(QTreeWidget* tree, QTreeWidgetItem* item) {
    QTreeWidgetItem* old = GetDropHighlight(tree);
    if (old == item)
        return;
    // An empty value takes the brush away, so the item is drawn with the view's normal background.
    if (old)
        old->setData(0, Qt::BackgroundRole, QVariant());
    if (item)
        item->setBackground(0, tree->palette().brush(QPalette::Highlight));
    tree->setProperty(kProperty, QVariant::fromValue(item ? QPersistentModelIndex(tree->indexFromItem(item))
                                                          : QPersistentModelIndex()));
}
