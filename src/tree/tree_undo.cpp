#include "tree/tree_undo.h"

#include "locations/path_helpers.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/key_index.h"
#include "tree/paste_progress.h"
#include "tree/tree_change.h"
#include "tree/tree_record.h"
#include "tree/wait_cursor.h"

#include <QApplication>
#include <QUndoStack>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <strings.h>

namespace {

QString Quoted(const std::string& text) {
    return QStringLiteral("\"%1\"").arg(QString::fromStdString(text));
}

// How a step names a node to the user: a file by its file name, anything
// else by its name.
QString NameOf(const CDroskTreeNode& node) {
    return Quoted(node.GetNodeType() == DroskNodeFile ? node.GetKey() : node.GetDisplayName());
}

QString FileName(const std::string& path) {
    return Quoted(GetFileNameFromPath(path.c_str()));
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The file a step made, as it made it. The module's own moves of the file
// since (a rename and back, a trip to the trash and back) keep its inode
// and its modification time and only move its status-change time on.
bool SameFileAsMade(const CFileStamp& now, const CFileStamp& made) {
    return now.exists && made.exists && now.device == made.device && now.inode == made.inode &&
           now.size == made.size && now.mtimeSec == made.mtimeSec && now.mtimeNsec == made.mtimeNsec;
}

} // namespace

// Applies one control's changes backwards (undo) or forwards (redo) as one
// read-modify-write of its tree file.
class CTreeStepApplier {
public:
    CTreeStepApplier(CStepGroup& group, bool undo) : m_group(group), m_undo(undo) {}

    CStepOutcome Run(QString* why);

private:
    bool CheckFile(const CFileChange& file, QString* why) const;
    // The change, made in this direction, takes a file out of the library folder.
    bool Removes(const CFileChange& file) const;
    bool DoFile(CFileChange& file, bool undo);
    bool ApplyItem(const CItemChange& change, QString* why);
    // A file's new name or content on every item of its key at once, as the
    // rename itself gave it: the number of changes taken from `at` on, 0
    // when they are not exactly one whole key's items.
    std::size_t RekeyFile(const std::vector<const CItemChange*>& items, std::size_t at);
    bool TakeOut(const CItemPath& parent, int index, const CStepSubtree& nodes, QString* why);
    bool PutIn(const CItemPath& parent, int index, const CStepSubtree& nodes, QString* why);
    bool Replace(const CItemPath& parent, int index, const CDroskTreeNode& from, const CDroskTreeNode& to,
                 QString* why);
    void Touch(const CDroskTreeNode& node);
    void Focus(QTreeWidgetItem* item);

