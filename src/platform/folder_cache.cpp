#include "platform/folder_cache.h"

#include "platform/file_stamp.h"
#include "platform/file_system.h"
#include "platform/fs_kind.h"
#include "platform/inotify_events.h"

#include <QByteArray>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

struct CFolderNames {
    // The folder's modification and status-change times when listed: a
    // change whose modification time was put back (as tar, rsync -a and
    // cp -a do) still moves the status-change time.
    struct timespec mtime {};
    struct timespec ctime {};
    dev_t dev = 0;
    ino_t ino = 0;
    // Listed so soon after the folder changed that a change within the same
    // clock tick would not show in its time: list again on the next use.
    bool racy = false;
    // The kernel's watch that keeps the names current; -1 when there is
    // none and the modification time tells instead.
    int watch = -1;
    // A notice the names cannot follow came (the name that stood for several
    // spellings went): list again on the next use.
    bool stale = false;
    struct CName {
        QString name;
        // Other names with the same folding are (or were) there too.
        bool several = false;
    };
    std::unordered_map<QString, CName> byFolded;

    void Added(const QString& name);
    void Removed(const QString& name);
};

void CFolderNames::Added(const QString& name) {
    // Of names that differ only in case, the first in listing order stands
    // for them all, whatever order the folder gives them in.
    const auto [at, added] = byFolded.emplace(name.toCaseFolded(), CName{name, false});
    if (added || at->second.name == name)
        return;
    at->second.several = true;
    if (name < at->second.name)
        at->second.name = name;
}

void CFolderNames::Removed(const QString& name) {
    const auto at = byFolded.find(name.toCaseFolded());
    if (at == byFolded.end())
        return;
    if (at->second.name == name && !at->second.several) {
        byFolded.erase(at);
        return;
    }
    // Which spelling is left (if any) only a listing tells; another
    // spelling than the one known, going, means the names were not whole.
    if (at->second.name == name || !at->second.several)
        stale = true;
}

std::mutex g_mutex;
std::unordered_map<QString, CFolderNames> g_folders;
// The watched folders by their watch.
std::unordered_map<int, QString> g_watched;
int g_notices = -1;
bool g_noticesTried = false;
unsigned long long g_listings = 0;
constexpr size_t kMaxCachedFolders = 64;
constexpr uint32_t kNamesChanged = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

