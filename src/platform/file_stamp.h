// What a file looked like on disk at one moment, enough to tell without
// reading it that it was replaced or written since: its device and inode
// (an atomic replace gives a new one), size and modification time.
#pragma once

#include <halvo/export.h>

struct HALVO_COMPONENT_API CFileStamp {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long mtimeSec = 0;
    long long mtimeNsec = 0;
    // Taken so soon after the file's last change that a second change within
    // the same clock tick would leave the same time: only the content can
    // tell such a change.
    bool racy = false;

    // The same file in the same state, as far as the stamps tell (racy aside).
    bool SameAs(const CFileStamp& other) const;

    // The stamp of a path as the module composes it (a missing file gives
    // exists false).
    static CFileStamp Of(const char* path);
};
