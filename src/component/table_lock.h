// The lock file beside a table ("PNIDCROS.tbl" -> "PNIDCROS.lck") that
// serialises the editors of one table across processes and across the
// machines that share its folder on a file server. The lock is the file
// itself, made with an exclusive create that the server carries out; it
// names its holder in one line, and goes on release. A holder that died is
// taken over: at once when it ran on this machine, after a quiet spell (the
// holder refreshes the file's time while it holds it) when it ran on
// another. The kernel's flock is held on top, for this machine's sake.
// A folder that is not writable (a system library) is never locked.
// Within one process the lock is shared: a second editor of the same table
// in the same process does not wait for the first.
#pragma once

#include "platform/lock_holder.h"
#include "platform/lock_wait.h"

#include <QString>

class CTableLock {
public:
    using ETry = CLockWait::ETry;

    // tablePath is a native path.
    explicit CTableLock(const QString& tablePath);
    ~CTableLock();
    CTableLock(const CTableLock&) = delete;
    CTableLock& operator=(const CTableLock&) = delete;

    // Waits up to 20 s for the lock. False when the folder is not writable,
    // the wait was cancelled or another editor kept the lock all the while.
    bool Acquire();
    // One attempt, taking over a lock whose holder is gone.
    ETry TryAcquire();
    void Release();
    bool IsLocked() const { return m_locked; }
    const QString& TablePath() const { return m_tablePath; }

    // Who held the lock at the last busy attempt.
    const CLockHolder& Holder() const { return m_holder; }
    bool HolderKnown() const { return m_holderKnown; }
    // "The library "…" is being changed by USER on HOST since 10:42:17."
    QString BusyText() const;

    // A wait that lasts more than a moment goes on through CLockWait's waiter.
    static QString LockPathOf(const QString& tablePath);

private:
    bool Prepare();

    QString m_tablePath;
    QByteArray m_lockPath;
    bool m_prepared = false;
    bool m_local = true; // this machine's flock tells about the folder
    bool m_locked = false;
    CLockHolder m_holder;
    bool m_holderKnown = false;
};
