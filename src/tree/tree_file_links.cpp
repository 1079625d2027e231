#include "tree/tree_file_links.h"

#include "platform/file_system.h"
#include "platform/folder_watch.h"
#include "tree/tree_poll.h"

#include <halvo/tree.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

CTreeFileLinks& CTreeFileLinks::Instance() {
    static CTreeFileLinks links;
    return links;
}

CTreeFileLinks::CLink CTreeFileLinks::LinkOf(const std::string& treeFile) {
    CLink link;
    const QString native = CFileSystem::NativePath(treeFile);
    if (native.isEmpty())
        return link;
    const QFileInfo info(native);
    // The folder's own name, links resolved, so that two spellings of one
    // file are one file; the file itself may not exist yet.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    link.folder = folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder;
    link.file = link.folder + QLatin1Char('/') + info.fileName();
    return link;
}

bool CTreeFileLinks::IsSameFile(const std::string& a, const std::string& b) {
    // An unusable path has an empty file, so two such paths do not count as the same file.
    const QString file = LinkOf(a).file;
    return !file.isEmpty() && file == LinkOf(b).file;
}

QFileSystemWatcher* CTreeFileLinks::Watcher() {
    if (!m_watcher && QCoreApplication::instance()) {
        m_watcher = new QFileSystemWatcher(QCoreApplication::instance());
        QObject::connect(m_watcher, &QFileSystemWatcher::fileChanged, m_watcher,
                         [this](const QString& path) { Changed(path, false); });
    }
    return m_watcher;
}

CFolderWatch* CTreeFileLinks::FolderWatch() {
    // The folders only hear of entries coming and going (the tree file
    // replaced, files added or removed): a large folder is watched at once.
    if (!m_folderWatch && QCoreApplication::instance())
        m_folderWatch = new CFolderWatch([this](const QString& path) { Changed(path, true); },
                                         QCoreApplication::instance());
    return m_folderWatch;
}

void CTreeFileLinks::Watch(const CLink& link) {
    QFileSystemWatcher* watcher = Watcher();
    CFolderWatch* folders = FolderWatch();
    if (!watcher || !folders)
        return;
    if (!folders->Contains(link.folder) && QFileInfo(link.folder).isDir())
        folders->Add(link.folder);
    if (!watcher->files().contains(link.file) && QFileInfo(link.file).isFile())
        watcher->addPath(link.file);
}

void CTreeFileLinks::Unwatch(const CLink& link) {
    bool fileUsed = false;
    bool folderUsed = false;
    for (const CLink& other : m_links) {
        fileUsed = fileUsed || other.file == link.file;
        folderUsed = folderUsed || other.folder == link.folder;
    }
    if (!fileUsed && m_watcher && m_watcher->files().contains(link.file))
        m_watcher->removePath(link.file);
    if (!folderUsed && m_folderWatch)
        m_folderWatch->Remove(link.folder);
}

void CTreeFileLinks::Link(CHalvoCtrl* control, const std::string& treeFile) {
    const CLink link = LinkOf(treeFile);
    // A reload of the same file keeps its watches: watching a large folder
    // anew costs the kernel a walk over all its entries.
    const auto found = m_links.constFind(control);
    if (found != m_links.constEnd() && !link.file.isEmpty() && found.value().file == link.file &&
        found.value().folder == link.folder) {
        Watch(link);
        CTreePoll::Track(control, link.file);
        return;
    }
    Unlink(control);
    if (link.file.isEmpty())
        return;
    m_links.insert(control, link);
    Watch(link);
    CTreePoll::Track(control, link.file);
}

void CTreeFileLinks::CatchUpSoon(CHalvoCtrl* control) {
    control->ScheduleSync();
}

void CTreeFileLinks::Unlink(CHalvoCtrl* control) {
    const auto found = m_links.find(control);
    if (found == m_links.end())
        return;
    const CLink link = found.value();
    m_links.erase(found);
    Unwatch(link);
    CTreePoll::Untrack(control);
}

void CTreeFileLinks::Saved(CHalvoCtrl* control) {
    const auto found = m_links.constFind(control);
    if (found == m_links.constEnd())
        return;
    const CLink link = found.value();
    // The first save of a new library makes the file there is now to watch.
    Watch(link);
    for (auto it = m_links.constBegin(); it != m_links.constEnd(); ++it)
        if (it.key() != control && it.value().file == link.file)
            it.key()->ScheduleSync();
}

void CTreeFileLinks::Rewatch(CHalvoCtrl* control) {
    const auto found = m_links.constFind(control);
    if (found != m_links.constEnd())
        Watch(found.value());
}

void CTreeFileLinks::Changed(const QString& path, bool folder) {
    // A folder notice reaches every control whose tree file lies in that folder, whichever entry
    // changed. ScheduleSync must not link or unlink a control during this loop, as that would
    // upset the iterator.
    for (auto it = m_links.constBegin(); it != m_links.constEnd(); ++it)
        if ((folder ? it.value().folder : it.value().file) == path)
            it.key()->ScheduleSync();
}
