// The listing of a library folder that a tree load works from, and the
// question whether a file is there now, asked ignoring letter case (the
// file-system boundary answers it from its own cached folder listing).
#pragma once

#include "component/flat_hash.h"
#include "platform/file_system.h"
#include "tree/text_arena.h"

#include <string>
#include <string_view>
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
    bool ContainsFolded(std::string_view folded) const;
    // In the latest listing with exactly these letters.
    bool ContainsExact(std::string_view name) const;
    // On disk now: the name exactly, or a name that differs only in case.
    bool Exists(const char* name);
    // The name of the entry a name stands for: the name itself when an entry
    // has exactly its letters, else the first (in listing order) whose name
    // differs from it only in case. False when there is none. listed: from
    // the latest listing instead of the disk.
    bool SpellingOf(const char* name, bool listed, std::string& spelling);
    // The name this process has just put in the folder answers Exists
    // without a look at the disk until the next call (empty: none).
    void SetJustAdded(const std::string& name) { m_justAdded = name; }

private:
    uint32_t FindFolded(std::string_view folded, uint32_t hash) const;

    std::string m_folder;
    bool m_listed = false;
    std::vector<CFolderEntry> m_entries;
    // The listed names, case-folded, each with the first entry of that
    // name, and a table of them; and a table of the entries' own names.
    std::vector<std::string_view> m_names;
    std::vector<uint32_t> m_firstEntry;
    CTextArena m_nameText;
    CFlatHash m_nameTable;
    CFlatHash m_exactTable;
    std::string m_scratch;
    std::string m_justAdded;
};
