// The key index of a library tree: one entry per file key shown, in the order
// entries were made, each with its primary item and the ordered list of the
// items that show the file. Entries are found by their case-folded key in
// constant time; the index itself never looks at the items.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class QTreeWidgetItem;

struct CKeyEntry {
    QTreeWidgetItem* primary = nullptr;
    std::vector<QTreeWidgetItem*> items;
    std::string foldedKey;
};

class CKeyIndex {
public:
    using Entries = std::list<CKeyEntry>;

    // Keys compare without regard to case; this is the form they are stored under.
    static std::string FoldKey(const char* key);

    CKeyEntry* Find(const char* key);
    CKeyEntry* FindFolded(const std::string& folded);
    // The entry of a folded key, made with this primary item when there was
    // none (added then true): one look-up for both.
    CKeyEntry* Insert(std::string folded, QTreeWidgetItem* primary, bool* added);
    // Appends an entry for the key; an existing entry of the key is returned as is.
    CKeyEntry* Add(const char* key, QTreeWidgetItem* primary);
    void Remove(CKeyEntry* entry);
    // Files the entry under another key. When another entry holds that key
    // already, nothing changes and false is returned.
    bool Rekey(CKeyEntry* entry, const char* key);
    void Clear();
    void Reserve(std::size_t count) { m_byKey.reserve(count); }

    std::size_t GetCount() const { return m_entries.size(); }
    const Entries& GetEntries() const { return m_entries; }

    // Drops the first occurrence of the item from the entry's list; false when absent.
    static bool DropItem(CKeyEntry& entry, QTreeWidgetItem* item);

private:
    Entries m_entries;
    std::unordered_map<std::string, Entries::iterator> m_byKey;
};
