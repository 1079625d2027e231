// The context menus of the library trees (menu 1003): a writable tree shows
// popup 0 "General", a read-only tree popup 1 "ReadOnly". Each action carries
// its command id as QAction::data().
#pragma once

#include <QKeySequence>

class QMenu;
class QWidget;

enum {
    ID_TREE_IMPORT = 32771,
    ID_TREE_DELETE = 32772,
    ID_TREE_COPY = 32773,
    ID_TREE_CUT = 32774,
    ID_TREE_PASTE = 32775,
    ID_TREE_RENAME = 32776,
    ID_TREE_MODIFY = 32778,
    ID_TREE_DUPLICATE = 32779,
    ID_TREE_REMOVE = 32780,
    ID_TREE_REFRESH = 32781,
    ID_TREE_NEW_CATEGORY = 32782,
    ID_TREE_NEW_FILE = 32783,
    ID_TREE_PROPERTIES = 32784
};

enum { TREE_MENU_GENERAL = 0, TREE_MENU_READ_ONLY = 1 };

// Undo and redo of a library window's edits (the Edit menu's ids).
enum { ID_EDIT_UNDO = 0xE12B, ID_EDIT_REDO = 0xE12C };

// Builds one popup of menu 1003; null for a popup the menu does not have.
// The caller owns the menu.
QMenu* CreateTreeMenu(int popup, QWidget* parent);

// The key the tree takes for a command (empty when none), shown beside the
// command in the menus.
QKeySequence TreeCommandKey(int id);

// Grays the action of a command id anywhere in the menu; no effect when absent.
void GrayTreeCommand(QMenu* menu, int id);
// Grays the entry at a position of the menu (a popup entry included).
void GrayTreeMenuPosition(QMenu* menu, int position);
