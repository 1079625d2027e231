// Clipboard of the library trees: cut, copy, paste and duplicate.
#include <halvo/tree.h>

#include "locations/path_helpers.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/clipboard_block.h"
#include "tree/clipboard_registry.h"
#include "tree/clipboard_source.h"
#include "tree/folder_index.h"
#include "tree/item_tops.h"
#include "tree/library_kind.h"
#include "tree/paste_namer.h"
#include "tree/paste_progress.h"
#include "tree/tree_change.h"
#include "tree/tree_file_links.h"
#include "tree/tree_journal.h"
#include "tree/tree_menu.h"
#include "tree/tree_record.h"
#include "tree/tree_view_state.h"
#include "tree/wait_cursor.h"

#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <vector>

QMimeData* CHalvoCtrl::m_pOleDataSource = nullptr;

namespace {

// Every control of the process shares one format id, as a registered
// clipboard format would be.
constexpr unsigned int kClipboardFormatId = 0xC0DE;

// The state of one paste that copies files, shared by the nested CopyTree
// calls of one control.
struct CPasteRun {
    CHalvoCtrl* owner = nullptr;
    std::unique_ptr<CPasteNamer> namer;
    std::unique_ptr<CPasteProgress> progress;
    int done = 0;
    bool cancelled = false;
    bool waiting = false; // the wait cursor is up
    // A file that is there could not be copied (the folder is read-only or
    // the disk full): the paste stops and is taken back.
    bool copyFailed = false;
    // What the paste added, so that a failed paste can take it back: the
    // files it copied and the items it listed in the all-files folder.
    std::vector<std::string> copiedFiles;
    std::vector<QTreeWidgetItem*> listedItems;
    // Each copy is noted before it is made; the journal goes when the paste
    // has ended, saved or taken back.
    std::unique_ptr<CTreeJournal> journal;
};
CPasteRun* g_pasteRun = nullptr;

int CountFiles(const CHalvoCtrl* control, QTreeWidgetItem* item) {
    CDroskTreeNode node;
    int count = control->GetNodeItem(item, node) && node.GetNodeType() == DroskNodeFile ? 1 : 0;
    for (int i = 0; i < item->childCount(); ++i)
        count += CountFiles(control, item->child(i));
    return count;
}

} // namespace

std::optional<CClipboardSource> ReadClipboardSource(const QMimeData* data) {
    const std::optional<CClipboardBlock> block = ClipboardRead(data);
    if (!block || block->m_nOperation < HALVO_CLIP_COPY || block->m_nOperation > HALVO_CLIP_DUPLICATE)
        return std::nullopt;
    const std::optional<std::vector<std::uint64_t>> more = ClipboardReadMore(data);
    if (!more)
        return std::nullopt;
    const CClipboardRegistry& registry = CClipboardRegistry::Instance();
    CClipboardSource source{*block, nullptr, nullptr, {}, *more};
    std::vector<std::uint64_t> handles{block->m_sourceItem};
    handles.insert(handles.end(), more->begin(), more->end());
    // Of several items, those deleted since are left out, and so is one that
    // was moved under another of them (it comes with that one).
    for (const std::uint64_t handle : handles) {
        const auto resolved = registry.Resolve(block->m_sourceControl, handle);
        auto* control = resolved ? qobject_cast<CHalvoCtrl*>(resolved->control) : nullptr;
        if (!control)
            continue;
        source.control = control;
        source.items.push_back(resolved->item);
    }
    if (source.items.empty())
        return std::nullopt;
    source.items = TopsOf(source.items);
    source.item = source.items.front();
    return source;
}

bool PastesIntoItself(const CClipboardSource& source, const CHalvoCtrl& target, QTreeWidgetItem* item) {
    for (QTreeWidgetItem* from : source.items) {
        if (source.control == &target) {
            if (target.FindItem(from, item))
                return true;
            continue;
        }
        if (!CTreeFileLinks::IsSameFile(source.control->GetTreeFile(), target.GetTreeFile()))
            return false;
        QTreeWidgetItem* same = FindItemByPath(target, PathOfItem(*source.control, from));
        if (same && target.FindItem(same, item))
            return true;
    }
    return false;
}

bool MayLeaveTheirControl(const CClipboardSource& source) {
    return std::all_of(source.items.begin(), source.items.end(),
                       [&](QTreeWidgetItem* item) { return source.control->CanRemove(item) != 0; });
}

bool AcceptsFilesOf(const CHalvoCtrl& target, const CClipboardSource& source) {
    return std::all_of(source.items.begin(), source.items.end(),
                       [&](QTreeWidgetItem* item) { return AcceptsFilesOf(target, *source.control, item); });
}

