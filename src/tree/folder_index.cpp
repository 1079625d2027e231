#include "tree/folder_index.h"

#include "tree/key_index.h"

void CFolderIndex::Reset(const std::string& folder) {
    m_folder = folder;
    m_listed = false;
    m_entries.clear();
    m_names.clear();
    m_justAdded.clear();
}

bool CFolderIndex::Refresh() {
    m_entries = CFileSystem::ListFolder(m_folder.c_str(), &m_listed);
    m_names.clear();
    m_names.reserve(m_entries.size());
    for (const CFolderEntry& entry : m_entries)
        m_names.insert(CKeyIndex::FoldKey(entry.name.c_str()));
    return m_listed;
}

bool CFolderIndex::Contains(const char* name) const {
    return m_listed && name && m_names.count(CKeyIndex::FoldKey(name)) != 0;
}

bool CFolderIndex::Exists(const char* name) {
    if (!CFileSystem::IsSafeKey(name))
        return false;
    if (!m_justAdded.empty() && m_justAdded == name)
        return true;
    return CFileSystem::Exists((m_folder + "\\" + name).c_str());
}
