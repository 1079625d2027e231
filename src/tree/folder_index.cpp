#include "tree/folder_index.h"

#include "tree/key_index.h"

#include <QFileInfo>

void CFolderIndex::Reset(const std::string& folder) {
    m_folder = folder;
    m_listed = false;
    m_entries.clear();
    m_names.clear();
    m_firstEntry.clear();
    m_nameText.Clear();
    m_nameTable.Clear();
    m_exactTable.Clear();
    m_justAdded.clear();
}

bool CFolderIndex::Refresh() {
    m_entries = CFileSystem::ListFolder(m_folder.c_str(), &m_listed);
    m_names.clear();
    m_firstEntry.clear();
    m_nameText.Clear();
    m_nameTable.Clear();
    m_exactTable.Clear();
    m_nameTable.Reserve(m_entries.size());
    m_exactTable.Reserve(m_entries.size());
    for (uint32_t i = 0; i < m_entries.size(); ++i) {
        const std::string& name = m_entries[i].name;
        // Entries have distinct names: no look-up needed before filing.
        m_exactTable.Insert(CFlatHash::Hash(name), i);
        CKeyIndex::FoldKeyInto(name.c_str(), m_scratch);
        const uint32_t hash = CFlatHash::Hash(m_scratch);
        // Names that differ only in case share one folded name, which
        // stands for the first of them.
        if (FindFolded(m_scratch, hash) != CFlatHash::kNone)
            continue;
        m_nameTable.Insert(hash, static_cast<uint32_t>(m_names.size()));
        m_names.push_back(m_nameText.Add(m_scratch));
        m_firstEntry.push_back(i);
    }
    return m_listed;
}

uint32_t CFolderIndex::FindFolded(std::string_view folded, uint32_t hash) const {
    return m_nameTable.Find(hash, [&](uint32_t id) { return m_names[id] == folded; });
}

bool CFolderIndex::ContainsFolded(std::string_view folded) const {
    return m_listed && FindFolded(folded, CFlatHash::Hash(folded)) != CFlatHash::kNone;
}

bool CFolderIndex::Contains(const char* name) const {
    return name && ContainsFolded(CKeyIndex::FoldKey(name));
}

bool CFolderIndex::ContainsExact(std::string_view name) const {
    return m_listed && m_exactTable.Find(CFlatHash::Hash(name), [&](uint32_t id) {
        return m_entries[id].name == name;
    }) != CFlatHash::kNone;
}

bool CFolderIndex::Exists(const char* name) {
    if (!CFileSystem::IsSafeKey(name))
        return false;
    if (!m_justAdded.empty() && m_justAdded == name)
        return true;
    return CFileSystem::Exists((m_folder + "\\" + name).c_str());
}

bool CFolderIndex::SpellingOf(const char* name, bool listed, std::string& spelling) {
    if (!CFileSystem::IsSafeKey(name))
        return false;
    if (listed) {
        if (ContainsExact(name)) {
            spelling = name;
            return true;
        }
        CKeyIndex::FoldKeyInto(name, m_scratch);
        const uint32_t id = m_listed ? FindFolded(m_scratch, CFlatHash::Hash(m_scratch)) : CFlatHash::kNone;
        if (id == CFlatHash::kNone)
            return false;
        spelling = m_entries[m_firstEntry[id]].name;
        return true;
    }
    if (!m_justAdded.empty() && m_justAdded == name) {
        spelling = name;
        return true;
    }
    // The boundary takes the name's own letters first, another spelling only
    // when no entry has them.
    const QFileInfo found(CFileSystem::NativePath(m_folder + "\\" + name));
    if (!found.exists())
        return false;
    spelling = found.fileName().toStdString();
    return true;
}