void CHalvoCtrl::InitClipboard() {
    m_nClipboardFormat = kClipboardFormatId;
    CClipboardRegistry::Instance().ControlHandle(this);
}

void CHalvoCtrl::ReleaseClipboard() {
    CClipboardRegistry::Instance().Unregister(this);
    ClipboardDelete(m_pOleDataSource);
    CClipboardRegistry::Instance().RepaintControls();
}

QTreeWidgetItem* CHalvoCtrl::GetCutItem() const {
    const std::vector<QTreeWidgetItem*> items = GetCutItems();
    return items.empty() ? nullptr : items.front();
}

std::vector<QTreeWidgetItem*> CHalvoCtrl::GetCutItems() const {
    const std::optional<CClipboardSource> source = ReadClipboardSource(m_pOleDataSource);
    return source && source->block.m_nOperation == HALVO_CLIP_CUT && source->control == this
               ? source->items
               : std::vector<QTreeWidgetItem*>();
}

bool CHalvoCtrl::HandleClipboardKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier)
        return false;
    QTreeWidgetItem* item = currentItem();
    switch (event->key()) {
    case Qt::Key_X:
        if (CanCut(item))
            DoCut(item);
        return true;
    case Qt::Key_C:
        // Taken even when refused: the view would put the text on the system clipboard.
        if (CanCopy(item))
            DoCopy(item, HALVO_CLIP_COPY);
        return true;
    case Qt::Key_V:
        if (CanPaste(item))
            DoPaste(item);
        return true;
    case Qt::Key_D:
        if (CanDuplicate(item))
            DoDuplicate(item);
        return true;
    default:
        return false;
    }
}

int CHalvoCtrl::DoCut(QTreeWidgetItem* item) {
    DoCopy(item, HALVO_CLIP_CUT);
    return 1;
}

int CHalvoCtrl::DoCopy(QTreeWidgetItem* item, int operation) {
    if (!item)
        return 0;
    return DoCopyItems({item}, operation);
}

int CHalvoCtrl::DoCopyItems(const std::vector<QTreeWidgetItem*>& items, int operation) {
    if (items.empty())
        return 0;
    CClipboardRegistry& registry = CClipboardRegistry::Instance();
    CClipboardBlock block;
    block.m_sourceControl = registry.ControlHandle(this);
    block.m_nOperation = operation;
    std::vector<std::uint64_t> handles;
    for (QTreeWidgetItem* item : items) {
        // An item of no control or of another one cannot be named: refused,
        // and the clipboard keeps what it had.
        const std::uint64_t handle = registry.ItemHandle(this, item);
        if (handle == 0)
            return 0;
        handles.push_back(handle);
    }
    block.m_sourceItem = handles.front();
    ClipboardStore(m_pOleDataSource, block, std::vector<std::uint64_t>(handles.begin() + 1, handles.end()));
    registry.RepaintControls();
    return 1;
}

QByteArray CHalvoCtrl::GetGlobalCopyData() {
    const std::optional<CClipboardSource> source = ReadClipboardSource(m_pOleDataSource);
    return source ? source->block.Encode() : QByteArray();
}

int CHalvoCtrl::CanPaste(QTreeWidgetItem* item) {
    if (!m_pOleDataSource || m_bReadOnly)
        return 0;
    return IsValidDropTarget(item, m_pOleDataSource);
}

int CHalvoCtrl::CanMoveOnDrag() {
    const std::optional<CClipboardSource> source = ReadClipboardSource(m_pOleDataSource);
    return source && MayLeaveTheirControl(*source) ? 1 : 0;
}

void CHalvoCtrl::SetOperation(int move) {
    const std::optional<CClipboardSource> source = ReadClipboardSource(m_pOleDataSource);
    if (!source)
        return;
    CClipboardBlock block = source->block;
    if (block.m_nOperation != HALVO_CLIP_COPY || source->control == this)
        block.m_nOperation = move ? HALVO_CLIP_CUT : HALVO_CLIP_COPY;
    else
        block.m_nOperation = HALVO_CLIP_DUPLICATE;
    ClipboardStore(m_pOleDataSource, block, source->more);
}

int CHalvoCtrl::DoPaste(QTreeWidgetItem* target) {
    if (!target || !m_pOleDataSource || target->treeWidget() != this)
        return 0;
    return PasteClipboard(target);
}

