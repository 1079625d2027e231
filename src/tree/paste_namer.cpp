/*
 * Picks names for copied files against a set of case-folded names, read from the folder once.
 * FreeName only reads the set; CopyUnderFreeName adds to it each name it has used or found taken,
 * so that later searches go past it.
 */
#include "tree/paste_namer.h"

#include "platform/file_system.h"

CPasteNamer::CPasteNamer(std::string folder) : m_folder(std::move(folder)) {
    bool ok = false;
    const std::vector<CFolderEntry> entries = CFileSystem::ListFolder(m_folder.c_str(), &ok);
    m_taken.reserve(static_cast<int>(entries.size()));
    for (const CFolderEntry& entry : entries)
        m_taken.insert(Folded(entry.name));
}

QString CPasteNamer::Folded(const std::string& name) {
    return CFileSystem::DecodeNative(QByteArray::fromStdString(name)).toCaseFolded();
}

std::string CPasteNamer::Candidate(const std::string& key, int n) {
    if (n <= 1)
        return key;
    return "# (" + std::to_string(n) + ") of " + key;
}

std::string CPasteNamer::PathOf(const std::string& key) const {
    return m_folder + "\\" + key;
}

std::string CPasteNamer::FreeName(const std::string& key) const {
    // The set is finite and each n gives another name, so the search ends. With "pump.xml" and "#
    // (2) of Pump.xml" taken, the key "Pump.xml" gets "# (3) of Pump.xml".
    for (int n = 1;; ++n) {
        std::string name = Candidate(key, n);
        if (!m_taken.contains(Folded(name)))
            return name;
    }
}

void CPasteNamer::MarkTaken(const std::string& name) {
    m_taken.insert(Folded(name));
}

std::string CPasteNamer::CopyUnderFreeName(const std::string& sourcePath, const std::string& key,
                                           bool* copied,
                                           const std::function<void(const std::string&)>& beforeCopy) {
    for (;;) {
        const std::string name = FreeName(key);
        const std::string path = PathOf(name);
        if (beforeCopy)
            beforeCopy(path);
        const bool done = CFileSystem::CopyFile(sourcePath.c_str(), path.c_str(), true);
        // A failure with the name now on disk means someone took it since the
        // listing: try the next one. Any other failure leaves the name free.
        if (!done && !CFileSystem::Exists(path.c_str())) {
            *copied = false;
            return name;
        }
        // Needed in both cases: after a copy, so that the next file with this key gets another
        // name; after a collision, because FreeName would otherwise offer the same name again
        // without end.
        MarkTaken(name);
        if (done) {
            *copied = true;
            return name;
        }
    }
}
