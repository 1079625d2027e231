// Keeping a library tree in step with its tree file, which other windows of
// the process and other programs may change too.
#include <halvo/tree.h>

#include "locations/path_helpers.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/clipboard_registry.h"
#include "tree/folder_index.h"
#include "tree/key_index.h"
#include "tree/tree_change.h"
#include "tree/tree_columns.h"
#include "tree/tree_file_links.h"
#include "tree/tree_record.h"
#include "tree/wait_cursor.h"

#include <QMetaObject>

#include <cctype>

namespace {

// A tree file that is there and holds something, yet did not load: another
// kind of file, a later version or a broken one, which is never replaced.
bool IsUnreadableTreeFile(const std::string& treeFile) {
    bool ok = false;
    const QByteArray bytes = CFileSystem::ReadFile(treeFile.c_str(), &ok);
    if (!ok)
        return false;
    // White space alone counts as empty: a file holding just "\r\n" gives false, so a change may
    // put a new root in it, while the first other byte settles the answer as true. The cast is
    // needed because isspace is undefined for negative char values.
    for (const char c : bytes)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return true;
    return false;
}

QString TreeFileName(const std::string& treeFile) {
    return CFileSystem::NativePath(treeFile);
}

} // namespace

// ---------------------------------------------------------------- busy and change

CTreeBusy::CTreeBusy(CHalvoCtrl* control) : m_control(control) {
    ++m_control->m_nBusy;
}

CTreeBusy::~CTreeBusy() {
    // The last holder to go queues the sync that SyncNow put off. CTreeChange holds one of these
    // as a member, so this runs after that destructor's body, when the depth is already lowered
    // and the tree unlocked. In an undo step the count goes 2, 1, 0, and the sync is queued at 0.
    if (--m_control->m_nBusy == 0 && m_control->m_nChangeDepth == 0 && m_control->m_bSyncWanted) {
        m_control->m_bSyncWanted = false;
        m_control->ScheduleSync();
    }
}

CTreeChange::CTreeChange(CHalvoCtrl* control, std::initializer_list<CTrackedItem*> tracked)
    : CTreeChange(control, std::vector<CTrackedItem*>(tracked)) {}

// Works in a fixed order: lock, catch up with the file, make a root if there is none, settle the
// journal, and only then open. A refusal returns early with m_open still false, after telling the
// user, so callers must ask IsOpen or Finds before they edit.
CTreeChange::CTreeChange(CHalvoCtrl* control, const std::vector<CTrackedItem*>& items)
    : m_control(control), m_busy(control) {
    CHalvoCtrl& c = *m_control;
    if (c.m_nChangeDepth++ > 0) {
        // Inside another change of this control: its lock and its save.
        m_open = true;
        return;
    }
    m_outer = true;
    // A view sort is put aside while the tree changes.
    CTreeColumns::ChangeBegins(&c);
    const std::string& file = c.m_strTreeFile;
    // A tree without a file has nothing to lock or to catch up with.
    if (file.empty()) {
        m_open = true;
        return;
    }
    if (!c.m_libraryTree.LockTree(file.c_str()) &&
        CFileSystem::IsReadWritable(GetFolderFromPath(file.c_str()).c_str())) {
        ZaMessageBox(&c,
                     QStringLiteral("The library \"%1\" is being changed by another program. Please try "
                                    "again in a moment.")
                         .arg(TreeFileName(file)),
                     QStringLiteral("Warning"), QMessageBox::Warning);
        return;
    }
    // (A folder that cannot be written takes no lock; the save fails there
    // as it always did.)
    m_rebuilt = c.CatchUp(items);
    if (c.m_bNoRoot) {
        if (IsUnreadableTreeFile(file)) {
            ZaMessageBox(&c,
                         QStringLiteral("The library file \"%1\" cannot be read, so the library cannot be "
                                        "changed. The file is left as it is.")
                             .arg(TreeFileName(file)),
                         QStringLiteral("Error"), QMessageBox::Critical);
            return;
        }
        c.MakeRoot(items);
        m_rebuilt = true;
    }
    // Done under the lock and before the caller's own edit, so that file moves left half done by a
    // killed process are settled first.
    FinishJournal(items);
    m_open = true;
}

