// Whether a folder lies on a network file system, where other machines write
// too and this machine's change notices and cached file times say little.
#pragma once

#include <halvo/export.h>

#include <QString>

class HALVO_COMPONENT_API CFsKind {
public:
    // NFS, SMB/CIFS, FUSE (sshfs and the like) and other network file
    // systems, told by statfs; false for local ones and when the path cannot
    // be asked. A path not there yet is judged by its folder.
    static bool IsNetwork(const QString& nativePath);
};
