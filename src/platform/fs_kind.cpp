#include "platform/fs_kind.h"

#include "platform/file_system.h"

#include <QFileInfo>

#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// What the folders asked about lie on: a share's statfs is a round trip.
std::mutex g_knownMutex;
std::map<QString, bool> g_known;
constexpr size_t kMaxKnown = 256;

bool AskNetwork(const QString& nativePath);

} // namespace

bool CFsKind::IsNetwork(const QString& nativePath) {
    const QString folder = QFileInfo(nativePath).absolutePath();
    {
        std::lock_guard<std::mutex> guard(g_knownMutex);
        const auto found = g_known.find(folder);
        if (found != g_known.end())
            return found->second;
    }
    const bool network = AskNetwork(nativePath);
    std::lock_guard<std::mutex> guard(g_knownMutex);
    if (g_known.size() >= kMaxKnown)
        g_known.clear();
    g_known[folder] = network;
    return network;
}

namespace {

bool AskNetwork(const QString& nativePath) {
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

} // namespace

int CFsKind::FreshStatus(int fd, struct stat* st) {
    struct statx fresh;
    // (Where nothing is cached the forced look costs nothing more.)
    ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &fresh);
    return ::fstat(fd, st);
}

int CFsKind::FreshStatus(const char* path, struct stat* st, bool noFollow) {
    if ((noFollow ? ::lstat(path, st) : ::stat(path, st)) != 0)
        return -1;
    if (!S_ISREG(st->st_mode) || !IsNetwork(CFileSystem::DecodeNative(QByteArray(path))))
        return 0;
    // A client answers for a path from what it holds (sshfs for some
    // seconds); opening the file makes it ask the server.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0)
        return 0;
    struct stat fresh;
    if (FreshStatus(fd, &fresh) == 0 && S_ISREG(fresh.st_mode))
        *st = fresh;
    ::close(fd);
    return 0;
}

bool CFsKind::IsLocal(const QByteArray& native) {
    struct statfs fs;
    if (::statfs(native.constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // XFS
    case 0x9123683EUL: // Btrfs
    case 0x01021994UL: // tmpfs
    case 0xF2F52010UL: // F2FS
        return true;
    default:
        return false;
    }
}
