// What the properties pane tells of a library item: for a file its
// description, name, symbol, type and equipment code, its level (user or
// system library), its native path, size and modification time, and the
// categories it is filed under; for a category (the root and the all-files
// folder included) the number of files under it.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class CHalvoCtrl;
class QTreeWidgetItem;

struct CItemDetails {
    enum Kind { None, File, Category };
    Kind kind = None;
    QString title;    // a file's description, a category's name
    QString fileName; // the file's name in the library folder
    QString symbol;
    QString type;
    QString equipCode;
    QString level;      // "User library" or "System library"
    QString nativePath; // a file's path; for the all-files folder the library folder
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QStringList categories; // the categories a file is filed under
    int fileCount = 0;      // the files under a category
    bool filesFolder = false;
};

// The details of an item of the tree; kind None for no item.
CItemDetails DescribeItem(CHalvoCtrl& tree, QTreeWidgetItem* item);
// The level of the library the tree shows: the library window's left pane
// is the user library, the right one the system library; a tree elsewhere
// counts as the system library when it is read-only.
QString LibraryLevel(const CHalvoCtrl& tree);
