#include "component/table_lock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An editor holds the lock for one read-change-save.
constexpr int kWaitMs = 20 * 1000;
constexpr useconds_t kPollUs = 5 * 1000;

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
    if (m_fd >= 0)
        return true;
    if (m_tablePath.isEmpty())
        return false;
    const QString folder = QFileInfo(m_tablePath).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return false;
    m_lockPath = QFile::encodeName(LockPathOf(m_tablePath));

    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int fd = ::open(m_lockPath.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        int rc = 0;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            // The holder before may have removed the file while this waited
            // on it: the lock counts only on the file that is there now.
            struct stat held;
            struct stat named;
            if (::fstat(fd, &held) == 0 && ::stat(m_lockPath.constData(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                m_fd = fd;
                return true;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK || waited.elapsed() >= kWaitMs)
            return false;
        ::usleep(kPollUs);
    }
}

void CTableLock::Release() {
    if (m_fd < 0)
        return;
    // Removed while still held, so that nobody locks a file on its way out.
    ::unlink(m_lockPath.constData());
    ::close(m_fd);
    m_fd = -1;
}
