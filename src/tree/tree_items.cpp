// Creating, renaming, deleting and removing library items.
#include <halvo/tree.h>

#include "dialogs/new_file_dlg.h"
#include "dialogs/rename_cat_dlg.h"
#include "dialogs/rename_dlg.h"
#include "locations/path_helpers.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/key_index.h"
#include "tree/tree_change.h"
#include "tree/tree_journal.h"
#include "tree/tree_record.h"

#include <QDialog>

#include <unordered_set>

namespace {

// How a step names an item in the Edit menu.
QString Named(const std::string& text) {
    // The text is read as UTF-8 and put between single quotes, so Pumps appears in the menu as
    // 'Pumps'.
    return QStringLiteral("'%1'").arg(QString::fromStdString(text));
}

// Makes the node of a file from what a dialog returned. Symbol and type go into one equip code
// around an underscore: "LT" and "100" give "LT_100", and two empty texts still give "_".
CDroskTreeNode FileNode(const std::string& key, const std::string& description, const std::string& symbol,
                        const std::string& type) {
    CDroskTreeNode node;
    node.SetNodeType(DroskNodeFile);
    node.SetKey(key.c_str());
    node.SetDisplayName(description.c_str());
    node.SetEquipCode((symbol + "_" + type).c_str());
    return node;
}

} // namespace

// Opens every ancestor up to the top before the item becomes current, since an item in a closed
// branch has no row to scroll to. The item itself is not expanded, and null changes nothing.
void CHalvoCtrl::SelectItem(QTreeWidgetItem* item) {
    if (!item)
        return;
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
}

// The category is inserted under a placeholder name first, because the rename dialog works on an
// item already in the tree. The change is opened once the name is known, so each way out after
// that has to deal with the inserted item.
int CHalvoCtrl::DoNewCategory(QTreeWidgetItem* item) {
    if (!item)
        return 0;
    CTreeBusy busy(this);
    CTreeRecord record(this);
    CTrackedItem parent = Track(item);
    if (!CatchUpWith(parent))
        return 0;
    CDroskTreeNode node;
    node.SetNodeType(DroskNodeCategory);
    node.SetDisplayName("New Category");
    QTreeWidgetItem* added =
        InsertItem(m_libraryTree.Insert(node, GetNode(parent.item), 0), parent.item, nullptr);
    // The result of the rename is not looked at: a cancelled dialog leaves the name "New
    // Category", and the category is saved under it.
    SelectItem(added);
    DoRenameCategory(added);
    // The named node is copied out now. Opening the change may rebuild the tree, and the category
    // is then inserted again from this copy, not from the added item.
    CDroskTreeNode named;
    GetNodeItem(added, named);

    CTreeChange change(this, {&parent});
    if (!change.IsOpen()) {
        // After a rebuild the added pointer is from the old tree and must not be used. Without
        // one, the unsaved category is still shown and has to be taken out.
        if (!change.Rebuilt())
            RemoveItem(added);
        return 0;
    }
    if (change.Rebuilt()) {
        // The file changed while the name was asked for: the category goes
        // into what the file holds now.
        if (!parent.item) {
            ReportGone(parent);
            return 0;
        }
        added = InsertItem(m_libraryTree.Insert(named, GetNode(parent.item), 0), parent.item, nullptr);
        SelectItem(added);
    }
    if (!change.Save())
        return 0;
    record.Commit(QStringLiteral("New Category %1").arg(Named(named.GetDisplayName())));
    return 1;
}

