// "Show in Folder": the desktop's file manager opens the library folder
// with the item's file selected (the freedesktop FileManager1 interface
// over D-Bus where the session has it, else the folder opened as a URL).
#pragma once

#include <QString>

#include <functional>

class CHalvoCtrl;
class QTreeWidgetItem;

// What to show for an item: the file to select (empty for a category or a
// file not on disk) and the folder that holds it (the library folder).
struct CFolderTarget {
    QString file;
    QString folder;
};
CFolderTarget FolderTargetOf(CHalvoCtrl& tree, QTreeWidgetItem* item);

// Shows the target; false when no file manager could be reached.
bool ShowInFolder(const CFolderTarget& target);
// Tests put their own in the desktop's place (an empty one gives it back).
using CFolderShower = std::function<bool(const CFolderTarget&)>;
void SetFolderShower(CFolderShower shower);
