// The listing of a library folder that a tree load works from, and the
// question whether a file is there now, asked ignoring letter case (the
// file-system boundary answers it from its own cached folder listing).
#pragma once

#include "component/flat_hash.h"
#include "platform/file_system.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CFolderIndex {
public:
    // Forgets everything and serves the folder (a text as the module composes it).
    void Reset(const std::string& folder);
    // Lists the folder now; false when it cannot be listed.
    bool Refresh();
    // Lets go of the latest listing (a loaded tree needs it no more); the
    // questions about the disk go on.
    void Forget();
    // The entries of the latest listing, in the listing's order.
    std::size_t GetCount() const { return m_starts.size(); }
    // The name of entry i as stored on disk, and its length.
    const char* GetName(std::size_t i) const { return m_names.data() + m_starts[i]; }
    std::string_view GetNameView(std::size_t i) const {
        const std::size_t end = i + 1 < m_starts.size() ? m_starts[i + 1] - 1 : m_names.size() - 1;
        return std::string_view(m_names).substr(m_starts[i], end - m_starts[i]);
    }
    bool IsFolder(std::size_t i) const { return m_folders[i]; }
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
    // the latest listing instead of the disk, and at receives the entry's
    // place in it.
    bool SpellingOf(const char* name, bool listed, std::string& spelling, uint32_t* at = nullptr);
    // The name this process has just put in the folder answers Exists
    // without a look at the disk until the next call (empty: none).
    void SetJustAdded(const std::string& name) { m_justAdded = name; }

private:
    // The first entry, in listing order, whose name folds to folded (or,
    // with exact, has exactly those letters); CFlatHash::kNone when none.
    uint32_t Find(std::string_view folded, const std::string_view* exact) const;

    std::string m_folder;
    bool m_listed = false;
    // The names side by side, each ended by a NUL, where each starts, and
    // which are folders: a few bytes per entry beyond the name.
    std::string m_names;
    std::vector<uint32_t> m_starts;
    std::vector<bool> m_folders;
    // Every entry, by the hash of its name case-folded: names that differ
    // only in case share a hash, and the table gives them in listing order.
    CFlatHash m_table;
    mutable std::string m_folded;
    mutable std::string m_scratch;
    std::string m_justAdded;
};