int CHalvoCtrl::DoNewFile(QTreeWidgetItem* item) {
    if (!item)
        return 0;
    CTreeBusy busy(this);
    CTrackedItem target = Track(item);
    if (!CatchUpWith(target))
        return 0;
    char folder[260] = {0};
    const char* extension = "xml";
    // Library kind 0 works with xml files and any other kind with nbs files; the folder of the
    // template changes with it. The extension also ends the new key, so a file named "pump" gets
    // the key "pump.xml" or "pump.nbs".
    if (m_nLibraryKind == 0) {
        HalvoGetSysPIDPath(folder, sizeof folder);
    } else {
        HalvoGetSysVMPath(folder, sizeof folder);
        extension = "nbs";
    }
    const std::string templatePath = std::string(folder) + "\\blank." + extension;

    CTreeRecord record(this);
    CPIDNewFileDlg dialog(m_strLibraryPath.c_str(), extension, templatePath.c_str(), 0);
    if (ZaDoModal(&dialog) != QDialog::Accepted)
        return 0;
    // A new file whose category is gone stays in the folder, where the
    // all-files folder lists it.
    CTreeChange change(this, {&target});
    if (!change.Finds(target))
        return 0;
    // The dialog may have been open for long, so the argument is replaced by the item the change
    // has just found for it.
    item = target.item;
    CDroskTreeNode node = FileNode(dialog.m_strName + "." + extension, dialog.m_strDescription,
                                   dialog.m_strSymbol, dialog.m_strType);
    const std::string key = node.GetKey();
    // A reload made meanwhile may list the new file already.
    QTreeWidgetItem* listed = ListedItemOf(key.c_str());
    // In the all-files folder an item already listed is used again. A category gets a new item in
    // any case, and the all-files folder gets a second one when it does not list the file yet.
    QTreeWidgetItem* added = IsFilesFolder(item) ? listed : nullptr;
    if (!added) {
        added = InsertItem(m_libraryTree.Insert(node, GetNode(item), 0), item, nullptr);
        // Without an all-files folder (a tree file that did not load) there is no list to add to.
        QTreeWidgetItem* files = GetFilesFolder();
        if (!IsFilesFolder(item) && files && !listed)
            InsertItem(m_libraryTree.Insert(node, GetNode(files), 0), files, nullptr);
    }
    // Runs after both insertions, as it goes by key and is to reach the item in the category and
    // the one in the all-files folder.
    UpdateKey(key.c_str(), &node);
    SelectItem(added);
    if (!change.Save()) {
        // The new file goes with the change that was not made.
        if (CFileSystem::IsSafeKey(key.c_str()))
            CFileSystem::RemoveFile(GetFilePath(key.c_str()).c_str());
        return 0;
    }
    // The dialog made the file from the template: undoing the new file trashes it.
    if (CFileSystem::IsSafeKey(key.c_str()))
        CTreeRecord::FileCreated(this, GetFilePath(key.c_str()));
    record.Commit(QStringLiteral("New File %1").arg(Named(dialog.m_strName)));
    return 1;
}

// A free path comes back unchanged. If "pump.xml" is taken, "# (2) of pump.xml" is tried, then "#
// (3) of pump.xml" and so on. Each try starts from the original name, so the prefixes do not pile
// up. Null gives an empty string.
std::string CHalvoCtrl::GetNextAvailableFileName(const char* path) {
    if (!path)
        return std::string();
    std::string result = path;
    const CPathParts parts = SplitPath(path);
    for (int n = 2; CFileSystem::Exists(result.c_str()); ++n)
        result =
            parts.drive + parts.folder + "# (" + std::to_string(n) + ") of " + parts.name + parts.extension;
    return result;
}

// Renames a category and saves it, or hands a file over to DoRenameFile; other node types give 0.
// A result of 1 does not prove a new name: a cancelled dialog returns it too.
int CHalvoCtrl::DoRename(QTreeWidgetItem* item) {
    CDroskTreeNode node;
    if (!GetNodeItem(item, node))
        return 0;
    // A file's rename saves its own change.
    if (node.GetNodeType() == DroskNodeFile)
        return DoRenameFile(item);
    if (node.GetNodeType() != DroskNodeCategory)
        return 0;

    CTreeBusy busy(this);
    CTreeRecord record(this);
    CTrackedItem category = Track(item);
    if (!CatchUpWith(category))
        return 0;
    // The last step of the tracked path is the category itself. Its name is taken after catching
    // up, so that the comparison and the way back below start from the current name.
    const std::string before = category.path.back().name;
    const int result = DoRenameCategory(category.item);
    CDroskTreeNode named;
    GetNodeItem(category.item, named);
    // DoRenameCategory returns 1 for a cancelled dialog as well, so the comparison of names
    // decides whether there is anything to save. Without it a cancelled rename would add an empty
    // step to the Edit menu.
    if (!result || before == named.GetDisplayName())
        return result;

    CTreeChange change(this, {&category});
    if (!change.IsOpen()) {
        if (!change.Rebuilt()) {
            // The old name goes back into both the node and the visible item, or the tree would
            // show a name that was never saved.
            named.SetDisplayName(before.c_str());
            m_libraryTree.SetNodeItem(GetNode(category.item), named);
            category.item->setText(0, QString::fromStdString(before));
        }
        return 0;
    }
    if (change.Rebuilt()) {
        if (!category.item) {
            ReportGone(category);
            return 0;
        }
        // The new name alone is carried into the rebuilt category. Its other values stay as the
        // file holds them now.
        CDroskTreeNode current;
        GetNodeItem(category.item, current);
        current.SetDisplayName(named.GetDisplayName());
        SetItemNode(category.item, current);
    }
    if (!change.Save())
        return 0;
    // Both names go in through one arg call, which fills the markers in a single pass. With two
    // chained calls, a category named "%2" would have its own text replaced.
    record.Commit(QStringLiteral("Rename %1 to %2").arg(Named(before), Named(named.GetDisplayName())));
    return result;
}

