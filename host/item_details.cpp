/*
 * Turns one item of a library tree into the plain record that the properties pane shows.
 * DescribeItem asks the tree for the item's node, takes the level from LibraryLevel and then fills
 * either the category fields or the file fields, so a reader of the record has to look at kind
 * first.
 */
#include "item_details.h"

#include "platform/file_system.h"

#include <halvo/document.h>
#include <halvo/tree.h>

#include <QFileInfo>

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

QString LibraryLevel(const CHalvoCtrl& tree) {
    if (const auto* view = qobject_cast<const CPIDView*>(tree.parentWidget())) {
        // A view of a type other than 1 or 2 falls through to the read-only test, just like a tree
        // with no view as its parent.
        if (view->GetViewType() == 1)
            return QStringLiteral("User library");
        if (view->GetViewType() == 2)
            return QStringLiteral("System library");
    }
    return tree.IsReadOnly() ? QStringLiteral("System library") : QStringLiteral("User library");
}

CItemDetails DescribeItem(CHalvoCtrl& tree, QTreeWidgetItem* item) {
    CItemDetails details;
    CDroskTreeNode node;
    if (!item || !tree.GetNodeItem(item, node))
        return details;
    details.level = LibraryLevel(tree);
    // Whatever is not a file node is described as a category, and the file fields then keep their
    // defaults.
    if (node.GetNodeType() != DroskNodeFile) {
        details.kind = CItemDetails::Category;
        details.title = item->text(0);
        details.fileCount = tree.CountFilesUnder(item);
        details.filesFolder = tree.IsFilesFolder(item) != 0;
        if (details.filesFolder)
            details.nativePath = CFileSystem::NativePath(tree.GetLibraryPath());
        return details;
    }
    details.kind = CItemDetails::File;
    std::string path, description, symbol, type;
    tree.GetProperties(item, path, description, symbol, type);
    details.title = Text(description);
    details.fileName = QString::fromUtf8(node.GetKey());
    details.symbol = Text(symbol);
    details.type = Text(type);
    details.equipCode = QString::fromUtf8(node.GetEquipCode());
    details.categories = tree.GetFileCategories(node.GetKey());
    // A key that is no plain file name names no file of the folder.
    if (CFileSystem::IsSafeKey(node.GetKey())) {
        details.nativePath = CFileSystem::NativePath(path);
        const QFileInfo info(details.nativePath);
        // A missing file keeps its path but leaves size at 0 and modified invalid.
        details.exists = info.isFile();
        if (details.exists) {
            details.size = info.size();
            details.modified = info.lastModified();
        }
    }
    return details;
}
