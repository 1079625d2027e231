// The key index of a library tree: one entry per file key shown, in the order
// entries were made, each with its primary item and the ordered list of the
// items that show the file. Entries are found by their case-folded key in
// constant time; the index itself never looks at the items. Entries, keys
// and the hash table live in a few large blocks that a reload reuses; an
// entry's place is taken in the order it was made and not handed out again
// before the index is emptied, so that the places give the entries' order.
#pragma once

#include "component/flat_hash.h"
#include "tree/item_list.h"
#include "tree/text_arena.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QTreeWidgetItem;

struct CKeyEntry {
    QTreeWidgetItem* primary = nullptr;
    CItemList items;
    // The case-folded key the entry is filed under.
    std::string_view FoldedKey() const { return std::string_view(m_key, m_keySize); }

private:
    friend class CKeyIndex;
    const char* m_key = nullptr;
    uint32_t m_keySize = 0;
    // Its place in the index; kNone once removed.
    uint32_t m_id = CFlatHash::kNone;
};
// One per file of a library: kept to 48 bytes.
static_assert(sizeof(CKeyEntry) <= 48, "a key entry grew");

class CKeyIndex {
public:
    CKeyIndex() = default;
    CKeyIndex(const CKeyIndex&) = delete;
    CKeyIndex& operator=(const CKeyIndex&) = delete;

    // Keys compare without regard to case; this is the form they are stored under.
    static std::string FoldKey(const char* key);
    // The same into a text whose room is reused (no allocation once it is large enough).
    static void FoldKeyInto(const char* key, std::string& folded);
    static void FoldKeyInto(std::string_view key, std::string& folded);

    CKeyEntry* Find(const char* key);
    CKeyEntry* FindFolded(std::string_view folded);
    // The entry of a folded key, made with this primary item when there was
    // none (added then true): one look-up for both.
    CKeyEntry* Insert(std::string_view folded, QTreeWidgetItem* primary, bool* added);
    // An entry for a folded key that no entry has (the caller knows), not yet
    // found by it: File() files it. A load makes the entries of the listed
    // files as it meets them and files them all in one pass afterwards.
    CKeyEntry* MakeUnfiled(std::string_view folded, QTreeWidgetItem* primary);
    void File(CKeyEntry* entry);
    // Appends an entry for the key; an existing entry of the key is returned as is.
    CKeyEntry* Add(const char* key, QTreeWidgetItem* primary);
    void Remove(CKeyEntry* entry);
    // Files the entry under another key, keeping its place in the order. When
    // another entry holds that key already, nothing changes and false is returned.
    bool Rekey(CKeyEntry* entry, const char* key);
    // The same under a text taken as it is (not folded).
    bool RekeyFolded(CKeyEntry* entry, std::string_view filed);
    void Clear();
    void Reserve(std::size_t count) { m_hash.Reserve(count); }

    std::size_t GetCount() const { return m_hash.GetCount(); }
    // The entries in the order they were made.
    std::vector<const CKeyEntry*> GetEntries() const;

    // Drops the first occurrence of the item from the entry's list; false when absent.
    static bool DropItem(CKeyEntry& entry, QTreeWidgetItem* item);

    // A key filed under a spelling that is neither its own letters nor its
    // folded form (the name its file had on disk then) is remembered, so that
    // it is found again once the file is renamed or gone.
    void SetAlias(std::string_view key, const CKeyEntry* entry);
    // The live entry a key was last filed under that way, or null.
    CKeyEntry* FindAlias(std::string_view key);

private:
    static constexpr uint32_t kChunk = 1024;
    CKeyEntry& At(uint32_t id) { return m_chunks[id / kChunk][id % kChunk]; }
    const CKeyEntry& At(uint32_t id) const { return m_chunks[id / kChunk][id % kChunk]; }
    void SetKey(CKeyEntry* entry, std::string_view folded);
    CKeyEntry* Make(uint32_t id, std::string_view folded, QTreeWidgetItem* primary);
    bool Owns(const CKeyEntry* entry);
    uint32_t FindId(std::string_view folded, uint32_t hash);
    void Release(CKeyEntry* entry);
    // Copies the live keys into fresh blocks once renames have left more dead key text than live.
    void CompactKeys();

    std::vector<std::unique_ptr<CKeyEntry[]>> m_chunks;
    uint32_t m_used = 0; // ids handed out since the last Clear()
    CFlatHash m_hash;
    std::unordered_map<std::string, uint32_t> m_aliases;
    CTextArena m_keys;
    std::size_t m_liveKeyBytes = 0;
    std::string m_scratch;
};
