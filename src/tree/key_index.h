// The key index of a library tree: one entry per file key shown, in the order
// entries were made, each with its primary item and the ordered list of the
// items that show the file. Entries are found by their case-folded key in
// constant time; the index itself never looks at the items.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class QTreeWidgetItem;

struct CKeyEntry {
    QTreeWidgetItem* primary = nullptr;
    std::vector<QTreeWidgetItem*> items;
    // The case-folded key the entry is filed under.
    const std::string& FoldedKey() const { return *m_key; }

private:
    friend class CKeyIndex;
    const std::string* m_key = nullptr;
    // Entry order, threaded through the entries themselves.
    CKeyEntry* m_prev = nullptr;
    CKeyEntry* m_next = nullptr;
};

class CKeyIndex {
public:
    CKeyIndex() = default;
    CKeyIndex(const CKeyIndex&) = delete;
    CKeyIndex& operator=(const CKeyIndex&) = delete;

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
    // Files the entry under another key, keeping its place in the order. When
    // another entry holds that key already, nothing changes and false is returned.
    bool Rekey(CKeyEntry* entry, const char* key);
    void Clear();
    void Reserve(std::size_t count) { m_byKey.reserve(count); }

    std::size_t GetCount() const { return m_byKey.size(); }
    // The entries in the order they were made.
    std::vector<const CKeyEntry*> GetEntries() const;

    // Drops the first occurrence of the item from the entry's list; false when absent.
    static bool DropItem(CKeyEntry& entry, QTreeWidgetItem* item);

private:
    void Unlink(CKeyEntry* entry);

    // Map elements never move, so entries can be pointed at and linked.
    std::unordered_map<std::string, CKeyEntry> m_byKey;
    CKeyEntry* m_first = nullptr;
    CKeyEntry* m_last = nullptr;
};
