#include "platform/fs_kind.h"

#include "platform/file_system.h"

#include <QFileInfo>

#include <sys/vfs.h>

bool CFsKind::IsNetwork(const QString& nativePath) {
    QString probe = nativePath;
    struct statfs st;
    for (int up = 0; up < 64 && !probe.isEmpty(); ++up) {
        if (::statfs(CFileSystem::EncodeNative(probe).constData(), &st) == 0)
            break;
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            return false;
        probe = parent;
    }
    if (probe.isEmpty())
        return false;
    switch (static_cast<unsigned long>(st.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFE534D42UL: // SMB2
    case 0xFF534D42UL: // CIFS
    case 0x65735546UL: // FUSE
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
    case 0x47504653UL: // GPFS
    case 0x0BD00BD0UL: // Lustre
        return true;
    default:
        return false;
    }
}
