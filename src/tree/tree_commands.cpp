// Commands of the library tree: enabling rules, the context menu, mouse and
// keyboard access, and the routing of each command to its operation.
#include <halvo/tree.h>

#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/status_line.h"
#include "tree/tree_change.h"
#include "tree/tree_menu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <memory>

namespace {

// A null item, or one without a node, gives DroskNodeNone, so the rules built on this refuse it
// without a null check of their own.
int NodeType(const CHalvoCtrl& ctrl, QTreeWidgetItem* item) {
    CDroskTreeNode node;
    return ctrl.GetNodeItem(item, node) ? node.GetNodeType() : DroskNodeNone;
}

} // namespace

// ------------------------------------------------------------ rules

int CHalvoCtrl::CanCut(QTreeWidgetItem* item) {
    // Judged by the item's place, not its node type: categories and files below the root pass
    // alike, while the root, the all-files folder and the files directly in it do not. A null item
    // is not sorted out here; keyPressEvent tests for it separately.
    return item != GetRootItem() && !IsFilesFolder(item) && !IsFilesFile(item) && !m_bReadOnly ? 1 : 0;
}

int CHalvoCtrl::CanRemove(QTreeWidgetItem* item) {
    return CanCut(item);
}

int CHalvoCtrl::CanCopy(QTreeWidgetItem* item) {
    // Copying takes nothing out of the tree, so unlike CanCut this holds in a read-only library
    // and for the listed files too.
    return item != GetRootItem() && !IsFilesFolder(item) ? 1 : 0;
}

int CHalvoCtrl::CanDelete(QTreeWidgetItem* item) {
    // The counterpart of CanRemove: it accepts just the listed files, which CanRemove refuses, so
    // the two never both allow the same item.
    return IsFilesFile(item) && !m_bReadOnly ? 1 : 0;
}

int CHalvoCtrl::CanImport(QTreeWidgetItem*) {
    return 0;
}

int CHalvoCtrl::CanModify(QTreeWidgetItem* item) {
    return NodeType(*this, item) == DroskNodeFile && !m_bReadOnly ? 1 : 0;
}

int CHalvoCtrl::CanNewCategory(QTreeWidgetItem* item) {
    // The all-files folder is a category node as well and has to be excluded by name. In a
    // writable library it gets 0 here but 1 from CanNewFile, so its menu grays New Category and
    // leaves New File enabled.
    return NodeType(*this, item) == DroskNodeCategory && !IsFilesFolder(item) && !m_bReadOnly ? 1 : 0;
}

int CHalvoCtrl::CanNewFile(QTreeWidgetItem* item) {
    return NodeType(*this, item) == DroskNodeCategory && !m_bReadOnly ? 1 : 0;
}

int CHalvoCtrl::CanRename(QTreeWidgetItem* item) {
    return item != GetRootItem() && !IsFilesFolder(item) && !m_bReadOnly ? 1 : 0;
}

int CHalvoCtrl::CanDuplicate(QTreeWidgetItem* item) {
    CDroskTreeNode node;
    // The one rule that also asks the disk: a file that is missing cannot be duplicated. The key
    // is tested before a path is built from it.
    if (m_bReadOnly || !GetNodeItem(item, node) || node.GetNodeType() != DroskNodeFile)
        return 0;
    return CFileSystem::IsSafeKey(node.GetKey()) && CFileSystem::Exists(GetFilePath(node.GetKey()).c_str())
               ? 1
               : 0;
}

int CHalvoCtrl::CanRefresh(QTreeWidgetItem*) {
    // The item is ignored, even a null one, so F5 works with nothing selected.
    return 1;
}

int CHalvoCtrl::CanProperties(QTreeWidgetItem* item) {
    return NodeType(*this, item) == DroskNodeFile ? 1 : 0;
}

// ------------------------------------------------------------ menu

