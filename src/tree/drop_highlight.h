// The drop highlight of a tree: the one item a drag would drop into, marked
// with the palette's highlight behind its text.
#pragma once

class QTreeWidget;
class QTreeWidgetItem;

// Null removes the highlight.
void SetDropHighlight(QTreeWidget* tree, QTreeWidgetItem* item);
// The highlighted item, or null (also once it has been deleted).
QTreeWidgetItem* GetDropHighlight(const QTreeWidget* tree);
