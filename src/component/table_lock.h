// The lock file beside a table ("PNIDCROS.tbl" -> "PNIDCROS.lck") that
// serialises the editors of one table across processes. A folder that is
// not writable (a system library) is never locked.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

class CTableLock {
public:
    // tablePath is a native path.
    explicit CTableLock(const QString& tablePath);
    ~CTableLock();
    CTableLock(const CTableLock&) = delete;
    CTableLock& operator=(const CTableLock&) = delete;

    // Waits a while for the lock; a lock left by a process that died is
    // taken over. False when the folder is not writable or the wait failed.
    bool Acquire();
    bool IsLocked() const;
    const QString& TablePath() const { return m_tablePath; }

    static QString LockPathOf(const QString& tablePath);

private:
    QString m_tablePath;
    std::unique_ptr<QLockFile> m_lock;
};
