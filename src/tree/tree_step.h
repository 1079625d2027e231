// What one edit of the library trees changed, as much as its undo needs:
// the items it added, took out or changed, each by its place and with the
// content of its subtree, and the library files it made, moved to the trash
// or renamed. Never a copy of the whole tree.
#pragma once

#include "platform/file_stamp.h"
#include "platform/file_system.h"
#include "tree/tree_view_state.h"

#include <halvo/tree.h>

#include <QPointer>
#include <QString>

#include <string>
#include <vector>

// One node of a subtree, in depth-first order; depth 0 is the subtree's top.
struct CStepNode {
    int depth = 0;
    CDroskTreeNode node;
    // Open in the view: what comes back comes back as the user had it.
    bool expanded = false;
};
using CStepSubtree = std::vector<CStepNode>;

// The nodes of the item and all below it.
CStepSubtree SnapshotSubtree(const CHalvoCtrl& control, QTreeWidgetItem* item);
// The item shows exactly these nodes, all the way down (opened or not).
bool IsSameSubtree(const CHalvoCtrl& control, QTreeWidgetItem* item, const CStepSubtree& subtree);
// Type, display name, key and equipment code are the same texts.
bool IsSameNode(const CDroskTreeNode& a, const CDroskTreeNode& b);

enum class CItemChangeKind { Inserted, Removed, Changed };

struct CItemChange {
    CItemChangeKind kind = CItemChangeKind::Inserted;
    // The parent's place and the item's position among its children, as
    // they were right after (Inserted, Changed) or right before (Removed)
    // the change.
    CItemPath parent;
    int index = 0;
    // Inserted and Removed: the subtree.
    CStepSubtree nodes;
    // Changed: the item's content before and after.
    CDroskTreeNode before;
    CDroskTreeNode after;
    // While the edit runs: the item it inserted, whose subtree is read when
    // the edit ends.
    QTreeWidgetItem* item = nullptr;
};

enum class CFileChangeKind {
    Created, // a new file (a paste's copy, a new file from the template)
    Trashed, // moved to the trash
    Erased,  // deleted for good (there was no trash to take it)
    Renamed
};

struct CFileChange {
    CFileChangeKind kind = CFileChangeKind::Created;
    // The file in the library folder, as the module composes it (Renamed:
    // its new name).
    std::string path;
    // Renamed: the name it had.
    std::string oldPath;
    // What the trash holds of it: Trashed, and Created once undone.
    CTrashedFile trashed;
    // Created: the file as the edit left it.
    CFileStamp stamp;
};

// The changes of one control, in the order they were made.
struct CStepGroup {
    QPointer<CHalvoCtrl> control;
    std::vector<CItemChange> items;
    std::vector<CFileChange> files;
};
