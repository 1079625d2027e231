// Makes a folder refuse new, renamed and removed entries for the lifetime of
// the object, also for a test run with rights that ignore permissions (root):
// then the folder is marked immutable, where the file system allows it.
#pragma once

#include <string>

class CReadOnlyFolder {
public:
    explicit CReadOnlyFolder(std::string folder);
    ~CReadOnlyFolder();   // restores the folder's rights

    CReadOnlyFolder(const CReadOnlyFolder&) = delete;
    CReadOnlyFolder& operator=(const CReadOnlyFolder&) = delete;

    // True when the folder really refuses to take a new entry; a test that
    // needs it skips otherwise.
    bool IsReadOnly() const { return m_bReadOnly; }

private:
    std::string m_folder;
    bool m_bImmutable = false;
    bool m_bReadOnly = false;
};