CTreeChange::~CTreeChange() {
    CHalvoCtrl& c = *m_control;
    // Lowered before anything else, so that a reload further down counts as outside a change.
    --c.m_nChangeDepth;
    // An inner change leaves a pending save to the outermost one, which writes the file once for
    // all of them.
    if (!m_outer)
        return;
    if (m_open && c.m_bSavePending)
        c.SaveNow();
    // Cleared for a change that never opened too, so that its request cannot make a later change
    // save.
    c.m_bSavePending = false;
    // A save that failed: the window shows what the file holds.
    if (m_failed)
        c.ReloadKeepingView({});
    // Unlocked only after the save and any reload, so both work on the file while it is still
    // held.
    c.m_libraryTree.UnlockTree();
    if (m_open)
        emit c.TreeChanged();
    CTreeColumns::ChangeEnded(&c);
}

bool CTreeChange::Finds(const CTrackedItem& tracked) {
    if (!m_open)
        return false;
    // A change that did not open has already shown its own message, so a lost item is reported
    // only for an open one.
    if (!tracked.item)
        m_control->ReportGone(tracked);
    return tracked.item != nullptr;
}

// ---------------------------------------------------------------- the control's side

std::vector<CTrackedItem*> PointersTo(std::vector<CTrackedItem>& items) {
    // The pointers lead into the caller's vector, which must neither grow nor go away while they
    // are in use.
    std::vector<CTrackedItem*> pointers;
    for (CTrackedItem& item : items)
        pointers.push_back(&item);
    return pointers;
}

std::vector<CTrackedItem> CHalvoCtrl::Track(const std::vector<QTreeWidgetItem*>& items) const {
    std::vector<CTrackedItem> tracked;
    for (QTreeWidgetItem* item : items)
        tracked.push_back(Track(item));
    return tracked;
}

CTrackedItem CHalvoCtrl::Track(QTreeWidgetItem* item) const {
    CTrackedItem tracked;
    tracked.item = item;
    // The path is taken while the item is alive; after a rebuild it is the only way to find the
    // item again.
    tracked.path = PathOfItem(*this, item);
    tracked.standInRoot = m_bNoRoot && item && item == topLevelItem(0);
    return tracked;
}

// True means that the tree was rebuilt: item pointers the caller holds outside `tracked` must not
// be used any more.
bool CHalvoCtrl::CatchUp(const std::vector<CTrackedItem*>& tracked) {
    if (m_strTreeFile.empty() || m_libraryTree.IsTreeFileCurrent(m_strTreeFile.c_str()))
        return false;
    ReloadKeepingView(tracked);
    return true;
}

bool CHalvoCtrl::CatchUpWith(CTrackedItem& tracked) {
    CatchUp({&tracked});
    if (!tracked.item)
        ReportGone(tracked);
    return tracked.item != nullptr;
}

void CHalvoCtrl::ReloadKeepingView(const std::vector<CTrackedItem*>& tracked) {
    CWaitCursor wait;
    const CTreeViewState state = CTreeViewState::Save(*this);
    CClipboardRegistry& registry = CClipboardRegistry::Instance();
    std::vector<std::pair<std::uint64_t, CItemPath>> clipped;
    // Clipboard items are noted by path before CreateTree replaces them, and bound to the same
    // handles again afterwards.
    for (const auto& [handle, item] : registry.ItemsOf(this))
        clipped.emplace_back(handle, PathOfItem(*this, item));

    // The texts are this control's own members.
    const std::string file = m_strTreeFile, path = m_strLibraryPath, title = m_strRootTitle;
    m_bRestoringView = true;
    CreateTree(file.c_str(), path.c_str(), title.c_str(), m_bReadOnly, m_pfnNotify, m_nLibraryKind);

    state.Restore(*this);
    m_bRestoringView = false;
    // An item whose path no longer leads anywhere becomes null, which Finds and CatchUpWith turn
    // into a report to the user.
    for (CTrackedItem* t : tracked)
        t->item = FindItemByPath(*this, t->path);
    for (const auto& [handle, itemPath] : clipped)
        if (QTreeWidgetItem* item = FindItemByPath(*this, itemPath))
            registry.Rebind(this, handle, item);
    // Within a change, its end tells.
    if (m_nChangeDepth == 0)
        emit TreeChanged();
}

