// Which file names a library folder holds, asked ignoring letter case, without
// listing the folder for every question: a name found with its exact letters
// needs one look at the disk; any other answer comes from the folder's
// listing, which is taken again whenever the folder has changed since.
#pragma once

#include "platform/file_system.h"

#include <QString>

#include <cstdint>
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
    bool ListingIsCurrent() const;

    std::string m_folder;
    QString m_native;
    bool m_listed = false;
    std::vector<CFolderEntry> m_entries;
    std::unordered_set<std::string> m_names;
    std::int64_t m_folderTime = -1; // the folder's change time at the listing, in ns
    bool m_trusted = false;         // no change can hide in the listing's tick
    std::string m_justAdded;
};
