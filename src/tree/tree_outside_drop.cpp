// Files dropped from outside the module onto a category of a library tree.
#include <halvo/tree.h>

#include "locations/path_helpers.h"
#include "platform/file_system.h"
#include "tree/folder_index.h"
#include "tree/paste_namer.h"
#include "tree/paste_progress.h"
#include "tree/tree_change.h"
#include "tree/tree_journal.h"
#include "tree/tree_record.h"
#include "tree/wait_cursor.h"

#include <QDir>
#include <QFileInfo>

int CHalvoCtrl::DoDropFiles(QTreeWidgetItem* target, const QStringList& files) {
    CDroskTreeNode category;
    if (!target || target->treeWidget() != this || files.isEmpty() || m_bReadOnly ||
        !GetNodeItem(target, category) || category.GetNodeType() != DroskNodeCategory)
        return 0;
    CTreeBusy busy(this);
    CTreeRecord record(this);
    CTrackedItem tracked = Track(target);
    CTreeChange change(this, {&tracked});
    if (!change.Finds(tracked))
        return 0;
    target = tracked.item;
    CWaitCursor wait;
    CPasteNamer namer(m_strLibraryPath);
    // Each copy is noted before it is made, so that the next change takes
    // away the copies of a drop killed before its tree was saved.
    CTreeJournal journal(m_strTreeFile);
    CPasteProgress progress(this, static_cast<int>(files.size()));
    QTreeWidgetItem* const filesFolder = GetFilesFolder();
    std::vector<std::string> copiedFiles;
    std::vector<QTreeWidgetItem*> added;
    QTreeWidgetItem* first = nullptr;
    const QDir libraryFolder(CFileSystem::NativePath(m_strLibraryPath));
    int filed = 0;
    bool failed = false;
    for (int i = 0; i < files.size(); ++i) {
        if (!progress.Step(i))
            break;
        const QFileInfo info(files[i]);
        const std::string key = info.fileName().toStdString();
        if (!CFileSystem::IsSafeKey(key.c_str()) || !info.isFile())
            continue;
        // A file of the library folder itself is filed as it is, not copied.
        const bool inFolder = info.absoluteDir() == libraryFolder;
        if (inFolder && target == filesFolder)
            continue; // listed already
        bool copied = false;
        const std::string name =
            inFolder
                ? key
                : namer.CopyUnderFreeName(files[i].toStdString(), key, &copied, [&](const std::string& path) {
                      journal.Note(CJournalKind::Made, path);
                  });
        if (!inFolder && !copied) {
            failed = true;
            break;
        }
        if (copied) {
            copiedFiles.push_back(name);
            CTreeRecord::FileCreated(this, GetFilePath(name.c_str()));
        }
        ++filed;
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeFile);
        node.SetKey(name.c_str());
        // The images of a file just copied need no look at the disk.
        m_folderIndex->SetJustAdded(name);
        // (A file listed already keeps its one listed item.)
        if (filesFolder && target != filesFolder && !(inFolder && ListedItemOf(name.c_str())))
            added.push_back(
                InsertItem(m_libraryTree.Insert(node, GetNode(filesFolder), 0), filesFolder, nullptr));
        node.SetDisplayName(target == filesFolder ? name.c_str() : "");
        QTreeWidgetItem* item = InsertItem(m_libraryTree.Insert(node, GetNode(target), 0), target, nullptr);
        added.push_back(item);
        UpdateKey(name.c_str(), nullptr);
        m_folderIndex->SetJustAdded(std::string());
        if (!first)
            first = item;
    }
    const auto takeBack = [&] {
        TakeBackPaste(added, {}, copiedFiles);
        m_bSavePending = false;
    };
    if (failed) {
        takeBack();
        ReportPasteFailure(QStringLiteral("The files could not be copied into the folder \"%1\"."),
                           m_strLibraryPath);
        return 0;
    }
    if (filed == 0)
        return 0;
    if (!SaveNow()) {
        takeBack();
        ReportPasteFailure(QStringLiteral("The library file \"%1\" could not be saved."), m_strTreeFile);
        return 0;
    }
    m_bSavePending = false;
    target->setExpanded(true);
    if (first)
        setCurrentItem(first);
    record.Commit(
        filed == 1
            ? QStringLiteral("Add '%1' to '%2'").arg(first ? first->text(0) : QString(), target->text(0))
            : QStringLiteral("Add %1 files to '%2'").arg(filed).arg(target->text(0)));
    return filed;
}