// Changes the tree in memory and leaves saving to its callers, DoNewCategory and DoRename. It
// returns 0 just for an item that is no category; a cancelled dialog gives 1.
int CHalvoCtrl::DoRenameCategory(QTreeWidgetItem* item) {
    CDroskTreeNode node;
    if (!GetNodeItem(item, node) || node.GetNodeType() != DroskNodeCategory)
        return 0;
    CTreeBusy busy(this);
    CPIDRenameCatDlg dialog(node.GetDisplayName(), nullptr);
    if (ZaDoModal(&dialog) == QDialog::Accepted) {
        node.SetDisplayName(dialog.m_strName.c_str());
        SetItemNode(item, node);
        // The properties page shows the selected item's new name.
        if (item == currentItem())
            UpdatePropWnd(item);
    }
    return 1;
}

// The accepted dialog has already renamed the file on disk, and the tree follows afterwards. So
// each failure past that point must give the file its old name back, or the saved tree would name
// a file that is gone.
int CHalvoCtrl::DoRenameFile(QTreeWidgetItem* item) {
    CDroskTreeNode node;
    if (!GetNodeItem(item, node) || node.GetNodeType() != DroskNodeFile)
        return 0;
    CTreeBusy busy(this);
    CTreeRecord record(this);
    CTrackedItem file = Track(item);
    if (!CatchUpWith(file))
        return 0;
    // Catching up may have replaced the item and altered its node, so both are read again before
    // the dialog is filled.
    item = file.item;
    GetNodeItem(item, node);
    std::string path, description, symbol, type;
    GetProperties(item, path, description, symbol, type);
    const std::string extension = GetExtensionFromPath(path);
    const std::string oldKey = node.GetKey();
    // A key that is no plain file name never reaches the disk: its entry can
    // only be looked at (and removed), never renamed.
    if (!CFileSystem::IsSafeKey(oldKey.c_str())) {
        CPIDRenameDlg dialog(nullptr, node.GetDisplayName(), symbol.c_str(), type.c_str(), RENAME_VIEW_ONLY,
                             "Rename", this);
        dialog.m_strUnusableKey = oldKey;
        dialog.m_strName = oldKey;
        ZaDoModal(&dialog);
        return 1;
    }

    // Every field can be edited unless the item lies in the all-files folder and its file is not
    // active; then a warning comes first and just the name is open.
    int flags = RENAME_EDIT_ALL;
    if (IsFilesFile(item) && !IsFileActive(oldKey.c_str())) {
        const QString text = QStringLiteral("The file \"%1\" is not used in the libray.")
                                 .arg(QString::fromStdString(GetFileTitleFromPath(path)));
        ZaMessageBox(this, text, QStringLiteral("Warning"), QMessageBox::Warning, QMessageBox::Ok);
        flags = RENAME_EDIT_NAME;
    }
    CPIDRenameDlg dialog(path.c_str(), node.GetDisplayName(), symbol.c_str(), type.c_str(), flags, "Rename",
                         this);
    if (ZaDoModal(&dialog) != QDialog::Accepted)
        return 1;
    // A file without an extension keeps having none.
    const std::string newKey = extension.empty() ? dialog.m_strName : dialog.m_strName + "." + extension;
    CDroskTreeNode changed = FileNode(newKey, dialog.m_strDescription, dialog.m_strSymbol, dialog.m_strType);
    // The change goes by key: every item of the file, wherever the file
    // that is current now shows it.
    CTreeChange change(this);
    if (!change.IsOpen()) {
        // The tree cannot follow: the file takes its old name back.
        if (dialog.m_strPath != dialog.m_strFolder + dialog.m_strName + dialog.m_strExtension)
            CFileSystem::RenameFile((dialog.m_strFolder + dialog.m_strName + dialog.m_strExtension).c_str(),
                                    dialog.m_strPath.c_str());
        return 0;
    }
    // m_strPath is the path before the dialog and this is the one after it. They are equal when
    // only the description, symbol or type was edited; then no rename is recorded and none is
    // taken back.
    const std::string renamedTo = dialog.m_strFolder + dialog.m_strName + dialog.m_strExtension;
    if (dialog.m_strPath != renamedTo)
        CTreeRecord::FileRenamed(this, path, GetFilePath(newKey.c_str()));
    // The items are looked up by the old key, while the node passed along already holds the new
    // one.
    UpdateKey(oldKey.c_str(), &changed);
    if (!change.Save()) {
        // The tree file names the old name: the file takes it back.
        if (dialog.m_strPath != renamedTo)
            CFileSystem::RenameFile(renamedTo.c_str(), dialog.m_strPath.c_str());
        return 0;
    }
    // The page shows the current item, which need not be the one renamed but may be another item
    // of the same file.
    UpdatePropWnd(currentItem());
    const std::string oldTitle = GetFileTitleFromPath(oldKey.c_str());
    record.Commit(oldKey == newKey
                      ? QStringLiteral("Change %1").arg(Named(oldTitle))
                      : QStringLiteral("Rename %1 to %2").arg(Named(oldTitle), Named(dialog.m_strName)));
    return 1;
}

