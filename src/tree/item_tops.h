// Of a list of items, those that no other of them holds: an item below
// another one goes with that one. The order is kept; a repeat is dropped.
#pragma once

#include <QTreeWidgetItem>

#include <set>
#include <vector>

inline std::vector<QTreeWidgetItem*> TopsOf(const std::vector<QTreeWidgetItem*>& items) {
    const std::set<const QTreeWidgetItem*> listed(items.begin(), items.end());
    std::set<const QTreeWidgetItem*> taken;
    std::vector<QTreeWidgetItem*> tops;
    for (QTreeWidgetItem* item : items) {
        bool below = false;
        for (QTreeWidgetItem* at = item->parent(); at && !below; at = at->parent())
            below = listed.count(at) > 0;
        if (!below && taken.insert(item).second)
            tops.push_back(item);
    }
    return tops;
}
