#include "tree/tree_undo.h"

#include "locations/path_helpers.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/key_index.h"
#include "tree/paste_progress.h"
#include "tree/tree_change.h"
#include "tree/tree_journal.h"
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
    CTreeStepApplier(CStepGroup& group, bool undo, QString stepText)
        : m_group(group), m_undo(undo), m_stepText(std::move(stepText)) {}

    CStepOutcome Run(QString* why);
    // The dropped step that changed what this one found changed, or null.
    const CDroppedStep* CausedBy(const std::vector<CDroppedStep>& dropped) const;
    // The item or file found changed, as the refusal named it.
    QString RefusedName() const { return m_hasRefusedNode ? NameOf(m_refusedNode) : FileName(m_missingFile); }

private:
    bool CheckFile(const CFileChange& file, QString* why);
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
    // The refusal of a step whose item is no longer as it left it: names the
    // node and gives false.
    bool RefuseChanged(const CDroskTreeNode& node, QString* why);
    void Touch(const CDroskTreeNode& node);
    void Focus(QTreeWidgetItem* item);

    CStepGroup& m_group;
    const bool m_undo;
    const QString m_stepText;
    CHalvoCtrl* m_c = nullptr;
    // The keys whose items to bring in line once the files are in place,
    // by their folded form.
    std::map<std::string, std::string> m_keys;
    CItemPath m_focus;
    bool m_hasFocus = false;
    // What a refusal found not as the step left it.
    bool m_hasRefusedNode = false;
    CDroskTreeNode m_refusedNode;
    std::string m_missingFile;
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

    // Files come in before the tree file names them and leave after it no
    // longer does; the journal lets the next change finish or take back the
    // moves of a process killed in between.
    CTreeJournal journal(m_c->GetTreeFile());
    std::vector<CFileChange*> done;
    const auto giveBack = [&] {
        while (!done.empty()) {
            DoFile(*done.back(), !m_undo);
            done.pop_back();
        }
    };
    for (const CFileChange* file : before) {
        if (file->kind == CFileChangeKind::Renamed)
            journal.Note(CJournalKind::Renamed, m_undo ? file->oldPath : file->path,
                         m_undo ? file->path : file->oldPath);
        else
            journal.Note(CJournalKind::Coming, file->path);
    }
    for (CFileChange* file : before) {
        if (!progress->Step(steps++)) {
            // Stopped while its files move: they go back, the step stays.
            giveBack();
            return CStepOutcome::Busy;
        }
        if (!DoFile(*file, m_undo)) {
            // Each file was checked above: what stops it now is the disk or
            // the folder, which may take it later, so the step stays.
            giveBack();
            ZaMessageBox(m_c,
                         QStringLiteral("\"%1\" cannot be %2 now: the file %3 could not be moved into the "
                                        "library folder. The disk may be full, or the folder may not take "
                                        "changes.\n\nNothing was changed, and the step stays on the %4 list.")
                             .arg(m_stepText, m_undo ? QStringLiteral("undone") : QStringLiteral("redone"),
                                  FileName(file->path),
                                  m_undo ? QStringLiteral("undo") : QStringLiteral("redo")),
                         QStringLiteral("Error"), QMessageBox::Critical);
            return CStepOutcome::Failed;
        }
        done.push_back(file);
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
    for (const CFileChange* file : after)
        journal.Note(CJournalKind::Leaving, file->path);
    const QString failure =
        (m_undo
             ? QStringLiteral("\"%1\" cannot be undone now: the library file \"%2\" could not be saved. The "
                              "disk may be full, or the folder may not take changes.\n\nNothing was changed, "
                              "and the step stays on the undo list.")
             : QStringLiteral("\"%1\" cannot be redone now: the library file \"%2\" could not be saved. The "
                              "disk may be full, or the folder may not take changes.\n\nNothing was changed, "
                              "and the step stays on the redo list."))
            .arg(m_stepText, CFileSystem::NativePath(m_c->GetTreeFile()));
    // Stopped before the save: nothing of the step is kept.
    if (!progress->Step(steps)) {
        giveBack();
        m_c->ReloadKeepingView({});
        return CStepOutcome::Busy;
    }
    if (!change.Save(failure)) {
        giveBack();
        return CStepOutcome::Failed;
    }
    // The saved tree no longer names the files that leave now.
    progress->RunsToItsEnd();
    for (CFileChange* file : after) {
        // Past the save the step runs to its end.
        progress->Step(steps++);
        // Where the trash cannot take it, it goes for good, as a delete does.
        if (!DoFile(*file, m_undo))
            CFileSystem::RemoveFile(file->path.c_str());
    }
    // Images follow whether each file is there now.
    for (const auto& [folded, key] : m_keys)
        m_c->UpdateKey(key.c_str(), nullptr);
    // Laid out again before the user is taken to the item.
    progress.reset();
    if (m_hasFocus)
        m_c->SelectItem(FindItemByPath(*m_c, m_focus));
    m_c->UpdatePropWnd(m_c->currentItem());
    return CStepOutcome::Done;
}

