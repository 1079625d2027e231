// The detail columns of a library window's tree and its view order: which
// columns show (the header's context menu), the sort by a column within
// each category, and the choice kept per library in the user's settings.
// The tree file never changes by a sort: while a change of the tree runs,
// its items are back in the stored order, and sorted again after it.
#pragma once

#include "tree/tree_column_rules.h"

#include <QObject>

#include <string>
#include <unordered_map>

class CHalvoCtrl;
class QPoint;
class QTreeWidgetItem;
class QStyleOptionViewItem;

class CTreeColumns : public QObject {
    Q_OBJECT

public:
    explicit CTreeColumns(CHalvoCtrl* tree);
    ~CTreeColumns() override;

    // Takes the choice kept for the library the tree shows now.
    void Load();

    void SetShown(int column, bool shown);
    bool IsShown(int column) const;
    // column TREE_SORT_STORED: the order of the tree file (the default).
    void SetSort(int column, bool descending);
    int GetSortColumn() const { return m_sortColumn; }
    bool IsDescending() const { return m_descending; }

    // The column's text for the item (empty for categories).
    QString GetText(QTreeWidgetItem* item, int column);
    // Runs the header's context menu at a point of the header.
    void ShowHeaderMenu(const QPoint& point);

    // Hooks of a change of the tree (outermost calls count).
    static void ChangeBegins(CHalvoCtrl* tree);
    static void ChangeEnded(CHalvoCtrl* tree);

private:
    void Save() const;
    // The detail columns that show, as bits of the column numbers.
    int ShownMask() const;
    std::string SettingsKey() const;
    // Puts the items in the order the sort in force gives (stored: the tree file's).
    void ApplyOrder(bool stored);
    void FillOption(QTreeWidgetItem* item, int column, QStyleOptionViewItem* option);
    const CFileFacts& Facts(const char* key);
    void LayOutHeader();
    // What follows a column shown or hidden: it is fitted when shown, the
    // header laid out and the choice kept.
    void ShownChanged(int column);

    CHalvoCtrl* m_tree;
    int m_sortColumn = TREE_SORT_STORED;
    bool m_descending = false;
    // The items are in a sorted order now.
    bool m_sorted = false;
    int m_changeDepth = 0;
    int m_shown = 0;
    bool m_loading = false;
    std::unordered_map<std::string, CFileFacts> m_facts;
};