void CHalvoCtrl::MakeRoot(const std::vector<CTrackedItem*>& tracked) {
    CWaitCursor wait;
    const CTreeViewState state = CTreeViewState::Save(*this);
    // Set afresh, as a reload since Track may have given another top item, and before clear()
    // deletes the items compared here.
    for (CTrackedItem* t : tracked)
        t->standInRoot = t->item && t->item == topLevelItem(0);

    // The configured title wins, then the last part of the library path, then a fixed word: with
    // no title, "/data/Parts" gives "Parts".
    std::string title = m_strRootTitle;
    if (title.empty())
        title = GetFileNameFromPath(m_strLibraryPath.c_str());
    if (title.empty())
        title = "Library";
    CDroskTreeNode root;
    root.SetNodeType(DroskNodeCategory);
    root.SetDisplayName(title.c_str());

    // The stand-in held only what the folder listing gave; a listing made
    // now fills the all-files folder again.
    m_hPastedItem = nullptr;
    // The index entries point at tree items, so they go before clear() deletes those items.
    m_keyIndex->Clear();
    clear();
    m_libraryTree.Delete(m_libraryTree.GetRoot());
    m_libraryTree.Insert(root, 0, 0);
    m_bNoRoot = false;
    m_folderIndex->Refresh();
    BuildItems();
    m_folderIndex->Forget();
    CTreeRecord::Rebuilt(this);

    state.Restore(*this);
    for (CTrackedItem* t : tracked)
        t->item = t->standInRoot ? GetRootItem() : FindItemByPath(*this, t->path);
}

void CHalvoCtrl::ReportGone(const CTrackedItem& tracked) {
    const QString name =
        tracked.path.empty()
            ? QString()
            : QString::fromStdString(tracked.path.back().type == DroskNodeFile ? tracked.path.back().key
                                                                               : tracked.path.back().name);
    ZaMessageBox(this,
                 QStringLiteral("\"%1\" is no longer in the library: it was changed in another window or by "
                                "another program. The library now shows what it holds.")
                     .arg(name),
                 QStringLiteral("Warning"), QMessageBox::Warning);
}

bool CHalvoCtrl::SaveNow() {
    if (!m_libraryTree.SaveTree(m_strTreeFile.c_str()))
        return false;
    // Reached only after a successful write, so a failed save is not announced as one.
    CTreeFileLinks::Instance().Saved(this);
    return true;
}

void CHalvoCtrl::Save() {
    // Within a change, the change saves once at its end.
    if (m_nChangeDepth > 0) {
        m_bSavePending = true;
        return;
    }
    SaveNow();
}

void CHalvoCtrl::ScheduleSync() {
    // Several calls before the event loop runs lead to a single SyncNow. The queued call also
    // keeps the rebuild out of the caller's stack, where item pointers may still be in use.
    if (m_bSyncQueued)
        return;
    m_bSyncQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { SyncNow(); }, Qt::QueuedConnection);
}

void CHalvoCtrl::SyncNow() {
    // Lowered first, so that a request arriving during this sync can queue another.
    m_bSyncQueued = false;
    // Rebuilding now would delete items that the running work still uses; the wish is kept, and
    // the last CTreeBusy to end queues the sync again.
    if (m_nBusy > 0 || m_nChangeDepth > 0) {
        m_bSyncWanted = true;
        return;
    }
    CTreeFileLinks::Instance().Rewatch(this);
    CatchUp({});
}

QTreeWidgetItem* CHalvoCtrl::ListedItemOf(const char* key) {
    CKeyEntry* entry = FindKeyNode(key);
    // Null both for an unknown key and for one whose primary item does not pass IsFilesFile.
    return entry && IsFilesFile(entry->primary) ? entry->primary : nullptr;
}