// Gives the places where a file is filed, as texts for a question to the user. Items of the
// all-files folder do not count, and an unknown key gives an empty list.
QStringList CHalvoCtrl::GetFileCategories(const char* key) {
    QStringList categories;
    const CKeyEntry* entry = FindKeyNode(key);
    if (!entry)
        return categories;
    for (QTreeWidgetItem* item : entry->items) {
        if (IsFilesFile(item) || !item->parent())
            continue;
        QStringList names;
        // Climbs from the category and stops before the top-level item, which has no parent. A
        // file in Library, Pumps, Small gives "Pumps > Small". Directly under Library the list
        // stays empty, and "Library" itself is used.
        for (QTreeWidgetItem* at = item->parent(); at && at->parent(); at = at->parent())
            names.prepend(at->text(0));
        const QString category =
            names.isEmpty() ? item->parent()->text(0) : names.join(QStringLiteral(" > "));
        // Two items in one category, or in categories with the same path of names, give one line.
        if (!categories.contains(category))
            categories << category;
    }
    return categories;
}

// Counts different files below the item, not items: a file in three categories counts once. The
// item itself is left out, so a file without children gives 0.
int CHalvoCtrl::CountFilesUnder(QTreeWidgetItem* item) const {
    if (!item)
        return 0;
    // The all-files folder lists each file once.
    if (IsFilesFolder(item))
        return item->childCount();
    std::unordered_set<std::string> keys;
    std::vector<QTreeWidgetItem*> pending{item};
    // The branches still to visit wait on a list of their own instead of in recursive calls. The
    // order of visits does not matter, as the keys end up in a set.
    while (!pending.empty()) {
        QTreeWidgetItem* at = pending.back();
        pending.pop_back();
        for (int i = 0; i < at->childCount(); ++i) {
            QTreeWidgetItem* child = at->child(i);
            const CDroskTreeNode* node = m_libraryTree.FindNodeItem(GetNode(child));
            if (node && node->GetNodeType() == DroskNodeFile)
                keys.insert(CKeyIndex::FoldKey(node->GetKey()));
            if (child->childCount())
                pending.push_back(child);
        }
    }
    return static_cast<int>(keys.size());
}

