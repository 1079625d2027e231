#include "component/table_lock.h"

#include "platform/file_system.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An editor holds the lock for one read-change-save.
constexpr int kWaitMs = 20 * 1000;
constexpr useconds_t kPollUs = 5 * 1000;

// The locks this process holds, by lock file, with the number of editors
// sharing each.
struct CHeldLock {
    int fd = -1;
    int users = 0;
};
std::mutex g_heldMutex;
std::map<QByteArray, CHeldLock> g_held;

// Takes the kernel's lock on the lock file; -1 when the wait failed.
int LockFile(const QByteArray& path) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Never through a link (which could make the lock a file outside the
        // library) and never waiting on a pipe or device put in its place.
        const int fd = ::open(path.constData(),
                              O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
        if (fd < 0)
            return -1;
        struct stat opened;
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return -1;
        }
        int rc = 0;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            // The holder before may have removed the file while this waited
            // on it: the lock counts only on the file that is there now.
            struct stat held;
            struct stat named;
            if (::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                return fd;
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK || waited.elapsed() >= kWaitMs)
            return -1;
        ::usleep(kPollUs);
    }
}

} // namespace

CTableLock::CTableLock(const QString& tablePath) : m_tablePath(tablePath) {}

CTableLock::~CTableLock() {
    Release();
}

QString CTableLock::LockPathOf(const QString& tablePath) {
    const QFileInfo info(tablePath);
    const QString lock = info.dir().filePath(info.completeBaseName() + QStringLiteral(".lck"));
    return lock == tablePath ? tablePath + QStringLiteral(".lck") : lock;
}

bool CTableLock::Acquire() {
    if (m_locked)
        return true;
    if (m_tablePath.isEmpty())
        return false;
    // A table reached through a link is locked beside the file a save
    // replaces, so that editors through the link and through the file
    // itself wait for each other.
    QString table = m_tablePath;
    if (const QFileInfo info(table); info.isSymLink() && !info.canonicalFilePath().isEmpty())
        table = info.canonicalFilePath();
    const QString folder = QFileInfo(table).absolutePath();
    if (::access(CFileSystem::EncodeNative(folder).constData(), W_OK | X_OK) != 0)
        return false;
    m_lockPath = CFileSystem::EncodeNative(LockPathOf(table));

    std::lock_guard<std::mutex> guard(g_heldMutex);
    CHeldLock& held = g_held[m_lockPath];
    if (held.users == 0) {
        held.fd = LockFile(m_lockPath);
        if (held.fd < 0) {
            g_held.erase(m_lockPath);
            return false;
        }
    }
    ++held.users;
    m_locked = true;
    return true;
}

void CTableLock::Release() {
    if (!m_locked)
        return;
    m_locked = false;
    std::lock_guard<std::mutex> guard(g_heldMutex);
    auto it = g_held.find(m_lockPath);
    if (it == g_held.end() || --it->second.users > 0)
        return;
    // Removed while still held, so that nobody locks a file on its way out.
    ::unlink(m_lockPath.constData());
    ::close(it->second.fd);
    g_held.erase(it);
}