int CHalvoCtrl::PasteClipboard(QTreeWidgetItem* target) {
    CTreeBusy busy(this);
    CTreeRecord record(this);
    m_pastedItems.clear();
    CTrackedItem tracked = Track(target);
    std::vector<CTrackedItem*> trackedItems;
    if (target)
        trackedItems.push_back(&tracked);
    std::optional<CTreeChange> change(std::in_place, this, trackedItems);
    if (target ? !change->Finds(tracked) : !change->IsOpen())
        return 0;
    target = tracked.item;
    const std::optional<CClipboardSource> source = ReadClipboardSource(m_pOleDataSource);
    if (!source)
        return 0;
    // The source's items are read until the paste ends: a reload that events
    // run meanwhile (its file saved by another window) waits till then.
    std::optional<CTreeBusy> sourceBusy;
    if (source->control != this)
        sourceBusy.emplace(source->control);
    const std::vector<QTreeWidgetItem*>& items = source->items;
    // Where each item goes: the target, or beside itself.
    std::vector<QTreeWidgetItem*> targets;
    for (QTreeWidgetItem* item : items) {
        targets.push_back(target ? target : item->parent());
        if (!targets.back() || targets.back()->treeWidget() != this)
            return 0;
    }
    // A subtree pasted into itself would copy its own copies without end; a
    // cut pasted there from another window on this tree would take its own
    // copy with it when it leaves.
    if (target && PastesIntoItself(*source, *this, target))
        return 0;
    // A drawing never lands in a model library, nor a model among drawings.
    if (!AcceptsFilesOf(*this, *source))
        return 0;

    const int code = source->block.m_nOperation;
    const QString stepText = items.size() == 1
                                 ? (code == HALVO_CLIP_CUT ? QStringLiteral("Move '%1' to '%2'")
                                                           : QStringLiteral("Paste '%1' into '%2'"))
                                       .arg(source->item->text(0), targets.front()->text(0))
                                 : (code == HALVO_CLIP_CUT ? QStringLiteral("Move %1 items to '%2'")
                                                           : QStringLiteral("Paste %1 items into '%2'"))
                                       .arg(items.size())
                                       .arg(targets.front()->text(0));
    int mode = code == HALVO_CLIP_COPY ? 2 : code;
    // A cut from another library folder copies the files: nodes alone would
    // name files this folder does not hold.
    if (mode == 1 && !IsSameLibraryFolder(source->control->GetLibraryPath(), m_strLibraryPath))
        mode = 2;

    // What is pasted is checked before anything is copied. An item that may
    // not leave its control (the root, the all-files folder and its files,
    // items of a read-only control) is never moved, whatever made the block.
    if (code == HALVO_CLIP_CUT && !MayLeaveTheirControl(*source))
        return 0;

    // The order keeps every item in at least one tree file at every moment:
    // the files are copied and the target's tree saved first; only then does
    // a cut leave its source, whose tree is saved last. Whatever fails, the
    // source stays as it was and the target gets nothing of this paste.
    CPasteRun run;
    run.owner = this;
    run.journal = std::make_unique<CTreeJournal>(m_strTreeFile);
    if (mode == 2) {
        // One progress over the files of every item.
        int total = 0;
        for (QTreeWidgetItem* item : items)
            total += CountFiles(source->control, item);
        run.namer = std::make_unique<CPasteNamer>(m_strLibraryPath);
        run.progress = std::make_unique<CPasteProgress>(this, total, this);
    }
    // One wait cursor for the whole paste.
    CWaitCursor wait;
    run.waiting = true;
    CPasteRun* const outer = g_pasteRun;
    g_pasteRun = &run;
    std::vector<QTreeWidgetItem*> pasted;
    for (std::size_t i = 0; i < items.size() && !run.cancelled; ++i) {
        m_hPastedItem = nullptr;
        CopyTree(targets[i], items[i], source->control, mode);
        if (m_hPastedItem)
            pasted.push_back(m_hPastedItem);
    }
    g_pasteRun = outer;
    m_hPastedItem = pasted.empty() ? nullptr : pasted.front();
    const auto takeBack = [&] {
        TakeBackPaste(pasted, run.listedItems, run.copiedFiles);
        m_hPastedItem = nullptr;
    };
    if (run.copyFailed) {
        takeBack();
        m_bSavePending = false;
        ReportPasteFailure(QStringLiteral("The files could not be copied into the folder \"%1\"."),
                           m_strLibraryPath);
        return 0;
    }
    for (QTreeWidgetItem* at : std::set<QTreeWidgetItem*>(targets.begin(), targets.end()))
        at->setExpanded(true);

    // A cancelled paste leaves the source whole.
    const bool move = code == HALVO_CLIP_CUT && !run.cancelled;
    CHalvoCtrl* const from = source->control;
    const QString cannotSave = QStringLiteral("The library file \"%1\" could not be saved.");
    if (move && from == this) {
        // One tree file: the move is one save, whole or not at all.
        for (QTreeWidgetItem* item : items)
            RemoveItem(item);
        if (!SaveNow()) {
            takeBack();
            m_bSavePending = false;
            change.reset();
            DoRefresh(nullptr);
            ReportPasteFailure(cannotSave, m_strTreeFile);
            return 0;
        }
        m_bSavePending = false;
    } else {
        if (!SaveNow()) {
            takeBack();
            m_bSavePending = false;
            ReportPasteFailure(cannotSave, m_strTreeFile);
            return 0;
        }
        m_bSavePending = false;
        if (move) {
            // Another control may show the same tree file: this change is
            // saved first, so that the source's own change reads it.
            change.reset();
            if (!from->RemoveAndSave(items)) {
                // The source's file still holds the items: it is shown as it
                // is, and the target gives back what it got.
                from->DoRefresh(nullptr);
                CTreeChange back(this);
                takeBack();
                if (back.IsOpen())
                    Save();
                ReportPasteFailure(
                    QStringLiteral("The moved items could not be removed from the library file "
                                   "\"%1\"; they were left where they were."),
                    from->GetTreeFile());
                return 0;
            }
        }
    }
    if (code != HALVO_CLIP_COPY) {
        ClipboardEmpty(m_pOleDataSource);
        CClipboardRegistry::Instance().RepaintControls();
    }
    m_pastedItems = pasted;
    record.Commit(stepText);
    return 1;
}

