/*
 * Files entries by case-folded key: the hash table maps a key's hash to an id, the id leads to the
 * entry's slot in a chunk, and the entry points at its key text in the arena. Ids rise as entries
 * are made and a removed entry leaves its slot unused, so walking the ids gives the order of
 * making. An entry is live while its m_id equals the id of its slot. Changes to an entry must keep
 * the table, the arena and m_liveKeyBytes in step.
 */
#include "tree/key_index.h"

#include "platform/file_system.h"

#include <QString>

#include <algorithm>

void CKeyIndex::FoldKeyInto(const char* key, std::string& folded) {
    FoldKeyInto(std::string_view(key ? key : ""), folded);
}

// Plain ASCII is lowered in place without a detour through QString. The first byte from 0x80 up
// discards that work and folds the whole key anew from its original bytes.
void CKeyIndex::FoldKeyInto(std::string_view key, std::string& folded) {
    folded.assign(key);
    for (char& c : folded) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            // Folded as the file-system boundary folds names, so that names
            // whose bytes are no UTF-8 stay apart.
            folded = CFileSystem::EncodeNative(
                         CFileSystem::DecodeNative(QByteArray(key.data(), static_cast<qsizetype>(key.size())))
                             .toCaseFolded())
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

// A null key finds nothing here, whereas Add folds null to the empty key and files an entry under
// it.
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
    // The id a new entry takes, filed at once if the key is new.
    const uint32_t id = m_used;
    // The table takes the id before the entry exists, so Make must follow at once with this same
    // id; until then At(id) has no key to compare.
    const uint32_t found =
        m_hash.FindOrInsert(hash, id, [&](uint32_t other) { return At(other).FoldedKey() == folded; });
    if (added)
        *added = found == CFlatHash::kNone;
    if (found != CFlatHash::kNone)
        return &At(found);
    return Make(id, folded, primary);
}

CKeyEntry* CKeyIndex::Make(uint32_t id, std::string_view folded, QTreeWidgetItem* primary) {
    ++m_used;
    // Chunks outlive Clear(), so one is allocated only when the ids pass those at hand: id 1024 is
    // slot 0 of chunk 1. Growing the vector moves the chunk pointers, not the entries, so a
    // CKeyEntry* stays good.
    if (id / kChunk == m_chunks.size())
        m_chunks.push_back(std::make_unique<CKeyEntry[]>(kChunk));
    CKeyEntry* entry = &At(id);
    entry->primary = primary;
    SetKey(entry, m_keys.Add(folded));
    entry->m_id = id;
    m_liveKeyBytes += folded.size();
    return entry;
}

CKeyEntry* CKeyIndex::MakeUnfiled(std::string_view folded, QTreeWidgetItem* primary) {
    return Make(m_used, folded, primary);
}

void CKeyIndex::File(CKeyEntry* entry) {
    if (Owns(entry))
        m_hash.Insert(CFlatHash::Hash(entry->FoldedKey()), entry->m_id);
}

void CKeyIndex::SetKey(CKeyEntry* entry, std::string_view folded) {
    entry->m_key = folded.data();
    entry->m_keySize = static_cast<uint32_t>(folded.size());
}

// Comparing the address as well as the id refuses an entry of another index that happens to have
// the same id.
bool CKeyIndex::Owns(const CKeyEntry* entry) {
    return entry && entry->m_id < m_used && &At(entry->m_id) == entry;
}

void CKeyIndex::Release(CKeyEntry* entry) {
    entry->primary = nullptr;
    entry->items.clear();
    SetKey(entry, std::string_view());
    entry->m_id = CFlatHash::kNone;
}

void CKeyIndex::Remove(CKeyEntry* entry) {
    if (!Owns(entry))
        return;
    // The table and the byte count need the key and id that Release wipes, so they come first. The
    // key's text stays in the arena as dead bytes.
    m_hash.Erase(CFlatHash::Hash(entry->FoldedKey()), entry->m_id);
    m_liveKeyBytes -= entry->m_keySize;
    Release(entry);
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
    // Checked before anything is changed, so that a refused rekey leaves the entry filed as it
    // was.
    if (FindId(filed, hash) != CFlatHash::kNone)
        return false;
    // The old hash comes from the old key, so the slot must be erased before SetKey replaces it.
    m_hash.Erase(CFlatHash::Hash(entry->FoldedKey()), entry->m_id);
    m_liveKeyBytes += filed.size();
    m_liveKeyBytes -= entry->m_keySize;
    SetKey(entry, m_keys.Add(filed));
    m_hash.Insert(hash, entry->m_id);
    CompactKeys();
    return true;
}

// Runs only after a rekey, and copies when at least 256 KiB are dead and the dead are no fewer
// than the live: 300 KiB dead beside 200 live is compacted, beside 400 live it is not. Key texts
// move, so a FoldedKey() view taken earlier must not be used afterwards.
void CKeyIndex::CompactKeys() {
    const std::size_t dead = m_keys.GetUsed() - m_liveKeyBytes;
    if (dead < 256 * 1024 || dead < m_liveKeyBytes)
        return;
    CTextArena fresh;
    for (uint32_t id = 0; id < m_used; ++id)
        if (At(id).m_id == id)
            SetKey(&At(id), fresh.Add(At(id).FoldedKey()));
    std::swap(m_keys, fresh);
}

void CKeyIndex::SetAlias(std::string_view key, const CKeyEntry* entry) {
    if (entry && entry->m_id < m_used && &At(entry->m_id) == entry)
        m_aliases[std::string(key)] = entry->m_id;
}

// Remove leaves aliases in the map, so a hit counts only if the slot still carries its own id.
CKeyEntry* CKeyIndex::FindAlias(std::string_view key) {
    if (m_aliases.empty())
        return nullptr;
    const auto it = m_aliases.find(std::string(key));
    // Ids are not given out again before Clear(), so a removed entry shows as such.
    if (it == m_aliases.end() || At(it->second).m_id != it->second)
        return nullptr;
    return &At(it->second);
}

void CKeyIndex::Clear() {
    // Ids start again at 0 below, and an alias kept from before would then name an unrelated new
    // entry.
    m_aliases.clear();
    for (uint32_t id = 0; id < m_used; ++id)
        if (At(id).m_id == id)
            Release(&At(id));
    m_used = 0;
    m_hash.Clear();
    m_keys.Clear();
    m_liveKeyBytes = 0;
}

// Entries made but not yet filed are listed too, as the walk goes by ids and not by the table.
std::vector<const CKeyEntry*> CKeyIndex::GetEntries() const {
    std::vector<const CKeyEntry*> entries;
    entries.reserve(m_hash.GetCount());
    for (uint32_t id = 0; id < m_used; ++id)
        if (At(id).m_id == id)
            entries.push_back(&At(id));
    return entries;
}

// Keeps the order of the remaining items and leaves primary alone, even when it is the dropped
// item; choosing another is up to the caller.
bool CKeyIndex::DropItem(CKeyEntry& entry, QTreeWidgetItem* item) {
    const auto it = std::find(entry.items.begin(), entry.items.end(), item);
    if (it == entry.items.end())
        return false;
    entry.items.erase(it);
    return true;
}
