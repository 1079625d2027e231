/*
 * Gathers the facts a details pane shows about one tree item, as plain data. DescribeSelItem tells
 * files from categories by the node type and uses CountFiles to total what lies below a category.
 */
#include "selection/sel_details.h"

#include "platform/file_system.h"

#include <halvo/selection.h>

namespace {

// Counts at every depth but leaves out the item itself: two files beside a subcategory of three
// give 5.
int CountFiles(const CPIDSelTreeCtrl& tree, QTreeWidgetItem* item) {
    int files = 0;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        files += (tree.IsValidSelection(child) ? 1 : 0) + CountFiles(tree, child);
    }
    return files;
}

} // namespace

CSelItemDetails DescribeSelItem(const CPIDSelTreeCtrl& tree, QTreeWidgetItem* item) {
    CSelItemDetails details;
    // An item without data returns with both isFile and isCategory false, which callers can take
    // as nothing to describe.
    const SELITEMDATA* data = tree.GetItemData(item);
    if (!data)
        return details;
    details.title = item->text(0).toStdString();
    if (data->node.GetNodeType() == DroskNodeFile) {
        details.isFile = true;
        details.description = data->node.GetDisplayName();
        details.equipCode = data->node.GetEquipCode();
        details.level = data->bSystem ? "System library" : "User library";
        const std::string path = tree.GetItemPath(item);
        details.path = CFileSystem::NativePath(path).toStdString();
        // The key is tested first, so a key that fails counts as missing without a look at the
        // disk.
        details.missing = !CFileSystem::IsSafeKey(data->node.GetKey()) || !CFileSystem::IsFile(path.c_str());
    } else {
        details.isCategory = true;
        details.files = CountFiles(tree, item);
    }
    return details;
}
