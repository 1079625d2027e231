// Whether a folder lies on a network file system, where other machines write
// too and this machine's change notices and cached file times say little.
#pragma once

#include <halvo/export.h>

#include <QByteArray>
#include <QString>

struct stat;

class HALVO_COMPONENT_API CFsKind {
public:
    // The status of an open file as the file system has it now: a network
    // client is made to ask its server, since the size and times it holds
    // may be another machine's previous version (and a read stops at the
    // size the client holds). 0, or -1 with errno set, as fstat.
    static int FreshStatus(int fd, struct stat* st);
    // The same for a path, without following a last link when noFollow
    // (on a network file system a regular file is opened for it).
    static int FreshStatus(const char* path, struct stat* st, bool noFollow = false);
    // The local disk file systems that every change passes through this
    // machine's kernel on (ext4, XFS, Btrfs, tmpfs, F2FS), so that its change
    // notices miss none; false for any other and when it cannot be asked.
    static bool IsLocal(const QByteArray& native);

    // NFS, SMB/CIFS, FUSE (sshfs and the like) and other network file
    // systems, told by statfs; false for local ones and when the path cannot
    // be asked. A path not there yet is judged by its folder.
    static bool IsNetwork(const QString& nativePath);
};
