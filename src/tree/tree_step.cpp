/*
 * Copies an item's subtree into a flat depth-first list and compares a live subtree with such a
 * list, which lets undo check that the tree is still as the step left it.
 */
#include "tree/tree_step.h"

#include <cstring>

namespace {

void Snapshot(const CHalvoCtrl& control, QTreeWidgetItem* item, int depth, CStepSubtree& out) {
    CStepNode node;
    node.depth = depth;
    node.expanded = item->isExpanded();
    // An item without content still gets an entry, with a default node, so the depths keep their
    // shape.
    if (const CDroskTreeNode* content = control.GetLibraryTree().FindNodeItem(control.GetNode(item)))
        node.node = *content;
    out.push_back(std::move(node));
    for (int i = 0; i < item->childCount(); ++i)
        Snapshot(control, item->child(i), depth + 1, out);
}

// The position at is shared by the whole recursion and moves on one entry per matching item. An
// item with one child fails against depths 0, 1, 1: after the child, the next depth 1 is still
// greater than 0.
bool Compare(const CHalvoCtrl& control, QTreeWidgetItem* item, const CStepSubtree& subtree, std::size_t& at,
             int depth) {
    if (at >= subtree.size() || subtree[at].depth != depth)
        return false;
    const CDroskTreeNode* content = control.GetLibraryTree().FindNodeItem(control.GetNode(item));
    if (!content || !IsSameNode(*content, subtree[at].node))
        return false;
    ++at;
    int children = 0;
    for (; children < item->childCount(); ++children)
        if (!Compare(control, item->child(children), subtree, at, depth + 1))
            return false;
    // No more children recorded at this level.
    return at >= subtree.size() || subtree[at].depth <= depth;
}

} // namespace

CStepSubtree SnapshotSubtree(const CHalvoCtrl& control, QTreeWidgetItem* item) {
    CStepSubtree subtree;
    if (item)
        Snapshot(control, item, 0, subtree);
    return subtree;
}

bool IsSameSubtree(const CHalvoCtrl& control, QTreeWidgetItem* item, const CStepSubtree& subtree) {
    std::size_t at = 0;
    return item && Compare(control, item, subtree, at, 0) && at == subtree.size();
}

bool IsSameNode(const CDroskTreeNode& a, const CDroskTreeNode& b) {
    // Case counts, so a new spelling of a name is a change.
    return a.GetNodeType() == b.GetNodeType() && std::strcmp(a.GetDisplayName(), b.GetDisplayName()) == 0 &&
           std::strcmp(a.GetKey(), b.GetKey()) == 0 && std::strcmp(a.GetEquipCode(), b.GetEquipCode()) == 0;
}
