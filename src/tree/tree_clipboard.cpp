// Clipboard of the library trees: cut, copy, paste and duplicate.
#include <halvo/tree.h>

#include "locations/path_helpers.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/clipboard_block.h"
#include "tree/clipboard_registry.h"
#include "tree/clipboard_source.h"
#include "tree/folder_index.h"
#include "tree/library_kind.h"
#include "tree/paste_namer.h"
#include "tree/paste_progress.h"
#include "tree/tree_change.h"
#include "tree/tree_file_links.h"
#include "tree/tree_journal.h"
#include "tree/tree_record.h"
#include "tree/tree_view_state.h"
#include "tree/wait_cursor.h"

#include <QKeyEvent>
#include <QMimeData>

#include <memory>
#include <optional>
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
    const auto resolved = CClipboardRegistry::Instance().Resolve(block->m_sourceControl, block->m_sourceItem);
    if (!resolved)
        return std::nullopt;
    auto* control = qobject_cast<CHalvoCtrl*>(resolved->control);
    if (!control)
        return std::nullopt;
    return CClipboardSource{*block, control, resolved->item};
}

bool PastesIntoItself(const CClipboardSource& source, const CHalvoCtrl& target, QTreeWidgetItem* item) {
    if (source.control == &target)
        return target.FindItem(source.item, item) != 0;
    if (!CTreeFileLinks::IsSameFile(source.control->GetTreeFile(), target.GetTreeFile()))
        return false;
    QTreeWidgetItem* same = FindItemByPath(target, PathOfItem(*source.control, source.item));
    return same && target.FindItem(same, item);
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
    const std::optional<CClipboardSource> source = ReadClipboardSource(m_pOleDataSource);
    return source && source->block.m_nOperation == HALVO_CLIP_CUT && source->control == this ? source->item
                                                                                             : nullptr;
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
    CClipboardRegistry& registry = CClipboardRegistry::Instance();
    CClipboardBlock block;
    block.m_sourceControl = registry.ControlHandle(this);
    block.m_sourceItem = registry.ItemHandle(this, item);
    block.m_nOperation = operation;
    // An item of no control or of another one cannot be named: refused,
    // and the clipboard keeps what it had.
    if (block.m_sourceItem == 0)
        return 0;
    ClipboardStore(m_pOleDataSource, block);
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
    return source && source->control->CanRemove(source->item) ? 1 : 0;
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
    ClipboardStore(m_pOleDataSource, block);
}

int CHalvoCtrl::DoPaste(QTreeWidgetItem* target) {
    if (!target || !m_pOleDataSource || target->treeWidget() != this)
        return 0;
    CTreeBusy busy(this);
    CTreeRecord record(this);
    CTrackedItem tracked = Track(target);
    std::optional<CTreeChange> change(std::in_place, this, std::initializer_list<CTrackedItem*>{&tracked});
    if (!change->Finds(tracked))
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
    // A subtree pasted into itself would copy its own copies without end; a
    // cut pasted there from another window on this tree would take its own
    // copy with it when it leaves.
    if (PastesIntoItself(*source, *this, target))
        return 0;
    // A drawing never lands in a model library, nor a model among drawings.
    if (!AcceptsFilesOf(*this, *source->control, source->item))
        return 0;

    const int code = source->block.m_nOperation;
    const QString stepText = (code == HALVO_CLIP_CUT ? QStringLiteral("Move '%1' to '%2'")
                                                     : QStringLiteral("Paste '%1' into '%2'"))
                                 .arg(source->item->text(0), target->text(0));
    int mode = code == HALVO_CLIP_COPY ? 2 : code;
    // A cut from another library folder copies the files: nodes alone would
    // name files this folder does not hold.
    if (mode == 1 && !IsSameLibraryFolder(source->control->GetLibraryPath(), m_strLibraryPath))
        mode = 2;

    // What is pasted is checked before anything is copied. An item that may
    // not leave its control (the root, the all-files folder and its files,
    // items of a read-only control) is never moved, whatever made the block.
    if (code == HALVO_CLIP_CUT && !source->control->CanRemove(source->item))
        return 0;

    // The order keeps every item in at least one tree file at every moment:
    // the files are copied and the target's tree saved first; only then does
    // a cut leave its source, whose tree is saved last. Whatever fails, the
    // source stays as it was and the target gets nothing of this paste.
    m_hPastedItem = nullptr;
    CPasteRun run;
    run.owner = this;
    run.journal = std::make_unique<CTreeJournal>(m_strTreeFile);
    CPasteRun* const outer = g_pasteRun;
    g_pasteRun = &run;
    CopyTree(target, source->item, source->control, mode);
    g_pasteRun = outer;
    QTreeWidgetItem* const pasted = m_hPastedItem;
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
    target->setExpanded(true);

    // A cancelled paste leaves the source whole.
    const bool move = code == HALVO_CLIP_CUT && !run.cancelled;
    CHalvoCtrl* const from = source->control;
    const QString cannotSave = QStringLiteral("The library file \"%1\" could not be saved.");
    if (move && from == this) {
        // One tree file: the move is one save, whole or not at all.
        RemoveItem(source->item);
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
            if (!from->RemoveAndSave(source->item)) {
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
    record.Commit(stepText);
    return 1;
}

void CHalvoCtrl::TakeBackPaste(QTreeWidgetItem* pasted, const std::vector<QTreeWidgetItem*>& listed,
                               const std::vector<std::string>& copiedFiles) {
    for (QTreeWidgetItem* item : listed)
        RemoveItem(item);
    RemoveItem(pasted);
    for (const std::string& name : copiedFiles)
        CFileSystem::RemoveFile(GetFilePath(name.c_str()).c_str());
}

bool CHalvoCtrl::RemoveAndSave(QTreeWidgetItem* item) {
    CTrackedItem removed = Track(item);
    CTreeChange change(this, {&removed});
    if (!change.IsOpen())
        return false;
    // Gone meanwhile (another window took it away): nothing left to remove.
    if (!removed.item)
        return true;
    RemoveItem(removed.item);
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
