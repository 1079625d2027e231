#include "tree/key_index.h"

#include "platform/file_system.h"

#include <QString>

#include <algorithm>

void CKeyIndex::FoldKeyInto(const char* key, std::string& folded) {
    folded.assign(key ? key : "");
    for (char& c : folded) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            // Folded as the file-system boundary folds names, so that names
            // whose bytes are no UTF-8 stay apart.
            folded = CFileSystem::EncodeNative(CFileSystem::DecodeNative(QByteArray(key)).toCaseFolded())
                         .toStdString();
            return;
        }
        if (u >= 'A' && u <= 'Z')
            c = static_cast<char>(u - 'A' + 'a');
    }
}

std::string CKeyIndex::FoldKey(const char* key) {
    std::string folded;
    FoldKeyInto(key, folded);
    return folded;
}

uint32_t CKeyIndex::FindId(std::string_view folded, uint32_t hash) {
    return m_hash.Find(hash, [&](uint32_t id) { return At(id).FoldedKey() == folded; });
}

CKeyEntry* CKeyIndex::Find(const char* key) {
    if (!key)
        return nullptr;
    FoldKeyInto(key, m_scratch);
    return FindFolded(m_scratch);
}

CKeyEntry* CKeyIndex::FindFolded(std::string_view folded) {
    const uint32_t id = FindId(folded, CFlatHash::Hash(folded));
    return id == CFlatHash::kNone ? nullptr : &At(id);
}

CKeyEntry* CKeyIndex::Add(const char* key, QTreeWidgetItem* primary) {
    FoldKeyInto(key, m_scratch);
    return Insert(m_scratch, primary, nullptr);
}

CKeyEntry* CKeyIndex::Insert(std::string_view folded, QTreeWidgetItem* primary, bool* added) {
    const uint32_t hash = CFlatHash::Hash(folded);
    // The id a new entry would take, filed at once if the key is new.
    const bool reuse = !m_free.empty();
    const uint32_t id = reuse ? m_free.back() : m_used;
    const uint32_t found =
        m_hash.FindOrInsert(hash, id, [&](uint32_t other) { return At(other).FoldedKey() == folded; });
    if (added)
        *added = found == CFlatHash::kNone;
    if (found != CFlatHash::kNone)
        return &At(found);

    if (reuse) {
        m_free.pop_back();
    } else {
        ++m_used;
        if (id / kChunk == m_chunks.size())
            m_chunks.push_back(std::make_unique<CKeyEntry[]>(kChunk));
    }
    CKeyEntry* entry = &At(id);
    entry->primary = primary;
    SetKey(entry, m_keys.Add(folded));
    entry->m_hash = hash;
    entry->m_id = id;
    entry->m_live = true;
    m_liveKeyBytes += folded.size();
    entry->m_prev = m_last;
    entry->m_next = CFlatHash::kNone;
    (m_last != CFlatHash::kNone ? At(m_last).m_next : m_first) = id;
    m_last = id;
    return entry;
}

void CKeyIndex::SetKey(CKeyEntry* entry, std::string_view folded) {
    entry->m_key = folded.data();
    entry->m_keySize = static_cast<uint32_t>(folded.size());
}

bool CKeyIndex::Owns(const CKeyEntry* entry) {
    return entry && entry->m_live && entry->m_id < m_used && &At(entry->m_id) == entry;
}

void CKeyIndex::Unlink(CKeyEntry* entry) {
    constexpr uint32_t kNone = CFlatHash::kNone;
    (entry->m_prev != kNone ? At(entry->m_prev).m_next : m_first) = entry->m_next;
    (entry->m_next != kNone ? At(entry->m_next).m_prev : m_last) = entry->m_prev;
    entry->m_prev = entry->m_next = kNone;
}

void CKeyIndex::Release(CKeyEntry* entry) {
    entry->primary = nullptr;
    entry->items.clear();
    SetKey(entry, std::string_view());
    entry->m_live = false;
}

void CKeyIndex::Remove(CKeyEntry* entry) {
    if (!Owns(entry))
        return;
    m_hash.Erase(entry->m_hash, entry->m_id);
    Unlink(entry);
    m_liveKeyBytes -= entry->m_keySize;
    Release(entry);
    m_free.push_back(entry->m_id);
}

bool CKeyIndex::Rekey(CKeyEntry* entry, const char* key) {
    FoldKeyInto(key, m_scratch);
    return RekeyFolded(entry, m_scratch);
}

bool CKeyIndex::RekeyFolded(CKeyEntry* entry, std::string_view filed) {
    if (!Owns(entry))
        return false;
    if (filed == entry->FoldedKey())
        return true;
    const uint32_t hash = CFlatHash::Hash(filed);
    if (FindId(filed, hash) != CFlatHash::kNone)
        return false;
    m_hash.Erase(entry->m_hash, entry->m_id);
    m_liveKeyBytes += filed.size();
    m_liveKeyBytes -= entry->m_keySize;
    SetKey(entry, m_keys.Add(filed));
    entry->m_hash = hash;
    m_hash.Insert(hash, entry->m_id);
    CompactKeys();
    return true;
}

void CKeyIndex::CompactKeys() {
    const std::size_t dead = m_keys.GetUsed() - m_liveKeyBytes;
    if (dead < 256 * 1024 || dead < m_liveKeyBytes)
        return;
    CTextArena fresh;
    for (uint32_t id = m_first; id != CFlatHash::kNone; id = At(id).m_next)
        SetKey(&At(id), fresh.Add(At(id).FoldedKey()));
    std::swap(m_keys, fresh);
}

void CKeyIndex::Clear() {
    for (uint32_t id = 0; id < m_used; ++id)
        if (At(id).m_live)
            Release(&At(id));
    m_used = 0;
    m_free.clear();
    m_hash.Clear();
    m_keys.Clear();
    m_liveKeyBytes = 0;
    m_first = m_last = CFlatHash::kNone;
}

std::vector<const CKeyEntry*> CKeyIndex::GetEntries() const {
    std::vector<const CKeyEntry*> entries;
    entries.reserve(m_hash.GetCount());
    for (uint32_t id = m_first; id != CFlatHash::kNone; id = At(id).m_next)
        entries.push_back(&At(id));
    return entries;
}

bool CKeyIndex::DropItem(CKeyEntry& entry, QTreeWidgetItem* item) {
    const auto it = std::find(entry.items.begin(), entry.items.end(), item);
    if (it == entry.items.end())
        return false;
    entry.items.erase(it);
    return true;
}
