// Several selected items of a library tree: Remove, Delete, Cut, Copy and
// Duplicate on all of them as one step; the commands that work on one item
// (or one target) refuse, saying why.
#include <halvo/tree.h>

#include "platform/modal_seam.h"
#include "tree/clipboard_block.h"
#include "tree/item_tops.h"
#include "tree/status_line.h"
#include "tree/tree_change.h"
#include "tree/tree_menu.h"
#include "tree/tree_record.h"

#include <QAction>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <set>

namespace {

QString CommandName(int id) {
    switch (id) {
    case ID_TREE_MODIFY:
        return QStringLiteral("Modify");
    case ID_TREE_NEW_CATEGORY:
    case ID_TREE_NEW_FILE:
        return QStringLiteral("New");
    case ID_TREE_IMPORT:
        return QStringLiteral("Import");
    case ID_TREE_DUPLICATE:
        return QStringLiteral("Duplicate");
    case ID_TREE_CUT:
        return QStringLiteral("Cut");
    case ID_TREE_COPY:
        return QStringLiteral("Copy");
    case ID_TREE_PASTE:
        return QStringLiteral("Paste");
    case ID_TREE_RENAME:
        return QStringLiteral("Rename");
    case ID_TREE_PROPERTIES:
        return QStringLiteral("Properties");
    case ID_TREE_REMOVE:
        return QStringLiteral("Remove");
    case ID_TREE_DELETE:
        return QStringLiteral("Delete");
    default:
        return QStringLiteral("This command");
    }
}

bool AskYes(QWidget* parent, const QString& text) {
    return ZaMessageBox(parent, text, QStringLiteral("Question"), QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

// Counts each selected item, whereas the commands work on the list from SelectedTops.
int CHalvoCtrl::GetSelectedCount() const {
    return static_cast<int>(selectedItems().size());
}

std::vector<QTreeWidgetItem*> CHalvoCtrl::SelectedTops() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // A set, because the loop below asks for every item of the tree whether it was selected.
    const std::set<const QTreeWidgetItem*> chosen(selected.begin(), selected.end());
    std::vector<QTreeWidgetItem*> ordered;
    // In the tree's order, whatever order they were picked in.
    for (QTreeWidgetItemIterator it(const_cast<CHalvoCtrl*>(this)); *it; ++it)
        if (chosen.count(*it))
            ordered.push_back(*it);
    return TopsOf(ordered);
}

namespace {

// The rule an item of the selection must pass for the command; none for the
// commands that work on one item.
using CItemRule = int (CHalvoCtrl::*)(QTreeWidgetItem*);
// A null rule also means refusal: AppliesToAll answers false for it, so Paste, Rename or
// Properties cannot run on several items.
CItemRule RuleOf(int id) {
    switch (id) {
    case ID_TREE_REMOVE:
        return &CHalvoCtrl::CanRemove;
    case ID_TREE_DELETE:
        return &CHalvoCtrl::CanDelete;
    case ID_TREE_CUT:
        return &CHalvoCtrl::CanCut;
    case ID_TREE_COPY:
        return &CHalvoCtrl::CanCopy;
    case ID_TREE_DUPLICATE:
        return &CHalvoCtrl::CanDuplicate;
    default:
        return nullptr;
    }
}

} // namespace

bool CHalvoCtrl::AppliesToAll(const std::vector<QTreeWidgetItem*>& items, int id) {
    const CItemRule rule = RuleOf(id);
    if (items.empty() || !rule)
        return false;
    // One failing item refuses the whole command; nothing is done for a part of the selection. The
    // rule is called last, after the item is known to be there and in this tree.
    for (QTreeWidgetItem* item : items)
        if (!item || item->treeWidget() != this || !(this->*rule)(item))
            return false;
    return true;
}

void CHalvoCtrl::SelectAll(const std::vector<QTreeWidgetItem*>& items) {
    if (items.empty())
        return;
    // Comes first, since setting the current item can replace the selection; the ranges are added
    // to it afterwards.
    setCurrentItem(items.front());
    QItemSelection selection;
    QModelIndex first, last;
    const auto close = [&] {
        if (first.isValid())
            selection.append(QItemSelectionRange(first, last));
    };
    // Rows next to each other under one parent make one range.
    for (QTreeWidgetItem* item : items) {
        const QModelIndex at = indexFromItem(item);
        if (!at.isValid())
            continue;
        // Rows 2, 3, 4 and 7 of one parent give two ranges, 2 to 4 and 7. Items have to come in
        // tree order for that; out of order they are still selected, but in more ranges.
        if (first.isValid() && at.parent() == last.parent() && at.row() == last.row() + 1) {
            last = at;
            continue;
        }
        close();
        first = last = at;
    }
    close();
    // The ranges span the column of the items' indexes; Rows widens them to whole rows.
    selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

int CHalvoCtrl::CanRunOnSelection(int id) {
    const std::vector<QTreeWidgetItem*> items = SelectedTops();
    if (items.empty())
        return 0;
    // Refresh goes by the current item, whatever else is selected.
    if (id == ID_TREE_REFRESH)
        return CanRefresh(currentItem());
    return AppliesToAll(items, id) ? 1 : 0;
}

void CHalvoCtrl::ReportNotOnSelection(int id, const QString& name) {
    const QString command = name.isEmpty() ? CommandName(id) : name;
    QString text = QStringLiteral("%1 works on one item at a time.").arg(command);
    // Names the first item the rule turns down. A command without a rule keeps the sentence above.
    if (const CItemRule rule = RuleOf(id)) {
        for (QTreeWidgetItem* item : SelectedTops()) {
            if (!(this->*rule)(item)) {
                text = QStringLiteral("%1 does not apply to every selected item: not to \"%2\".")
                           .arg(command, item->text(0));
                break;
            }
        }
    }
    ShowOnStatusLine(this, text);
}

// Returns 0 when nothing could be done, and 1 when the items were removed or the user said no.
int CHalvoCtrl::DoRemoveItems(const std::vector<QTreeWidgetItem*>& items, bool ask) {
    if (!AppliesToAll(items, ID_TREE_REMOVE))
        return 0;
    CTreeBusy busy(this);
    if (ask) {
        const QString text =
            QStringLiteral("Do you want to remove the %1 selected items and everything in them "
                           "from the library?\nThe files stay in the library folder.")
                .arg(items.size());
        if (!AskYes(this, text))
            return 1;
    }
    // Declared before change, so it is destroyed after it: the undo step is pushed once the change
    // is closed. The returns before Commit leave no step.
    CTreeRecord record(this);
    CTreeChange change(this);
    if (!change.IsOpen())
        return 0;
    if (change.Rebuilt()) {
        // The items were read anew from the file: those chosen are no longer at hand.
        ZaMessageBox(this,
                     QStringLiteral("The library was changed by another window or program meanwhile; "
                                    "nothing was removed. Please select the items again."),
                     QStringLiteral("Warning"), QMessageBox::Warning);
        return 0;
    }
    // The selection and the current item leave first, in one step each,
    // rather than passing from one row to the next as each row goes.
    clearSelection();
    if (QTreeWidgetItem* parent = items.front()->parent())
        setCurrentItem(parent);
    // The rows leave the view one parent at a time: each is recorded where
    // it stands (the last first, so that every place is the one its undo
    // gives back), then the parent's children are taken out at once and
    // those that stay are put back, open as they were.
    std::vector<QTreeWidgetItem*> parents;
    std::set<const QTreeWidgetItem*> going(items.begin(), items.end());
    for (QTreeWidgetItem* item : items)
        if (item->parent() && std::find(parents.begin(), parents.end(), item->parent()) == parents.end())
            parents.push_back(item->parent());
    for (QTreeWidgetItem* parent : parents) {
        // With children A, B, C, D and B and D going, D is recorded at 3 and then B at 1. Put back
        // in reverse, B goes in at 1 and D at 3, each into the place it had; recorded the other
        // way round, D would be put at 3 while only A and C are there.
        for (int i = parent->childCount() - 1; i >= 0; --i)
            if (going.count(parent->child(i)))
                CTreeRecord::Removing(this, parent->child(i));
        QList<QTreeWidgetItem*> staying;
        std::vector<QTreeWidgetItem*> open;
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem* child = parent->child(i);
            if (going.count(child))
                continue;
            staying.push_back(child);
            // The iterator runs on past the child into the rest of the tree, so the FindItem test
            // ends the walk when it leaves the child's subtree. The open state is noted because
            // taking the children out of the view loses it.
            for (QTreeWidgetItemIterator it(child); *it && ((*it) == child || FindItem(child, *it)); ++it)
                if ((*it)->isExpanded())
                    open.push_back(*it);
        }
        // takeChildren hands the items over without deleting them: those going live on detached
        // until RemoveItem below.
        parent->takeChildren();
        parent->insertChildren(0, staying);
        // Only an item in a view can be expanded, so this waits until the children are back.
        for (QTreeWidgetItem* item : open)
            item->setExpanded(true);
    }
    // Taken apart detached, as the subtree of one removed item is.
    ++m_nRemoveDepth;
    // Detached items have no treeWidget(), so Removing passes over them should it be called again,
    // and each removal is recorded once.
    for (QTreeWidgetItem* item : items)
        RemoveItem(item);
    --m_nRemoveDepth;
    // A tree file that cannot be saved: the window goes back to what it holds.
    if (!change.Save())
        return 0;
    record.Commit(QStringLiteral("Remove %1 items").arg(items.size()));
    return 1;
}

int CHalvoCtrl::DoDeleteItems(const std::vector<QTreeWidgetItem*>& items) {
    if (!AppliesToAll(items, ID_TREE_DELETE))
        return 0;
    CTreeBusy busy(this);
    CTreeRecord record(this);
    // Tracked, because catching up may make the items anew or find some gone; a null item below
    // means the latter.
    std::vector<CTrackedItem> files = Track(items);
    // The question counts what is current.
    CatchUp(PointersTo(files));
    // Several items can share a key. With three selected and two of the same key, the question and
    // the step's text speak of 2 files.
    std::vector<std::string> keys;
    for (const CTrackedItem& file : files) {
        if (!file.item) {
            ReportGone(file);
            return 0;
        }
        CDroskTreeNode node;
        GetNodeItem(file.item, node);
        if (std::find(keys.begin(), keys.end(), node.GetKey()) == keys.end())
            keys.push_back(node.GetKey());
    }
    const QString text = QStringLiteral("Do you want to delete the %1 selected files?\nThey are taken "
                                        "out of every category that uses them.")
                             .arg(keys.size());
    if (!AskYes(this, text))
        return 1;
    // From here on the keys alone are used, not the item pointers, which opening the change may
    // void.
    CTreeChange change(this);
    if (!change.IsOpen())
        return 0;
    if (!DeleteKeysAndFiles(change, keys))
        return 0;
    record.Commit(QStringLiteral("Delete %1 files").arg(keys.size()));
    return 1;
}

bool CHalvoCtrl::RunOnSelection(int id, bool askRemove) {
    // False hands the command back to the caller. A refused command returns true, since it has
    // been answered on the status line and must not go on to a single item.
    if (GetSelectedCount() < 2 || id == ID_TREE_REFRESH)
        return false;
    if (!CanRunOnSelection(id)) {
        ReportNotOnSelection(id);
        return true;
    }
    const std::vector<QTreeWidgetItem*> items = SelectedTops();
    if (id == ID_TREE_REMOVE)
        DoRemoveItems(items, askRemove);
    else if (id == ID_TREE_DELETE)
        DoDeleteItems(items);
    else if (id == ID_TREE_CUT || id == ID_TREE_COPY)
        DoCopyItems(items, id == ID_TREE_CUT ? HALVO_CLIP_CUT : HALVO_CLIP_COPY);
    else if (id == ID_TREE_DUPLICATE)
        DoDuplicateItems(items);
    return true;
}

bool CHalvoCtrl::HandleSelectionKey(QKeyEvent* event) {
    if (GetSelectedCount() < 2)
        return false;
    // Enter on the keypad carries KeypadModifier; without the mask it would not count as
    // unmodified.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    int id = 0;
    switch (event->key()) {
    case Qt::Key_Delete:
        id = modifiers == Qt::ShiftModifier ? ID_TREE_DELETE
                                            : (modifiers == Qt::NoModifier ? ID_TREE_REMOVE : 0);
        break;
    case Qt::Key_X:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_D:
        // Paste, Rename, Properties and Modify are mapped although they work on one item, so that
        // RunOnSelection says so on the status line rather than the key being passed on.
        if (modifiers == Qt::ControlModifier)
            id = event->key() == Qt::Key_X   ? ID_TREE_CUT
                 : event->key() == Qt::Key_C ? ID_TREE_COPY
                 : event->key() == Qt::Key_V ? ID_TREE_PASTE
                                             : ID_TREE_DUPLICATE;
        break;
    case Qt::Key_F2:
        id = modifiers == Qt::NoModifier ? ID_TREE_RENAME : 0;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        id = modifiers == Qt::AltModifier ? ID_TREE_PROPERTIES
                                          : (modifiers == Qt::NoModifier ? ID_TREE_MODIFY : 0);
        break;
    default:
        break;
    }
    // A key or modifier not listed is left unaccepted, for the caller to handle.
    if (!id)
        return false;
    event->accept();
    RunOnSelection(id, true);
    return true;
}

void CHalvoCtrl::GrayForSelection(QMenu* menu) {
    if (GetSelectedCount() < 2)
        return;
    const QList<QAction*> top = menu->actions();
    std::vector<QAction*> pending(top.begin(), top.end());
    // Submenus are worked off through a list, so nesting can go to any depth. Actions are disabled
    // here but not enabled, so what was already gray stays gray.
    while (!pending.empty()) {
        QAction* action = pending.back();
        pending.pop_back();
        if (QMenu* sub = action->menu()) {
            // "New" works on one item.
            action->setEnabled(false);
            for (QAction* inner : sub->actions())
                pending.push_back(inner);
            continue;
        }
        // An action without a number in its data gives 0 and is left as it is.
        const int id = action->isSeparator() ? 0 : action->data().toInt();
        if (id && !CanRunOnSelection(id))
            action->setEnabled(false);
    }
}
