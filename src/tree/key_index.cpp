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
    if (!key)
        return nullptr;
    const auto it = m_byKey.find(FoldKey(key));
    return it == m_byKey.end() ? nullptr : &*it->second;
}

CKeyEntry* CKeyIndex::FindFolded(const std::string& folded) {
    const auto it = m_byKey.find(folded);
    return it == m_byKey.end() ? nullptr : &*it->second;
}

CKeyEntry* CKeyIndex::Add(const char* key, QTreeWidgetItem* primary) {
    return Insert(FoldKey(key), primary, nullptr);
}

CKeyEntry* CKeyIndex::Insert(std::string folded, QTreeWidgetItem* primary, bool* added) {
    const auto [slot, inserted] = m_byKey.try_emplace(std::move(folded), m_entries.end());
    if (added)
        *added = inserted;
    if (!inserted)
        return &*slot->second;
    CKeyEntry entry;
    entry.primary = primary;
    entry.foldedKey = slot->first;
    slot->second = m_entries.insert(m_entries.end(), std::move(entry));
    return &*slot->second;
}

void CKeyIndex::Remove(CKeyEntry* entry) {
    if (!entry)
        return;
    const auto it = m_byKey.find(entry->foldedKey);
    if (it == m_byKey.end() || &*it->second != entry)
        return;
    m_entries.erase(it->second);
    m_byKey.erase(it);
}

bool CKeyIndex::Rekey(CKeyEntry* entry, const char* key) {
    if (!entry)
        return false;
    std::string folded = FoldKey(key);
    if (folded == entry->foldedKey)
        return true;
    if (m_byKey.count(folded))
        return false;
    const auto it = m_byKey.find(entry->foldedKey);
    if (it == m_byKey.end() || &*it->second != entry)
        return false;
    const Entries::iterator pos = it->second;
    m_byKey.erase(it);
    entry->foldedKey = folded;
    m_byKey.emplace(std::move(folded), pos);
    return true;
}

void CKeyIndex::Clear() {
    m_byKey.clear();
    m_entries.clear();
}

bool CKeyIndex::DropItem(CKeyEntry& entry, QTreeWidgetItem* item) {
    const auto it = std::find(entry.items.begin(), entry.items.end(), item);
    if (it == entry.items.end())
        return false;
    entry.items.erase(it);
    return true;
}
