/*
 * Answers whether a folder has a name, from a listing held in memory or from the disk. Refresh
 * packs the names into one string, with a start offset and a folder flag per entry, and files each
 * entry number under the hash of its folded name. Look-ups in the listing fold the name the same
 * way and find nothing until a Refresh succeeds. Exists, and SpellingOf without the listing, ask
 * the disk, after m_justAdded. Even the const look-ups write to shared scratch strings, so they
 * must not run at the same time on one object.
 */
#include "tree/folder_index.h"

#include "tree/key_index.h"

#include <QFileInfo>

void CFolderIndex::Reset(const std::string& folder) {
    m_folder = folder;
    Forget();
    m_justAdded.clear();
}

bool CFolderIndex::Refresh() {
    const std::vector<CFolderEntry> entries = CFileSystem::ListFolder(m_folder.c_str(), &m_listed);
    std::size_t bytes = 0;
    // One more for the closing zero: "a.txt" and "bc" need 6 + 3 = 9 bytes and start at 0 and 6.
    for (const CFolderEntry& entry : entries)
        bytes += entry.name.size() + 1;
    m_names.clear();
    m_names.reserve(bytes);
    m_starts.clear();
    m_starts.reserve(entries.size());
    m_folders.assign(entries.size(), false);
    m_table.Clear();
    m_table.Reserve(entries.size());
    // Names longer than the text's room (4 GB in all) are not kept.
    if (bytes > UINT32_MAX)
        return m_listed = false;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        m_starts.push_back(static_cast<uint32_t>(m_names.size()));
        m_names.append(entries[i].name).push_back('\0');
        m_folders[i] = entries[i].isFolder;
        CKeyIndex::FoldKeyInto(entries[i].name, m_folded);
        m_table.Insert(CFlatHash::Hash(m_folded), i);
    }
    return m_listed;
}

void CFolderIndex::Forget() {
    m_listed = false;
    // Swapping with an empty object gives the memory back, which clear() need not do.
    std::string().swap(m_names);
    std::vector<uint32_t>().swap(m_starts);
    std::vector<bool>().swap(m_folders);
    m_table = CFlatHash();
}

uint32_t CFolderIndex::Find(std::string_view folded, const std::string_view* exact) const {
    if (!m_listed)
        return CFlatHash::kNone;
    // All entries of the hash are asked; the earliest in listing order wins.
    uint32_t first = CFlatHash::kNone;
    m_table.Find(CFlatHash::Hash(folded), [&](uint32_t id) {
        // The start value kNone must compare above every entry number for the first match to
        // count. If 5 and 2 both match, 2 replaces 5; met the other way round, 5 is skipped.
        if (id >= first)
            return false;
        const std::string_view name = GetNameView(id);
        if (exact) {
            if (name == *exact)
                first = id;
            return false;
        }
        // Entry names are folded into their own buffer, because the text in folded is often
        // m_folded itself.
        CKeyIndex::FoldKeyInto(name, m_scratch);
        if (m_scratch == folded)
            first = id;
        return false;
    });
    return first;
}

bool CFolderIndex::ContainsFolded(std::string_view folded) const {
    return Find(folded, nullptr) != CFlatHash::kNone;
}

bool CFolderIndex::Contains(const char* name) const {
    if (!name)
        return false;
    CKeyIndex::FoldKeyInto(name, m_folded);
    return Find(m_folded, nullptr) != CFlatHash::kNone;
}

bool CFolderIndex::ContainsExact(std::string_view name) const {
    if (!m_listed)
        return false;
    CKeyIndex::FoldKeyInto(name, m_folded);
    return Find(m_folded, &name) != CFlatHash::kNone;
}

bool CFolderIndex::Exists(const char* name) {
    if (!CFileSystem::IsSafeKey(name))
        return false;
    // A name noted as just added counts as present without a look at the disk, but only in exactly
    // the same letters.
    if (!m_justAdded.empty() && m_justAdded == name)
        return true;
    return CFileSystem::Exists((m_folder + "\\" + name).c_str());
}

bool CFolderIndex::SpellingOf(const char* name, bool listed, std::string& spelling, uint32_t* at) {
    if (!CFileSystem::IsSafeKey(name))
        return false;
    if (listed) {
        if (!m_listed)
            return false;
        CKeyIndex::FoldKeyInto(name, m_folded);
        const std::string_view exact(name);
        // The exact letters go first. If entries 0 and 1 fold alike, asking for 1 by its own
        // letters gives 1, while a third spelling gives 0, the earlier one.
        uint32_t id = Find(m_folded, &exact);
        if (id == CFlatHash::kNone)
            id = Find(m_folded, nullptr);
        if (id == CFlatHash::kNone)
            return false;
        spelling = GetName(id);
        if (at)
            *at = id;
        return true;
    }
    // From here on there is no entry number, so the caller's at is left as it was.
    if (!m_justAdded.empty() && m_justAdded == name) {
        spelling = name;
        return true;
    }
    // The boundary takes the name's own letters first, another spelling only
    // when no entry has them.
    const QFileInfo found(CFileSystem::NativePath(m_folder + "\\" + name));
    if (!found.exists())
        return false;
    // The spelling is taken from the path QFileInfo was given, so it is NativePath that decides
    // its letters.
    spelling = found.fileName().toStdString();
    return true;
}
