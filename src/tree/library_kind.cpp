/*
 * Decides whether files may pass from one library to another, by comparing the two folders and,
 * where they differ, the extension of each file node in the subtree. Folders are compared as
 * native path text, so letter case counts.
 */
#include "tree/library_kind.h"

#include "platform/file_system.h"

#include <halvo/tree.h>

#include <strings.h>

#include <cstring>
#include <vector>

namespace {

QString FolderOf(const std::string& path) {
    QString native = CFileSystem::NativePath(path);
    // Trailing slashes go, so "/lib/" equals "/lib", but a lone "/" stays.
    while (native.size() > 1 && native.endsWith(QLatin1Char('/')))
        native.chop(1);
    return native;
}

bool HasExtension(const char* key, const char* extension) {
    const char* dot = key ? std::strrchr(key, '.') : nullptr;
    // A dot before the last separator belongs to a folder: "v1.2/pump" has no extension.
    // "Pump.XML" matches "xml".
    return dot && !std::strpbrk(dot, "/\\") && strcasecmp(dot + 1, extension) == 0;
}

} // namespace

const char* LibraryExtension(int libraryKind) {
    return libraryKind == 0 ? "xml" : "nbs";
}

bool IsSameLibraryFolder(const std::string& a, const std::string& b) {
    return FolderOf(a) == FolderOf(b);
}

bool AcceptsFilesOf(const CHalvoCtrl& target, const CHalvoCtrl& source, QTreeWidgetItem* item) {
    if (!item)
        return false;
    if (&target == &source || IsSameLibraryFolder(target.GetLibraryPath(), source.GetLibraryPath()))
        return true;
    const char* extension = LibraryExtension(target.GetLibraryKind());
    const CDroskTree& tree = source.GetLibraryTree();
    // Without recursion: a deep category is no danger.
    std::vector<QTreeWidgetItem*> pending{item};
    while (!pending.empty()) {
        QTreeWidgetItem* at = pending.back();
        pending.pop_back();
        const CDroskTreeNode* node = tree.FindNodeItem(source.GetNode(at));
        // Categories are not judged themselves, but their children are still visited; one unfit
        // file refuses the whole item.
        if (node && node->GetNodeType() == DroskNodeFile && !HasExtension(node->GetKey(), extension))
            return false;
        for (int i = 0; i < at->childCount(); ++i)
            pending.push_back(at->child(i));
    }
    return true;
}