void CHalvoCtrl::TakeBackPaste(const std::vector<QTreeWidgetItem*>& pasted,
                               const std::vector<QTreeWidgetItem*>& listed,
                               const std::vector<std::string>& copiedFiles) {
    for (QTreeWidgetItem* item : listed)
        RemoveItem(item);
    for (auto it = pasted.rbegin(); it != pasted.rend(); ++it)
        RemoveItem(*it);
    for (const std::string& name : copiedFiles)
        CFileSystem::RemoveFile(GetFilePath(name.c_str()).c_str());
}

bool CHalvoCtrl::RemoveAndSave(const std::vector<QTreeWidgetItem*>& items) {
    std::vector<CTrackedItem> removed = Track(items);
    CTreeChange change(this, PointersTo(removed));
    if (!change.IsOpen())
        return false;
    // Those gone meanwhile (another window took them away) have nothing left to remove.
    bool any = false;
    for (const CTrackedItem& item : removed)
        if (item.item) {
            RemoveItem(item.item);
            any = true;
        }
    if (!any)
        return true;
    const bool saved = SaveNow();
    m_bSavePending = false;
    return saved;
}

// place: the folder or the tree file the failure names.
void CHalvoCtrl::ReportPasteFailure(const QString& text, const std::string& place) {
    QString shown = CFileSystem::NativePath(place);
    if (shown.isEmpty())
        shown = QString::fromStdString(place);
    ZaMessageBox(this, text.arg(shown) + QStringLiteral(" Nothing was pasted."), QStringLiteral("Error"),
                 QMessageBox::Critical, QMessageBox::Ok);
}

