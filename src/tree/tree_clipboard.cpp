// Clipboard of the library trees: cut, copy, paste and duplicate.
#include <halvo/tree.h>

#include "locations/path_helpers.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/clipboard_block.h"
#include "tree/clipboard_registry.h"
#include "tree/clipboard_source.h"
#include "tree/folder_index.h"
#include "tree/paste_namer.h"
#include "tree/paste_progress.h"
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
};
CPasteRun* g_pasteRun = nullptr;

int CountFiles(const CHalvoCtrl* control, QTreeWidgetItem* item) {
    CDroskTreeNode node;
    int count = control->GetNodeItem(item, node) && node.GetNodeType() == DroskNodeFile ? 1 : 0;
    for (int i = 0; i < item->childCount(); ++i)
        count += CountFiles(control, item->child(i));
    return count;
}

QString FolderOf(const std::string& path) {
    QString native = CFileSystem::NativePath(path);
    while (native.size() > 1 && native.endsWith(QLatin1Char('/')))
        native.chop(1);
    return native;
}

bool SameFolder(const std::string& a, const std::string& b) {
    return FolderOf(a) == FolderOf(b);
}

// The child indexes that lead from the top level to the item.
std::vector<int> IndexPath(QTreeWidgetItem* item) {
    std::vector<int> path;
    for (; item; item = item->parent())
        path.insert(path.begin(), item->parent() ? item->parent()->indexOfChild(item)
                                                 : item->treeWidget()->indexOfTopLevelItem(item));
    return path;
}

QTreeWidgetItem* ItemAtPath(QTreeWidget* tree, const std::vector<int>& path) {
    QTreeWidgetItem* at = nullptr;
    for (const int index : path) {
        at = at ? at->child(index) : tree->topLevelItem(index);
        if (!at)
            return nullptr;
    }
    return at;
}

// Whether two items show the same nodes, all the way down.
bool SameSubtree(const CHalvoCtrl* a, QTreeWidgetItem* x, const CHalvoCtrl* b, QTreeWidgetItem* y) {
    CDroskTreeNode m, n;
    if (!a->GetNodeItem(x, m) || !b->GetNodeItem(y, n) || x->childCount() != y->childCount() ||
        m.GetNodeType() != n.GetNodeType() || std::string(m.GetDisplayName()) != n.GetDisplayName() ||
        std::string(m.GetKey()) != n.GetKey() || std::string(m.GetEquipCode()) != n.GetEquipCode())
        return false;
    for (int i = 0; i < x->childCount(); ++i)
        if (!SameSubtree(a, x->child(i), b, y->child(i)))
            return false;
    return true;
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

void CHalvoCtrl::InitClipboard() {
    m_nClipboardFormat = kClipboardFormatId;
    CClipboardRegistry::Instance().ControlHandle(this);
}

void CHalvoCtrl::ReleaseClipboard() {
    CClipboardRegistry::Instance().Unregister(this);
    ClipboardDelete(m_pOleDataSource);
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
    const std::optional<CClipboardSource> source = ReadClipboardSource(m_pOleDataSource);
    if (!source)
        return 0;
    // A subtree pasted into itself would copy its own copies without end.
    if (source->control == this && FindItem(source->item, target))
        return 0;

    const int code = source->block.m_nOperation;
    int mode = code == HALVO_CLIP_COPY ? 2 : code;
    // A cut from another library folder copies the files: nodes alone would
    // name files this folder does not hold.
    if (mode == 1 && !SameFolder(source->control->GetLibraryPath(), m_strLibraryPath))
        mode = 2;

    // What is pasted is checked before anything is copied. An item that may
    // not leave its control (the root, the all-files folder and its files,
    // items of a read-only control) is never moved, whatever made the block.
    if (code == HALVO_CLIP_CUT && !source->control->CanRemove(source->item))
        return 0;
    // A cut from
    // another control over the same tree file (another window of the
    // library) is made in this control's own copy of the source, so that one
    // save holds the move; the other control then shows the file.
    QTreeWidgetItem* ownSource = source->control == this ? source->item : nullptr;
    const bool sharedFile =
        source->control != this && code == HALVO_CLIP_CUT &&
        CFileSystem::NativePath(source->control->GetTreeFile()) == CFileSystem::NativePath(m_strTreeFile);
    if (sharedFile) {
        ownSource = ItemAtPath(this, IndexPath(source->item));
        if (!ownSource || !SameSubtree(source->control, source->item, this, ownSource)) {
            ReportPasteFailure(QStringLiteral("The library tree of the folder \"%1\" is shown otherwise in "
                                              "another window; refresh it and paste again."),
                               GetFolderFromPath(m_strTreeFile.c_str()));
            return 0;
        }
        if (FindItem(ownSource, target))
            return 0;
    }

    // The order keeps every item in at least one tree file at every moment:
    // the files are copied and the target's tree saved first; only then does
    // a cut leave its source, whose tree is saved last. Whatever fails, the
    // source stays as it was and the target gets nothing of this paste.
    m_hPastedItem = nullptr;
    CPasteRun run;
    run.owner = this;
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
        ReportPasteFailure(QStringLiteral("The files could not be copied into the folder \"%1\"."),
                           m_strLibraryPath);
        return 0;
    }
    target->setExpanded(true);

    // A cancelled paste leaves the source whole.
    const bool move = code == HALVO_CLIP_CUT && !run.cancelled;
    if (move && ownSource) {
        // One tree file: the move is one save, whole or not at all.
        RemoveItem(ownSource);
        if (!SaveTreeFile()) {
            takeBack();
            DoRefresh(nullptr);
            ReportPasteFailure(QStringLiteral("The library tree could not be saved in the folder \"%1\"."),
                               GetFolderFromPath(m_strTreeFile.c_str()));
            return 0;
        }
        if (sharedFile)
            source->control->DoRefresh(nullptr);
    } else {
        if (!SaveTreeFile()) {
            takeBack();
            ReportPasteFailure(QStringLiteral("The library tree could not be saved in the folder \"%1\"."),
                               GetFolderFromPath(m_strTreeFile.c_str()));
            return 0;
        }
        if (move) {
            CHalvoCtrl* const from = source->control;
            from->RemoveItem(source->item);
            if (!from->SaveTreeFile()) {
                // The source's file still holds the items: it is shown as it
                // is, and the target gives back what it got.
                from->DoRefresh(nullptr);
                takeBack();
                SaveTreeFile();
                ReportPasteFailure(
                    QStringLiteral("The moved items could not be removed from the library tree in the folder "
                                   "\"%1\"; they were left where they were."),
                    GetFolderFromPath(from->GetTreeFile().c_str()));
                return 0;
            }
        }
    }
    if (code != HALVO_CLIP_COPY)
        ClipboardEmpty(m_pOleDataSource);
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

void CHalvoCtrl::ReportPasteFailure(const QString& text, const std::string& folder) {
    QString shown = CFileSystem::NativePath(folder);
    if (shown.isEmpty())
        shown = QString::fromStdString(folder);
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
        run->progress = std::make_unique<CPasteProgress>(this, CountFiles(sourceCtrl, sourceItem));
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
            const std::string name = run->namer->CopyUnderFreeName(from, key, &copied);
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
    m_hPastedItem = nullptr;
    // A refused copy must not paste what the clipboard held before.
    if (DoCopy(item, HALVO_CLIP_DUPLICATE))
        DoPaste(item->parent());
    Save();
    if (m_hPastedItem) {
        setCurrentItem(m_hPastedItem);
        DoRename(m_hPastedItem);
    }
    return 1;
}