int Notices() {
    if (!g_noticesTried) {
        g_noticesTried = true;
        g_notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    return g_notices;
}

bool SameTime(const CFolderNames& names, const struct stat& st) {
    return names.mtime.tv_sec == st.st_mtim.tv_sec && names.mtime.tv_nsec == st.st_mtim.tv_nsec &&
           names.ctime.tv_sec == st.st_ctim.tv_sec && names.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

void KeepTimes(CFolderNames& names, const struct stat& st) {
    names.mtime = st.st_mtim;
    names.ctime = st.st_ctim;
}

bool SameFolder(const CFolderNames& names, const struct stat& st) {
    return names.dev == st.st_dev && names.ino == st.st_ino;
}

void Forget(std::unordered_map<QString, CFolderNames>::iterator at) {
    if (at->second.watch >= 0) {
        ::inotify_rm_watch(g_notices, at->second.watch);
        g_watched.erase(at->second.watch);
    }
    g_folders.erase(at);
}

void ForgetAll() {
    for (const auto& [watch, folder] : g_watched)
        ::inotify_rm_watch(g_notices, watch);
    g_watched.clear();
    g_folders.clear();
}

// Brings the watched folders' names up to date with the notices the kernel
// has queued: every change made before this call, by anyone, is among them.
void ReadNotices() {
    if (g_notices < 0 || g_watched.empty())
        return;
    ReadInotifyEvents(g_notices, [](const struct inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            // Notices were lost: nothing kept can be trusted.
            ForgetAll();
            return;
        }
        const auto watched = g_watched.find(event.wd);
        if (watched == g_watched.end())
            return;
        const auto folder = g_folders.find(watched->second);
        if (folder == g_folders.end()) {
            g_watched.erase(watched);
            return;
        }
        if (event.mask & kFolderGone) {
            // An ended watch (IN_IGNORED) needs no removing.
            if (event.mask & IN_IGNORED) {
                g_watched.erase(watched);
                folder->second.watch = -1;
            }
            Forget(folder);
            return;
        }
        if (event.len == 0 || !(event.mask & kNamesChanged))
            return;
        const QString name = CFileSystem::DecodeNative(QByteArray(event.name));
        if (event.mask & (IN_CREATE | IN_MOVED_TO))
            folder->second.Added(name);
        else
            folder->second.Removed(name);
    });
}

// Lists the folder anew; null when it cannot be read.
const CFolderNames* List(const QString& folder, const QByteArray& native, const struct stat& st) {
    if (g_folders.size() >= kMaxCachedFolders)
        ForgetAll();
    CFolderNames names;
    KeepTimes(names, st);
    names.dev = st.st_dev;
    names.ino = st.st_ino;
    // The watch comes first, so that a change made while the folder is read
    // arrives as a notice afterwards.
    if (Notices() >= 0 && CFsKind::IsLocal(native)) {
        const int watch = ::inotify_add_watch(g_notices, native.constData(),
                                              kNamesChanged | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        // A folder watched already under another spelling keeps its watch for that one.
        if (watch >= 0 && g_watched.find(watch) == g_watched.end())
            names.watch = watch;
    }
    DIR* dir = ::opendir(native.constData());
    if (!dir) {
        if (names.watch >= 0)
            ::inotify_rm_watch(g_notices, names.watch);
        return nullptr;
    }
    // Racy as a file's stamp is: by the status-change time, which moves
    // with every change whatever the modification time was put back to.
    names.racy = CFileStamp::OfStatus(st).racy;
    ++g_listings;
    while (const struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.Added(CFileSystem::DecodeNative(QByteArray(entry->d_name)));
    }
    ::closedir(dir);
    if (names.watch >= 0)
        g_watched[names.watch] = folder;
    return &(g_folders[folder] = std::move(names));
}

// The folder's names, current; null when the folder cannot be read. Called
// with g_mutex held. st receives the folder's status.
const CFolderNames* Current(const QString& folder, struct stat& st) {
    const QByteArray native = CFileSystem::EncodeNative(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    ReadNotices();
    const auto found = g_folders.find(folder);
    if (found != g_folders.end()) {
        const CFolderNames& names = found->second;
        const bool current = names.watch >= 0 ? !names.stale : !names.racy && SameTime(names, st);
        if (current && SameFolder(names, st))
            return &found->second;
        Forget(found);
    }
    return List(folder, native, st);
}

} // namespace

QString CFolderCache::Match(const QString& folder, const QString& name, bool* folderOk,
                            struct stat* folderStat) {
    std::lock_guard<std::mutex> lock(g_mutex);
    struct stat st;
    const CFolderNames* names = Current(folder, st);
    if (folderOk)
        *folderOk = names != nullptr;
    if (folderStat)
        *folderStat = st;
    if (!names)
        return QString();
    const auto found = names->byFolded.find(name.toCaseFolded());
    return found == names->byFolded.end() ? QString() : found->second.name;
}

void CFolderCache::NoteAdded(const QString& folder, const QString& name, const struct stat& before) {
    struct stat after;
    if (::stat(CFileSystem::EncodeNative(folder).constData(), &after) != 0)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = g_folders.find(folder);
    if (found == g_folders.end())
        return;
    CFolderNames& names = found->second;
    // A watched folder's notice brings the name.
    if (names.watch >= 0 || !SameFolder(names, before) || !SameTime(names, before))
        return;
    names.Added(name);
    KeepTimes(names, after);
    names.racy = false;
}

unsigned long long CFolderCache::GetListingCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_listings;
}

bool CFolderCache::IsKeptByNotices(const QString& folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = g_folders.find(folder);
    return found != g_folders.end() && found->second.watch >= 0;
}
