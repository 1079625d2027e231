// The detail columns of a library tree, free of any window: what each shows
// of a file, and the order a sort by a column gives the children of one
// category. A sort is a view order only: the tree file keeps its order.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

class CDroskTreeNode;

enum ETreeColumn {
    TREE_COLUMN_NAME = 0,
    TREE_COLUMN_DESCRIPTION,
    TREE_COLUMN_SYMBOL,
    TREE_COLUMN_TYPE,
    TREE_COLUMN_EQUIP_CODE,
    TREE_COLUMN_MODIFIED,
    TREE_COLUMN_SIZE,
    TREE_COLUMN_COUNT
};
// The sort that keeps the order of the tree file.
constexpr int TREE_SORT_STORED = -1;

QString TreeColumnTitle(int column);

// What the disk says of a file.
struct CFileFacts {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
};

// The text of a detail column for a file node (empty for a category and
// for the name column, which the item shows itself). Symbol and type are
// the equipment code's parts before and after its first underscore, as the
// properties page gives them.
QString DetailText(const CDroskTreeNode& node, int column, const CFileFacts& facts);
// "1.5 kB": sizes as the properties pane writes them.
QString SizeText(qint64 bytes);

// Texts compared character by character, but runs of digits by their value
// ("Pump-2" before "Pump-10"); -1, 0 or 1.
int CompareNatural(QStringView a, QStringView b);

// One child of a category, as a sort sees it.
struct CSortEntry {
    bool category = false;
    QString text;      // the column's text (the name for the name column)
    qint64 number = 0; // the column's number (modified, size)
};

// The order to show the children in: indices into entries (given in the
// stored order). Subcategories come first in either direction (by name
// when sorting by name, else as stored), then the files by the column,
// letters ignoring case and numbers in a text by value; equal ones keep
// the stored order. The stored-order sort gives 0, 1, 2, ...
std::vector<uint32_t> ViewOrder(const std::vector<CSortEntry>& entries, int column, bool descending);
