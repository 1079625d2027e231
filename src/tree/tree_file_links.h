// The library trees of the process by the tree file they show. When one of
// them saves, the others on the same file catch up; a file-system watcher
// tells them of changes other programs make; on a network folder, whose
// other machines no watcher hears, shown trees look every 2 s (tree_poll.h),
// and any change missed is still caught by the check before every change.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

#include <string>

class CFolderWatch;
class CHalvoCtrl;
class QFileSystemWatcher;

class CTreeFileLinks {
public:
    static CTreeFileLinks& Instance();

    // Links the control to the tree file (an empty text unlinks it).
    void Link(CHalvoCtrl* control, const std::string& treeFile);
    void Unlink(CHalvoCtrl* control);
    // The control saved its tree file: the others on that file catch up.
    void Saved(CHalvoCtrl* control);
    // Watches the control's file again (an atomic replace ends the watch
    // of the file that was replaced).
    void Rewatch(CHalvoCtrl* control);
    // Has the control look at its tree file again soon (another machine
    // changed it).
    static void CatchUpSoon(CHalvoCtrl* control);
    // Two texts that name one tree file (its folder's links resolved).
    static bool IsSameFile(const std::string& a, const std::string& b);

private:
    struct CLink {
        QString file;
        QString folder;
    };
    CTreeFileLinks() = default;
    static CLink LinkOf(const std::string& treeFile);
    QFileSystemWatcher* Watcher();
    CFolderWatch* FolderWatch();
    void Watch(const CLink& link);
    void Unwatch(const CLink& link);
    void Changed(const QString& path, bool folder);

    QHash<CHalvoCtrl*, CLink> m_links;
    QPointer<QFileSystemWatcher> m_watcher;
    QPointer<CFolderWatch> m_folderWatch;
};
