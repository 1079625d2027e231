// The lock file beside a table ("PNIDCROS.tbl" -> "PNIDCROS.lck") that
// serialises the editors of one table across processes. The lock itself is
// the kernel's (flock) on that file, so it ends with its holder however the
// holder ends: a killed editor never leaves a lock that others must judge
// stale. A folder that is not writable (a system library) is never locked.
// Within one process the lock is shared: a second editor of the same table
// in the same process does not wait for the first.
#pragma once

#include <QString>

class CTableLock {
public:
    // tablePath is a native path.
    explicit CTableLock(const QString& tablePath);
    ~CTableLock();
    CTableLock(const CTableLock&) = delete;
    CTableLock& operator=(const CTableLock&) = delete;

    // Waits a while for the lock. False when the folder is not writable or
    // another editor kept the lock for the whole wait.
    bool Acquire();
    void Release();
    bool IsLocked() const { return m_locked; }
    const QString& TablePath() const { return m_tablePath; }

    static QString LockPathOf(const QString& tablePath);

private:
    QString m_tablePath;
    QByteArray m_lockPath;
    bool m_locked = false;
};
