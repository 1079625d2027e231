#include "tree/key_index.h"

#include <QString>

#include <algorithm>

std::string CKeyIndex::FoldKey(const char* key) {
    std::string folded = key ? key : "";
    bool ascii = true;
    for (char& c : folded) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        if (u >= 'A' && u <= 'Z')
            c = static_cast<char>(u - 'A' + 'a');
    }
    if (!ascii)
        folded = QString::fromUtf8(key).toCaseFolded().toStdString();
    return folded;
}

CKeyEntry* CKeyIndex::Find(const char* key) {
    return key ? FindFolded(FoldKey(key)) : nullptr;
}

CKeyEntry* CKeyIndex::FindFolded(const std::string& folded) {
    const auto it = m_byKey.find(folded);
    return it == m_byKey.end() ? nullptr : &it->second;
}

CKeyEntry* CKeyIndex::Add(const char* key, QTreeWidgetItem* primary) {
    return Insert(FoldKey(key), primary, nullptr);
}

CKeyEntry* CKeyIndex::Insert(std::string folded, QTreeWidgetItem* primary, bool* added) {
    const auto [slot, inserted] = m_byKey.try_emplace(std::move(folded));
    if (added)
        *added = inserted;
    CKeyEntry* entry = &slot->second;
    if (!inserted)
        return entry;
    entry->primary = primary;
    entry->items.reserve(2); // a file is mostly in one category and in the list
    entry->m_key = &slot->first;
    entry->m_prev = m_last;
    (m_last ? m_last->m_next : m_first) = entry;
    m_last = entry;
    return entry;
}

void CKeyIndex::Unlink(CKeyEntry* entry) {
    (entry->m_prev ? entry->m_prev->m_next : m_first) = entry->m_next;
    (entry->m_next ? entry->m_next->m_prev : m_last) = entry->m_prev;
    entry->m_prev = entry->m_next = nullptr;
}

void CKeyIndex::Remove(CKeyEntry* entry) {
    if (!entry || !entry->m_key)
        return;
    const auto it = m_byKey.find(*entry->m_key);
    if (it == m_byKey.end() || &it->second != entry)
        return;
    Unlink(entry);
    m_byKey.erase(it);
}

bool CKeyIndex::Rekey(CKeyEntry* entry, const char* key) {
    if (!entry || !entry->m_key)
        return false;
    std::string folded = FoldKey(key);
    if (folded == *entry->m_key)
        return true;
    if (m_byKey.count(folded))
        return false;
    const auto it = m_byKey.find(*entry->m_key);
    if (it == m_byKey.end() || &it->second != entry)
        return false;
    // The node moves to its new key without moving the entry.
    auto node = m_byKey.extract(it);
    node.key() = std::move(folded);
    const auto result = m_byKey.insert(std::move(node));
    entry->m_key = &result.position->first;
    return true;
}

void CKeyIndex::Clear() {
    m_byKey.clear();
    m_first = m_last = nullptr;
}

std::vector<const CKeyEntry*> CKeyIndex::GetEntries() const {
    std::vector<const CKeyEntry*> entries;
    entries.reserve(m_byKey.size());
    for (const CKeyEntry* entry = m_first; entry; entry = entry->m_next)
        entries.push_back(entry);
    return entries;
}

bool CKeyIndex::DropItem(CKeyEntry& entry, QTreeWidgetItem* item) {
    const auto it = std::find(entry.items.begin(), entry.items.end(), item);
    if (it == entry.items.end())
        return false;
    entry.items.erase(it);
    return true;
}
