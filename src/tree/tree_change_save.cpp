// The end of a change: the save that tells the user when it fails, and the
// leftovers of a change that was killed half-way.
#include <halvo/tree.h>

#include "locations/path_helpers.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/key_index.h"
#include "tree/tree_change.h"
#include "tree/tree_journal.h"

#include <unordered_set>

void ReportTreeSaveFailure(QWidget* owner, const std::string& treeFile, const QString& failure) {
    const QString text =
        failure.isEmpty()
            ? QStringLiteral("The library file \"%1\" could not be saved, so the change was not "
                             "made. The disk may be full, or the folder may not take changes.")
                  .arg(CFileSystem::NativePath(treeFile))
            : failure;
    ZaMessageBox(owner, text, QStringLiteral("Error"), QMessageBox::Critical, QMessageBox::Ok);
}

bool CTreeChange::Save(const QString& failure) {
    CHalvoCtrl& c = *m_control;
    if (!m_open)
        return false;
    // True here means only that the save has been asked for; a failure shows when the outermost
    // change saves.
    if (!m_outer || c.m_strTreeFile.empty()) {
        c.Save();
        return true;
    }
    // The save below covers any request made earlier in this change.
    c.m_bSavePending = false;
    if (c.SaveNow())
        return true;
    m_failed = true;
    ReportTreeSaveFailure(&c, c.m_strTreeFile, failure);
    return false;
}

void CTreeChange::FinishJournal(const std::vector<CTrackedItem*>& tracked) {
    CHalvoCtrl& c = *m_control;
    // The journal of an operation still running lists files it is working on, not leftovers.
    if (CTreeJournal::IsLive(c.m_strTreeFile))
        return;
    bool found = false;
    const std::vector<CJournalEntry> entries = CTreeJournal::Read(c.m_strTreeFile, &found);
    if (!found)
        return;
    // The files the tree file names now.
    std::unordered_set<std::string> named;
    const CDroskTree& tree = c.m_libraryTree;
    std::vector<unsigned long long> open;
    if (tree.GetRoot())
        open.push_back(tree.GetRoot());
    // Visits every node with a list of its own instead of recursion, so a deep tree costs no call
    // stack. A handle of 0 ends a row of siblings.
    while (!open.empty()) {
        const unsigned long long node = open.back();
        open.pop_back();
        if (const CDroskTreeNode* content = tree.FindNodeItem(node))
            if (content->GetNodeType() == DroskNodeFile)
                named.insert(CKeyIndex::FoldKey(content->GetKey()));
        for (unsigned long long child = tree.GetFirstChild(node); child; child = tree.GetNextSibling(child))
            open.push_back(child);
    }
    // Nodes name files by key, so only the last part of a path is compared, folded the same way as
    // the keys above.
    const auto names = [&](const std::string& path) {
        return named.count(CKeyIndex::FoldKey(GetFileNameFromPath(path.c_str()).c_str())) > 0;
    };
    bool moved = false;
    // Backwards, as the operation would be taken back.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const char* path = entry->path.c_str();
        switch (entry->kind) {
        // The tree file decides: a copy it names was saved and stays, while one it does not name
        // is deleted.
        case CJournalKind::Made:
            // A copy whose source is still where it was.
            if (!names(entry->path) && CFileSystem::IsFile(path))
                moved |= CFileSystem::RemoveFile(path);
            break;
        case CJournalKind::Coming:
        case CJournalKind::Leaving:
            // A file no node names goes to the trash. If that fails, a leaving file is deleted
            // outright, but a coming one stays where it is.
            if (!names(entry->path) && CFileSystem::IsFile(path))
                moved |= CFileSystem::MoveToTrash(path) ||
                         (entry->kind == CJournalKind::Leaving && CFileSystem::RemoveFile(path));
            break;
        case CJournalKind::Renamed:
            // Here path is the new name and from the old one. If "A.xml" became "B.xml" but the
            // tree file still names only "A.xml", the file gets its old name back, unless
            // something already stands under that name.
            if (!names(entry->path) && names(entry->from) && CFileSystem::IsFile(path) &&
                !CFileSystem::Exists(entry->from.c_str()))
                moved |= CFileSystem::RenameFile(path, entry->from.c_str());
            break;
        }
    }
    // Removed only after the last entry, so that being killed during this loop leaves the journal
    // for another try. Entries already dealt with are then passed over, since each case looks at
    // the disk first.
    CTreeJournal::Remove(c.m_strTreeFile);
    // The all-files folder lists what the folder holds now.
    if (moved) {
        c.ReloadKeepingView(tracked);
        m_rebuilt = true;
    }
}
