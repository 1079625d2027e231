// The listing of a library folder that a tree load works from, and the
// question whether a file is there now, asked ignoring letter case (the
// file-system boundary answers it from its own cached folder listing).
#pragma once

#include "platform/file_system.h"

#include <string>
#include <unordered_set>
#include <vector>

class CFolderIndex {
public:
    // Forgets everything and serves the folder (a text as the module composes it).
    void Reset(const std::string& folder);
    // Lists the folder now; false when it cannot be listed.
    bool Refresh();
    // The entries of the latest listing, in the listing's order.
    const std::vector<CFolderEntry>& GetEntries() const { return m_entries; }
    bool IsListed() const { return m_listed; }

    // In the latest listing, ignoring case (files and folders alike).
    bool Contains(const char* name) const;
    bool ContainsFolded(const std::string& folded) const { return m_listed && m_names.count(folded) != 0; }
    // On disk now: the name exactly, or a name that differs only in case.
    bool Exists(const char* name);
    // The name this process has just put in the folder answers Exists
    // without a look at the disk until the next call (empty: none).
    void SetJustAdded(const std::string& name) { m_justAdded = name; }

private:
    std::string m_folder;
    bool m_listed = false;
    std::vector<CFolderEntry> m_entries;
    std::unordered_set<std::string> m_names;
    std::string m_justAdded;
};
