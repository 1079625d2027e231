/*
 * Gathers the changes of one edit in g_recording, which the outermost CTreeRecord makes and its
 * destructor takes down; the hooks called in between add to it. An inserted item is kept as a
 * pointer and its subtree read as late as possible, while a removed or changed item is read before
 * the change, so Removing and Changing have to be called first and the hooks in the order of the
 * edit. A committed recording with changes becomes one CTreeUndoStep on the owner's stack; an
 * uncommitted one is dropped. The state is shared by the whole program and unlocked, so records
 * and hooks belong on one thread.
 */
#include "tree/tree_record.h"

#include "tree/tree_step.h"
#include "tree/tree_undo.h"

#include <QHash>
#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <memory>

namespace {

struct CRecording {
    QPointer<CHalvoCtrl> owner;
    // The owner has no undo stack: the edit is made, nothing is kept.
    bool discard = false;
    // Stays false when the edit returns early, and the destructor then drops everything gathered.
    bool committed = false;
    QString text;
    std::vector<CStepGroup> groups;
    // Per control, the items the edit inserted that are still there; their
    // subtrees are read when the edit ends.
    QHash<const CHalvoCtrl*, QSet<QTreeWidgetItem*>> inserted;
};

CRecording* g_recording = nullptr;
int g_paused = 0;

// A run of changes to one control shares a group; going from A to B and back to A makes three,
// which keeps the order across controls. The reference holds until the next group is added.
CStepGroup& GroupOf(CHalvoCtrl* control) {
    std::vector<CStepGroup>& groups = g_recording->groups;
    if (groups.empty() || groups.back().control != control) {
        groups.emplace_back();
        groups.back().control = control;
    }
    return groups.back();
}

// The item or one of its ancestors was inserted by this edit.
bool InInserted(const CHalvoCtrl* control, QTreeWidgetItem* item) {
    const auto found = g_recording->inserted.constFind(control);
    if (found == g_recording->inserted.constEnd() || found->isEmpty())
        return false;
    for (QTreeWidgetItem* at = item; at; at = at->parent())
        if (found->contains(at))
            return true;
    return false;
}

int IndexOf(const CHalvoCtrl& control, QTreeWidgetItem* item) {
    QTreeWidgetItem* parent = item->parent();
    return parent ? parent->indexOfChild(item) : control.indexOfTopLevelItem(item);
}

bool Under(QTreeWidgetItem* item, QTreeWidgetItem* ancestor) {
    for (QTreeWidgetItem* at = item; at; at = at->parent())
        if (at == ancestor)
            return true;
    return false;
}

// A file the edit made and then renamed was made under its last name; a
// file renamed twice was renamed once (or not at all).
void MergeRenames(std::vector<CFileChange>& files) {
    // Examples: created a, then a to b becomes created b; a to b, then b to c becomes a to c; a to
    // b, then b to a leaves nothing.
    std::vector<CFileChange> merged;
    for (CFileChange& file : files) {
        if (file.kind == CFileChangeKind::Renamed) {
            // Searched from the back, since the same path may have been used twice and the latest
            // holder is the one renamed.
            auto earlier = std::find_if(merged.rbegin(), merged.rend(), [&](const CFileChange& c) {
                return (c.kind == CFileChangeKind::Created || c.kind == CFileChangeKind::Renamed) &&
                       c.path == file.oldPath;
            });
            if (earlier != merged.rend()) {
                if (earlier->kind == CFileChangeKind::Renamed && earlier->oldPath == file.path)
                    merged.erase(std::next(earlier).base());
                else
                    earlier->path = file.path;
                continue;
            }
        }
        merged.push_back(std::move(file));
    }
    files = std::move(merged);
}

void AddFile(CHalvoCtrl* control, CFileChangeKind kind, const std::string& path,
             const std::string& oldPath = std::string(), const CTrashedFile& trashed = CTrashedFile()) {
    if (!CTreeRecord::IsRecording())
        return;
    CFileChange file;
    file.kind = kind;
    file.path = path;
    file.oldPath = oldPath;
    file.trashed = trashed;
    GroupOf(control).files.push_back(std::move(file));
}

bool HasChanges(const CStepGroup& group) {
    return !group.items.empty() || !group.files.empty();
}

} // namespace

CTreeRecord::CTreeRecord(CHalvoCtrl* control) {
    // A record opened inside another, or during a pause, stays without effect: m_outer is false,
    // so its Commit and destructor return at once.
    if (g_recording || g_paused)
        return;
    m_outer = true;
    g_recording = new CRecording;
    g_recording->owner = control;
    // A discarding recording still occupies g_recording, so records opened inside it join it
    // instead of starting their own on another stack.
    g_recording->discard = !control || !control->GetUndoStack();
}

CTreeRecord::~CTreeRecord() {
    if (!m_outer)
        return;
    std::unique_ptr<CRecording> recording(g_recording);
    // Cleared before the push below, because QUndoStack::push calls redo() at once and what that
    // does must not reach this recording.
    g_recording = nullptr;
    CHalvoCtrl* owner = recording->owner;
    if (recording->discard || !recording->committed || !owner || !owner->GetUndoStack())
        return;
    std::vector<CStepGroup> groups;
    for (CStepGroup& group : recording->groups) {
        if (!group.control || !HasChanges(group))
            continue;
        // What the edit inserted, as it stands now that the edit is made.
        for (CItemChange& change : group.items) {
            // An entry whose item is already null was read earlier, in Removing.
            if (change.kind == CItemChangeKind::Inserted && change.item) {
                change.nodes = SnapshotSubtree(*group.control, change.item);
                change.item = nullptr;
            }
        }
        MergeRenames(group.files);
        // The stamp is taken after the merge, when path is the last name the edit gave the file.
        for (CFileChange& file : group.files)
            if (file.kind == CFileChangeKind::Created)
                file.stamp = CFileStamp::Of(file.path.c_str());
        groups.push_back(std::move(group));
    }
    if (groups.empty())
        return;
    owner->GetUndoStack()->push(new CTreeUndoStep(recording->text, std::move(groups)));
}

