// Creating, renaming, deleting and removing library items.
#include <halvo/tree.h>

#include "dialogs/new_file_dlg.h"
#include "dialogs/rename_cat_dlg.h"
#include "dialogs/rename_dlg.h"
#include "locations/path_helpers.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/key_index.h"

#include <QDialog>

namespace {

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

void CHalvoCtrl::SelectItem(QTreeWidgetItem* item) {
    if (!item)
        return;
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
}

int CHalvoCtrl::DoNewCategory(QTreeWidgetItem* item) {
    if (!item)
        return 0;
    CDroskTreeNode node;
    node.SetNodeType(DroskNodeCategory);
    node.SetDisplayName("New Category");
    QTreeWidgetItem* added = InsertItem(m_libraryTree.Insert(node, GetNode(item), 0), item, nullptr);
    SelectItem(added);
    DoRenameCategory(added);
    Save();
    return 1;
}

int CHalvoCtrl::DoNewFile(QTreeWidgetItem* item) {
    if (!item)
        return 0;
    char folder[260] = {0};
    const char* extension = "xml";
    if (m_nLibraryKind == 0) {
        HalvoGetSysPIDPath(folder, sizeof folder);
    } else {
        HalvoGetSysVMPath(folder, sizeof folder);
        extension = "nbs";
    }
    const std::string templatePath = std::string(folder) + "\\blank." + extension;

    CPIDNewFileDlg dialog(m_strLibraryPath.c_str(), extension, templatePath.c_str(), 0);
    if (ZaDoModal(&dialog) != QDialog::Accepted)
        return 0;
    CDroskTreeNode node = FileNode(dialog.m_strName + "." + extension, dialog.m_strDescription,
                                   dialog.m_strSymbol, dialog.m_strType);
    const std::string key = node.GetKey();
    QTreeWidgetItem* added = InsertItem(m_libraryTree.Insert(node, GetNode(item), 0), item, nullptr);
    // Without an all-files folder (a tree file that did not load) there is no list to add to.
    QTreeWidgetItem* files = GetFilesFolder();
    if (!IsFilesFolder(item) && files)
        InsertItem(m_libraryTree.Insert(node, GetNode(files), 0), files, nullptr);
    UpdateKey(key.c_str(), &node);
    SelectItem(added);
    Save();
    return 1;
}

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

int CHalvoCtrl::DoRename(QTreeWidgetItem* item) {
    CDroskTreeNode node;
    if (!GetNodeItem(item, node))
        return 0;
    int result = 0;
    if (node.GetNodeType() == DroskNodeCategory)
        result = DoRenameCategory(item);
    else if (node.GetNodeType() == DroskNodeFile)
        result = DoRenameFile(item);
    else
        return 0;
    if (result)
        Save();
    return result;
}

int CHalvoCtrl::DoRenameCategory(QTreeWidgetItem* item) {
    CDroskTreeNode node;
    if (!GetNodeItem(item, node) || node.GetNodeType() != DroskNodeCategory)
        return 0;
    CPIDRenameCatDlg dialog(node.GetDisplayName(), nullptr);
    if (ZaDoModal(&dialog) == QDialog::Accepted) {
        node.SetDisplayName(dialog.m_strName.c_str());
        m_libraryTree.SetNodeItem(GetNode(item), node);
        item->setText(0, QString::fromStdString(dialog.m_strName));
    }
    return 1;
}

int CHalvoCtrl::DoRenameFile(QTreeWidgetItem* item) {
    CDroskTreeNode node;
    if (!GetNodeItem(item, node) || node.GetNodeType() != DroskNodeFile)
        return 0;
    std::string path, description, symbol, type;
    GetProperties(item, path, description, symbol, type);
    const std::string extension = GetExtensionFromPath(path);
    const std::string oldKey = node.GetKey();
    // A key that is no plain file name never reaches the disk: its entry can
    // only be looked at (and removed), never renamed.
    if (!CFileSystem::IsSafeKey(oldKey.c_str())) {
        CPIDRenameDlg dialog(nullptr, node.GetDisplayName(), symbol.c_str(), type.c_str(), RENAME_VIEW_ONLY,
                             "Rename", this);
        ZaDoModal(&dialog);
        return 1;
    }

    int flags = RENAME_EDIT_ALL;
    if (IsFilesFile(item) && !IsFileActive(oldKey.c_str())) {
        const QString text = QStringLiteral("The file \"%1\" is not used in the libray.")
                                 .arg(QString::fromStdString(GetFileTitleFromPath(path)));
        ZaMessageBox(this, text, QStringLiteral("Warning"), QMessageBox::Warning, QMessageBox::Ok);
        flags = RENAME_EDIT_NAME;
    }
    CPIDRenameDlg dialog(path.c_str(), node.GetDisplayName(), symbol.c_str(), type.c_str(), flags, "Rename",
                         this);
    if (ZaDoModal(&dialog) == QDialog::Accepted) {
        CDroskTreeNode changed = FileNode(dialog.m_strName + "." + extension, dialog.m_strDescription,
                                          dialog.m_strSymbol, dialog.m_strType);
        UpdateKey(oldKey.c_str(), &changed);
        Save();
    }
    return 1;
}

int CHalvoCtrl::DoDelete(QTreeWidgetItem* item) {
    if (!item)
        return 0;
    CDroskTreeNode node;
    GetNodeItem(item, node);
    const std::string key = node.GetKey();
    const QString text =
        QStringLiteral("Do you want to delete the file \"%1\"?").arg(QString::fromStdString(key));
    if (ZaMessageBox(this, text, QStringLiteral("Question"), QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return 1;
    DeleteKey(key.c_str());
    if (CFileSystem::IsSafeKey(key.c_str()))
        CFileSystem::RemoveFile(GetFilePath(key.c_str()).c_str());
    Save();
    return 1;
}

int CHalvoCtrl::DoRemove(QTreeWidgetItem* item) {
    if (!item)
        return 0;
    RemoveItem(item);
    Save();
    return 1;
}

int CHalvoCtrl::DoImport(QTreeWidgetItem*) {
    Save();
    return 1;
}

void CHalvoCtrl::AddNewfileToVMTable(std::string treeFile, std::string key, std::string equipCode,
                                     std::string displayName) {
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    CDroskTreeNode node;
    node.SetNodeType(DroskNodeFile);
    node.SetKey(key.c_str());
    node.SetEquipCode(equipCode.c_str());
    node.SetDisplayName(displayName.c_str());
    QTreeWidgetItem* added = InsertItem(m_libraryTree.Insert(node, GetNode(item), 0), item, nullptr);
    UpdateKey(key.c_str(), &node);
    SelectItem(added);
    m_libraryTree.SaveTree(treeFile.c_str());
}