void CHalvoCtrl::CopyTree(QTreeWidgetItem* target, QTreeWidgetItem* sourceItem, CHalvoCtrl* sourceCtrl,
                          int pasteMode) {
    if (!target || !sourceItem || !sourceCtrl)
        return;
    // Calls from outside a paste get a run of their own.
    CPasteRun own;
    CPasteRun* run = g_pasteRun && g_pasteRun->owner == this ? g_pasteRun : &own;
    CPasteRun* const outer = g_pasteRun;
    if (run == &own) {
        own.owner = this;
        g_pasteRun = &own;
    }
    // One wait cursor for the whole run, not one per item.
    struct CRunCursor {
        CPasteRun* run;
        std::optional<CWaitCursor> cursor;
        ~CRunCursor() {
            if (cursor)
                run->waiting = false;
        }
    } wait{run, std::nullopt};
    if (!run->waiting) {
        wait.cursor.emplace();
        run->waiting = true;
    }
    if (pasteMode == 2 && !run->namer) {
        run->namer = std::make_unique<CPasteNamer>(m_strLibraryPath);
        run->progress = std::make_unique<CPasteProgress>(this, CountFiles(sourceCtrl, sourceItem), this);
    }
    struct CRestore {
        CPasteRun* outer;
        ~CRestore() { g_pasteRun = outer; }
    } restore{outer};
    if (run->cancelled)
        return;

    CDroskTreeNode node;
    if (!sourceCtrl->GetNodeItem(sourceItem, node))
        return;
    QTreeWidgetItem* filesFolder = GetFilesFolder();
    // The images of a file just copied need no look at the disk.
    struct CJustAdded {
        CFolderIndex& index;
        ~CJustAdded() { index.SetJustAdded(std::string()); }
    } justAdded{*m_folderIndex};
    if (pasteMode == 2 && node.GetNodeType() == DroskNodeFile) {
        if (!run->progress->Step(run->done)) {
            run->cancelled = true;
            return;
        }
        const std::string key = node.GetKey();
        // A key that is no plain file name never reaches the disk.
        if (CFileSystem::IsSafeKey(key.c_str())) {
            bool copied = false;
            const std::string from = sourceCtrl->GetFilePath(key.c_str());
            CTreeJournal* journal = run->journal.get();
            const std::string name =
                run->namer->CopyUnderFreeName(from, key, &copied, [journal](const std::string& path) {
                    if (journal)
                        journal->Note(CJournalKind::Made, path);
                });
            // A missing file gets its node all the same (it shows as
            // missing); one that is there but cannot be copied fails the paste.
            if (!copied && CFileSystem::IsFile(from.c_str())) {
                run->copyFailed = true;
                run->cancelled = true;
                return;
            }
            node.SetKey(name.c_str());
            if (copied) {
                m_folderIndex->SetJustAdded(name);
                run->copiedFiles.push_back(name);
                CTreeRecord::FileCreated(this, GetFilePath(name.c_str()));
            }
            if (copied && filesFolder && target != filesFolder) {
                const unsigned long long listed = m_libraryTree.Insert(node, GetNode(filesFolder), 0);
                run->listedItems.push_back(InsertItem(listed, filesFolder, nullptr));
            }
        }
        ++run->done;
    }

    const unsigned long long handle = m_libraryTree.Insert(node, GetNode(target), 0);
    QTreeWidgetItem* item = InsertItem(handle, target, nullptr);
    if (node.GetNodeType() == DroskNodeFile)
        UpdateKey(node.GetKey(), nullptr);
    justAdded.index.SetJustAdded(std::string());
    if (!m_hPastedItem)
        m_hPastedItem = item;
    if (!item)
        return;

    // The children as they are now: copies made below must not be copied again.
    std::vector<QTreeWidgetItem*> children;
    children.reserve(static_cast<size_t>(sourceItem->childCount()));
    for (int i = 0; i < sourceItem->childCount(); ++i)
        children.push_back(sourceItem->child(i));
    for (QTreeWidgetItem* child : children) {
        if (run->cancelled)
            break;
        CopyTree(item, child, sourceCtrl, pasteMode);
    }
}

int CHalvoCtrl::DoDuplicate(QTreeWidgetItem* item) {
    CTreeBusy busy(this);
    // The copy and its naming are one step.
    CTreeRecord record(this);
    const QString name = item ? item->text(0) : QString();
    m_hPastedItem = nullptr;
    // A refused copy must not paste what the clipboard held before. The
    // paste saves the tree.
    if (DoCopy(item, HALVO_CLIP_DUPLICATE))
        DoPaste(item->parent());
    if (m_hPastedItem) {
        record.Commit(QStringLiteral("Duplicate '%1'").arg(name));
        setCurrentItem(m_hPastedItem);
        DoRename(m_hPastedItem);
    }
    return 1;
}

int CHalvoCtrl::DoDuplicateItems(const std::vector<QTreeWidgetItem*>& items) {
    if (items.size() == 1)
        return DoDuplicate(items.front());
    if (!AppliesToAll(items, ID_TREE_DUPLICATE))
        return 0;
    CTreeBusy busy(this);
    CTreeRecord record(this);
    const QString first = items.front()->text(0);
    if (!DoCopyItems(items, HALVO_CLIP_DUPLICATE))
        return 0;
    // The copies are selected in the end; a selection kept meanwhile would
    // be brought up to date at every row the paste inserts.
    clearSelection();
    if (!PasteClipboard(nullptr))
        return 0;
    const std::vector<QTreeWidgetItem*> copies = m_pastedItems;
    if (copies.empty())
        return 1;
    record.Commit(copies.size() == 1 ? QStringLiteral("Duplicate '%1'").arg(first)
                                     : QStringLiteral("Duplicate %1 items").arg(copies.size()));
    // The copies are selected rather than named one by one, which would ask
    // as many times.
    SelectAll(copies);
    return 1;
}