int CHalvoCtrl::GetMenuItemPos(const QMenu* menu, const char* text) {
    if (!menu || !text)
        return -1;
    // The whole text is compared, ignoring case, as the action stores it; a mnemonic ampersand
    // would count as a character.
    const QString wanted = QString::fromUtf8(text);
    const QList<QAction*> actions = menu->actions();
    // Separators have no text and never match, but they do count in the position: with Cut, a
    // separator and New, the answer for "New" is 2.
    for (int i = 0; i < actions.size(); ++i) {
        const QString itemText = actions[i]->text();
        if (!itemText.isEmpty() && itemText.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QKeySequence CHalvoCtrl::GetCommandKey(int id) {
    return TreeCommandKey(id);
}

void CHalvoCtrl::ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos) {
    CTreeBusy busy(this);
    std::unique_ptr<QMenu> menu(CreateTreeMenu(m_bReadOnly ? TREE_MENU_READ_ONLY : TREE_MENU_GENERAL, this));
    if (!menu)
        return;
    // Each command is paired with the rule that decides whether it is grayed. A command added to
    // the menu needs a pair here, or this function leaves it enabled for every item. The New
    // commands are handled between the two tables, since they depend on each other.
    const struct {
        int id;
        int (CHalvoCtrl::*rule)(QTreeWidgetItem*);
    } first[] = {{ID_TREE_CUT, &CHalvoCtrl::CanCut},       {ID_TREE_COPY, &CHalvoCtrl::CanCopy},
                 {ID_TREE_PASTE, &CHalvoCtrl::CanPaste},   {ID_TREE_DELETE, &CHalvoCtrl::CanDelete},
                 {ID_TREE_IMPORT, &CHalvoCtrl::CanImport}, {ID_TREE_MODIFY, &CHalvoCtrl::CanModify}},
      last[] = {{ID_TREE_RENAME, &CHalvoCtrl::CanRename},
                {ID_TREE_DUPLICATE, &CHalvoCtrl::CanDuplicate},
                {ID_TREE_REMOVE, &CHalvoCtrl::CanRemove},
                {ID_TREE_REFRESH, &CHalvoCtrl::CanRefresh},
                {ID_TREE_PROPERTIES, &CHalvoCtrl::CanProperties}};
    for (const auto& command : first)
        if (!(this->*command.rule)(item))
            GrayTreeCommand(menu.get(), command.id);
    const int newCategory = CanNewCategory(item);
    const int newFile = CanNewFile(item);
    // With neither New command possible, the "New" entry itself is grayed, found by its text and
    // addressed by position. With one of them possible, the entry stays open and only the other
    // command is grayed by its id.
    if (!newCategory && !newFile) {
        const int position = GetMenuItemPos(menu.get(), "New");
        if (position >= 0)
            GrayTreeMenuPosition(menu.get(), position);
    } else if (!newCategory) {
        GrayTreeCommand(menu.get(), ID_TREE_NEW_CATEGORY);
    } else if (!newFile) {
        GrayTreeCommand(menu.get(), ID_TREE_NEW_FILE);
    }
    for (const auto& command : last)
        if (!(this->*command.rule)(item))
            GrayTreeCommand(menu.get(), command.id);
    GrayForSelection(menu.get());

    QAction* chosen = ZaPopupMenu(menu.get(), globalPos);
    // A dismissed menu gives no action and so id 0, which runs nothing; a disabled action counts
    // the same. The id is copied out here because the action must not be touched once the menu is
    // destroyed on the next line.
    const int id = chosen && chosen->isEnabled() ? chosen->data().toInt() : 0;
    menu.reset();
    if (id)
        OnCommand(id);
}

void CHalvoCtrl::OnRclick(long* result) {
    const QPoint global = QCursor::pos();
    // itemAt works in viewport coordinates while the menu opens at a global point, so both forms
    // are passed on.
    OnRclickAt(viewport()->mapFromGlobal(global), global, result);
}

void CHalvoCtrl::OnRclickAt(const QPoint& point, const QPoint& globalPos, long* result) {
    // Over empty space nothing is selected, no menu opens and the result keeps the value the
    // caller gave it.
    QTreeWidgetItem* item = itemAt(point);
    if (!item)
        return;
    // A click on one of several selected items keeps them selected.
    if (item->isSelected() && GetSelectedCount() > 1)
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    else
        setCurrentItem(item);
    // This returns only after the menu has closed and the chosen command has run. That command may
    // have deleted the item, so it is not used afterwards.
    ShowContextMenu(item, globalPos);
    if (result)
        *result = 1;
}

void CHalvoCtrl::OnDblclk(long* result) {
    OnDblclkAt(viewport()->mapFromGlobal(QCursor::pos()), result);
}

void CHalvoCtrl::OnDblclkAt(const QPoint& point, long* result) {
    if (result)
        *result = 0;
    QTreeWidgetItem* item = itemAt(point);
    if (!item || !CanModify(item))
        return;
    setCurrentItem(item);
    // Only kind 1 goes to DoModifyVM. OnModify makes the same choice for the menu and the Enter
    // key; the two must stay in step.
    if (m_nLibraryKind == 1)
        DoModifyVM(item);
    else
        DoModify(item);
}

void CHalvoCtrl::OnSelchanged(QTreeWidgetItem* newItem, long* result) {
    // Connected to currentItemChanged in the constructor, so it follows the current item rather
    // than the selection, and the item is null when none is current.
    UpdatePropWnd(newItem);
    if (result)
        *result = 0;
}

void CHalvoCtrl::OnSetFocus(QWidget*) {
    UpdatePropWnd(currentItem());
}

int CHalvoCtrl::OnCreate() {
    // Called from the constructor; CreateTree calls Init again, which then returns at once because
    // it has already run.
    Init();
    return 0;
}

// ------------------------------------------------------------ handlers

void CHalvoCtrl::OnModify() {
    // These handlers do not ask the Can rules. The menu has applied them by graying and
    // keyPressEvent by its own test, so a new caller of OnCommand must ask the matching rule
    // first.
    if (m_nLibraryKind == 1)
        DoModifyVM(currentItem());
    else
        DoModify(currentItem());
}

void CHalvoCtrl::OnNewCategory() {
    DoNewCategory(currentItem());
}
void CHalvoCtrl::OnNewFile() {
    DoNewFile(currentItem());
}
void CHalvoCtrl::OnImport() {
    DoImport(currentItem());
}
void CHalvoCtrl::OnDuplicate() {
    DoDuplicate(currentItem());
}
void CHalvoCtrl::OnDelete() {
    DoDelete(currentItem());
}
void CHalvoCtrl::OnCut() {
    DoCut(currentItem());
}
void CHalvoCtrl::OnCopy() {
    DoCopy(currentItem(), 0);
}
void CHalvoCtrl::OnPaste() {
    DoPaste(currentItem());
}
void CHalvoCtrl::OnRemove() {
    DoRemove(currentItem());
}
void CHalvoCtrl::OnRename() {
    DoRename(currentItem());
}
void CHalvoCtrl::OnRefresh() {
    DoRefresh(currentItem());
}
void CHalvoCtrl::OnProperties() {
    DoProperties(currentItem());
}

void CHalvoCtrl::OnCommand(int id) {
    // Once the selection has taken the command, the switch must not run, or the current item would
    // be handled a second time.
    if (RunOnSelection(id))
        return;
    switch (id) {
    case ID_TREE_MODIFY:
        OnModify();
        break;
    case ID_TREE_NEW_CATEGORY:
        OnNewCategory();
        break;
    case ID_TREE_NEW_FILE:
        OnNewFile();
        break;
    case ID_TREE_IMPORT:
        OnImport();
        break;
    case ID_TREE_DUPLICATE:
        OnDuplicate();
        break;
    case ID_TREE_DELETE:
        OnDelete();
        break;
    case ID_TREE_CUT:
        OnCut();
        break;
    case ID_TREE_COPY:
        OnCopy();
        break;
    case ID_TREE_PASTE:
        OnPaste();
        break;
    case ID_TREE_REMOVE:
        OnRemove();
        break;
    case ID_TREE_RENAME:
        OnRename();
        break;
    case ID_TREE_REFRESH:
        OnRefresh();
        break;
    case ID_TREE_PROPERTIES:
        OnProperties();
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ window events

void CHalvoCtrl::mousePressEvent(QMouseEvent* event) {
    // A right click selects only through OnRclick, and only on an item.
    if (event->button() == Qt::RightButton) {
        // The base class would change the current item on this press, which could undo a multiple
        // selection before the menu opens. The context menu event of the same click goes to
        // OnRclickAt.
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CHalvoCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        long result = 0;
        // Mouse events of a scroll area already arrive in viewport coordinates, so nothing is
        // mapped here.
        OnDblclkAt(event->position().toPoint(), &result);
    }
}

void CHalvoCtrl::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    long result = 0;
    if (event->reason() != QContextMenuEvent::Keyboard) {
        OnRclickAt(viewport()->mapFromGlobal(event->globalPos()), event->globalPos(), &result);
        return;
    }
    ShowKeyboardMenu();
}

void CHalvoCtrl::ShowKeyboardMenu() {
    // From the keyboard the menu opens on the selected item, below its text.
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    // Scrolling comes first because the item's rectangle depends on the scroll position; measured
    // earlier, it would place the menu where the item used to be.
    scrollToItem(item);
    const QRect rect = visualItemRect(item);
    ShowContextMenu(item, viewport()->mapToGlobal(rect.bottomLeft()));
}

void CHalvoCtrl::keyPressEvent(QKeyEvent* event) {
    if (HandleSelectionKey(event) || HandleClipboardKey(event))
        return;
    QTreeWidgetItem* item = currentItem();
    // Keys of the numeric pad carry an extra modifier. Without this mask, the pad's Enter would
    // never equal NoModifier and would not open the file.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Undo and redo of the window's edits (a host's Edit menu may take the keys first).
    const bool undoKey = event->key() == Qt::Key_Z && modifiers == Qt::ControlModifier;
    const bool redoKey =
        (event->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) ||
        (event->key() == Qt::Key_Y && modifiers == Qt::ControlModifier);
    if (undoKey || redoKey) {
        event->accept();
        if (undoKey)
            Undo();
        else
            Redo();
        return;
    }
    // A command set below marks the key as the tree's own, and allowed says whether it may run. F2
    // on the root sets the command but not allowed: the key is used up and nothing happens.
    // Ctrl+Del sets neither and goes on to the base class.
    int command = 0;
    bool allowed = false;
    switch (event->key()) {
    case Qt::Key_Delete:
        if (modifiers == Qt::NoModifier) {
            command = ID_TREE_REMOVE;
            allowed = CanRemove(item);
            // A listed file is in no category to be removed from: say what does work.
            if (!allowed && IsFilesFile(item))
                ShowOnStatusLine(this, CanDelete(item)
                                           ? QStringLiteral("Listed files are deleted with Shift+Del; Del "
                                                            "removes items from categories.")
                                           : QStringLiteral("Listed files are deleted with Shift+Del, which "
                                                            "this library does not allow."));
        } else if (modifiers == Qt::ShiftModifier) {
            command = ID_TREE_DELETE;
            allowed = CanDelete(item);
        }
        break;
    case Qt::Key_F2:
        command = ID_TREE_RENAME;
        allowed = modifiers == Qt::NoModifier && CanRename(item);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == Qt::AltModifier) {
            command = ID_TREE_PROPERTIES;
            allowed = CanProperties(item);
            break;
        }
        command = ID_TREE_MODIFY;
        allowed = modifiers == Qt::NoModifier && CanModify(item);
        break;
    case Qt::Key_F5:
        command = ID_TREE_REFRESH;
        allowed = modifiers == Qt::NoModifier && CanRefresh(item);
        break;
    case Qt::Key_F10:
        if (modifiers == Qt::ShiftModifier) {
            event->accept();
            ShowKeyboardMenu();
            return;
        }
        break;
    case Qt::Key_Menu:
        event->accept();
        ShowKeyboardMenu();
        return;
    default:
        break;
    }
    // The order of the tests matters: a null item can pass CanRemove and is stopped here, and the
    // question about a category is put only when the removal is otherwise certain to run.
    if (command) {
        event->accept();
        // Refresh works on the whole tree; the others need the selected item.
        if (allowed && (item || command == ID_TREE_REFRESH) &&
            (command != ID_TREE_REMOVE || ConfirmRemoveByKey(item)))
            OnCommand(command);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

bool CHalvoCtrl::ConfirmRemoveByKey(QTreeWidgetItem* item) {
    // A key is quickly pressed: a category with all it holds goes only when
    // the user says so. (The menu's Remove asks nothing.)
    if (NodeType(*this, item) != DroskNodeCategory || item->childCount() == 0)
        return true;
    const QString text =
        QStringLiteral("Do you want to remove the category \"%1\" and everything in it from the library?\n"
                       "The files stay in the library folder.")
            .arg(item->text(0));
    // Any answer but Yes keeps the category.
    return ZaMessageBox(this, text, QStringLiteral("Question"), QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void CHalvoCtrl::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    // The selection shows whether this tree takes the keys.
    viewport()->update();
    OnSetFocus(nullptr);
}

void CHalvoCtrl::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    // drawRow picks the row colours by hasFocus(), so the rows must be painted again when the
    // focus leaves, as they are when it arrives.
    viewport()->update();
}
