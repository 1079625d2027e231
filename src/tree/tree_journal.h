// The journal of one operation in progress on a library tree: the files it
// brings into the library folder, takes out of it or renames there, noted
// beside the tree file before each file moves. The operation saves its tree
// file while the journal is there and removes it once its files are all in
// place. A process killed in between leaves the journal behind; the next
// change of that tree reads it and brings the noted files in line with the
// tree file as it is then, so that no file is left in the folder that only
// the killed operation knew of and no item names a file that went.
#pragma once

#include <QString>

#include <string>
#include <vector>

enum class CJournalKind {
    Made,    // a new copy: goes unless the tree names it
    Coming,  // back from the trash: goes back unless the tree names it
    Leaving, // to the trash: goes unless the tree names it
    Renamed  // from -> to: takes its old name back when the tree names that one only
};

struct CJournalEntry {
    CJournalKind kind = CJournalKind::Made;
    // The file as the module composes it; Renamed: its new name.
    std::string path;
    // Renamed: the name it had.
    std::string from;
};

class CTreeJournal {
public:
    // Nothing is written until the first note; without a tree file nothing is.
    explicit CTreeJournal(const std::string& treeFile);
    // The operation ended (its files are in place): the journal goes.
    ~CTreeJournal();
    CTreeJournal(const CTreeJournal&) = delete;
    CTreeJournal& operator=(const CTreeJournal&) = delete;

    // Notes a file about to move, before it moves.
    void Note(CJournalKind kind, const std::string& path, const std::string& from = std::string());

    // The journal lies beside the tree file, named like it with the
    // extension "jnl", which the library listing hides like a lock.
    // The entries of a journal left behind; found false when there is none.
    static std::vector<CJournalEntry> Read(const std::string& treeFile, bool* found);
    static void Remove(const std::string& treeFile);
    // An operation of this process is under way on the tree file: its
    // journal is no leftover. (Other processes are kept out by the lock.)
    static bool IsLive(const std::string& treeFile);

private:
    QString m_path;
};