void CTreeRecord::Commit(const QString& text) {
    if (!m_outer)
        return;
    g_recording->committed = true;
    g_recording->text = text;
}

bool CTreeRecord::IsRecording() {
    return g_recording && !g_recording->discard && g_paused == 0;
}

void CTreeRecord::Inserted(CHalvoCtrl* control, QTreeWidgetItem* item, int index) {
    if (!IsRecording() || !item || item->treeWidget() != control)
        return;
    // Inside a subtree this edit inserted: read with that subtree.
    if (item->parent() && InInserted(control, item->parent()))
        return;
    CItemChange change;
    change.kind = CItemChangeKind::Inserted;
    change.parent = PathOfItem(*control, item->parent());
    change.index = index;
    change.item = item;
    GroupOf(control).items.push_back(std::move(change));
    g_recording->inserted[control].insert(item);
}

// Has to be called while the item still stands in the tree, for its path, index and subtree are
// read from there.
void CTreeRecord::Removing(CHalvoCtrl* control, QTreeWidgetItem* item) {
    if (!IsRecording() || !item || item->treeWidget() != control)
        return;
    QSet<QTreeWidgetItem*>& inserted = g_recording->inserted[control];
    if (!inserted.isEmpty()) {
        // Inside a subtree this edit inserted: that subtree is read as it ends up.
        if (item->parent() && InInserted(control, item->parent()))
            return;
        bool wasInserted = false;
        // Entries of items that go with this one must be settled while their pointers are good.
        // Example: the edit put B under an existing A and now removes A: B's entry gets its nodes
        // here, and A's removal is added below with B in its snapshot.
        for (CStepGroup& group : g_recording->groups) {
            if (group.control != control)
                continue;
            for (auto it = group.items.begin(); it != group.items.end();) {
                if (it->kind != CItemChangeKind::Inserted || !it->item || !Under(it->item, item)) {
                    ++it;
                    continue;
                }
                inserted.remove(it->item);
                if (it->item == item) {
                    // Made and taken out again by the same edit: nothing changed.
                    wasInserted = true;
                    it = group.items.erase(it);
                    continue;
                }
                // Goes with the subtree about to be taken out: read it now.
                it->nodes = SnapshotSubtree(*control, it->item);
                it->item = nullptr;
                ++it;
            }
        }
        if (wasInserted)
            return;
    }
    CItemChange change;
    change.kind = CItemChangeKind::Removed;
    change.parent = PathOfItem(*control, item->parent());
    change.index = IndexOf(*control, item);
    change.nodes = SnapshotSubtree(*control, item);
    GroupOf(control).items.push_back(std::move(change));
}

void CTreeRecord::Changing(CHalvoCtrl* control, QTreeWidgetItem* item, const CDroskTreeNode& after) {
    if (!IsRecording() || !item)
        return;
    // An item of a subtree being taken out goes with it.
    if (item->treeWidget() != control)
        return;
    // The old values come from the library tree, so the call must come before the change reaches
    // it.
    const CDroskTreeNode* before = control->GetLibraryTree().FindNodeItem(control->GetNode(item));
    // An inserted subtree is read with its final values when the edit ends, so a change inside it
    // needs no entry of its own.
    if (!before || IsSameNode(*before, after) || InInserted(control, item))
        return;
    CItemChange change;
    change.kind = CItemChangeKind::Changed;
    change.parent = PathOfItem(*control, item->parent());
    change.index = IndexOf(*control, item);
    change.before = *before;
    change.after = after;
    GroupOf(control).items.push_back(std::move(change));
}

void CTreeRecord::FileCreated(CHalvoCtrl* control, const std::string& path) {
    AddFile(control, CFileChangeKind::Created, path);
}

void CTreeRecord::FileTrashed(CHalvoCtrl* control, const std::string& path, const CTrashedFile& trashed) {
    AddFile(control, CFileChangeKind::Trashed, path, std::string(), trashed);
}

void CTreeRecord::FileErased(CHalvoCtrl* control, const std::string& path) {
    AddFile(control, CFileChangeKind::Erased, path);
}

void CTreeRecord::FileRenamed(CHalvoCtrl* control, const std::string& from, const std::string& to) {
    AddFile(control, CFileChangeKind::Renamed, to, from);
}

void CTreeRecord::Rebuilt(CHalvoCtrl* control) {
    if (!g_recording)
        return;
    // The destructor would otherwise read items that are gone. A group left with neither items nor
    // files is skipped there.
    g_recording->inserted.remove(control);
    for (CStepGroup& group : g_recording->groups)
        if (group.control == control)
            group.items.clear();
}

CTreeRecord::CPause::CPause() {
    // Counted rather than flagged, so that pauses can nest.
    ++g_paused;
}

CTreeRecord::CPause::~CPause() {
    --g_paused;
}
