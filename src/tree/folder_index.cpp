#include "tree/folder_index.h"

#include "tree/key_index.h"

void CFolderIndex::Reset(const std::string& folder) {
    m_folder = folder;
    m_listed = false;
    m_entries.clear();
    m_names.clear();
    m_nameText.Clear();
    m_nameTable.Clear();
    m_justAdded.clear();
}

bool CFolderIndex::Refresh() {
    m_entries = CFileSystem::ListFolder(m_folder.c_str(), &m_listed);
    m_names.clear();
    m_nameText.Clear();
    m_nameTable.Clear();
    m_nameTable.Reserve(m_entries.size());
    for (const CFolderEntry& entry : m_entries) {
        CKeyIndex::FoldKeyInto(entry.name.c_str(), m_scratch);
        const uint32_t hash = CFlatHash::Hash(m_scratch);
        // Names that differ only in case are one name here.
        if (IsNameFiled(m_scratch, hash))
            continue;
        m_nameTable.Insert(hash, static_cast<uint32_t>(m_names.size()));
        m_names.push_back(m_nameText.Add(m_scratch));
    }
    return m_listed;
}

bool CFolderIndex::IsNameFiled(std::string_view folded, uint32_t hash) const {
    return m_nameTable.Find(hash, [&](uint32_t id) { return m_names[id] == folded; }) != CFlatHash::kNone;
}

bool CFolderIndex::ContainsFolded(std::string_view folded) const {
    return m_listed && IsNameFiled(folded, CFlatHash::Hash(folded));
}

bool CFolderIndex::Contains(const char* name) const {
    return name && ContainsFolded(CKeyIndex::FoldKey(name));
}

bool CFolderIndex::Exists(const char* name) {
    if (!CFileSystem::IsSafeKey(name))
        return false;
    if (!m_justAdded.empty() && m_justAdded == name)
        return true;
    return CFileSystem::Exists((m_folder + "\\" + name).c_str());
}
