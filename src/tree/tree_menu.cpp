/*
 * Builds the popup menus of the library trees from one table and grays entries in a finished menu.
 * CreateTreeMenu stores each command's id in its action's data, and GrayTreeCommand later finds
 * the action by that id. The keys shown beside the texts come from a second table through
 * TreeCommandKey.
 */
#include "tree/tree_menu.h"

#include <QAction>
#include <QMenu>

namespace {

// One row per entry: a command, a separator (id 0, no text), or the start
// (id -1) and end (id -2) of a sub-popup.
struct CMenuRow {
    int popup;
    int id;
    const char* text;
};

// Rows appear in table order. A -1 row needs its -2 row before the next top-level entry, or that
// entry would land in the sub-popup. Only one level of nesting works, as -2 leads straight back to
// the top menu.
const CMenuRow kMenuRows[] = {
    {TREE_MENU_GENERAL, ID_TREE_MODIFY, "Modify"},
    {TREE_MENU_GENERAL, 0, nullptr},
    {TREE_MENU_GENERAL, -1, "New"},
    {TREE_MENU_GENERAL, ID_TREE_NEW_CATEGORY, "Category..."},
    {TREE_MENU_GENERAL, ID_TREE_NEW_FILE, "File..."},
    {TREE_MENU_GENERAL, -2, nullptr},
    {TREE_MENU_GENERAL, ID_TREE_IMPORT, "Import"},
    {TREE_MENU_GENERAL, ID_TREE_DUPLICATE, "Duplicate..."},
    {TREE_MENU_GENERAL, ID_TREE_DELETE, "Delete"},
    {TREE_MENU_GENERAL, 0, nullptr},
    {TREE_MENU_GENERAL, ID_TREE_CUT, "Cut"},
    {TREE_MENU_GENERAL, ID_TREE_COPY, "Copy"},
    {TREE_MENU_GENERAL, ID_TREE_PASTE, "Paste"},
    {TREE_MENU_GENERAL, 0, nullptr},
    {TREE_MENU_GENERAL, ID_TREE_REMOVE, "Remove"},
    {TREE_MENU_GENERAL, ID_TREE_RENAME, "Rename..."},
    {TREE_MENU_GENERAL, 0, nullptr},
    {TREE_MENU_GENERAL, ID_TREE_REFRESH, "Refresh"},
    {TREE_MENU_READ_ONLY, ID_TREE_COPY, "Copy"},
    {TREE_MENU_READ_ONLY, 0, nullptr},
    {TREE_MENU_READ_ONLY, ID_TREE_REFRESH, "Refresh"},
    {TREE_MENU_READ_ONLY, 0, nullptr},
    {TREE_MENU_READ_ONLY, ID_TREE_PROPERTIES, "Properties..."},
};

// The tree's own keys (its key handler takes them).
const struct {
    int id;
    QKeyCombination key;
} kCommandKeys[] = {
    {ID_TREE_MODIFY, QKeyCombination(Qt::Key_Return)},
    {ID_TREE_DUPLICATE, QKeyCombination(Qt::CTRL, Qt::Key_D)},
    {ID_TREE_DELETE, QKeyCombination(Qt::SHIFT, Qt::Key_Delete)},
    {ID_TREE_CUT, QKeyCombination(Qt::CTRL, Qt::Key_X)},
    {ID_TREE_COPY, QKeyCombination(Qt::CTRL, Qt::Key_C)},
    {ID_TREE_PASTE, QKeyCombination(Qt::CTRL, Qt::Key_V)},
    {ID_TREE_REMOVE, QKeyCombination(Qt::Key_Delete)},
    {ID_TREE_RENAME, QKeyCombination(Qt::Key_F2)},
    {ID_TREE_REFRESH, QKeyCombination(Qt::Key_F5)},
    {ID_TREE_PROPERTIES, QKeyCombination(Qt::ALT, Qt::Key_Return)},
    {ID_EDIT_UNDO, QKeyCombination(Qt::CTRL, Qt::Key_Z)},
    {ID_EDIT_REDO, QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z)},
};

// Searches depth first and returns the first match. An action that opens a sub-popup is searched
// but not compared itself, and separators are skipped because their unset data would read as id 0.
QAction* FindCommand(QMenu* menu, int id) {
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* inner = FindCommand(sub, id))
                return inner;
        } else if (!action->isSeparator() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

QMenu* CreateTreeMenu(int popup, QWidget* parent) {
    QMenu* menu = nullptr;
    QMenu* current = nullptr;
    for (const CMenuRow& row : kMenuRows) {
        if (row.popup != popup)
            continue;
        // The menu is made at the first matching row, so a popup without rows gives null, which
        // both graying functions accept.
        if (!menu)
            current = menu = new QMenu(parent);
        if (row.id == -1) {
            current = menu->addMenu(QString::fromUtf8(row.text));
        } else if (row.id == -2) {
            current = menu;
        } else if (row.id == 0) {
            current->addSeparator();
        } else {
            QAction* action = current->addAction(QString::fromUtf8(row.text));
            action->setData(row.id);
            // Shown beside the text; the tree takes the key itself, so the
            // action answers it only while its menu is open.
            action->setShortcut(TreeCommandKey(row.id));
            action->setShortcutContext(Qt::WidgetShortcut);
            // Asked for explicitly, since some platforms hide shortcuts in context menus.
            action->setShortcutVisibleInContextMenu(true);
        }
    }
    return menu;
}

// An id without a row, such as ID_TREE_IMPORT, gives an empty sequence, so its action has no
// shortcut.
QKeySequence TreeCommandKey(int id) {
    for (const auto& command : kCommandKeys)
        if (command.id == id)
            return QKeySequence(command.key);
    return QKeySequence();
}

// Also reaches commands inside a sub-popup, such as ID_TREE_NEW_FILE under "New". An id the menu
// lacks changes nothing.
void GrayTreeCommand(QMenu* menu, int id) {
    if (!menu)
        return;
    if (QAction* action = FindCommand(menu, id))
        action->setEnabled(false);
}

// Positions count the top-level entries from 0, separators and sub-popups included: in the general
// menu 0 is "Modify", 1 a separator and 2 "New". A position outside the menu is ignored.
void GrayTreeMenuPosition(QMenu* menu, int position) {
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    if (position >= 0 && position < actions.size())
        actions[position]->setEnabled(false);
}