// Deletes the file behind the item, so it leaves every category and not just the one clicked;
// DoRemove takes out a single item. Answering No returns 1, and 0 means that the item was gone or
// the tree was not saved.
int CHalvoCtrl::DoDelete(QTreeWidgetItem* item) {
    if (!item)
        return 0;
    CTreeBusy busy(this);
    CTreeRecord record(this);
    CTrackedItem file = Track(item);
    // The question names what is current.
    if (!CatchUpWith(file))
        return 0;
    CDroskTreeNode node;
    GetNodeItem(file.item, node);
    // The key is copied because the tree may be rebuilt while the question is open. The deletion
    // goes by this key and needs no item afterwards.
    const std::string key = node.GetKey();
    QString text = QStringLiteral("Do you want to delete the file \"%1\"?").arg(QString::fromStdString(key));
    const QStringList categories = GetFileCategories(key.c_str());
    if (!categories.isEmpty()) {
        // Ten categories are named at most: twelve give ten lines and "and 2 more", while exactly
        // ten give no such line.
        constexpr int kShown = 10;
        text += categories.size() == 1 ? QStringLiteral("\n\nIt is used in the category:")
                                       : QStringLiteral("\n\nIt is used in the categories:");
        for (int i = 0; i < categories.size() && i < kShown; ++i)
            text += QStringLiteral("\n    ") + categories[i];
        if (categories.size() > kShown)
            text += QStringLiteral("\n    and %1 more").arg(categories.size() - kShown);
    }
    if (ZaMessageBox(this, text, QStringLiteral("Question"), QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return 1;
    CTreeChange change(this);
    if (!change.IsOpen())
        return 0;
    if (!DeleteKeysAndFiles(change, {key}))
        return 0;
    record.Commit(QStringLiteral("Delete %1").arg(Named(key)));
    return 1;
}

// Expects an open change and saves it itself. If saving fails, it returns false before any file
// has been touched.
bool CHalvoCtrl::DeleteKeysAndFiles(CTreeChange& change, const std::vector<std::string>& keys) {
    for (const std::string& key : keys)
        DeleteKey(key.c_str());
    // The files leave once no saved tree names them; a process killed in
    // between leaves the journal, by which the next change finishes.
    CTreeJournal journal(m_strTreeFile);
    // The notes must be written before the save, and the journal must live until the files are
    // gone, as its destructor removes it. Keys skipped here are skipped in the loop below too, so
    // no file moves without a note.
    for (const std::string& key : keys)
        if (CFileSystem::IsSafeKey(key.c_str()))
            journal.Note(CJournalKind::Leaving, GetFilePath(key.c_str()));
    if (!change.Save())
        return false;
    // Into the trash where there is one, so that a wrong answer can be undone.
    for (const std::string& key : keys) {
        if (!CFileSystem::IsSafeKey(key.c_str()))
            continue;
        const std::string path = GetFilePath(key.c_str());
        // Trashing and erasing are recorded differently, as a trashed file can be brought back. A
        // file that can be neither trashed nor erased stays without a record, and the result is
        // still true because the tree is saved.
        CTrashedFile trashed;
        if (CFileSystem::MoveToTrash(path.c_str(), &trashed))
            CTreeRecord::FileTrashed(this, path, trashed);
        else if (CFileSystem::RemoveFile(path.c_str()))
            CTreeRecord::FileErased(this, path);
    }
    return true;
}

int CHalvoCtrl::DoRemove(QTreeWidgetItem* item) {
    if (!item)
        return 0;
    CTreeRecord record(this);
    CTrackedItem removed = Track(item);
    CTreeChange change(this, {&removed});
    if (!change.Finds(removed))
        return 0;
    // The text is read before the removal, since the item must not be used after it.
    const QString name = removed.item->text(0);
    RemoveItem(removed.item);
    if (!change.Save())
        return 0;
    record.Commit(QStringLiteral("Remove '%1'").arg(name));
    return 1;
}

int CHalvoCtrl::DoImport(QTreeWidgetItem*) {
    CTreeChange change(this);
    if (change.IsOpen())
        Save();
    return 1;
}

// Files the given key under the current item; with no current item nothing happens.
void CHalvoCtrl::AddNewfileToVMTable(std::string treeFile, std::string key, std::string equipCode,
                                     std::string displayName) {
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    CTrackedItem category = Track(item);
    CTreeChange change(this, {&category});
    if (!change.Finds(category))
        return;
    item = category.item;
    CDroskTreeNode node;
    node.SetNodeType(DroskNodeFile);
    node.SetKey(key.c_str());
    node.SetEquipCode(equipCode.c_str());
    node.SetDisplayName(displayName.c_str());
    // The second item argument is null here as in the other insertions, and the node's values then
    // go to the items of this key before the new one is selected.
    QTreeWidgetItem* added = InsertItem(m_libraryTree.Insert(node, GetNode(item), 0), item, nullptr);
    UpdateKey(key.c_str(), &node);
    SelectItem(added);
    if (treeFile == m_strTreeFile)
        change.Save();
    else if (!m_libraryTree.SaveTree(treeFile.c_str()))
        ReportTreeSaveFailure(this, treeFile);
}
