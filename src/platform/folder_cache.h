// The names of the folders the file-system boundary resolves names in,
// case-folded, so that resolving many names in one folder (a paste of
// hundreds of files, a check of every file a category shows) lists it once.
// Where every change to a folder passes through this machine's kernel (a
// local file system), the kernel's change notices keep its names current,
// this process's own changes (a save's temporary, a lock file) included, and
// the folder is not listed again. Elsewhere (a network folder) the names
// hold while the folder's modification and status-change times stay the same.
#pragma once

#include <QString>

#include <halvo/export.h>

struct stat;

class HALVO_COMPONENT_API CFolderCache {
public:
    // The one entry of folder (native) whose name matches name ignoring case
    // (of names that differ only in case, the first in listing order); empty
    // when there is none. folderOk tells whether the folder could be read;
    // folderStat receives its status.
    static QString Match(const QString& folder, const QString& name, bool* folderOk = nullptr,
                         struct stat* folderStat = nullptr);
    // After this process added name to folder: where no change notices keep
    // the names, keeps them valid when they were current just before the
    // change (before: the folder's status then), instead of listing again.
    static void NoteAdded(const QString& folder, const QString& name, const struct stat& before);

    // For tests: the folder listings made so far, and whether the names of
    // a folder (as Match was given it) are kept current by notices.
    static unsigned long long GetListingCount();
    static bool IsKeptByNotices(const QString& folder);
};
