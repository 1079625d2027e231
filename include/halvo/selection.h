/// \file selection.h
/// \brief The selection tree: one library kind with its user and system levels merged
/// under a single root item, read-only, showing only the files whose item
/// symbol matches the filter code of a component code.
#pragma once

#include <halvo/component.h>
#include <halvo/export.h>

#include <QIcon>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

/// The record every item of the selection tree carries.
struct SELITEMDATA {
    int bSystem = 0;     ///< 0: the node came from the user tree, 1: from the system tree
    CDroskTreeNode node; ///< a copy of the library node
};

/// A tree item is a QTreeWidgetItem*; nullptr is none, and as a parent it
/// stands for the top level. Qt::UserRole holds the node handle in its level's
/// tree, Qt::UserRole + 1 the normal image index (0 to 7 of the control's own
/// table; the selected image is the next index) and Qt::UserRole + 2 bSystem.
class HALVO_API CPIDSelTreeCtrl : public QTreeWidget {
    Q_OBJECT

public:
    /// An empty tree; CreateTree() fills it.
    explicit CPIDSelTreeCtrl(QWidget* parent = nullptr);
    ~CPIDSelTreeCtrl() override;

    /// (Re)builds the whole tree; 0 without doing anything when either master
    /// table file is null, 1 otherwise (whether or not the tables loaded).
    int CreateTree(const char* userMasterFile, const char* sysMasterFile, const char* userFolder,
                   const char* sysFolder, const char* component, std::string kind);
    /// The item symbol files must have: characters 2 to 4 of the component
    /// code CreateTree() was given (empty when it is shorter).
    std::string GetFilterCode() const;
    /// A file: its level's folder as passed to CreateTree, '\' and its key; a
    /// category: its name; anything else or no item: empty.
    std::string GetItemPath(QTreeWidgetItem* item) const;
    /// Non-zero only for an item with a record whose node is a file.
    int IsValidSelection(QTreeWidgetItem* item) const;

    /// The item's record; null for no item or an item without one.
    const SELITEMDATA* GetItemData(QTreeWidgetItem* item) const;
    /// Shows only the files in which every word of the text occurs, ignoring
    /// case, in the title, key, description or equipment code, and the
    /// categories that hold them, opened; the filter code stays in force. An
    /// empty text shows everything again, opened as before the search. Returns
    /// the number of files shown.
    int SetSearchText(const std::string& text);
    /// The text of the last SetSearchText().
    const std::string& GetSearchText() const;

protected:
    /// Frees the record of the item and of its descendants (not its siblings).
    void CleanItemData(QTreeWidgetItem* item);
    /// Copies the node and its subtree under the parent item, merging by text;
    /// the flag has no effect.
    void CopyTree(unsigned long long node, QTreeWidgetItem* parent, const CDroskTree& tree, int flag);
    /// The first child of the parent whose text equals the text ignoring case.
    QTreeWidgetItem* GetTreeItem(const char* text, QTreeWidgetItem* parent) const;
    /// Inserts an item for the node of the tree under the parent (after the
    /// item given, or last when it is null), with its record and its images.
    QTreeWidgetItem* InsertItem(unsigned long long node, QTreeWidgetItem* parent, QTreeWidgetItem* after,
                                const CDroskTree& tree);
    /// Non-zero when the node is a file whose item symbol is the filter code,
    /// ignoring case.
    int MatchFilter(const CDroskTreeNode& node) const;
    /// Frees every item's record.
    void OnDestroy();

    /// The library kind CreateTree() was given.
    std::string m_strKind;
    std::vector<QIcon> m_imageList; ///< the eight images as four pairs
    /// The user level's tree, as read from its tree file.
    CDroskTree m_userTree;
    /// The system level's tree, as read from its tree file.
    CDroskTree m_sysTree;
    /// The user tree file CreateTree() was given.
    std::string m_strUserMasterFile;
    /// The system tree file CreateTree() was given.
    std::string m_strSysMasterFile;
    /// The user library folder CreateTree() was given.
    std::string m_strUserPath;
    /// The system library folder CreateTree() was given.
    std::string m_strSysPath;
    /// See GetFilterCode().
    std::string m_strFilterCode;

private:
    /// The merge index, the folder listings and the search.
    struct CState;
    std::unique_ptr<CState> m_state;
};
