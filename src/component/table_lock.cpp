#include "component/table_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <unistd.h>

namespace {

// An editor holds the lock for one read-change-save; a lock older than this
// whose owner cannot be checked (another host) counts as abandoned.
constexpr int kStaleMs = 5 * 60 * 1000;
constexpr int kWaitMs = 20 * 1000;

} // namespace

CTableLock::CTableLock(const QString& tablePath) : m_tablePath(tablePath) {}

CTableLock::~CTableLock() = default;

QString CTableLock::LockPathOf(const QString& tablePath) {
    const QFileInfo info(tablePath);
    const QString lock = info.dir().filePath(info.completeBaseName() + QStringLiteral(".lck"));
    return lock == tablePath ? tablePath + QStringLiteral(".lck") : lock;
}

bool CTableLock::Acquire() {
    if (m_lock && m_lock->isLocked())
        return true;
    if (m_tablePath.isEmpty())
        return false;
    const QString folder = QFileInfo(m_tablePath).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return false;
    m_lock = std::make_unique<QLockFile>(LockPathOf(m_tablePath));
    m_lock->setStaleLockTime(kStaleMs);
    return m_lock->tryLock(kWaitMs);
}

bool CTableLock::IsLocked() const {
    return m_lock && m_lock->isLocked();
}
