/*
 * Remembers, per folder path, the identity and times a folder had when last noted, and compares
 * them with a new stat. NoteListed starts the record; a guard built before a change and destroyed
 * after it carries the record forward or drops it. The map is shared by all threads under one
 * mutex.
 */
#include "platform/own_folder_change.h"

#include <map>
#include <mutex>

#include <sys/stat.h>

namespace {

// Device and inode reveal another folder put at the same path, even if its times match.
struct CFolderState {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec mtime {};
    struct timespec ctime {};

    bool operator==(const CFolderState& o) const {
        return device == o.device && inode == o.inode && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

bool StateOf(const QByteArray& folder, CFolderState* state) {
    struct stat st;
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    *state = {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
    return true;
}

std::mutex g_mutex;
std::map<QByteArray, CFolderState> g_left;

} // namespace

bool COwnFolderChange::IsAsLeft(const QByteArray& folder) {
    CFolderState now;
    if (!StateOf(folder, &now))
        return false;
    std::lock_guard<std::mutex> guard(g_mutex);
    const auto it = g_left.find(folder);
    return it != g_left.end() && it->second == now;
}

void COwnFolderChange::NoteListed(const QByteArray& folder) {
    CFolderState now;
    // Must run before the listing: an entry added meanwhile then changes the times and the folder
    // no longer matches.
    std::lock_guard<std::mutex> guard(g_mutex);
    if (StateOf(folder, &now))
        g_left[folder] = now;
    else
        g_left.erase(folder);
}

COwnFolderChange::COwnFolderChange(const QByteArray& folder)
    : m_folder(folder), m_wasAsLeft(IsAsLeft(folder)) {}

COwnFolderChange::~COwnFolderChange() {
    std::lock_guard<std::mutex> guard(g_mutex);
    CFolderState now;
    // Once dropped, the folder stays unmatched until NoteListed records it again.
    if (m_wasAsLeft && StateOf(m_folder, &now))
        g_left[m_folder] = now;
    else
        g_left.erase(m_folder);
}