    CStepGroup& m_group;
    const bool m_undo;
    CHalvoCtrl* m_c = nullptr;
    // The keys whose items to bring in line once the files are in place,
    // by their folded form.
    std::map<std::string, std::string> m_keys;
    CItemPath m_focus;
    bool m_hasFocus = false;
    bool m_focusListed = false;
};

CStepOutcome CTreeStepApplier::Run(QString* why) {
    m_c = m_group.control;
    if (!m_c) {
        *why = QStringLiteral("the library window it was made in is closed");
        return CStepOutcome::Refused;
    }
    CTreeRecord::CPause pause;
    CTreeBusy busy(m_c);
    CTreeChange change(m_c);
    if (!change.IsOpen())
        return CStepOutcome::Busy;
    // A long step shows how far it is, and may be stopped while it moves
    // files: what it moved goes back, and the step stays as it was.
    CWaitCursor wait;
    const int total = static_cast<int>(m_group.files.size() + m_group.items.size());
    std::optional<CPasteProgress> progress;
    progress.emplace(m_c, total, m_c, m_undo ? QStringLiteral("Undo") : QStringLiteral("Redo"),
                     m_undo ? QStringLiteral("Undoing...") : QStringLiteral("Redoing..."));
    int steps = 0;
    bool stopped = false;

    // The files first: each must be as the step left it.
    std::vector<CFileChange*> files;
    for (CFileChange& file : m_group.files)
        files.push_back(&file);
    if (m_undo)
        std::reverse(files.begin(), files.end());
    for (const CFileChange* file : files)
        if (!CheckFile(*file, why))
            return CStepOutcome::Refused;
    // A file that comes (back) is there before its items, one that goes
    // leaves after them, as the edits themselves do it: the items are filed
    // by the names the folder holds.
    std::vector<CFileChange*> before, after;
    for (CFileChange* file : files)
        (Removes(*file) ? after : before).push_back(file);

    std::vector<CFileChange*> done;
    const auto giveBack = [&] {
        while (!done.empty()) {
            DoFile(*done.back(), !m_undo);
            done.pop_back();
        }
    };
    const auto move = [&](const std::vector<CFileChange*>& batch) {
        for (CFileChange* file : batch) {
            if (!progress->Step(steps++)) {
                stopped = true;
                return false;
            }
            if (!DoFile(*file, m_undo)) {
                *why = QStringLiteral("the file %1 could not be moved").arg(FileName(file->path));
                return false;
            }
            done.push_back(file);
        }
        return true;
    };
    if (!move(before)) {
        giveBack();
        return stopped ? CStepOutcome::Busy : CStepOutcome::Refused;
    }
    // The items, in memory; the tree file is written only when all went.
    std::vector<const CItemChange*> items;
    for (const CItemChange& change : m_group.items)
        items.push_back(&change);
    if (m_undo)
        std::reverse(items.begin(), items.end());
    for (std::size_t i = 0; i < items.size();) {
        const std::size_t taken = RekeyFile(items, i);
        if (taken) {
            i += taken;
            continue;
        }
        // Items are changed in memory only: once begun, they run to the end.
        if ((i & 255) == 0)
            progress->Step(steps);
        ++steps;
        if (!ApplyItem(*items[i], why)) {
            giveBack();
            m_c->ReloadKeepingView({});
            return CStepOutcome::Refused;
        }
        ++i;
    }
    if (!move(after)) {
        giveBack();
        m_c->ReloadKeepingView({});
        return stopped ? CStepOutcome::Busy : CStepOutcome::Refused;
    }
    // Images follow whether each file is there now.
    for (const auto& [folded, key] : m_keys)
        m_c->UpdateKey(key.c_str(), nullptr);
    m_c->Save();
    // Laid out again before the user is taken to the item.
    progress.reset();
    if (m_hasFocus)
        m_c->SelectItem(FindItemByPath(*m_c, m_focus));
    m_c->UpdatePropWnd(m_c->currentItem());
    return CStepOutcome::Done;
}

bool CTreeStepApplier::CheckFile(const CFileChange& file, QString* why) const {
    const char* path = file.path.c_str();
    const auto missing = [&](const std::string& p) {
        *why = QStringLiteral("the file %1 is no longer in the library folder").arg(FileName(p));
        return false;
    };
    const auto taken = [&](const std::string& p) {
        *why = QStringLiteral("there is another file %1 in the library folder now").arg(FileName(p));
        return false;
    };
    const auto fromTrash = [&]() {
        if (!CFileSystem::IsInTrash(file.trashed)) {
            *why = QStringLiteral("the file %1 is no longer in the trash").arg(FileName(file.path));
            return false;
        }
        return CFileSystem::Exists(path) ? taken(file.path) : true;
    };
    switch (file.kind) {
    case CFileChangeKind::Created:
        if (!m_undo)
            return fromTrash();
        if (!CFileSystem::IsFile(path))
            return missing(file.path);
        if (!SameFileAsMade(CFileStamp::Of(path), file.stamp)) {
            *why = QStringLiteral("the file %1 was changed after this step made it").arg(FileName(file.path));
            return false;
        }
        return true;
    case CFileChangeKind::Trashed:
        if (m_undo)
            return fromTrash();
        return CFileSystem::IsFile(path) ? true : missing(file.path);
    case CFileChangeKind::Erased:
        *why = QStringLiteral("the file %1 was deleted for good (there was no trash to take it)")
                   .arg(FileName(file.path));
        return false;
    case CFileChangeKind::Renamed: {
        const std::string& from = m_undo ? file.path : file.oldPath;
        const std::string& to = m_undo ? file.oldPath : file.path;
        if (!CFileSystem::IsFile(from.c_str()))
            return missing(from);
        // A new spelling of the same name is no other file.
        if (!SameNameIgnoringCase(from, to) && CFileSystem::Exists(to.c_str()))
            return taken(to);
        return true;
    }
    }
    return false;
}

bool CTreeStepApplier::Removes(const CFileChange& file) const {
    switch (file.kind) {
    case CFileChangeKind::Created:
        return m_undo;
    case CFileChangeKind::Trashed:
    case CFileChangeKind::Erased:
        return !m_undo;
    case CFileChangeKind::Renamed:
        return false;
    }
    return false;
}

bool CTreeStepApplier::DoFile(CFileChange& file, bool undo) {
    const char* path = file.path.c_str();
    switch (file.kind) {
    case CFileChangeKind::Created:
        if (undo)
            return CFileSystem::MoveToTrash(path, &file.trashed);
        if (!CFileSystem::RestoreFromTrash(file.trashed, path))
            return false;
        // Back from the trash as the step left it; the move itself counts as
        // a change of the file's status.
        file.stamp = CFileStamp::Of(path);
        return true;
    case CFileChangeKind::Trashed:
        return undo ? CFileSystem::RestoreFromTrash(file.trashed, path)
                    : CFileSystem::MoveToTrash(path, &file.trashed);
    case CFileChangeKind::Erased:
        return false;
    case CFileChangeKind::Renamed:
        return undo ? CFileSystem::RenameFile(path, file.oldPath.c_str())
                    : CFileSystem::RenameFile(file.oldPath.c_str(), path);
    }
    return false;
}

bool CTreeStepApplier::ApplyItem(const CItemChange& change, QString* why) {
    switch (change.kind) {
    case CItemChangeKind::Inserted:
        return m_undo ? TakeOut(change.parent, change.index, change.nodes, why)
                      : PutIn(change.parent, change.index, change.nodes, why);
    case CItemChangeKind::Removed:
        return m_undo ? PutIn(change.parent, change.index, change.nodes, why)
                      : TakeOut(change.parent, change.index, change.nodes, why);
    case CItemChangeKind::Changed:
        return m_undo ? Replace(change.parent, change.index, change.after, change.before, why)
                      : Replace(change.parent, change.index, change.before, change.after, why);
    }
    return false;
}

std::size_t CTreeStepApplier::RekeyFile(const std::vector<const CItemChange*>& items, std::size_t at) {
    const auto from = [&](const CItemChange* c) -> const CDroskTreeNode& {
        return m_undo ? c->after : c->before;
    };
    const auto to = [&](const CItemChange* c) -> const CDroskTreeNode& {
        return m_undo ? c->before : c->after;
    };
    const CItemChange* first = items[at];
    if (first->kind != CItemChangeKind::Changed || from(first).GetNodeType() != DroskNodeFile ||
        to(first).GetNodeType() != DroskNodeFile)
        return 0;
    // The run of changes from one content to one other.
    std::size_t end = at;
    while (end < items.size() && items[end]->kind == CItemChangeKind::Changed &&
           IsSameNode(from(items[end]), from(first)) && IsSameNode(to(items[end]), to(first)))
        ++end;
    CKeyEntry* entry = m_c->FindKeyNode(from(first).GetKey());
    if (!entry || entry->items.size() != end - at)
        return 0;
    for (std::size_t i = at; i < end; ++i) {
        CItemPath path = items[i]->parent;
        path.push_back(StepOfNode(from(items[i]), items[i]->index));
        QTreeWidgetItem* item = FindItemByPath(*m_c, path);
        const CDroskTreeNode* now = item ? m_c->GetLibraryTree().FindNodeItem(m_c->GetNode(item)) : nullptr;
        bool inEntry = false;
        for (QTreeWidgetItem* shown : entry->items)
            inEntry = inEntry || shown == item;
        if (!now || !IsSameNode(*now, from(first)) || !inEntry)
            return 0;
    }
    // UpdateKey brings every item of the key in line itself.
    CDroskTreeNode content = to(first);
    QTreeWidgetItem* current = m_c->currentItem();
    m_c->UpdateKey(from(first).GetKey(), &content);
    Focus(current);
    return end - at;
}

bool CTreeStepApplier::TakeOut(const CItemPath& parent, int index, const CStepSubtree& nodes, QString* why) {
    if (nodes.empty())
        return true;
    CItemPath path = parent;
    path.push_back(StepOfNode(nodes.front().node, index));
    QTreeWidgetItem* item = FindItemByPath(*m_c, path);
    if (item && !IsSameSubtree(*m_c, item, nodes)) {
        // Another sibling of the same name may be the one.
        QTreeWidgetItem* holder = item->parent();
        item = nullptr;
        for (int i = 0; holder && i < holder->childCount() && !item; ++i)
            if (IsSameSubtree(*m_c, holder->child(i), nodes))
                item = holder->child(i);
    }
    if (!item) {
        *why = QStringLiteral("%1 is no longer as this step left it; the library was changed in another "
                              "window or by another program since")
                   .arg(NameOf(nodes.front().node));
        return false;
    }
    for (const CStepNode& node : nodes)
        Touch(node.node);
    Focus(item->parent());
    // The current item goes to the parent now: the view would hand it to a
    // neighbour, which a step taking out a run of items takes out next, and
    // so on through the run, the properties redrawn each time.
    for (QTreeWidgetItem* shown = m_c->currentItem(); shown; shown = shown->parent())
        if (shown == item) {
            m_c->setCurrentItem(item->parent());
            break;
        }
    m_c->RemoveItem(item);
    return true;
}

bool CTreeStepApplier::PutIn(const CItemPath& parent, int index, const CStepSubtree& nodes, QString* why) {
    if (nodes.empty())
        return true;
    QTreeWidgetItem* holder = parent.empty() ? nullptr : FindItemByPath(*m_c, parent);
    if (!holder) {
        *why = QStringLiteral("the category %1 it belongs in is no longer in the library")
                   .arg(parent.empty() ? QStringLiteral("\"\"") : Quoted(parent.back().name));
        return false;
    }
    std::vector<QTreeWidgetItem*> chain;
    std::vector<QTreeWidgetItem*> made;
    for (const CStepNode& node : nodes) {
        const int depth = std::min<int>(node.depth, static_cast<int>(chain.size()));
        chain.resize(static_cast<std::size_t>(depth));
        QTreeWidgetItem* under = chain.empty() ? holder : chain.back();
        const int at = chain.empty() ? std::clamp(index, 0, holder->childCount()) : under->childCount();
        chain.push_back(under ? m_c->InsertItemAt(node.node, under, at) : nullptr);
        made.push_back(chain.back());
        Touch(node.node);
    }
    // Opened as they were once all is in: an item opens only with children.
    for (std::size_t i = 0; i < made.size(); ++i)
        if (nodes[i].expanded && made[i])
            made[i]->setExpanded(true);
    Focus(made.front());
    return true;
}

bool CTreeStepApplier::Replace(const CItemPath& parent, int index, const CDroskTreeNode& from,
                               const CDroskTreeNode& to, QString* why) {
    CItemPath path = parent;
    path.push_back(StepOfNode(from, index));
    QTreeWidgetItem* item = FindItemByPath(*m_c, path);
    const CDroskTreeNode* now = item ? m_c->GetLibraryTree().FindNodeItem(m_c->GetNode(item)) : nullptr;
    if (!now || !IsSameNode(*now, from)) {
        *why = QStringLiteral("%1 is no longer as this step left it; the library was changed in another "
                              "window or by another program since")
                   .arg(NameOf(from));
        return false;
    }
    Touch(from);
    Touch(to);
    const bool rekeyed = from.GetNodeType() == DroskNodeFile && std::strcmp(from.GetKey(), to.GetKey()) != 0;
    if (rekeyed && item->childCount() == 0) {
        // A file item of another key is an item of another key entry.
        QTreeWidgetItem* holder = item->parent();
        const int at = holder ? holder->indexOfChild(item) : 0;
        const bool current = m_c->currentItem() == item;
        m_c->RemoveItem(item);
        item = holder ? m_c->InsertItemAt(to, holder, at) : nullptr;
        if (current && item)
            m_c->setCurrentItem(item);
    } else {
        m_c->SetItemNode(item, to);
    }
    Focus(item);
    return true;
}

void CTreeStepApplier::Touch(const CDroskTreeNode& node) {
    if (node.GetNodeType() == DroskNodeFile)
        m_keys.emplace(CKeyIndex::FoldKey(node.GetKey()), node.GetKey());
}

void CTreeStepApplier::Focus(QTreeWidgetItem* item) {
    if (!item)
        return;
    // The all-files folder's copy of an item the step also put in a category
    // is no place to take the user to: it would open the whole listing.
    QTreeWidgetItem* files = m_c->GetFilesFolder();
    const bool listed = files && (item == files || item->parent() == files);
    if (listed && m_hasFocus && !m_focusListed)
        return;
    m_focus = PathOfItem(*m_c, item);
    m_hasFocus = true;
    m_focusListed = listed;
}

// ---------------------------------------------------------------- the step

CTreeUndoStep::CTreeUndoStep(const QString& text, std::vector<CStepGroup> groups)
    : m_groups(std::move(groups)) {
    setText(text);
}

void CTreeUndoStep::undo() {
    Called(true);
}

void CTreeUndoStep::redo() {
    Called(false);
}

void CTreeUndoStep::Called(bool undo) {
    if (m_bApplied) {
        m_bApplied = false;
        return;
    }
    if (Apply(undo) != CStepOutcome::Done)
        setObsolete(true);
}

CStepOutcome CTreeUndoStep::Apply(bool undo) {
    // Undone from the last control's changes back to the first's; a control
    // that cannot follow gives back what the ones before it did.
    std::vector<CStepGroup*> order;
    for (CStepGroup& group : m_groups)
        order.push_back(&group);
    if (undo)
        std::reverse(order.begin(), order.end());
    QWidget* owner = order.empty() ? nullptr : order.front()->control.data();
    QString why;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const CStepOutcome outcome = CTreeStepApplier(*order[i], undo).Run(&why);
        if (outcome == CStepOutcome::Done)
            continue;
        while (i-- > 0) {
            QString ignored;
            CTreeStepApplier(*order[i], !undo).Run(&ignored);
        }
        if (outcome == CStepOutcome::Refused) {
            const QString text =
                undo ? QStringLiteral("\"%1\" cannot be undone: %2.\n\nNothing was changed, and "
                                      "the step is taken off the undo list.")
                     : QStringLiteral("\"%1\" cannot be redone: %2.\n\nNothing was changed, and "
                                      "the step is taken off the redo list.");
            ZaMessageBox(owner ? owner : QApplication::activeWindow(), text.arg(this->text(), why),
                         QStringLiteral("Warning"), QMessageBox::Warning);
        }
        return outcome;
    }
    return CStepOutcome::Done;
}

namespace {

int Step(QUndoStack* stack, bool undo) {
    if (!stack || !(undo ? stack->canUndo() : stack->canRedo()))
        return 0;
    const int index = undo ? stack->index() - 1 : stack->index();
    auto* step = dynamic_cast<CTreeUndoStep*>(const_cast<QUndoCommand*>(stack->command(index)));
    if (step) {
        switch (step->Apply(undo)) {
        case CStepOutcome::Done:
            break;
        case CStepOutcome::Refused:
            // The stack drops an obsolete step instead of calling it.
            step->setObsolete(true);
            undo ? stack->undo() : stack->redo();
            return 0;
        case CStepOutcome::Busy:
            return 0;
        }
    }
    // The stack only moves on: the step's work is done.
    if (step)
        step->MarkApplied();
    undo ? stack->undo() : stack->redo();
    return 1;
}

} // namespace

int UndoTreeStep(QUndoStack* stack) {
    return Step(stack, true);
}

int RedoTreeStep(QUndoStack* stack) {
    return Step(stack, false);
}

int CHalvoCtrl::Undo() {
    return UndoTreeStep(m_pUndoStack);
}

int CHalvoCtrl::Redo() {
    return RedoTreeStep(m_pUndoStack);
}