bool CTreeStepApplier::CheckFile(const CFileChange& file, QString* why) {
    const char* path = file.path.c_str();
    const auto missing = [&](const std::string& p) {
        *why = QStringLiteral("the file %1 is no longer in the library folder").arg(FileName(p));
        m_missingFile = p;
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
    if (!item)
        return RefuseChanged(nodes.front().node, why);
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
    if (!now || !IsSameNode(*now, from))
        return RefuseChanged(from, why);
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

const CDroppedStep* CTreeStepApplier::CausedBy(const std::vector<CDroppedStep>& dropped) const {
    // The latest first: it is the nearest to this step.
    for (auto step = dropped.rbegin(); step != dropped.rend(); ++step) {
        if (m_hasRefusedNode &&
            std::any_of(step->nodes.begin(), step->nodes.end(),
                        [&](const CDroskTreeNode& node) { return IsSameNode(node, m_refusedNode); }))
            return &*step;
        if (!m_missingFile.empty() &&
            std::any_of(step->files.begin(), step->files.end(),
                        [&](const std::string& file) { return SameNameIgnoringCase(file, m_missingFile); }))
            return &*step;
    }
    return nullptr;
}

bool CTreeStepApplier::RefuseChanged(const CDroskTreeNode& node, QString* why) {
    *why = QStringLiteral("%1 is no longer as this step left it; the library was changed in another "
                          "window or by another program since")
               .arg(NameOf(node));
    m_hasRefusedNode = true;
    m_refusedNode = node;
    return false;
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

CDroppedStep CTreeUndoStep::Dropped(bool undo) const {
    CDroppedStep dropped;
    dropped.text = text();
    dropped.undo = undo;
    for (const CStepGroup& group : m_groups) {
        for (const CItemChange& change : group.items) {
            for (const CStepNode& node : change.nodes)
                dropped.nodes.push_back(node.node);
            if (change.kind == CItemChangeKind::Changed) {
                dropped.nodes.push_back(change.before);
                dropped.nodes.push_back(change.after);
            }
        }
        for (const CFileChange& file : group.files) {
            dropped.files.push_back(file.path);
            if (!file.oldPath.empty())
                dropped.files.push_back(file.oldPath);
        }
    }
    return dropped;
}

CStepOutcome CTreeUndoStep::Apply(bool undo, const std::vector<CDroppedStep>* dropped) {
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
        CTreeStepApplier applier(*order[i], undo, text());
        const CStepOutcome outcome = applier.Run(&why);
        if (outcome == CStepOutcome::Done)
            continue;
        // Only this window's own dropped step changed it: say so, not that
        // someone else did.
        if (const CDroppedStep* cause = dropped ? applier.CausedBy(*dropped) : nullptr) {
            const QString which = cause->undo ? QStringLiteral("later") : QStringLiteral("earlier");
            const QString verb = cause->undo ? QStringLiteral("undone") : QStringLiteral("redone");
            why = QStringLiteral("the %1 step \"%2\" changed %3 and could not be %4, so it was taken off the "
                                 "list and what it changed stays")
                      .arg(which, cause->text, applier.RefusedName(), verb);
        }
        while (i-- > 0) {
            QString ignored;
            CTreeStepApplier(*order[i], !undo, text()).Run(&ignored);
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

// The steps a stack has dropped, kept with the stack.
class CDroppedSteps : public QObject {
public:
    explicit CDroppedSteps(QObject* parent) : QObject(parent) {}
    std::vector<CDroppedStep> steps;
};

CDroppedSteps* DroppedOf(QUndoStack* stack) {
    for (QObject* child : stack->children())
        if (auto* dropped = dynamic_cast<CDroppedSteps*>(child))
            return dropped;
    return new CDroppedSteps(stack);
}

int Step(QUndoStack* stack, bool undo) {
    if (!stack || !(undo ? stack->canUndo() : stack->canRedo()))
        return 0;
    const int index = undo ? stack->index() - 1 : stack->index();
    auto* step = dynamic_cast<CTreeUndoStep*>(const_cast<QUndoCommand*>(stack->command(index)));
    if (step) {
        CDroppedSteps* dropped = DroppedOf(stack);
        switch (step->Apply(undo, &dropped->steps)) {
        case CStepOutcome::Done:
            break;
        case CStepOutcome::Refused: {
            // A few are enough to tell the steps they changed.
            constexpr std::size_t kKept = 16;
            if (dropped->steps.size() == kKept)
                dropped->steps.erase(dropped->steps.begin());
            dropped->steps.push_back(step->Dropped(undo));
            // The stack drops an obsolete step instead of calling it.
            step->setObsolete(true);
            undo ? stack->undo() : stack->redo();
            return 0;
        }
        case CStepOutcome::Busy:
        case CStepOutcome::Failed:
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
